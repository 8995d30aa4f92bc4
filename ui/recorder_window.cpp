#include "ui/recorder_window.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/record_file.h"
#include "core/text_file.h"
#include "ui/print_commands.h"
#include "ui/record_table_model.h"
#include "ui/recovery_journal_writer.h"
#include "ui/status_panels.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

// The frame of the design around the client area: the outer size is the
// client area plus these.
constexpr int kFrameWidth = 10;
constexpr int kFrameHeight = 54;
constexpr int kClientHeight = 324;
// The outer size the table adds to: table width + 42, table height + 164.
constexpr int kTableToOuterWidth = 42;
constexpr int kTableToOuterHeight = 164;
constexpr int kDefaultOuterWidth = 520;
constexpr int kDefaultOuterHeight = 378;
constexpr int kGridLeft = 16;
constexpr int kGridTop = 24;
constexpr int kStatusHeight = 23;
// A view holds one section's size in 20 bits; widths and heights beyond this
// are drawn at it.
constexpr int kMaxSectionSize = 1'000'000;

int SectionSize(Whole pixels, int least) {
    return std::clamp<int>(pixels, least, kMaxSectionSize);
}

int WidgetSize(Whole pixels) {
    return std::clamp<int>(pixels, 0, QWIDGETSIZE_MAX);
}

QString Number(Whole value) {
    return ToQString(WholeToText(value));
}

// The menus, in their order: name, caption, and the menu a submenu is in.
struct Menu {
    const char* name;
    const char* caption;
    const char* parent;
};
constexpr Menu kMenus[] = {
    {"file", "文件", nullptr},
    {"record", "记录", nullptr},
    {"row", "行", nullptr},
    {"format", "格式", nullptr},
    {"data", "数据", nullptr},
    {"ext", "底数", "data"},
    {"ti", "指数", "data"},
    // Commands beyond the recorder's own come after them, in a menu of their own.
    {"edit", "编辑", nullptr},
};

