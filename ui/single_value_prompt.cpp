/*
 * One reusable dialog takes a single whole number that sets a caller's row height, table height or
 * table width. openFrom maps the menu command to a format value, loads that value's texts, stores
 * the caller tag and the value word, and grows the window to its opened size. okClick hands the
 * value word, the field text and the caller's table to ConfirmSingleValue. On success it hides the
 * dialog, returns it to its resting size, clears the field and drops the caller tag. okClick uses
 * whatever value word the last openFrom stored.
 */
#include "ui/single_value_prompt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "core/format_dialogs.h"
#include "ui/fixed_dialog.h"
#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

// Only these three commands have a value; openFrom returns at once on any other.
std::optional<FormatValue> ValueOfCommand(RecorderCommand command) {
    switch (command) {
        case RecorderCommand::RowHeight:
            return FormatValue::RowHeight;
        case RecorderCommand::TableHeight:
            return FormatValue::TableHeight;
        case RecorderCommand::TableWidth:
            return FormatValue::TableWidth;
        default:
            return std::nullopt;
    }
}

}  // namespace

TForm6::TForm6(RecorderLookup lookup) : RecorderDialog(std::move(lookup)) {
    beginBuild(QStringLiteral("TForm6"), QStringLiteral("请输入"), 11);
    createControls();
    placeControls();
    connectControls();
    // The window is built at its resting height: the client height is the resting outer height
    // minus kDialogFrameHeight. setOpenedSize(false) then sizes the group box and the notice to
    // match, and the window is centred once here.
    endBuild(kClientWidth, kRestingOuterHeight - kDialogFrameHeight, nullptr);
    setOpenedSize(false);
    CentreOnDesktop(this);
}

void TForm6::createControls() {
    Groupbox1_ = new QGroupBox(QStringLiteral("在这里输入"), this);
    NameControl(Groupbox1_, QStringLiteral("Groupbox1"), Groupbox1_->title());
    Groupbox1_->setFont(DesignFont(kSansFont, 11, true));

    const QFont plain = DesignFont(kSansFont, 11);
    information_ = new QLineEdit(Groupbox1_);
    NameControl(information_, QStringLiteral("information"), Groupbox1_->title());
    information_->setFont(plain);
    ok_ = new QPushButton(QStringLiteral("确定"), Groupbox1_);
    NameControl(ok_, QStringLiteral("ok"), ok_->text());
    ok_->setFont(plain);
    // Keeps the button from becoming the default button when it gets focus.
    ok_->setAutoDefault(false);
    notice_ = new QLabel(Groupbox1_);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->setFont(DesignFont(kSongFont, 12));
    notice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TForm6::placeControls() {
    information_->setGeometry(8, 24, 241, 21);
    ok_->setGeometry(253, 24, 51, 21);
    notice_->move(8, 56);
    setTabOrder(information_, ok_);
}

void TForm6::connectControls() {
    // The enter and leave callbacks are empty because this field shows no prompt; only the digit
    // key filter takes effect.
    new FieldEvents(
        information_, [] {}, [] {}, [this](QChar& key) { okKeyPress(key); }, AsciiForms::Digits);
    connect(ok_, &QPushButton::clicked, this, &TForm6::okClick);
}

int TForm6::outerHeight() const {
    return height() + kDialogFrameHeight;
}

void TForm6::setOpenedSize(bool opened) {
    // Worked numbers: when opened, the group box is 94 high and the notice is 313−8−4 = 301 wide
    // by 94−56−2 = 36 high. At rest the group box is 81 high and the notice 23.
    const int groupHeight = opened ? kOpenedGroupHeight : kRestingGroupHeight;
    const int outer = opened ? kOpenedOuterHeight : kRestingOuterHeight;
    Groupbox1_->setGeometry(16, 16, 313, groupHeight);
    // The notice fills the group box below the value field.
    notice_->resize(313 - 8 - 4, groupHeight - 56 - 2);
    setFixedSize(kClientWidth, outer - kDialogFrameHeight);
}

void TForm6::openFrom(RecorderHost& caller, RecorderCommand command) {
    const std::optional<FormatValue> value = ValueOfCommand(command);
    if (!value)
        return;
    const SingleValuePromptTexts texts = SingleValuePromptTextsFor(*value);
    setCallerTag(CallerTagOf(caller));
    valueWord_ = ToQString(FormatValueWord(*value));
    setWindowTitle(ToQString(texts.caption));
    Groupbox1_->setTitle(ToQString(texts.groupCaption));
    Groupbox1_->setAccessibleName(Groupbox1_->title());
    information_->setAccessibleName(Groupbox1_->title());
    noticeText_ = ToQString(texts.notice);
    notice_->setText(LabelLines(noticeText_));
    notice_->setAccessibleName(notice_->text());
    // Visibility is read before the resize, so a window already on screen stays where it is while
    // it grows; only a hidden window is centred again.
    const bool wasVisible = isVisible();
    setOpenedSize(true);
    if (!wasVisible)
        CentreOnDesktop(this);
    ShowAndRaise(this);
}

void TForm6::okKeyPress(QChar& key) {
    if (!DigitKeyFilter(key))
        key = QChar();
}

void TForm6::okClick() {
    RecorderHost* caller = callerByTag();
    // With no caller, a null table is passed and ConfirmSingleValue's outcome decides what finish
    // does.
    const DialogOutcome outcome = ConfirmSingleValue(ToUtf8(valueWord_), ToUtf8(information_),
                                                     caller ? &caller->table() : nullptr);
    // On failure nothing is reset: the window stays at its opened size with the entered text.
    if (!finish(caller, outcome))
        return;
    hide();
    setOpenedSize(false);
    information_->clear();
    // Drops the stored caller tag, so only a fresh openFrom sets a caller again.
    setCallerTag(QString());
}

}  // namespace radexo::ui
