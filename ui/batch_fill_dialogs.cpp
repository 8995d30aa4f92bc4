/*
 * Two modeless fill dialogs share one class; only the progression variant has the operator combo,
 * step field and step label, and these pointers stay null in the constant variant, which
 * placeControls, FormShow, setVisible's path and addClick all check for. The dialog is built once
 * with the placeholder word, and every hidden-to-shown pass goes through setVisible into FormShow,
 * which rewrites captions and the prompt from the column word. openFrom fixes the caller, the
 * word, the row total and the notes before showing. addClick packs the fields into a FillRequest,
 * runs ConfirmFill under a busy cursor and hands the outcome to finish; only on success does it
 * hide the dialog and empty its fields.
 */
#include "ui/batch_fill_dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/row_range_dialogs.h"
#include "ui/busy_cursor.h"
#include "ui/fixed_dialog.h"
#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

// Used for the dialog's build font and for the bold "注意：" label.
constexpr int kFontSize = 12;
// The word of the texts the dialogs are built with, replaced at the first show.
const QString kDesignWord = QStringLiteral("xx");
// Stands in Label2 until openFrom writes the caller's actual row count.
const QString kInitialRowCountNote = QStringLiteral("当前表格的总行数");

// Text and accessible name always change together here, and adjustSize is needed because
// placeControls only moves labels, so a longer caption would otherwise keep the old width.
void SetLabel(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
    label->adjustSize();
}

}  // namespace

// Build order matters: placeControls and connectControls touch controls createControls made. The
// client size differs by variant, 376×189 for the constant dialog and 456×202 for the progression.
BatchFillDialog::BatchFillDialog(RecorderLookup lookup, FillDialog dialog)
    : RecorderDialog(std::move(lookup)), dialog_(dialog) {
    const bool constant = dialog == FillDialog::Constant;
    // The caption follows from the column word (createControls).
    beginBuild(constant ? QStringLiteral("TForm10") : QStringLiteral("TForm11"), QString(),
               kFontSize);
    createControls();
    placeControls();
    connectControls();
    endBuild(constant ? 376 : 456, constant ? 189 : 202, addvalue_);
}

