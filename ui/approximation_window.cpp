/*
 * Builds the root approximation window. It has fields for the radicand, the root index and the
 * error bound, a start button, and a memo of result lines (lines_) shown through ResultMemoView.
 * Menu commands read, save, add and clear result files, open the picture window and print.
 * ensureBuilt creates everything on first show, in order: controls, actions (which hand commands
 * to the memo), menus, geometry and connections. Changes to lines_ go through appendLines,
 * clearMemo or AppendFileLines, which tell the memo view what changed and then call memoChanged.
 * memoChanged drops the caret line and the refusal and refreshes a visible picture window.
 */
#include "ui/approximation_window.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "core/calculator.h"
#include "core/result_file.h"
#include "core/root_approximation.h"
#include "ui/approximation_picture_window.h"
#include "ui/print_commands.h"
#include "ui/prompted_field.h"
#include "ui/result_memo_view.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

const QString kCaption = QStringLiteral("开方无限逼近 - Radexo V1.1 Made By Vornak");
constexpr int kClientWidth = 643;
constexpr int kClientHeight = 362;
constexpr int kControlFontSize = 12;
// The filter is written as description|pattern pairs. Save and open share it, with rtresult as the
// save default.
const QString kResultFilter =
    QStringLiteral("求根结果文件(*.rtresult)|*.rtresult|文本文件(*.txt)|*.txt");

}  // namespace

TForm2::TForm2(WindowSet&) {
    // Only the caption and the dialog settings are set here; the controls wait for the first show.
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(kCaption);
    savecontent_.filter = kResultFilter;
    savecontent_.defaultExtension = QStringLiteral("rtresult");
    opencontent_.filter = kResultFilter;
    pdfdialog_ = PdfFileDialog();
}

void TForm2::setVisible(bool visible) {
    if (visible)
        ensureBuilt();
    QMainWindow::setVisible(visible);
}

void TForm2::ensureBuilt() {
    // The field handlers and the button also call this, so any entry point builds first; built_
    // keeps it to one build.
    if (built_)
        return;
    built_ = true;
    setFont(DesignFont(kSansFont, 11));
    setCentralWidget(new QWidget(this));
    createControls();
    // This must follow createControls, because it hands actions to jieguocontent_.
    createActions();
    createMenus();
    placeControls();
    connectControls();
    MakeFixedWindow(this, kClientWidth, kClientHeight);
    CentreOnDesktop(this);
    EnterOnFirstActivation(this, xextracted_);
}