// The commands, in their menus' order: name, caption, shortcut, menu, handler,
// and whether a separator goes before the entry.
struct Command {
    const char* name;
    const char* caption;
    QKeyCombination key;
    const char* menu;
    void (RecorderWindow::*handler)();
    bool separatorBefore = false;
};
const Command kCommands[] = {
    {"reading", "打开", Qt::Key_F5, "file", &RecorderWindow::readingClick},
    {"saving", "保存", Qt::Key_F3, "file", &RecorderWindow::savingClick},
    {"propertyshowing", "属性", Qt::Key_F8, "file", &RecorderWindow::propertyshowingClick},
    {"adding", "添加", Qt::Key_F6, "record", &RecorderWindow::addingClick},
    {"clearing", "清除", Qt::Key_F4, "record", &RecorderWindow::clearingClick},
    {"addcol", "添加一行", Qt::CTRL | Qt::Key_Insert, "row", &RecorderWindow::addcolClick},
    {"delcol", "删除一行", Qt::CTRL | Qt::Key_Delete, "row", &RecorderWindow::delcolClick},
    {"delcolall", "删除所有行", Qt::ALT | Qt::Key_D, "row", &RecorderWindow::delcolallClick},
    {"addmorerow", "添加多行", Qt::ALT | Qt::Key_K, "row", &RecorderWindow::addmorerowClick},
    {"delmorerow", "删除多行", Qt::ALT | Qt::Key_L, "row", &RecorderWindow::delmorerowClick},
    {"setrowheight", "设置行高", Qt::ALT | Qt::Key_R, "format", &RecorderWindow::setrowheightClick},
    {"setcolwidth", "设置列宽", Qt::ALT | Qt::Key_C, "format", &RecorderWindow::setcolwidthClick},
    {"showid", "显示编号", Qt::ALT | Qt::Key_S, "format", &RecorderWindow::showidClick},
    {"hideid", "隐藏编号", Qt::ALT | Qt::Key_H, "format", &RecorderWindow::hideidClick},
    {"settableheight", "设置表格高度", Qt::ALT | Qt::Key_Y, "format",
     &RecorderWindow::settableheightClick},
    {"settablewidth", "设置表格宽度", Qt::ALT | Qt::Key_U, "format",
     &RecorderWindow::settablewidthClick},
    {"resume", "恢复默认格式", Qt::Key_F12, "format", &RecorderWindow::resumeClick},
    {"extaddconbybatch", "批量添加值", Qt::SHIFT | Qt::Key_F7, "ext",
     &RecorderWindow::extaddconbybatchClick},
    {"extaddvarbybatch", "递增添加值", Qt::SHIFT | Qt::Key_F8, "ext",
     &RecorderWindow::extaddvarbybatchClick},
    {"tiaddconbybatch", "批量添加值", Qt::SHIFT | Qt::Key_F10, "ti",
     &RecorderWindow::tiaddconbybatchClick},
    {"tiaddvarbybatch", "递增添加值", Qt::SHIFT | Qt::Key_F11, "ti",
     &RecorderWindow::tiaddvarbybatchClick},
    // After the recorder's own file commands, and at the end of the menu bar.
    {"importcsv", "导入CSV…", {}, "file", &RecorderWindow::importcsvClick, true},
    {"exportcsv", "导出CSV…", {}, "file", &RecorderWindow::exportcsvClick},
    {"printpreview", "打印预览…", {}, "file", &RecorderWindow::printpreviewClick, true},
    {"print", "打印…", Qt::CTRL | Qt::Key_P, "file", &RecorderWindow::printClick},
    {"exportpdf", "导出PDF…", {}, "file", &RecorderWindow::exportpdfClick},
    // Ctrl+Z in an open cell editor takes back what was typed into it as well.
    {"undo", "撤销", Qt::CTRL | Qt::Key_Z, "edit", &RecorderWindow::undoClick},
    {"redo", "重做", Qt::CTRL | Qt::Key_Y, "edit", &RecorderWindow::redoClick},
    // Ctrl+V pastes in the grid itself (an open cell editor keeps its own keys).
    {"paste", "粘贴\tCtrl+V", {}, "edit", &RecorderWindow::pasteClick},
};

}  // namespace

RecorderWindow::RecorderWindow(RecorderKind kind, DialogLookup dialogs)
    : facts_(FactsOf(kind)),
      dialogs_(std::move(dialogs)),
      table_(kind),
      clientWidth_(facts_.clientWidth),
      clientHeight_(kClientHeight) {
    setObjectName(ToQString(facts_.formName));
    setWindowTitle(ToQString(facts_.caption));
    saveDialog_.filter = ToQString(facts_.fileFilter);
    saveDialog_.fileName = ToQString(facts_.proposedFileName);
    saveDialog_.appendExtension = false;
    openDialog_.filter = ToQString(facts_.fileFilter);
    csvDialog_.filter = QStringLiteral("CSV文件(*.csv)|*.csv");
    csvDialog_.fileName = ToQString(facts_.initialTitle) + QStringLiteral(".csv");
    pdfDialog_ = PdfFileDialog();
    journal_ = new JournalWriter(
        table_, [this] { return unsaved_; }, [this] { return currentFile_; }, this);
    createCommands();
}

RecorderWindow::~RecorderWindow() {
    // Before the table it reads goes.
    delete journal_;
}

QString RecorderWindow::callerTag() const {
    return ToQString(facts_.callerTag);
}

QString RecorderWindow::kindWord() const {
    return ToQString(facts_.kindWord);
}

void RecorderWindow::setVisible(bool visible) {
    const bool showing = visible && !isVisible();
    if (visible)
        ensureBuilt();
    if (showing)
        FormShow();
    QMainWindow::setVisible(visible);
}

