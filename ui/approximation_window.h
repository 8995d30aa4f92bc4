// TForm2, the root approximation window: three input fields and the start
// button over the core's ApproximateRoot, and a read-only result memo whose
// lines live in a plain list (a line may hold a line feed of its own) that
// the result-file commands save, read, append and clear. The view only shows
// the list.
//
// The window exists from start, hidden; its controls are built when it is
// first shown (or a handler first needs them), so start-up only pays for the
// main window.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result_file.h"
#include "ui/platform.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo::ui {

class ApproximationPictureWindow;
class PrintedDocument;
class ResultMemoView;
class WindowSet;

class TForm2 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm2(WindowSet& windows);

    // The memo's lines, in order.
    const ResultLines& memoLines() const { return lines_; }

    void setVisible(bool visible) override;

    void gotorootClick();
    void readingClick();
    void savingClick();
    void addingClick();
    void clearingClick();
    // Opens the picture of the run (逼近图示), which then follows the memo.
    void showpictureClick();
    // The memo on paper, from the memo's context menu (Ctrl+P prints).
    void printpreviewClick();
    void printClick();
    void exportpdfClick();

    // The radicand field's prompted-field handlers.
    void xextractedEnter();
    void xextractedExit();
    void xextractedKeyPress(QChar& key);

    // The prompt behaviours of the root index field, shared by wucha and
    // xnumber: they always act on xtime. The key filter works on the text of
    // the field that has the focus.
    void xtimeEnter();
    void xtimeExit();
    void xtimeKeyPress(const QLineEdit* focused, QChar& key);

    // Reads a result file and appends its lines to the memo. A path is the
    // system's bytes, as the command line gives it (a name need not be UTF-8).
    void AppendFileLines(const QString& fileName);
    void AppendFileLines(const std::string& path);
    // "读取" after its dialog: empties the memo, then appends the file's
    // lines; a file that cannot be read shows the error box and leaves the
    // memo empty.
    void OpenFile(const QString& fileName);
    void OpenFile(const std::string& path);

    // The dialogs, for the names they remember.
    FileDialog& savecontent() { return savecontent_; }
    FileDialog& opencontent() { return opencontent_; }
    FileDialog& pdfdialog() { return pdfdialog_; }

private:
    // Builds the controls, menus and connections once.
    void ensureBuilt();
    void createControls();
    void createActions();
    void createMenus();
    void placeControls();
    void connectControls();

    void appendLines(const std::vector<std::string>& lines);
    // Makes the memo's printed document when a print command asks.
    std::function<std::unique_ptr<PrintedDocument>()> memoMaker() const;
    void clearMemo();
    // After the memo's lines changed: the picture goes back to the last run.
    void memoChanged();
    // Redraws the picture when it is shown: of the caret's run once the user
    // moved the caret, else of the last run.
    void updatePicture();

    QLabel* title_ = nullptr;
    QGroupBox* kfcal_ = nullptr;
    QLineEdit* xextracted_ = nullptr;
    QLineEdit* xtime_ = nullptr;
    QPushButton* gotoroot_ = nullptr;
    QLineEdit* wucha_ = nullptr;
    QLineEdit* xnumber_ = nullptr;
    QGroupBox* jieguo_ = nullptr;
    ResultMemoView* jieguocontent_ = nullptr;
    QLabel* madeby_ = nullptr;

    QAction* reading_ = nullptr;
    QAction* saving_ = nullptr;
    QAction* adding_ = nullptr;
    QAction* clearing_ = nullptr;
    QAction* showpicture_ = nullptr;
    ApproximationPictureWindow* picture_ = nullptr;
    // The warning of the last run when it was refused.
    std::optional<std::string> lastRefusal_;
    // The caret's line once the user moved it since the memo last changed.
    std::optional<std::size_t> caretLine_;
    QAction* printpreview_ = nullptr;
    QAction* print_ = nullptr;
    QAction* exportpdf_ = nullptr;

    FileDialog savecontent_;
    FileDialog opencontent_;
    FileDialog pdfdialog_;
    ResultLines lines_;
    bool built_ = false;
};

}  // namespace radexo::ui
