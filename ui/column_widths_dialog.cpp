/*
 * Builds and runs the column widths dialog: four digit-only fields with grey prompts, OK, reset
 * and default buttons, and a note. Opening from a recorder stores the caller's tag and the names
 * of its kind's columns 1 to 3, which rebuild the prompts of fields 1 to 3. Field 0 keeps a fixed
 * prompt. OK reads the four texts as UTF-8, checks them with ConfirmColumnWidths against the
 * caller's table, and lets finish apply the outcome.
 */
#include "ui/column_widths_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "core/format_dialogs.h"
#include "ui/fixed_dialog.h"
#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

const QString kNote = QStringLiteral("列宽的单位为像素，列宽不能为0，且总和不可超过表格\r\n宽度。");

}  // namespace

TForm7::TForm7(RecorderLookup lookup) : RecorderDialog(std::move(lookup)) {
    beginBuild(QStringLiteral("TForm7"), QStringLiteral("请输入各列的列宽"), 11);
    createControls();
    placeControls();
    connectControls();
    endBuild(kClientWidth, kClientHeight, cols_[0]);
}

// A field past the names held gets an empty name, so before any opener field 1 reads "请输入列的列宽".
QString TForm7::prompt(int field) const {
    if (field == 0)
        return QStringLiteral("请输入编号列的列宽");
    const QString name = field - 1 < columnNames_.size() ? columnNames_[field - 1] : QString();
    return QStringLiteral("请输入") + name + QStringLiteral("列的列宽");
}

void TForm7::createControls() {
    GroupBox1_ = new QGroupBox(QStringLiteral("在这里输入各列的列宽"), this);
    NameControl(GroupBox1_, QStringLiteral("GroupBox1"), GroupBox1_->title());
    GroupBox1_->setFont(DesignFont(kSansFont, 11, true));

    const QFont plain = DesignFont(kSansFont, 11);
    // The design's texts before any opener: a prompt for each column, the
    // last three with placeholders for the names.
    const QString designTexts[4] = {prompt(0), QStringLiteral("请输入xxxx列的列宽"),
                                    QStringLiteral("请输入xxx列的列宽"),
                                    QStringLiteral("请输入xxx列的列宽")};
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(designTexts[i], GroupBox1_);
        NameControl(field, QStringLiteral("col%1").arg(i + 1), designTexts[i]);
        field->setFont(plain);
        SetTextColour(field, kPromptColour);
        cols_[static_cast<size_t>(i)] = field;
    }
    auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, GroupBox1_);
        NameControl(b, name, text);
        b->setFont(plain);
        b->setAutoDefault(false);
        return b;
    };
    infook_ = button(QStringLiteral("infook"), QStringLiteral("确定"));
    inforeset_ = button(QStringLiteral("inforeset"), QStringLiteral("重置"));
    infodefault_ = button(QStringLiteral("infodefault"), QStringLiteral("默认"));

    attention_ = new QLabel(QStringLiteral("注意："), GroupBox1_);
    attention_->setObjectName(QStringLiteral("attention"));
    attention_->setFont(DesignFont(kSansFont, 11, true));
    Label1_ = new QLabel(LabelLines(kNote), GroupBox1_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setFont(plain);
    Label1_->setAccessibleName(Label1_->text());
}

void TForm7::placeControls() {
    GroupBox1_->setGeometry(16, 18, 313, 170);
    for (int i = 0; i < 4; ++i)
        cols_[static_cast<size_t>(i)]->setGeometry(8, 24 + 24 * i, 233, 21);
    infook_->setGeometry(253, 24, 51, 25);
    inforeset_->setGeometry(253, 56, 51, 25);
    infodefault_->setGeometry(253, 88, 51, 25);
    attention_->adjustSize();
    attention_->move(8, 123);
    // Two lines of the note; the fonts here may be a little taller than the
    // design's, so the label takes the room down to the box's edge.
    Label1_->setGeometry(8, 136, 300, 170 - 136 - 2);
    Label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Tab runs down the four fields, then across the three buttons.
    QWidget* order[] = {cols_[0], cols_[1], cols_[2], cols_[3], infook_, inforeset_, infodefault_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm7::connectControls() {
    for (int i = 0; i < 4; ++i) {
        // Each field's handlers capture its index, so entry and exit clear or restore that field's
        // own prompt; all four share one key filter.
        new FieldEvents(
            cols_[static_cast<size_t>(i)], [this, i] { colEnter(i); }, [this, i] { colExit(i); },
            [this](QChar& key) { colKeyPress(key); }, AsciiForms::Digits);
    }
    connect(infook_, &QPushButton::clicked, this, &TForm7::infookClick);
    connect(inforeset_, &QPushButton::clicked, this, &TForm7::inforesetClick);
    connect(infodefault_, &QPushButton::clicked, this, &TForm7::infodefaultClick);
}

void TForm7::openFrom(RecorderHost& caller, RecorderCommand command) {
    if (command != RecorderCommand::ColumnWidths)
        return;
    setCallerTag(CallerTagOf(caller));
    columnNames_.clear();
    for (int column = 1; column <= 3; ++column)
        columnNames_ << ToQString(RecordTable::HeaderText(caller.kind(), column));
    // Field 0 is skipped because its prompt never depends on the names. Fields 1 to 3 are
    // overwritten with the new prompts, dropping any text left there.
    for (int i = 1; i < 4; ++i) {
        QLineEdit* field = cols_[static_cast<size_t>(i)];
        field->setText(prompt(i));
        field->setAccessibleName(prompt(i));
        SetTextColour(field, kPromptColour);
    }
    // Only a hidden dialog is centred; reopening a shown one leaves it where it is.
    if (!isVisible())
        CentreOnDesktop(this);
    ShowAndRaise(this);
}

void TForm7::colEnter(int field) {
    ClearPrompt(cols_[static_cast<size_t>(field)], prompt(field));
}

void TForm7::colExit(int field) {
    RestorePrompt(cols_[static_cast<size_t>(field)], prompt(field));
}

void TForm7::colKeyPress(QChar& key) {
    // A key the digit filter rejects is set to a null QChar, which the caller sees through the
    // reference.
    if (!DigitKeyFilter(key))
        key = QChar();
}

void TForm7::inforesetClick() {
    // Only the texts are emptied; a field's prompt comes back when it loses focus, through
    // colExit.
    for (QLineEdit* field : cols_)
        field->clear();
}

void TForm7::infodefaultClick() {
    for (size_t i = 0; i < 4; ++i)
        cols_[i]->setText(QString::fromStdString(WholeToText(kDefaultColumnWidths[i])));
}

void TForm7::infookClick() {
    // The caller is found again by the stored tag; if the tag no longer resolves, the checks run
    // with no table.
    RecorderHost* caller = callerByTag();
    std::array<std::string, 4> texts;
    for (size_t i = 0; i < 4; ++i)
        texts[i] = ToUtf8(cols_[i]);
    // When finish reports failure, the dialog stays open with the entries as typed. On success it
    // hides and its fields are emptied.
    if (!finish(caller, ConfirmColumnWidths(texts, caller ? &caller->table() : nullptr)))
        return;
    hide();
    inforesetClick();
}

}  // namespace radexo::ui