void RecorderWindow::ensureBuilt() {
    if (built_)
        return;
    built_ = true;
    setFont(DesignFont(kSansFont, 11));
    setCentralWidget(new QWidget(this));
    createControls();
    connectControls();
    MakeFixedWindow(this, clientWidth_, clientHeight_);
    placeControls();
    applyFormat();
    refreshTitleAndIntro();
    refreshRowCountPanel();
    refreshFormatPanels();
    syncCurrentCell();
    CentreOnDesktop(this);
}

// The actions exist from the start, so their shortcuts and names do; the menu
// bar that shows them is built with them.
void RecorderWindow::createCommands() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    std::vector<std::pair<const char*, QMenu*>> menus;
    auto menuNamed = [&menus](const char* name) {
        for (const auto& [n, m] : menus)
            if (qstrcmp(n, name) == 0)
                return m;
        return static_cast<QMenu*>(nullptr);
    };
    for (const Menu& m : kMenus) {
        QMenu* menu = m.parent ? menuNamed(m.parent)->addMenu(QString::fromUtf8(m.caption))
                               : bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        menus.emplace_back(m.name, menu);
    }
    for (const Command& c : kCommands) {
        auto* action = new QAction(QString::fromUtf8(c.caption), this);
        action->setObjectName(QString::fromLatin1(c.name));
        if (c.key != QKeyCombination())
            action->setShortcut(QKeySequence(c.key));
        // A command ends the cell editor's step first, so each is a step of its own.
        connect(action, &QAction::triggered, this, [this, handler = c.handler] {
            endEditStep();
            (this->*handler)();
        });
        QMenu* menu = menuNamed(c.menu);
        if (c.separatorBefore)
            menu->addSeparator();
        menu->addAction(action);
        commands_.push_back(action);
        if (c.handler == &RecorderWindow::undoClick)
            undo_ = action;
        else if (c.handler == &RecorderWindow::redoClick)
            redo_ = action;
    }
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    refreshUndoCommands();
}

