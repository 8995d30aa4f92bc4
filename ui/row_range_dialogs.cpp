/*
 * Builds the two row-range dialogs from one shared class whose widgets and behaviour differ only
 * by a static RowRangeDesign record that each subclass constructor picks. The constructor creates,
 * places and then wires the controls, in that order, because placing and wiring use the widgets
 * just created. openFrom stores the caller tag and the caller table's row count and fills one
 * position field. addClick looks the caller up again by that tag, passes both field texts and the
 * stored row total to the design's run function, and clears and hides the dialog only when finish
 * accepts the outcome.
 */
#include "ui/row_range_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/busy_cursor.h"
#include "ui/fixed_dialog.h"
#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

// The group box placed at (8, 6) with size 330 by 150 leaves 8 pixels on the right and 7 below
// inside this client area.
constexpr int kClientWidth = 346;
constexpr int kClientHeight = 163;
constexpr int kFontSize = 12;

// Shown in Label2 only until openFrom replaces it with the note built from the caller's row count.
const QString kInitialRowCountNote = QStringLiteral("当前表格的总行数");

// A function-local static, so the design lives as long as the program; RowRangeDialog keeps only a
// reference to it in design_. The fields follow RowRangeDesign's order: class name, caption, group
// caption, left field, right field, openerSetsLeft, button text, rule note, run.
const RowRangeDesign& AddRowsDesign() {
    static const RowRangeDesign design{
        QStringLiteral("TForm8"),
        QStringLiteral("请输入要增加的行数"),
        QStringLiteral("在这里输入要增加的行数"),
        {QStringLiteral("addcountx"), QStringLiteral("增加的行数："), QStringLiteral("addcount"),
         QString::fromUtf8(kAddCountPrompt), true},
        {QStringLiteral("addlocationx"), QStringLiteral("增加行的起始位置："),
         QStringLiteral("addlocation"), QString::fromUtf8(kAddLocationPrompt), false},
        false,
        QStringLiteral("增加"),
        QStringLiteral("增加的行数和增加行的起始位置均不能为0，增加行的起\r\n"
                       "始位置不能大于表格总行数。"),
        AddRows,
    };
    return design;
}

// This is the reverse of the add design. Here the left (begin) field starts empty and the opener
// writes the current row into it, while the right (end) field starts with its prompt. In the add
// design the count field starts prompted and the opener fills the location field.
const RowRangeDesign& DeleteRowsDesign() {
    static const RowRangeDesign design{
        QStringLiteral("TForm9"),
        QStringLiteral("请输入要删除的行数"),
        QStringLiteral("在这里输入要删除的行数"),
        {QStringLiteral("addbeginx"), QStringLiteral("删除行的起始位置："),
         QStringLiteral("addbegin"), QString::fromUtf8(kDeleteBeginPrompt), false},
        {QStringLiteral("addendx"), QStringLiteral("删除行的结束位置："), QStringLiteral("addend"),
         QString::fromUtf8(kDeleteEndPrompt), true},
        true,
        QStringLiteral("删除"),
        QStringLiteral("删除行的起始位置和结束位置均不能为0，均不能大于表\r\n格总行数。"),
        DeleteRows,
    };
    return design;
}

}  // namespace

RowRangeDialog::RowRangeDialog(RecorderLookup lookup, const RowRangeDesign& design)
    : RecorderDialog(std::move(lookup)), design_(design) {
    beginBuild(design.className, design.caption, kFontSize);
    createControls();
    placeControls();
    connectControls();
    endBuild(kClientWidth, kClientHeight, left_);
}

