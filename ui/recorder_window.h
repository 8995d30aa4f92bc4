// The power recorder TForm3 and the root recorder TForm4: one window class
// built for a RecorderKind. Every word that differs between the two (captions,
// column and panel texts, file names and filters, questions, caller tag) comes
// from one table of the kind's words in recorder_window.cpp.
//
// The window shows its RecordTable in the grid `tavke` (a QTableView over
// RecordTableModel, which reads the table's rows in place), a title label and
// three status bars of panels (StatusPanels). Every table change goes through
// the core; the window then tells the model which rows changed, with one
// signal per range, and rewrites the panels that carry a value.
//
// The dialogs of the recorders (RecorderDialog) are separate windows of the
// WindowSet. A menu entry that opens one is enabled only while that window
// exists (and is a RecorderDialog); the command calls its openFrom() with this
// window and the entry's
// name, and the dialog changes this window's table and panels through the
// public functions below.
//
// The widgets are built when the window is first shown; until then the
// functions that refresh them do nothing (the first show reads everything
// from the table).
#pragma once

#include <QMainWindow>
#include <QString>

#include "core/record_table.h"
#include "ui/platform.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTableView;

namespace radexo::ui {

class RecordTableModel;
class RecorderWindow;
class StatusPanels;
class WindowSet;
enum class FormId;
struct RecorderWords;

// A dialog of the recorders (TForm6..TForm12). A recorder's menu command
// finds the dialog's window in the window set and calls
//   dynamic_cast<RecorderDialog*>(window)->openFrom(*this, command)
// where `command` is the objectName of the menu entry ("addmorerow",
// "delmorerow", "setrowheight", "setcolwidth", "settableheight",
// "settablewidth", "extaddconbybatch", "extaddvarbybatch", "tiaddconbybatch",
// "tiaddvarbybatch", "propertyshowing"). openFrom stores what the dialog needs
// (caller tag or kind word, row count, column word, current row, texts) and
// shows the dialog modelessly.
class RecorderDialog {
public:
    virtual ~RecorderDialog() = default;
    virtual void openFrom(RecorderWindow& caller, const QString& command) = 0;
};

class RecorderWindow : public QMainWindow {
    Q_OBJECT
public:
    RecorderWindow(WindowSet& windows, RecorderKind kind);
    ~RecorderWindow() override;

    RecorderKind kind() const { return table_.kind(); }
    // "Unit3" (power) or "Unit4" (root).
    QString callerTag() const;
    // "乘方" (power) or "开方" (root).
    QString kindWord() const;
    RecordTable& table() { return table_; }
    const RecordTable& table() const { return table_; }

    // ---- after a dialog changed the table ----
    // The cells of these rows changed (one model signal for the range).
    void rowsChanged(RowRange rows);
    // Rows were inserted or removed anywhere: the grid reads the rows again,
    // and the row count panel is rewritten.
    void rowCountChanged();
    // stat1 panel 0: "表格行数：" N "行".
    void refreshRowCountPanel();
    // stat1 panels 1..3 and stat2 panels 1..4, from the table's format.
    void refreshFormatPanels();
    // Row height, column widths and grid size from the table's format; the
    // window keeps its size.
    void applyFormat();
    // Outer size := table width + 42, table height + 164.
    void resizeToTable();
    // The title label and the introduction panel, from the table.
    void refreshTitleAndIntro();

    // The window's outer size: the client area plus the frame of the design
    // (10 pixels across, 54 down: borders, caption and menu bar). The format
    // dialogs size the window by it.
    QSize outerSize() const;
    void setOuterWidth(int width);
    void setOuterHeight(int height);
    void centreOnDesktop();

    // Enables the dialog commands whose windows exist.
    void updateWindowCommands();

    // A status bar's panel text ("stat1".."stat3" as bar 1..3); empty when
    // the bar or panel does not exist or the window is not built yet.
    QString panelText(int bar, int panel) const;
    void setPanelText(int bar, int panel, const QString& text);

    // The record file dialogs, for the names they remember.
    FileDialog& savedialog() { return saveDialog_; }
    FileDialog& opendialog() { return openDialog_; }

    void setVisible(bool visible) override;

    // ---- handlers ----
    void FormShow();
    // The grid's edit notification: the editor's whole current text of data
    // cell (column, row), at every change and once more when it closes.
    void tavkeSetEditText(int column, Whole row, const QString& text);
    // A character typed into the grid or its editor; set to a null QChar to
    // discard it.
    void tavkeKeyPress(QChar& key);
    // Whether a key press is the shortcut of one of this window's commands.
    bool isCommandKey(const QKeyEvent& event) const;
    // Ctrl+C in the grid: the selected range as tab-separated lines.
    void copySelection();
    QString selectionText() const;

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

    // Reads a record file into the table / appends one, then refreshes the
    // grid and the panels (the file commands after their questions).
    void OpenFile(const QString& fileName);
    void AppendFile(const QString& fileName, bool applyFormat, bool applyTitleAndIntro);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureBuilt();
    void createActions();
    void createControls();
    void createMenus();
    void placeControls();
    void connectControls();
    void openDialog(FormId id, const QString& command);
    void resizeClientArea();
    // The grid's size: the table's, within the client area.
    QSize gridSize() const;
    // Moves the grid's current cell to the table's current row.
    void syncCurrentCell();
    // Runs a table command: a refused row count or size shows a warning box
    // with its reason, other errors the standard error box.
    template <class Action>
    void runTableCommand(Action&& action);

    WindowSet& windows_;
    const RecorderWords& words_;
    RecordTable table_;
    RecordTableModel* model_ = nullptr;
    bool built_ = false;
    bool applyingEdit_ = false;
    // Set while the model reshapes its rows, when the view's current cell
    // moves without the user.
    bool reshaping_ = false;
    int clientWidth_;
    int clientHeight_;

    QLabel* title_ = nullptr;
    QTableView* tavke_ = nullptr;
    StatusPanels* stat1_ = nullptr;
    StatusPanels* stat2_ = nullptr;
    StatusPanels* stat3_ = nullptr;

    QAction* reading_ = nullptr;
    QAction* saving_ = nullptr;
    QAction* propertyshowing_ = nullptr;
    QAction* adding_ = nullptr;
    QAction* clearing_ = nullptr;
    QAction* addcol_ = nullptr;
    QAction* delcol_ = nullptr;
    QAction* delcolall_ = nullptr;
    QAction* addmorerow_ = nullptr;
    QAction* delmorerow_ = nullptr;
    QAction* setrowheight_ = nullptr;
    QAction* setcolwidth_ = nullptr;
    QAction* showid_ = nullptr;
    QAction* hideid_ = nullptr;
    QAction* settableheight_ = nullptr;
    QAction* settablewidth_ = nullptr;
    QAction* resume_ = nullptr;
    QAction* extaddconbybatch_ = nullptr;
    QAction* extaddvarbybatch_ = nullptr;
    QAction* tiaddconbybatch_ = nullptr;
    QAction* tiaddvarbybatch_ = nullptr;

    FileDialog saveDialog_;
    FileDialog openDialog_;
};

// The power recorder.
class TForm3 : public RecorderWindow {
    Q_OBJECT
public:
    explicit TForm3(WindowSet& windows) : RecorderWindow(windows, RecorderKind::Power) {}
};

// The root recorder.
class TForm4 : public RecorderWindow {
    Q_OBJECT
public:
    explicit TForm4(WindowSet& windows) : RecorderWindow(windows, RecorderKind::Root) {}
};

}  // namespace radexo::ui