void RecorderWindow::createControls() {
    QWidget* client = centralWidget();

    title_ = new QLabel(client);
    title_->setObjectName(QStringLiteral("title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(DesignFont(kHeiFont, 20));

    model_ = new RecordTableModel(table_, this);
    tavke_ = new RecordGrid(*this, client);
    NameControl(tavke_, QStringLiteral("tavke"), ToQString(table_.title()));
    tavke_->setModel(model_);
    QHeaderView* header = tavke_->header();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(0);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView* rows = tavke_->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    tavke_->setShowGrid(true);
    tavke_->setWordWrap(false);
    tavke_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tavke_->setSelectionBehavior(QAbstractItemView::SelectItems);
    tavke_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tavke_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A second click on a selected cell edits it too; the grid handles that
    // itself so that a key typed right after the click is never lost.
    tavke_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    tavke_->setTabKeyNavigation(true);

    // The status bars are known to screen readers by their panels' texts.
    stat1_ = new StatusPanels(client);
    stat1_->setObjectName(QStringLiteral("stat1"));
    stat1_->setPanels({{110, Qt::AlignLeft, {}},
                       {125, Qt::AlignLeft, {}},
                       {125, Qt::AlignLeft, {}},
                       {100, Qt::AlignLeft, {}},
                       {50, Qt::AlignLeft, {}}});
    stat2_ = new StatusPanels(client);
    stat2_->setObjectName(QStringLiteral("stat2"));
    stat2_->setPanels({{35, Qt::AlignLeft, QStringLiteral(" 列宽 ")},
                       {105, Qt::AlignLeft, {}},
                       {facts_.firstColumnPanelWidth, Qt::AlignLeft, {}},
                       {115, Qt::AlignLeft, {}},
                       {facts_.resultColumnPanelWidth, Qt::AlignLeft, {}},
                       {50, Qt::AlignLeft, {}}});
    stat3_ = new StatusPanels(client);
    stat3_->setObjectName(QStringLiteral("stat3"));
    if (facts_.creditPanel)
        stat3_->setPanels(
            {{430, Qt::AlignLeft, {}}, {50, Qt::AlignRight, QStringLiteral(" Made By Vornak ")}});
    else
        stat3_->setPanels({{50, Qt::AlignRight, {}}});
}

void RecorderWindow::placeControls() {
    title_->setGeometry(0, 0, clientWidth_, 20);
    tavke_->setGeometry(QRect(QPoint(kGridLeft, kGridTop), gridSize()));
    // The status bars keep to the bottom edge and stay in front of a grid
    // taller than the room above them.
    int top = clientHeight_ - 3 * kStatusHeight;
    for (StatusPanels* bar : {stat1_, stat2_, stat3_}) {
        bar->setGeometry(0, top, clientWidth_, kStatusHeight);
        bar->raise();
        top += kStatusHeight;
    }
}

void RecorderWindow::connectControls() {
    connect(tavke_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // While rows come and go the view moves its current cell on
                // its own; the table's current row is what stays.
                if (current.isValid() && !reshaping_)
                    table_.setCurrentRow(current.row() + 1);
            });
}

bool RecorderWindow::runTableCommand(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const TableLimitError& refused) {
        ShowWarning(QString::fromUtf8(refused.what()));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
    return false;
}

// ---- the one refresh ---------------------------------------------------------------

void RecorderWindow::apply(const TableChange& change) {
    refresh(change);
    recordStep(change);
}

void RecorderWindow::refresh(const TableChange& change) {
    if (!change.empty())
        unsaved_ = true;
    journal_->note(change);
    if (!built_)
        return;
    {
        const QScopedValueRollback reshaping(reshaping_, true);
        model_->apply(change);
    }
    if (change.rowCountChanged()) {
        syncCurrentCell();
        refreshRowCountPanel();
    }
    if (change.format) {
        applyFormat();
        refreshFormatPanels();
    }
    if (change.windowToTable) {
        resizeToTable();
        centreOnDesktop();
    }
    if (change.texts)
        refreshTitleAndIntro();
}

void RecorderWindow::refreshRowCountPanel() {
    stat1_->setPanelText(
        0, QStringLiteral("表格行数：") + Number(table_.rowCount()) + QStringLiteral("行"));
}

void RecorderWindow::refreshFormatPanels() {
    const QString px = QStringLiteral("像素");
    stat1_->setPanelText(1, QStringLiteral("表格高度：") + Number(table_.tableHeight()) + px);
    stat1_->setPanelText(2, QStringLiteral("表格宽度：") + Number(table_.tableWidth()) + px);
    stat1_->setPanelText(3, QStringLiteral("行高：") + Number(table_.rowHeight()) + px);
    stat2_->setPanelText(1, QStringLiteral("编号列：") + Number(table_.colWidth(0)) + px);
    for (int column = 1; column <= 3; ++column)
        stat2_->setPanelText(column + 1,
                             ToQString(facts_.columnPanelWords[static_cast<size_t>(column - 1)]) +
                                 Number(table_.colWidth(column)) + px);
}

void RecorderWindow::applyFormat() {
    const int rowHeight = SectionSize(table_.rowHeight(), 1);
    // The header row is never drawn taller than the grid.
    tavke_->header()->setRowHeight(std::min(rowHeight, WidgetSize(table_.tableHeight())));
    tavke_->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int c = 0; c < 4; ++c)
        tavke_->header()->resizeSection(c, SectionSize(table_.colWidth(c), 0));
    tavke_->resize(gridSize());
}

QSize RecorderWindow::gridSize() const {
    // A grid larger than the window (a file's size in a window that keeps
    // its own) ends at the window's edges, so its scroll bar stays in reach.
    return {std::min(WidgetSize(table_.tableWidth()), std::max(0, clientWidth_ - kGridLeft)),
            std::min(WidgetSize(table_.tableHeight()), std::max(0, clientHeight_ - kGridTop))};
}

void RecorderWindow::refreshTitleAndIntro() {
    title_->setText(ToQString(table_.title()));
    tavke_->setAccessibleName(ToQString(table_.title()));
    stat3_->setPanelText(0, ToQString(table_.introLine()));
}

