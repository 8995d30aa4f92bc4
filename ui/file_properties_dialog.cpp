/*
 * Builds and runs the file properties dialog: a title line, an unscrolled wrapping introduction
 * memo, and OK, cancel and reset buttons. Opening stores only the caller's kind word, and every
 * later step looks the recorder up again by that word. Loading reads both fields from the
 * recorder's table through LoadFileProperties. OK sends the UTF-8 texts to ConfirmFileProperties
 * and lets finish apply the outcome. OK and cancel both hide the dialog and empty its fields.
 */
#include "ui/file_properties_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "core/file_properties.h"
#include "ui/fixed_dialog.h"
#include "ui/platform.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

TForm12::TForm12(RecorderLookup lookup) : RecorderDialog(std::move(lookup)) {
    beginBuild(QStringLiteral("TForm12"), QStringLiteral("文件属性 - xx记录器 - Radexo"), 11);
    createControls();
    placeControls();
    connectControls();
    endBuild(kClientWidth, kClientHeight, nullptr);
}

void TForm12::createControls() {
    GroupBox1_ = new QGroupBox(QStringLiteral("文件属性"), this);
    NameControl(GroupBox1_, QStringLiteral("GroupBox1"), GroupBox1_->title());
    GroupBox1_->setFont(DesignFont(kSansFont, 11, true));

    const QFont song = DesignFont(kSongFont, 12);
    Label1_ = new QLabel(QStringLiteral("标题："), GroupBox1_);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_ = new QLabel(QStringLiteral("简介："), GroupBox1_);
    Label2_->setObjectName(QStringLiteral("Label2"));
    titlex_ = new QLineEdit(GroupBox1_);
    NameControl(titlex_, QStringLiteral("titlex"), QStringLiteral("标题"));
    Label1_->setBuddy(titlex_);
    auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, GroupBox1_);
        NameControl(b, name, text);
        b->setAutoDefault(false);
        return b;
    };
    ok_ = button(QStringLiteral("ok"), QStringLiteral("确定"));
    cancel_ = button(QStringLiteral("cancel"), QStringLiteral("取消"));
    reset_ = button(QStringLiteral("reset"), QStringLiteral("重置"));
    intro_ = new QPlainTextEdit(GroupBox1_);
    NameControl(intro_, QStringLiteral("intro"), QStringLiteral("简介"));
    Label2_->setBuddy(intro_);
    // With both scroll bars off and wrapping at the widget's width, the memo shows only what fits
    // in its 265 by 142 pixels.
    intro_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    intro_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    intro_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control, as in the other fields.
    intro_->setTabChangesFocus(true);
    for (QWidget* w : {static_cast<QWidget*>(Label1_), static_cast<QWidget*>(Label2_),
                       static_cast<QWidget*>(titlex_), static_cast<QWidget*>(ok_),
                       static_cast<QWidget*>(cancel_), static_cast<QWidget*>(reset_),
                       static_cast<QWidget*>(intro_)})
        w->setFont(song);
}

void TForm12::placeControls() {
    GroupBox1_->setGeometry(13, 13, 333, 228);
    Label1_->adjustSize();
    Label1_->move(16, 26);
    Label2_->adjustSize();
    Label2_->move(16, 50);
    titlex_->setGeometry(50, 22, 267, 20);
    ok_->setGeometry(85, 196, 50, 22);
    cancel_->setGeometry(140, 196, 50, 22);
    reset_->setGeometry(195, 196, 50, 22);
    intro_->setGeometry(51, 47, 265, 142);
    // The memo comes last in the tab order, after the buttons, though it sits above them.
    setTabOrder(titlex_, ok_);
    setTabOrder(ok_, cancel_);
    setTabOrder(cancel_, reset_);
    setTabOrder(reset_, intro_);
}

void TForm12::connectControls() {
    connect(ok_, &QPushButton::clicked, this, &TForm12::okClick);
    connect(cancel_, &QPushButton::clicked, this, &TForm12::cancelClick);
    connect(reset_, &QPushButton::clicked, this, &TForm12::resetClick);
}

QString TForm12::introText() const {
    // The raw text keeps every character as typed; only the separators
    // between paragraphs and lines become line feeds.
    QString text = intro_->document()->toRawText();
    // For example, two lines typed as "ab" and "cd" come back as "ab\ncd", with no trailing line
    // feed added.
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

void TForm12::setIntroText(const QString& text) {
    intro_->setPlainText(text);
}

void TForm12::loadFields() {
    // If no recorder answers to the stored word, the fields keep whatever they held.
    RecorderHost* recorder = callerByKindWord(kindWord_);
    if (!recorder)
        return;
    const FilePropertiesFields fields = LoadFileProperties(recorder->table());
    titlex_->setText(ToQString(fields.title));
    setIntroText(ToQString(fields.introduction));
}

void TForm12::emptyFields() {
    titlex_->clear();
    intro_->clear();
}

void TForm12::openFrom(RecorderHost& caller, RecorderCommand command) {
    if (command != RecorderCommand::Properties)
        return;
    // Only the kind word is kept, so at OK time the recorder is found, or not found, by that word
    // alone.
    kindWord_ = KindWordOf(caller);
    loadFields();
    if (!isVisible())
        CentreOnDesktop(this);
    ShowAndRaise(this);
}

void TForm12::okClick() {
    RecorderHost* recorder = callerByKindWord(kindWord_);
    // Both texts go to the core as UTF-8, with the introduction's lines separated by line feeds.
    const FilePropertiesFields fields{ToUtf8(titlex_), ToUtf8(introText())};
    finish(recorder, ConfirmFileProperties(ToUtf8(kindWord_), fields,
                                           recorder ? &recorder->table() : nullptr));
    // The dialog hides and empties its fields whatever finish returns.
    hide();
    emptyFields();
}

void TForm12::cancelClick() {
    // Nothing is sent to the core, so the table stays as it was.
    hide();
    emptyFields();
}

void TForm12::resetClick() {
    // Discards any edits by reading both fields again from the recorder's table.
    loadFields();
}

}  // namespace radexo::ui