void BatchFillDialog::createControls() {
    // These texts carry the placeholder word; FormShow replaces them before the user first sees
    // the dialog.
    const FillDialogTexts texts = FillTexts(dialog_, kDesignWord.toStdString());
    setWindowTitle(ToQString(texts.windowCaption));
    GroupBox1_ = new QGroupBox(ToQString(texts.groupCaption), this);
    NameControl(GroupBox1_, QStringLiteral("GroupBox1"), GroupBox1_->title());

    addvaluex_ = new QLabel(ToQString(texts.valueLabel), GroupBox1_);
    NameControl(addvaluex_, QStringLiteral("addvaluex"), addvaluex_->text());
    addvalue_ = new QLineEdit(ToQString(texts.valuePrompt), GroupBox1_);
    // The field's accessible name is its label's text, because its own text is the prompt.
    NameControl(addvalue_, QStringLiteral("addvalue"), addvaluex_->text());
    SetTextColour(addvalue_, kPromptColour);
    addvaluex_->setBuddy(addvalue_);

    // Only the progression dialog gets these three controls; in the constant dialog the members
    // stay null.
    if (dialog_ == FillDialog::Progression) {
        addbatchx_ = new QLabel(ToQString(texts.stepLabel), GroupBox1_);
        NameControl(addbatchx_, QStringLiteral("addbatchx"), addbatchx_->text());
        addbatchy_ = new QComboBox(GroupBox1_);
        NameControl(addbatchy_, QStringLiteral("addbatchy"), addbatchx_->text());
        // Editable with NoInsert and no completer, so typed text never becomes a list item;
        // connectControls also blocks keys, leaving the operators of kStepOperators as the only
        // choices.
        addbatchy_->setEditable(true);
        addbatchy_->setInsertPolicy(QComboBox::NoInsert);
        addbatchy_->setCompleter(nullptr);
        for (const char* op : kStepOperators)
            addbatchy_->addItem(QString::fromUtf8(op));
        // A new progression defaults to "+" with step "1".
        addbatchy_->setEditText(QStringLiteral("+"));
        addbatchz_ = new QLineEdit(QStringLiteral("1"), GroupBox1_);
        NameControl(addbatchz_, QStringLiteral("addbatchz"), addbatchx_->text());
        SetTextColour(addbatchz_, kTextColour);
        // The step label's buddy is the combo, so its mnemonic focuses the operator, not the step
        // value.
        addbatchx_->setBuddy(addbatchy_);
    }

    addbeginx_ = new QLabel(ToQString(texts.beginLabel), GroupBox1_);
    NameControl(addbeginx_, QStringLiteral("addbeginx"), addbeginx_->text());
    addbegin_ = new QLineEdit(GroupBox1_);
    NameControl(addbegin_, QStringLiteral("addbegin"), addbeginx_->text());
    addbeginx_->setBuddy(addbegin_);
    addendx_ = new QLabel(ToQString(texts.endLabel), GroupBox1_);
    NameControl(addendx_, QStringLiteral("addendx"), addendx_->text());
    addend_ = new QLineEdit(GroupBox1_);
    NameControl(addend_, QStringLiteral("addend"), addendx_->text());
    addendx_->setBuddy(addend_);
    for (QLineEdit* field : {addbegin_, addend_})
        SetTextColour(field, kTextColour);

    add_ = new QPushButton(QStringLiteral("增加"), GroupBox1_);
    NameControl(add_, QStringLiteral("add"), add_->text());

    attention_ = new QLabel(QStringLiteral("注意："), GroupBox1_);
    NameControl(attention_, QStringLiteral("attention"), attention_->text());
    attention_->setFont(DesignFont(kSansFont, kFontSize, true));
    Label1_ = new QLabel(LabelLines(ToQString(texts.ruleNote)), GroupBox1_);
    NameControl(Label1_, QStringLiteral("Label1"), Label1_->text());
    Label2_ = new QLabel(kInitialRowCountNote, GroupBox1_);
    NameControl(Label2_, QStringLiteral("Label2"), kInitialRowCountNote);
}