QSize RecorderWindow::outerSize() const {
    return {clientWidth_ + kFrameWidth, clientHeight_ + kFrameHeight};
}

void RecorderWindow::setOuterWidth(int width) {
    clientWidth_ = std::clamp(width - kFrameWidth, 0, QWIDGETSIZE_MAX);
    resizeClientArea();
}

void RecorderWindow::setOuterHeight(int height) {
    clientHeight_ = std::clamp(height - kFrameHeight, 0, QWIDGETSIZE_MAX);
    resizeClientArea();
}

void RecorderWindow::resizeClientArea() {
    if (!built_)
        return;
    // The window stays fixed-size; only the size it is fixed at changes.
    centralWidget()->setFixedSize(clientWidth_, clientHeight_);
    placeControls();
    adjustSize();
}

void RecorderWindow::resizeToTable() {
    // The window is laid out around the table as the default format lays it
    // out, so the status bars stay clear of the grid.
    const auto outer = [](Whole table, int add) {
        return static_cast<int>(
            std::clamp<std::int64_t>(std::int64_t{table} + add, 0, QWIDGETSIZE_MAX));
    };
    setOuterWidth(outer(table_.tableWidth(), kTableToOuterWidth));
    setOuterHeight(outer(table_.tableHeight(), kTableToOuterHeight));
}

void RecorderWindow::centreOnDesktop() {
    if (built_)
        CentreOnDesktop(this);
}

QString RecorderWindow::panelText(int bar, int panel) const {
    const StatusPanels* bars[] = {stat1_, stat2_, stat3_};
    if (bar < 1 || bar > 3 || !bars[bar - 1])
        return {};
    return bars[bar - 1]->panelText(panel);
}

void RecorderWindow::syncCurrentCell() {
    if (!built_ || table_.rowCount() < 1)
        return;
    const Whole row = table_.currentRow();
    const QModelIndex current = tavke_->currentIndex();
    const int column = current.isValid() && current.column() > 0 ? current.column() : 1;
    const QModelIndex wanted = model_->cellIndex(column, row);
    if (current != wanted)
        tavke_->setCurrentIndex(wanted);
}

// ---- dialogs ------------------------------------------------------------------------

void RecorderWindow::openDialog(RecorderCommand command) {
    if (RecorderDialog* dialog = dialogs_ ? dialogs_(command) : nullptr)
        dialog->openFrom(*this, command);
}

void RecorderWindow::propertyshowingClick() {
    openDialog(RecorderCommand::Properties);
}
void RecorderWindow::addmorerowClick() {
    openDialog(RecorderCommand::AddRows);
}
void RecorderWindow::delmorerowClick() {
    openDialog(RecorderCommand::DeleteRows);
}
void RecorderWindow::setrowheightClick() {
    openDialog(RecorderCommand::RowHeight);
}
void RecorderWindow::setcolwidthClick() {
    openDialog(RecorderCommand::ColumnWidths);
}
void RecorderWindow::settableheightClick() {
    openDialog(RecorderCommand::TableHeight);
}
void RecorderWindow::settablewidthClick() {
    openDialog(RecorderCommand::TableWidth);
}
void RecorderWindow::extaddconbybatchClick() {
    openDialog(RecorderCommand::FirstColumnConstant);
}
void RecorderWindow::extaddvarbybatchClick() {
    openDialog(RecorderCommand::FirstColumnProgression);
}
void RecorderWindow::tiaddconbybatchClick() {
    openDialog(RecorderCommand::SecondColumnConstant);
}
void RecorderWindow::tiaddvarbybatchClick() {
    openDialog(RecorderCommand::SecondColumnProgression);
}

// ---- show and format -------------------------------------------------------------

void RecorderWindow::FormShow() {
    // The header row's texts follow from the kind; the widths come back.
    // Showing the window is no change of the user's.
    const bool unsaved = unsaved_;
    endEditStep();
    table_.setColWidths(kDefaultColumnWidths);
    refresh(TableChange::Format());
    history_.Rebase();
    refreshRowCountPanel();
    unsaved_ = unsaved;
}