void TForm2::createControls() {
    QWidget* client = centralWidget();
    const QFont controlFont = DesignFont(kSansFont, kControlFontSize);

    title_ = new QLabel(QStringLiteral("开方无限逼近求根"), client);
    title_->setObjectName(QStringLiteral("title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(DesignFont(kHeiFont, 20));

    kfcal_ = new QGroupBox(QStringLiteral("开方运算"), client);
    NameControl(kfcal_, QStringLiteral("kfcal"), kfcal_->title());
    kfcal_->setFont(DesignFont(kSansFont, kControlFontSize, true));

    // The radicand and index fields start out holding their prompt texts. The enter and exit
    // handlers clear and restore these same texts.
    const QString radicandPrompt = QString::fromUtf8(kRadicandPrompt);
    const QString indexPrompt = QString::fromUtf8(kRootIndexPrompt);
    xextracted_ = new QLineEdit(radicandPrompt, kfcal_);
    NameControl(xextracted_, QStringLiteral("xextracted"), radicandPrompt);
    xtime_ = new QLineEdit(indexPrompt, kfcal_);
    NameControl(xtime_, QStringLiteral("xtime"), indexPrompt);
    for (QLineEdit* field : {xextracted_, xtime_})
        SetTextColour(field, kPromptColour);

    gotoroot_ = new QPushButton(QStringLiteral("开始求根"), kfcal_);
    NameControl(gotoroot_, QStringLiteral("gotoroot"), gotoroot_->text());

    wucha_ = new QLineEdit(QStringLiteral("误差小于"), kfcal_);
    NameControl(wucha_, QStringLiteral("wucha"), wucha_->text());
    // The read-only grey field sits in front of xnumber_ and acts as its caption.
    wucha_->setReadOnly(true);
    wucha_->setTextMargins(0, 0, 0, 0);
    {
        QPalette palette = wucha_->palette();
        palette.setColor(QPalette::Base, QColor(224, 224, 224));
        wucha_->setPalette(palette);
    }
    xnumber_ = new QLineEdit(QStringLiteral("0.1"), kfcal_);
    // xnumber_ takes its accessible name from the caption field in front of it.
    NameControl(xnumber_, QStringLiteral("xnumber"), QStringLiteral("误差小于"));
    for (QLineEdit* field : {wucha_, xnumber_})
        SetTextColour(field, kTextColour);
    for (QWidget* w : {static_cast<QWidget*>(xextracted_), static_cast<QWidget*>(xtime_),
                       static_cast<QWidget*>(gotoroot_), static_cast<QWidget*>(wucha_),
                       static_cast<QWidget*>(xnumber_)})
        w->setFont(controlFont);

    jieguo_ = new QGroupBox(QStringLiteral("求根结果"), client);
    NameControl(jieguo_, QStringLiteral("jieguo"), jieguo_->title());
    jieguo_->setFont(DesignFont(kSansFont, kControlFontSize, true));
    // The memo view reads lines_ directly, so every change to lines_ must be reported to it
    // through linesAppended or linesReset.
    jieguocontent_ = new ResultMemoView(lines_, jieguo_);
    NameControl(jieguocontent_, QStringLiteral("jieguocontent"), jieguo_->title());
    jieguocontent_->setFont(controlFont);
    jieguocontent_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    madeby_ = new QLabel(QStringLiteral("Made By Vornak"), client);
    madeby_->setObjectName(QStringLiteral("madeby"));
}

void TForm2::createActions() {
    auto action = [this](const QString& name, const QString& text, Qt::Key key) {
        // Each file command gets its name, its text and a single function key.
        return MakeMenuCommand(this, name, text, key);
    };
    reading_ = action(QStringLiteral("reading"), QStringLiteral("读取"), Qt::Key_F5);
    saving_ = action(QStringLiteral("saving"), QStringLiteral("保存"), Qt::Key_F3);
    adding_ = action(QStringLiteral("adding"), QStringLiteral("添加"), Qt::Key_F6);
    clearing_ = action(QStringLiteral("clearing"), QStringLiteral("清除"), Qt::Key_F4);
    showpicture_ = action(QStringLiteral("showpicture"), QStringLiteral("逼近图示"), Qt::Key_F9);

    // The print commands are the memo's, in its context menu; Ctrl+P, which
    // no command of the window takes, prints from anywhere in the window.
    printpreview_ = new QAction(QStringLiteral("打印预览…"), this);
    printpreview_->setObjectName(QStringLiteral("printpreview"));
    print_ = new QAction(QStringLiteral("打印…"), this);
    print_->setObjectName(QStringLiteral("print"));
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The action is added to the window so that Ctrl+P works anywhere in it, not only from a menu.
    addAction(print_);
    exportpdf_ = new QAction(QStringLiteral("导出PDF…"), this);
    exportpdf_->setObjectName(QStringLiteral("exportpdf"));
    // The picture opens from the memo's context menu too.
    jieguocontent_->setExtraActions({showpicture_, printpreview_, print_, exportpdf_});
}

void TForm2::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* results = bar->addMenu(QStringLiteral("求根结果"));
    results->setObjectName(QStringLiteral("results"));
    results->addAction(reading_);
    results->addAction(saving_);
    results->addAction(adding_);
    results->addAction(clearing_);
    // Beyond the window's own commands, after them.
    results->addSeparator();
    results->addAction(showpicture_);
    // The memo's print commands, the same actions as in its context menu.
    results->addSeparator();
    results->addAction(printpreview_);
    results->addAction(print_);
    results->addAction(exportpdf_);
}

void TForm2::placeControls() {
    title_->setGeometry(0, 0, kClientWidth, 20);
    kfcal_->setGeometry(16, 32, 609, 65);
    xextracted_->setGeometry(16, 24, 137, 24);
    xtime_->setGeometry(160, 24, 137, 24);
    gotoroot_->setGeometry(504, 24, 89, 25);
    wucha_->setGeometry(308, 24, 53, 24);
    xnumber_->setGeometry(360, 24, 137, 24);
    jieguo_->setGeometry(16, 104, 609, 225);
    jieguocontent_->setGeometry(16, 24, 577, 185);
    PlaceLabel(madeby_, 554, 338, kClientWidth);

    // Tab order runs left to right across the fields and the button, then into the memo.
    setTabOrder(xextracted_, xtime_);
    setTabOrder(xtime_, gotoroot_);
    setTabOrder(gotoroot_, wucha_);
    setTabOrder(wucha_, xnumber_);
    setTabOrder(xnumber_, jieguocontent_);
}

void TForm2::connectControls() {
    new FieldEvents(
        xextracted_, [this] { xextractedEnter(); }, [this] { xextractedExit(); },
        [this](QChar& key) { xextractedKeyPress(key); });
    // The three fields share the index handlers. Enter and exit act on xtime_'s prompt whichever
    // field fires, while key presses are checked against the firing field's own text.
    for (QLineEdit* field : {xtime_, wucha_, xnumber_}) {
        new FieldEvents(
            field, [this] { xtimeEnter(); }, [this] { xtimeExit(); },
            [this, field](QChar& key) { xtimeKeyPress(field, key); });
    }
    connect(gotoroot_, &QPushButton::clicked, this, &TForm2::gotorootClick);
    connect(reading_, &QAction::triggered, this, &TForm2::readingClick);
    connect(saving_, &QAction::triggered, this, &TForm2::savingClick);
    connect(adding_, &QAction::triggered, this, &TForm2::addingClick);
    connect(clearing_, &QAction::triggered, this, &TForm2::clearingClick);
    connect(showpicture_, &QAction::triggered, this, &TForm2::showpictureClick);
    connect(jieguocontent_, &ResultMemoView::cursorMoved, this, [this](std::size_t line) {
        // Repeated reports of the same caret line are ignored.
        if (caretLine_ == line)
            return;
        caretLine_ = line;
        // A caret moving within the run drawn leaves the picture as it is.
        if (picture_ && picture_->isVisible() && !lastRefusal_ &&
            picture_->shows(BlockAround(lines_, line)))
            return;
        // Otherwise the caret's block is drawn, but only while the picture window is visible.
        updatePicture();
    });
    connect(printpreview_, &QAction::triggered, this, &TForm2::printpreviewClick);
    connect(print_, &QAction::triggered, this, &TForm2::printClick);
    connect(exportpdf_, &QAction::triggered, this, &TForm2::exportpdfClick);
}

void TForm2::xextractedEnter() {
    ensureBuilt();
    ClearPrompt(xextracted_, QString::fromUtf8(kRadicandPrompt));
}

void TForm2::xextractedExit() {
    ensureBuilt();
    RestorePrompt(xextracted_, QString::fromUtf8(kRadicandPrompt));
}

void TForm2::xextractedKeyPress(QChar& key) {
    ensureBuilt();
    // A rejected key is nulled through the reference.
    if (!DecimalKeyFilter(key, xextracted_->text()))
        key = QChar();
}

void TForm2::xtimeEnter() {
    ensureBuilt();
    ClearPrompt(xtime_, QString::fromUtf8(kRootIndexPrompt));
}

void TForm2::xtimeExit() {
    ensureBuilt();
    RestorePrompt(xtime_, QString::fromUtf8(kRootIndexPrompt));
}

void TForm2::xtimeKeyPress(const QLineEdit* focused, QChar& key) {
    // This reads the field it is given and does not call ensureBuilt.
    if (!DecimalKeyFilter(key, focused->text()))
        key = QChar();
}

void TForm2::appendLines(const std::vector<std::string>& lines) {
    // The view is told the index of the first new line; with 10 old lines, for example, it gets
    // linesAppended(10).
    const std::size_t before = lines_.size();
    lines_.append(lines);
    // Before the first show there is no view, and lines_ changes without one.
    if (jieguocontent_)
        jieguocontent_->linesAppended(before);
    memoChanged();
}

void TForm2::clearMemo() {
    lines_.clear();
    if (jieguocontent_)
        jieguocontent_->linesReset();
    memoChanged();
}

void TForm2::memoChanged() {
    // After any memo change the picture falls back to the last block, and a refusal is no longer
    // shown.
    lastRefusal_.reset();
    caretLine_.reset();
    updatePicture();
}

void TForm2::updatePicture() {
    // A hidden or unopened picture window is not redrawn here; showpictureClick draws when it
    // opens the window.
    if (picture_ && picture_->isVisible())
        picture_->showRun(lines_, caretLine_, lastRefusal_);
}

void TForm2::showpictureClick() {
    ensureBuilt();
    // The window is created once, parented to this window, and reused afterwards.
    if (!picture_)
        picture_ = new ApproximationPictureWindow(this);
    ShowAndRaise(picture_);
    picture_->showRun(lines_, caretLine_, lastRefusal_);
}

void TForm2::gotorootClick() {
    ensureBuilt();
    Guarded([this] {
        const RootOutcome outcome =
            ApproximateRoot(xextracted_->text().toStdString(), xtime_->text().toStdString(),
                            xnumber_->text().toStdString());
        // A refused run leaves the memo unchanged. The refusal is shown in the picture until the
        // next memo change.
        if (outcome.warning) {
            lastRefusal_ = outcome.warning;
            updatePicture();
            ShowWarning(QString::fromStdString(*outcome.warning));
            return;
        }
        // The old line count is the new block's first line, which the scroll below goes to.
        const std::size_t before = lines_.size();
        appendLines(outcome.lines);
        // The new block's first line goes to the top, or as near it as the
        // end of the memo allows, so the whole of a short block shows.
        if (jieguocontent_ && !outcome.lines.empty())
            jieguocontent_->scrollToLine(before);
        if (outcome.error)
            ShowErrorBox(QString::fromStdString(*outcome.error));
    });
}

void TForm2::AppendFileLines(const QString& fileName) {
    AppendFileLines(FilePath(fileName));
}

void TForm2::AppendFileLines(const std::string& path) {
    // A file that cannot be read leaves the memo as it was.
    const std::size_t before = lines_.size();
    AppendResultFile(path, lines_);
    if (jieguocontent_)
        jieguocontent_->linesAppended(before);
    memoChanged();
}

void TForm2::readingClick() {
    const std::optional<QString> name = AskOpenFileName(opencontent_);
    if (!name)
        return;
    OpenFile(*name);
}

void TForm2::OpenFile(const QString& fileName) {
    OpenFile(FilePath(fileName));
}

void TForm2::OpenFile(const std::string& path) {
    // The memo is emptied before the file is opened, and stays empty when it
    // cannot be.
    clearMemo();
    // AppendFileLines runs inside Guarded, so a read failure is reported and the memo stays empty.
    Guarded([this, &path] { AppendFileLines(path); });
}

void TForm2::savingClick() {
    const std::optional<QString> name = AskSaveFileName(savecontent_);
    if (!name)
        return;
    Guarded([this, &name] {
        // All lines are written to the chosen file; the success box appears only if writing
        // returns normally.
        SaveResultLines(FilePath(*name), lines_);
        ShowInformation(QStringLiteral("保存成功"), QStringLiteral("求根结果保存成功！"));
    });
}

void TForm2::addingClick() {
    const std::optional<QString> name = AskOpenFileName(opencontent_);
    if (!name)
        return;
    // Adding keeps the current lines and appends the file's lines after them; unlike reading, it
    // does not clear the memo first.
    Guarded([this, &name] { AppendFileLines(*name); });
}

void TForm2::clearingClick() {
    clearMemo();
}

// ---- the memo on paper ----------------------------------------------------------

DocumentMaker TForm2::memoMaker() const {
    // The memo, then the picture of the run the picture window would show.
    return [this] {
        // The document is built when the maker is called, from lines_ and the caret line at that
        // moment. With no caret line, the last block's picture is used, as in the picture window.
        return MemoDocument(lines_, title_->text(),
                            PictureAround(lines_, caretLine_.value_or(lines_.size())));
    };
}

void TForm2::printpreviewClick() {
    PreviewCommand(this, memoMaker());
}

void TForm2::printClick() {
    PrintCommand(this, memoMaker());
}

void TForm2::exportpdfClick() {
    // The PDF dialog is given the memo title along with the maker.
    ExportPdfCommand(pdfdialog_, title_->text(), memoMaker());
}

}  // namespace radexo::ui