// The constant dialog's value field spans the group; the progression narrows it to 200 to fit the
// operator and step beside it.
void BatchFillDialog::placeControls() {
    if (dialog_ == FillDialog::Constant) {
        GroupBox1_->setGeometry(8, 6, 360, 176);
        addvaluex_->move(16, 22);
        addvalue_->setGeometry(16, 42, 328, 22);
    } else {
        GroupBox1_->setGeometry(8, 6, 440, 189);
        addvaluex_->move(16, 22);
        addvalue_->setGeometry(16, 42, 200, 22);
        addbatchx_->move(228, 22);
        addbatchy_->setGeometry(228, 42, 52, 22);
        addbatchz_->setGeometry(288, 42, 136, 22);
    }
    const bool constant = dialog_ == FillDialog::Constant;
    // Example: constant, fieldWidth 136: end field at x 160, button at x 304 with width 344-304 =
    // 40; progression, fieldWidth 150: end at 174, button at 332 with width 424-332 = 92.
    const int right = constant ? 344 : 424;
    const int fieldWidth = constant ? 136 : 150;
    addbeginx_->move(16, 72);
    addbegin_->setGeometry(16, 92, fieldWidth, 22);
    addendx_->move(24 + fieldWidth, 72);
    addend_->setGeometry(24 + fieldWidth, 92, fieldWidth, 22);
    add_->setGeometry(32 + 2 * fieldWidth, 90, right - 32 - 2 * fieldWidth, 26);
    attention_->move(16, 120);
    Label1_->move(16, 138);
    // Label2 sits lower in the progression dialog because its group is taller (189 against 176).
    Label2_->move(16, constant ? 156 : 172);
    // addbatchx_ is null in the constant dialog; the check skips it.
    for (QLabel* label :
         {addvaluex_, addbatchx_, addbeginx_, addendx_, attention_, Label1_, Label2_})
        if (label)
            label->adjustSize();

    // The null controls of the constant dialog are skipped and previous keeps the last real
    // widget, so the chain links only existing fields.
    QWidget* order[] = {addvalue_, addbatchy_, addbatchz_, addbegin_, addend_, add_};
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void BatchFillDialog::connectControls() {
    // The filter catches the first focus-in after a show; see eventFilter.
    addvalue_->installEventFilter(this);
    new FieldEvents(
        addvalue_, [this] { addvalueEnter(); }, [this] { addvalueExit(); },
        [this](QChar& key) {
            // Clearing the key is how a keystroke is refused; the decimal filter is judged against
            // the field's current text.
            if (!DecimalKeyFilter(key, addvalue_->text()))
                key = QChar();
        });
    // Start and end rows take digits only and have no prompt, so no enter or exit handlers.
    for (QLineEdit* field : {addbegin_, addend_}) {
        new FieldEvents(
            field, nullptr, nullptr,
            [](QChar& key) {
                if (!DigitKeyFilter(key))
                    key = QChar();
            },
            AsciiForms::Digits);
    }
    if (dialog_ == FillDialog::Progression) {
        new FieldEvents(addbatchz_, nullptr, nullptr, [this](QChar& key) {
            if (!DecimalKeyFilter(key, addbatchz_->text()))
                key = QChar();
        });
        // The combo box and its edit line both see typed keys; neither lets one through.
        for (QWidget* w :
             {static_cast<QWidget*>(addbatchy_), static_cast<QWidget*>(addbatchy_->lineEdit())}) {
            new FieldEvents(
                w, nullptr, nullptr,
                [](QChar& key) {
                    if (!NoKeyFilter(key))
                        key = QChar();
                },
                AsciiForms::None);
        }
    }
    // Only the button runs the fill; no other control starts it.
    connect(add_, &QPushButton::clicked, this, &BatchFillDialog::addClick);
}

QString BatchFillDialog::valuePrompt() const {
    // Built from columnWord_ as held at call time, so after openFrom changes the word the enter
    // and exit handlers use the new prompt.
    return ToQString(FillValuePrompt(dialog_, ToUtf8(columnWord_)));
}

void BatchFillDialog::addvalueEnter() {
    ClearPrompt(addvalue_, valuePrompt());
}

void BatchFillDialog::addvalueExit() {
    RestorePrompt(addvalue_, valuePrompt());
}

bool BatchFillDialog::eventFilter(QObject* watched, QEvent* event) {
    // Runs the enter handler once for the prompt written at show; the flag then drops so later
    // focus-ins don't trigger it again.
    if (watched == addvalue_ && event->type() == QEvent::FocusIn && promptSetOnShow_) {
        promptSetOnShow_ = false;
        addvalueEnter();
    }
    // The event is always passed on, never consumed here.
    return QWidget::eventFilter(watched, event);
}

void BatchFillDialog::setVisible(bool visible) {
    // FormShow runs only on the hidden-to-shown change and before the base shows the window, so
    // the first paint already has the real captions; showing an already visible dialog rebuilds
    // nothing.
    if (visible && !isVisible())
        FormShow();
    QWidget::setVisible(visible);
}

// Label1 and Label2 aren't touched here; openFrom writes them.
void BatchFillDialog::FormShow() {
    const FillDialogTexts texts = FillTexts(dialog_, ToUtf8(columnWord_));
    setWindowTitle(ToQString(texts.windowCaption));
    GroupBox1_->setTitle(ToQString(texts.groupCaption));
    GroupBox1_->setAccessibleName(GroupBox1_->title());
    // Each field is known by the label the user sees beside it.
    SetLabel(addvaluex_, ToQString(texts.valueLabel));
    addvalue_->setAccessibleName(addvaluex_->text());
    if (addbatchx_) {
        SetLabel(addbatchx_, ToQString(texts.stepLabel));
        addbatchy_->setAccessibleName(addbatchx_->text());
        addbatchy_->lineEdit()->setAccessibleName(addbatchx_->text());
        addbatchz_->setAccessibleName(addbatchx_->text());
    }
    SetLabel(addbeginx_, ToQString(texts.beginLabel));
    addbegin_->setAccessibleName(addbeginx_->text());
    SetLabel(addendx_, ToQString(texts.endLabel));
    addend_->setAccessibleName(addendx_->text());
    // Any partial value is discarded: each show starts the value field from its prompt.
    addvalue_->setText(ToQString(texts.valuePrompt));
    // Recorded so openFrom can tell whether the word changed while the dialog stayed shown.
    shownWord_ = columnWord_;
    // The value field may hold the focus now, or get it back when the dialog
    // is activated; either way the prompt put into it counts as entered, so
    // typing never runs on after the prompt text.
    if (isVisible() && focusWidget() == addvalue_)
        addvalueEnter();
    else
        promptSetOnShow_ = true;
}

void BatchFillDialog::openFrom(RecorderHost& caller, RecorderCommand command) {
    const bool first = command == RecorderCommand::FirstColumnConstant ||
                       command == RecorderCommand::FirstColumnProgression;
    // The two first-column commands take header column 1; every other command takes column 2.
    const int column = first ? 1 : 2;
    columnWord_ = ToQString(std::string(caller.table().headerText(column)));
    // A tag rather than the caller itself is kept; addClick looks it up again and does nothing if
    // it no longer resolves.
    setCallerTag(CallerTagOf(caller));
    // The row count as of opening is what the fill request carries.
    rowTotal_ = caller.table().rowCount();
    SetLabel(Label1_, LabelLines(ToQString(FillTexts(dialog_, ToUtf8(columnWord_)).ruleNote)));
    SetLabel(Label2_, ToQString(RowCountNote(rowTotal_)));
    SetTextColour(addvalue_, kPromptColour);
    // The start row defaults to the caller's current row.
    addbegin_->setText(ToQString(WholeToText(caller.table().currentRow())));
    // Shown already for another column: the captions follow the new word.
    if (isVisible() && columnWord_ != shownWord_)
        FormShow();
    // If the dialog was hidden, this show goes through setVisible and so FormShow.
    ShowAndRaise(this);
}

void BatchFillDialog::addClick() {
    RecorderHost* caller = callerByTag();
    if (!caller)
        return;
    const std::string word = ToUtf8(columnWord_);
    const std::string value = ToUtf8(addvalue_);
    const std::string begin = ToUtf8(addbegin_);
    const std::string end = ToUtf8(addend_);
    // Both stay empty in the constant dialog, where the combo and step field don't exist.
    const std::string op = addbatchy_ ? addbatchy_->currentText().toStdString() : std::string();
    const std::string step = addbatchz_ ? ToUtf8(addbatchz_) : std::string();
    FillRequest request;
    request.columnWord = word;
    request.rowTotal = rowTotal_;
    request.value = value;
    request.begin = begin;
    request.end = end;
    request.op = op;
    request.step = step;

    DialogOutcome outcome;
    {
        // The busy cursor spans only the core call and is restored before finish can show a
        // message box.
        BusyCursor busy;
        outcome = ConfirmFill(dialog_, caller->table(), request);
    }
    // When finish reports failure the dialog stays open with the user's inputs for correction.
    if (!finish(caller, outcome))
        return;
    // On success the fields are emptied; the next show puts the value prompt back through
    // FormShow.
    hide();
    addvalue_->clear();
    if (addbatchy_)
        addbatchy_->setEditText(QString());
    if (addbatchz_)
        addbatchz_->clear();
    addbegin_->clear();
    addend_->clear();
}

// The two dialogs differ only in the FillDialog value passed to the shared base.
TForm10::TForm10(RecorderLookup lookup)
    : BatchFillDialog(std::move(lookup), FillDialog::Constant) {}

TForm11::TForm11(RecorderLookup lookup)
    : BatchFillDialog(std::move(lookup), FillDialog::Progression) {}

}  // namespace radexo::ui