void RecorderWindow::resumeClick() {
    setOuterWidth(kDefaultOuterWidth);
    setOuterHeight(kDefaultOuterHeight);
    const bool resumed =
        runTableCommand([this] { table_.SetFormatAndRowCount(TableFormat{}, table_.rowCount()); });
    // The window is laid out around the default table, so its undo lays the
    // window out around the table again.
    TableChange change = TableChange::Format();
    change.windowToTable = resumed;
    apply(change);
    if (!resumed)
        centreOnDesktop();
}

void RecorderWindow::showidClick() {
    table_.ShowNumberColumn();
    apply(TableChange::Format());
}

void RecorderWindow::hideidClick() {
    table_.HideNumberColumn();
    apply(TableChange::Format());
}

// ---- rows ---------------------------------------------------------------------------

void RecorderWindow::clearingClick() {
    const bool saved = !unsaved_;
    table_.ClearData();
    apply(TableChange::Cells({1, table_.rowCount()}));
    // Its file still holds what was cleared: nothing to recover.
    if (saved)
        journal_->endUntilNextChange();
}

void RecorderWindow::addcolClick() {
    runTableCommand([this] {
        const Whole row = table_.InsertRow();
        apply(TableChange::Inserted({row, row}));
    });
}

void RecorderWindow::delcolClick() {
    const RowRange removed = table_.DeleteRow();
    // The last row left is emptied, not removed.
    apply(removed.empty() ? TableChange::Cells({1, 1}) : TableChange::Removed(removed));
}

void RecorderWindow::delcolallClick() {
    table_.DeleteAllRows();
    apply(TableChange::AllRows());
}

// ---- the grid ----------------------------------------------------------------------------

void RecorderWindow::tavkeSetEditText(int column, Whole row, const QString& text) {
    if (column < 1 || column > 3 || row < 1 || row > table_.rowCount())
        return;
    // An error box raised by the rule must not run the rule a second time
    // from under itself.
    if (applyingEdit_)
        return;
    applyingEdit_ = true;
    const RecordTable::Row before = table_.row(row);
    const bool unsaved = unsaved_;
    // Each keystroke runs the rule for the text so far; an operand left half
    // typed is ruled on when the editor closes (tavkeEditorClosed).
    editedColumn_ = column;
    editedRow_ = row;
    Guarded([&] { table_.ApplyTypingEdit(column, row, ToUtf8(text)); });
    applyingEdit_ = false;
    // The editor's keystrokes are one step, closed when it closes.
    refresh(TableChange::Cells({row, row}));
    editStep_ = true;
    refreshUndoCommands();
    // An editor closed on the text it opened with changed nothing.
    if (table_.row(row) == before)
        unsaved_ = unsaved;
}

void RecorderWindow::tavkeEditorClosed() {
    // The editor closed on its last text: a row it leaves without a result of
    // its operands loses the result its old operands gave, in the same step
    // of the history as the keystrokes.
    const int column = std::exchange(editedColumn_, 0);
    const Whole row = std::exchange(editedRow_, 0);
    if (column != 0 && editStep_ && row <= table_.rowCount()) {
        const RecordTable::Row before = table_.row(row);
        table_.FinishEdit(column, row);
        if (table_.row(row) != before) {
            refresh(TableChange::Cells({row, row}));
            unsaved_ = true;
        }
    }
    endEditStep();
}

bool RecorderWindow::isCommandKey(const QKeyEvent& event) const {
    const QKeySequence pressed(event.keyCombination());
    for (const QAction* a : commands_)
        if (a->isEnabled() && a->shortcuts().contains(pressed))
            return true;
    return false;
}

void RecorderWindow::tavkeKeyPress(QChar& key) {
    if (!RecordTable::FilterKey(key.unicode()))
        key = QChar();
}

}  // namespace radexo::ui