void RowRangeDialog::createControls() {
    GroupBox1_ = new QGroupBox(design_.groupCaption, this);
    NameControl(GroupBox1_, QStringLiteral("GroupBox1"), design_.groupCaption);

    // Writes the new label and edit through references into the member pointers. A field that
    // starts with its prompt gets the prompt as its text, in the prompt colour; the other starts
    // empty, in the normal text colour. setBuddy makes the label's shortcut focus the edit.
    auto field = [this](const RowRangeDesign::Field& f, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(f.labelText, GroupBox1_);
        NameControl(label, f.labelName, f.labelText);
        edit = new QLineEdit(f.startsWithPrompt ? f.prompt : QString(), GroupBox1_);
        NameControl(edit, f.name, f.labelText);
        SetTextColour(edit, f.startsWithPrompt ? kPromptColour : kTextColour);
        label->setBuddy(edit);
    };
    field(design_.left, leftLabel_, left_);
    field(design_.right, rightLabel_, right_);

    add_ = new QPushButton(design_.buttonText, GroupBox1_);
    NameControl(add_, QStringLiteral("add"), design_.buttonText);

    attention_ = new QLabel(QStringLiteral("注意："), GroupBox1_);
    NameControl(attention_, QStringLiteral("attention"), attention_->text());
    attention_->setFont(DesignFont(kSansFont, kFontSize, true));

    // The rule note carries an embedded \r\n break and goes through LabelLines before it is shown.
    Label1_ = new QLabel(LabelLines(design_.ruleNote), GroupBox1_);
    NameControl(Label1_, QStringLiteral("Label1"), Label1_->text());
    Label2_ = new QLabel(kInitialRowCountNote, GroupBox1_);
    NameControl(Label2_, QStringLiteral("Label2"), kInitialRowCountNote);
}

void RowRangeDialog::placeControls() {
    GroupBox1_->setGeometry(8, 6, 330, 150);
    leftLabel_->move(16, 22);
    left_->setGeometry(16, 42, 113, 22);
    rightLabel_->move(136, 22);
    right_->setGeometry(136, 42, 113, 22);
    add_->setGeometry(256, 40, 65, 26);
    attention_->move(16, 74);
    Label1_->move(16, 92);
    Label2_->move(16, 126);
    // The labels were only moved, so each one is sized to its text here.
    for (QLabel* label : {leftLabel_, rightLabel_, attention_, Label1_, Label2_})
        label->adjustSize();

    setTabOrder(left_, right_);
    setTabOrder(right_, add_);
}

void RowRangeDialog::connectControls() {
    // On each field the key callback blanks any key that DigitKeyFilter rejects by replacing it
    // with a null QChar. The other two callbacks clear and restore the field's prompt.
    auto prompted = [this](QLineEdit* edit, const QString& prompt) {
        new FieldEvents(
            edit, [edit, prompt] { ClearPrompt(edit, prompt); },
            [edit, prompt] { RestorePrompt(edit, prompt); },
            [](QChar& key) {
                if (!DigitKeyFilter(key))
                    key = QChar();
            },
            AsciiForms::Digits);
    };
    prompted(left_, design_.left.prompt);
    prompted(right_, design_.right.prompt);
    connect(add_, &QPushButton::clicked, this, &RowRangeDialog::addClick);
}

void RowRangeDialog::openFrom(RecorderHost& caller, RecorderCommand) {
    setCallerTag(CallerTagOf(caller));
    // The row total is read once, when the dialog opens; addClick checks against this stored count
    // even if the caller's table has changed since.
    rowTotal_ = caller.table().rowCount();
    const QString note = QString::fromStdString(RowCountNote(rowTotal_));
    Label2_->setText(note);
    Label2_->setAccessibleName(note);
    Label2_->adjustSize();
    // For example, if currentRow returns 5, the delete dialog shows "5" in its begin field,
    // because openerSetsLeft is true there; the add dialog shows it in its location field.
    QLineEdit* position = design_.openerSetsLeft ? left_ : right_;
    position->setText(QString::fromStdString(WholeToText(caller.table().currentRow())));
    ShowAndRaise(this);
}

void RowRangeDialog::addClick() {
    RecorderHost* caller = callerByTag();
    // When no caller matches the stored tag, the click does nothing and both fields keep their
    // text.
    if (!caller)
        return;
    DialogOutcome outcome;
    {
        // The block scope limits the busy cursor to the core call, so it has ended before finish
        // runs.
        BusyCursor busy;
        outcome = design_.run(caller->table(), rowTotal_, ToUtf8(left_), ToUtf8(right_));
    }
    // Only an outcome that finish accepts hides the dialog and empties both fields; otherwise the
    // entries stay so the user can correct them.
    if (finish(caller, outcome)) {
        hide();
        left_->clear();
        right_->clear();
    }
}

// Each subclass only picks its design; all behaviour lives in RowRangeDialog.
TForm8::TForm8(RecorderLookup lookup) : RowRangeDialog(std::move(lookup), AddRowsDesign()) {}

TForm9::TForm9(RecorderLookup lookup) : RowRangeDialog(std::move(lookup), DeleteRowsDesign()) {}

}  // namespace radexo::ui
