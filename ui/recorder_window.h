// The power recorder TForm3 and the root recorder TForm4: one window class
// built for a RecorderKind, every word in which the two differ read from the
// core's table of the kind's facts (core/recorder_kind.h).
//
// The window shows its RecordTable in the grid `tavke` (RecordGrid over
// RecordTableModel, which reads the table's rows in place), a title label and
// three status bars of panels (StatusPanels). Its menus are built from one
// table of commands. Every change of the table, typed, from a command, a file
// or a dialog, is made by the core and described by a TableChange, and
// `apply` is the one way the window is refreshed from it: the model's signals
// for the rows concerned, the grid's format, the panels, the title.
//
// The dialogs (ui/recorder_dialog.h) see the window only as a RecorderHost;
// the window finds a dialog through the DialogLookup it is given and opens it
// with a RecorderCommand.
//
// The widgets are built when the window is first shown; until then `apply`
// has nothing to refresh (the first show reads everything from the table).
//
// Every change `apply` is told of closes one step of the table's undo history
// (core/table_history.h); the keystrokes of one cell editor make one step,
// closed when the editor closes or another command starts. 撤销 and 重做 swap a
// step back and forth and refresh the window through the same `apply` path.
#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/record_table.h"
#include "core/table_history.h"
#include "ui/platform.h"
#include "ui/record_grid.h"
#include "ui/recorder_dialog.h"

class QAction;
class QLabel;

namespace radexo::ui {

class JournalWriter;
class RecordTableModel;
class StatusPanels;
struct HeldJournal;

// The dialog that serves a command.
using DialogLookup = std::function<RecorderDialog*(RecorderCommand)>;

class RecorderWindow : public QMainWindow, public RecorderHost, private GridClient {
    Q_OBJECT
public:
    RecorderWindow(RecorderKind kind, DialogLookup dialogs);
    ~RecorderWindow() override;

    RecorderKind kind() const { return table_.kind(); }
    // "Unit3" (power) or "Unit4" (root).
    QString callerTag() const;
    // "乘方" (power) or "开方" (root).
    QString kindWord() const;
    RecordTable& table() override { return table_; }
    const RecordTable& table() const { return table_; }

    // Refreshes the window after its table changed.
    void apply(const TableChange& change) override;

    // The window's outer size: the client area plus the frame of the design
    // (10 pixels across, 54 down: borders, caption and menu bar).
    QSize outerSize() const override;
    void setOuterWidth(int width);
    void setOuterHeight(int height);

    // A status bar's panel text ("stat1".."stat3" as bar 1..3); empty when
    // the bar or panel does not exist or the window is not built yet.
    QString panelText(int bar, int panel) const;

    // Whether the table holds changes not saved since it was last opened or
    // saved (or since the program started).
    bool hasUnsavedChanges() const { return unsaved_; }
    // Closing the program: asks whether to save this recorder's unsaved
    // changes (保存 / 不保存 / 取消). False when the user cancels or the save
    // does not succeed; the program then goes on.
    bool mayClose();

    // The recovery journal of the table's unsaved changes
    // (ui/recovery_journal_writer.h).
    JournalWriter& journal() { return *journal_; }
    // Shows a table read back from a journal left by a program that did not
    // end cleanly (ui/recorder_recovery.cpp): the file it came from is kept
    // as the name to save to, the table counts as unsaved, and the journal
    // becomes this window's.
    void RestoreTable(const RecordTable& table, const std::string& fileName, HeldJournal held);
    const std::string& currentFile() const { return currentFile_; }

    // The record file dialogs, for the names they remember.
    FileDialog& savedialog() { return saveDialog_; }
    FileDialog& opendialog() { return openDialog_; }

    void setVisible(bool visible) override;

    // ---- handlers ----
    void FormShow();
    void tavkeSetEditText(int column, Whole row, const QString& text) override;
    void tavkeKeyPress(QChar& key) override;
    void tavkeEditorClosed() override;
    bool isCommandKey(const QKeyEvent& event) const override;
    void pasteBlock() override;

    void readingClick();
    void savingClick();
    void propertyshowingClick();
    void addingClick();
    void clearingClick();
    void addcolClick();
    void delcolClick();
    void delcolallClick();
    void addmorerowClick();
    void delmorerowClick();
    void setrowheightClick();
    void setcolwidthClick();
    void showidClick();
    void hideidClick();
    void settableheightClick();
    void settablewidthClick();
    void resumeClick();
    void extaddconbybatchClick();
    void extaddvarbybatchClick();
    void tiaddconbybatchClick();
    void tiaddvarbybatchClick();
    // Beyond the recorder's own commands: a block from the clipboard (tab-,
    // comma- or semicolon-separated) into the input columns from the current
    // cell on, and the table to and from a CSV file (UTF-8, with a mark).
    void pasteClick();
    void importcsvClick();
    void exportcsvClick();
    // The table on paper (ui/recorder_print.cpp): a preview, the print
    // dialog, a PDF file.
    void printpreviewClick();
    void printClick();
    void exportpdfClick();
    FileDialog& pdfdialog() { return pdfDialog_; }
    // Takes back the last change of the table, and makes it again.
    void undoClick();
    void redoClick();

    // Reads a record file into the table / appends one (the file commands
    // after their dialogs and questions).
    // A path is the system's bytes, as the command line gives it.
    void OpenFile(const QString& fileName);
    void OpenFile(const std::string& path);
    void AppendFile(const QString& fileName, bool applyFormat, bool applyTitleAndIntro);

private:
    void ensureBuilt();
    void createCommands();
    void createControls();
    void placeControls();
    void connectControls();
    void openDialog(RecorderCommand command);
    void resizeClientArea();
    void centreOnDesktop();
    // The grid's size: the table's, within the client area.
    QSize gridSize() const;
    // Moves the grid's current cell to the table's current row.
    void syncCurrentCell();
    // `apply` without closing a step of the history.
    void refresh(const TableChange& change);
    // Closes the step of a change, or of the cell editor's keystrokes.
    void recordStep(const TableChange& change);
    void endEditStep();
    // Refreshes the window after an undo or redo.
    void replay(const std::optional<TableChange>& change);
    void refreshUndoCommands();
    // The parts `apply` refreshes.
    void refreshRowCountPanel();
    void refreshFormatPanels();
    void applyFormat();
    void resizeToTable();
    void refreshTitleAndIntro();
    // Runs a table command: a refused row count or size shows a warning box
    // with its reason, other errors the standard error box.
    bool runTableCommand(const std::function<void()>& action);
    // Asks for a file name and saves; true when the file was written.
    bool save();
    void markSavedAs(const std::string& path);

    const RecorderFacts& facts_;
    DialogLookup dialogs_;
    RecordTable table_;
    TableHistory history_{table_};
    // The open cell editor has changed its row since the last step.
    bool editStep_ = false;
    // The menu commands, made once; a key typed in the grid is looked up here.
    std::vector<QAction*> commands_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    RecordTableModel* model_ = nullptr;
    bool built_ = false;
    bool applyingEdit_ = false;
    // The cell the open editor reported last (column 0: none).
    int editedColumn_ = 0;
    Whole editedRow_ = 0;
    // Set while the model reshapes its rows, when the view's current cell
    // moves without the user.
    bool reshaping_ = false;
    bool unsaved_ = false;
    // The file the table was opened from or last saved to (the system's
    // bytes); empty for a new table.
    std::string currentFile_;
    JournalWriter* journal_ = nullptr;
    int clientWidth_;
    int clientHeight_;

    QLabel* title_ = nullptr;
    RecordGrid* tavke_ = nullptr;
    StatusPanels* stat1_ = nullptr;
    StatusPanels* stat2_ = nullptr;
    StatusPanels* stat3_ = nullptr;

    FileDialog saveDialog_;
    FileDialog openDialog_;
    FileDialog csvDialog_;
    FileDialog pdfDialog_;
};

// The power recorder.
class TForm3 : public RecorderWindow {
    Q_OBJECT
public:
    explicit TForm3(DialogLookup dialogs)
        : RecorderWindow(RecorderKind::Power, std::move(dialogs)) {}
};

// The root recorder.
class TForm4 : public RecorderWindow {
    Q_OBJECT
public:
    explicit TForm4(DialogLookup dialogs)
        : RecorderWindow(RecorderKind::Root, std::move(dialogs)) {}
};

}  // namespace radexo::ui
