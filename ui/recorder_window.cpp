#include "ui/recorder_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "core/record_file.h"
#include "ui/prompted_field.h"
#include "ui/record_grid.h"
#include "ui/record_table_model.h"
#include "ui/status_panels.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace radexo::ui {

// Everything in which the two recorders differ.
struct RecorderWords {
    const char* objectName;
    const char* caption;
    const char* callerTag;
    const char* kindWord;
    int clientWidth;
    // stat2 panels 2..4: words before the width, and the panel widths.
    const char* firstColumnPanel;
    const char* secondColumnPanel;
    const char* resultColumnPanel;
    int firstColumnPanelWidth;
    int resultColumnPanelWidth;
    // The credit has its own panel in stat3 (root), or the introduction
    // panel is the only one (power).
    bool creditPanel;
    // Record files.
    const char* proposedFileName;
    const char* fileFilter;
    const char* savedText;
    const char* formatQuestion;
    const char* titleQuestion;
};

namespace {

const RecorderWords kPowerWords{
    "TForm3",
    "乘方记录器 - Radexo V1.1 Made By Vornak",
    "Unit3",
    "乘方",
    510,
    "底数列：",
    "指数列：",
    "幂列：",
    115,
    100,
    false,
    "乘方记录.cfini",
    "乘方记录文件(*.cfini)|*.cfini|数据文件(*.ini)|*.ini",
    "乘方记录文件保存成功！",
    "是否应用此乘方记录文件的格式？",
    "是否应用此乘方记录文件的标题和简介？",
};

const RecorderWords kRootWords{
    "TForm4",
    "开方记录器 - Radexo V1.1 Made By Vornak",
    "Unit4",
    "开方",
    512,
    "被开方数列：",
    "根指数列：",
    "开方根列：",
    130,
    115,
    true,
    "开方记录.kfini",
    "开方记录文件(*.kfini)|*.kfini|配置文件(*.ini)|*.ini",
    "开方记录文件保存成功！",
    "是否应用此开方记录文件的格式？",
    "是否应用此开方记录文件的标题和简介？",
};

const RecorderWords& WordsFor(RecorderKind kind) {
    return kind == RecorderKind::Power ? kPowerWords : kRootWords;
}

QString U(const char* text) {
    return QString::fromUtf8(text);
}

QString U(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FilePath(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}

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
    return U(WholeToText(value));
}

// The header row: exactly one row high, whatever its font asks for.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void setRowHeight(int height) {
        height_ = height;
        updateGeometry();
    }
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), height_}; }

private:
    int height_ = RecordTable::kInitialRowHeight;
};

// The cell editor of the grid: reports every text change and its closing to
// the window, filters typed characters, and opens with its text selected.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(RecorderWindow& window, QObject* parent)
        : QStyledItemDelegate(parent), window_(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setObjectName(QStringLiteral("tavkeEditor"));
        editor->setFrame(false);
        TakeAsciiForms(editor, AsciiForms::DigitsAndSigns);
        const int column = index.column();
        const Whole row = index.row() + 1;
        RecorderWindow* window = &window_;
        QObject::connect(editor, &QLineEdit::textEdited, editor,
                         [window, column, row](const QString& text) {
                             window->tavkeSetEditText(column, row, text);
                         });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // The row's result changes while the user types; the editor keeps its
        // text, its caret and its selection.
        if (line->text() == text)
            return;
        line->setText(text);
        line->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        window_.tavkeSetEditText(index.column(), index.row() + 1,
                                 static_cast<QLineEdit*>(editor)->text());
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter, Escape and Tab close the editor; they type nothing into it.
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                key->key() != Qt::Key_Escape &&
                FilterKeyPress(watched, key, [this](QChar& c) { window_.tavkeKeyPress(c); }))
                return true;
        } else if (event->type() == QEvent::InputMethod) {
            if (TypeCommittedText(static_cast<QWidget*>(watched), event))
                return true;
        } else if (event->type() == QEvent::ShortcutOverride) {
            // The window's menu commands win over the editor's own keys
            // (Ctrl+Delete, Ctrl+Insert).
            if (window_.isCommandKey(*static_cast<QKeyEvent*>(event))) {
                event->ignore();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Another window taking the focus (an error box, the user switching
            // windows) leaves the editor open, as a focus move inside the window
            // would not.
            auto* focus = static_cast<QFocusEvent*>(event);
            if (focus->reason() == Qt::ActiveWindowFocusReason ||
                focus->reason() == Qt::PopupFocusReason)
                return false;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    RecorderWindow& window_;
};

}  // namespace

RecorderWindow::RecorderWindow(WindowSet& windows, RecorderKind kind)
    : windows_(windows),
      words_(WordsFor(kind)),
      table_(kind),
      clientWidth_(words_.clientWidth),
      clientHeight_(kClientHeight) {
    setObjectName(U(words_.objectName));
    setWindowTitle(U(words_.caption));
    saveDialog_.filter = U(words_.fileFilter);
    saveDialog_.fileName = U(words_.proposedFileName);
    saveDialog_.appendExtension = false;
    openDialog_.filter = U(words_.fileFilter);
    createActions();
}

RecorderWindow::~RecorderWindow() = default;

QString RecorderWindow::callerTag() const {
    return U(words_.callerTag);
}

QString RecorderWindow::kindWord() const {
    return U(words_.kindWord);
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
    createMenus();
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

void RecorderWindow::createActions() {
    auto action = [this](const QString& name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        return a;
    };
    reading_ = action(QStringLiteral("reading"), QStringLiteral("打开"), Qt::Key_F5);
    saving_ = action(QStringLiteral("saving"), QStringLiteral("保存"), Qt::Key_F3);
    propertyshowing_ =
        action(QStringLiteral("propertyshowing"), QStringLiteral("属性"), Qt::Key_F8);
    adding_ = action(QStringLiteral("adding"), QStringLiteral("添加"), Qt::Key_F6);
    clearing_ = action(QStringLiteral("clearing"), QStringLiteral("清除"), Qt::Key_F4);
    addcol_ = action(QStringLiteral("addcol"), QStringLiteral("添加一行"),
                     QKeySequence(Qt::CTRL | Qt::Key_Insert));
    delcol_ = action(QStringLiteral("delcol"), QStringLiteral("删除一行"),
                     QKeySequence(Qt::CTRL | Qt::Key_Delete));
    delcolall_ = action(QStringLiteral("delcolall"), QStringLiteral("删除所有行"),
                        QKeySequence(Qt::ALT | Qt::Key_D));
    addmorerow_ = action(QStringLiteral("addmorerow"), QStringLiteral("添加多行"),
                         QKeySequence(Qt::ALT | Qt::Key_K));
    delmorerow_ = action(QStringLiteral("delmorerow"), QStringLiteral("删除多行"),
                         QKeySequence(Qt::ALT | Qt::Key_L));
    setrowheight_ = action(QStringLiteral("setrowheight"), QStringLiteral("设置行高"),
                           QKeySequence(Qt::ALT | Qt::Key_R));
    setcolwidth_ = action(QStringLiteral("setcolwidth"), QStringLiteral("设置列宽"),
                          QKeySequence(Qt::ALT | Qt::Key_C));
    showid_ = action(QStringLiteral("showid"), QStringLiteral("显示编号"),
                     QKeySequence(Qt::ALT | Qt::Key_S));
    hideid_ = action(QStringLiteral("hideid"), QStringLiteral("隐藏编号"),
                     QKeySequence(Qt::ALT | Qt::Key_H));
    settableheight_ = action(QStringLiteral("settableheight"), QStringLiteral("设置表格高度"),
                             QKeySequence(Qt::ALT | Qt::Key_Y));
    settablewidth_ = action(QStringLiteral("settablewidth"), QStringLiteral("设置表格宽度"),
                            QKeySequence(Qt::ALT | Qt::Key_U));
    resume_ = action(QStringLiteral("resume"), QStringLiteral("恢复默认格式"), Qt::Key_F12);
    extaddconbybatch_ = action(QStringLiteral("extaddconbybatch"), QStringLiteral("批量添加值"),
                               QKeySequence(Qt::SHIFT | Qt::Key_F7));
    extaddvarbybatch_ = action(QStringLiteral("extaddvarbybatch"), QStringLiteral("递增添加值"),
                               QKeySequence(Qt::SHIFT | Qt::Key_F8));
    tiaddconbybatch_ = action(QStringLiteral("tiaddconbybatch"), QStringLiteral("批量添加值"),
                              QKeySequence(Qt::SHIFT | Qt::Key_F10));
    tiaddvarbybatch_ = action(QStringLiteral("tiaddvarbybatch"), QStringLiteral("递增添加值"),
                              QKeySequence(Qt::SHIFT | Qt::Key_F11));

    using Handler = void (RecorderWindow::*)();
    const std::pair<QAction*, Handler> handlers[] = {
        {reading_, &RecorderWindow::readingClick},
        {saving_, &RecorderWindow::savingClick},
        {propertyshowing_, &RecorderWindow::propertyshowingClick},
        {adding_, &RecorderWindow::addingClick},
        {clearing_, &RecorderWindow::clearingClick},
        {addcol_, &RecorderWindow::addcolClick},
        {delcol_, &RecorderWindow::delcolClick},
        {delcolall_, &RecorderWindow::delcolallClick},
        {addmorerow_, &RecorderWindow::addmorerowClick},
        {delmorerow_, &RecorderWindow::delmorerowClick},
        {setrowheight_, &RecorderWindow::setrowheightClick},
        {setcolwidth_, &RecorderWindow::setcolwidthClick},
        {showid_, &RecorderWindow::showidClick},
        {hideid_, &RecorderWindow::hideidClick},
        {settableheight_, &RecorderWindow::settableheightClick},
        {settablewidth_, &RecorderWindow::settablewidthClick},
        {resume_, &RecorderWindow::resumeClick},
        {extaddconbybatch_, &RecorderWindow::extaddconbybatchClick},
        {extaddvarbybatch_, &RecorderWindow::extaddvarbybatchClick},
        {tiaddconbybatch_, &RecorderWindow::tiaddconbybatchClick},
        {tiaddvarbybatch_, &RecorderWindow::tiaddvarbybatchClick},
    };
    for (const auto& [a, handler] : handlers)
        connect(a, &QAction::triggered, this, handler);
    // The dialog commands wait for their windows.
    for (QAction* a :
         {propertyshowing_, addmorerow_, delmorerow_, setrowheight_, setcolwidth_, settableheight_,
          settablewidth_, extaddconbybatch_, extaddvarbybatch_, tiaddconbybatch_, tiaddvarbybatch_})
        a->setEnabled(false);
}

void RecorderWindow::createControls() {
    QWidget* client = centralWidget();

    title_ = new QLabel(client);
    title_->setObjectName(QStringLiteral("title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(DesignFont(kHeiFont, 20));

    model_ = new RecordTableModel(table_, this);
    tavke_ = new RecordGrid(client);
    NameControl(tavke_, QStringLiteral("tavke"), U(table_.title()));
    auto* header = new GridHeader(tavke_);
    tavke_->setHorizontalHeader(header);
    tavke_->setModel(model_);
    tavke_->setItemDelegate(new CellDelegate(*this, tavke_));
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
    tavke_->installEventFilter(this);

    stat1_ = new StatusPanels(client);
    NameControl(stat1_, QStringLiteral("stat1"), QString());
    stat1_->setPanels({{110, Qt::AlignLeft, {}},
                       {125, Qt::AlignLeft, {}},
                       {125, Qt::AlignLeft, {}},
                       {100, Qt::AlignLeft, {}},
                       {50, Qt::AlignLeft, {}}});
    stat2_ = new StatusPanels(client);
    NameControl(stat2_, QStringLiteral("stat2"), QString());
    stat2_->setPanels({{35, Qt::AlignLeft, QStringLiteral(" 列宽 ")},
                       {105, Qt::AlignLeft, {}},
                       {words_.firstColumnPanelWidth, Qt::AlignLeft, {}},
                       {115, Qt::AlignLeft, {}},
                       {words_.resultColumnPanelWidth, Qt::AlignLeft, {}},
                       {50, Qt::AlignLeft, {}}});
    stat3_ = new StatusPanels(client);
    NameControl(stat3_, QStringLiteral("stat3"), QString());
    if (words_.creditPanel)
        stat3_->setPanels(
            {{430, Qt::AlignLeft, {}}, {50, Qt::AlignRight, QStringLiteral(" Made By Vornak ")}});
    else
        stat3_->setPanels({{50, Qt::AlignRight, {}}});
}

void RecorderWindow::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto menu = [bar](const QString& name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        return m;
    };
    auto submenu = [](QMenu* parent, const QString& name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(name);
        return m;
    };
    QMenu* file = menu(QStringLiteral("file"), QStringLiteral("文件"));
    file->addActions({reading_, saving_, propertyshowing_});
    QMenu* record = menu(QStringLiteral("record"), QStringLiteral("记录"));
    record->addActions({adding_, clearing_});
    QMenu* rowMenu = menu(QStringLiteral("row"), QStringLiteral("行"));
    rowMenu->addActions({addcol_, delcol_, delcolall_, addmorerow_, delmorerow_});
    QMenu* format = menu(QStringLiteral("format"), QStringLiteral("格式"));
    format->addActions(
        {setrowheight_, setcolwidth_, showid_, hideid_, settableheight_, settablewidth_, resume_});
    QMenu* data = menu(QStringLiteral("data"), QStringLiteral("数据"));
    QMenu* first = submenu(data, QStringLiteral("ext"), QStringLiteral("底数"));
    first->addActions({extaddconbybatch_, extaddvarbybatch_});
    QMenu* second = submenu(data, QStringLiteral("ti"), QStringLiteral("指数"));
    second->addActions({tiaddconbybatch_, tiaddvarbybatch_});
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

template <class Action>
void RecorderWindow::runTableCommand(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (const TableLimitError& refused) {
        ShowWarning(QString::fromUtf8(refused.what()));
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
}

// ---- refreshing after table changes ------------------------------------------

void RecorderWindow::rowsChanged(RowRange rows) {
    if (model_)
        model_->rowsChanged(rows);
}

void RecorderWindow::rowCountChanged() {
    if (model_) {
        {
            const QScopedValueRollback reshaping(reshaping_, true);
            model_->reset();
        }
        syncCurrentCell();
    }
    refreshRowCountPanel();
}

void RecorderWindow::refreshRowCountPanel() {
    if (!built_)
        return;
    stat1_->setPanelText(
        0, QStringLiteral("表格行数：") + Number(table_.rowCount()) + QStringLiteral("行"));
}

void RecorderWindow::refreshFormatPanels() {
    if (!built_)
        return;
    const QString px = QStringLiteral("像素");
    stat1_->setPanelText(1, QStringLiteral("表格高度：") + Number(table_.tableHeight()) + px);
    stat1_->setPanelText(2, QStringLiteral("表格宽度：") + Number(table_.tableWidth()) + px);
    stat1_->setPanelText(3, QStringLiteral("行高：") + Number(table_.rowHeight()) + px);
    stat2_->setPanelText(1, QStringLiteral("编号列：") + Number(table_.colWidth(0)) + px);
    stat2_->setPanelText(2, U(words_.firstColumnPanel) + Number(table_.colWidth(1)) + px);
    stat2_->setPanelText(3, U(words_.secondColumnPanel) + Number(table_.colWidth(2)) + px);
    stat2_->setPanelText(4, U(words_.resultColumnPanel) + Number(table_.colWidth(3)) + px);
}

void RecorderWindow::applyFormat() {
    if (!built_)
        return;
    const int rowHeight = SectionSize(table_.rowHeight(), 1);
    // The header row is never drawn taller than the grid.
    static_cast<GridHeader*>(tavke_->horizontalHeader())
        ->setRowHeight(std::min(rowHeight, WidgetSize(table_.tableHeight())));
    tavke_->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* columns = tavke_->horizontalHeader();
    for (int c = 0; c < 4; ++c)
        columns->resizeSection(c, SectionSize(table_.colWidth(c), 0));
    tavke_->resize(gridSize());
}

QSize RecorderWindow::gridSize() const {
    // A grid larger than the window (a file's size in a window that keeps
    // its own) ends at the window's edges, so its scroll bar stays in reach.
    return {std::min(WidgetSize(table_.tableWidth()), std::max(0, clientWidth_ - kGridLeft)),
            std::min(WidgetSize(table_.tableHeight()), std::max(0, clientHeight_ - kGridTop))};
}

void RecorderWindow::refreshTitleAndIntro() {
    if (!built_)
        return;
    title_->setText(U(table_.title()));
    tavke_->setAccessibleName(U(table_.title()));
    stat3_->setPanelText(0, U(table_.introLine()));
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

void RecorderWindow::setPanelText(int bar, int panel, const QString& text) {
    StatusPanels* bars[] = {stat1_, stat2_, stat3_};
    if (bar < 1 || bar > 3 || !bars[bar - 1])
        return;
    bars[bar - 1]->setPanelText(panel, text);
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

// ---- window commands -----------------------------------------------------------

void RecorderWindow::updateWindowCommands() {
    const std::pair<QAction*, FormId> commands[] = {
        {propertyshowing_, FormId::Form12},  {addmorerow_, FormId::Form8},
        {delmorerow_, FormId::Form9},        {setrowheight_, FormId::Form6},
        {setcolwidth_, FormId::Form7},       {settableheight_, FormId::Form6},
        {settablewidth_, FormId::Form6},     {extaddconbybatch_, FormId::Form10},
        {extaddvarbybatch_, FormId::Form11}, {tiaddconbybatch_, FormId::Form10},
        {tiaddvarbybatch_, FormId::Form11},
    };
    for (const auto& [a, id] : commands)
        a->setEnabled(dynamic_cast<RecorderDialog*>(windows_.window(id)) != nullptr);
}

void RecorderWindow::openDialog(FormId id, const QString& command) {
    if (auto* dialog = dynamic_cast<RecorderDialog*>(windows_.window(id)))
        dialog->openFrom(*this, command);
}

void RecorderWindow::propertyshowingClick() {
    openDialog(FormId::Form12, QStringLiteral("propertyshowing"));
}
void RecorderWindow::addmorerowClick() {
    openDialog(FormId::Form8, QStringLiteral("addmorerow"));
}
void RecorderWindow::delmorerowClick() {
    openDialog(FormId::Form9, QStringLiteral("delmorerow"));
}
void RecorderWindow::setrowheightClick() {
    openDialog(FormId::Form6, QStringLiteral("setrowheight"));
}
void RecorderWindow::setcolwidthClick() {
    openDialog(FormId::Form7, QStringLiteral("setcolwidth"));
}
void RecorderWindow::settableheightClick() {
    openDialog(FormId::Form6, QStringLiteral("settableheight"));
}
void RecorderWindow::settablewidthClick() {
    openDialog(FormId::Form6, QStringLiteral("settablewidth"));
}
void RecorderWindow::extaddconbybatchClick() {
    openDialog(FormId::Form10, QStringLiteral("extaddconbybatch"));
}
void RecorderWindow::extaddvarbybatchClick() {
    openDialog(FormId::Form11, QStringLiteral("extaddvarbybatch"));
}
void RecorderWindow::tiaddconbybatchClick() {
    openDialog(FormId::Form10, QStringLiteral("tiaddconbybatch"));
}
void RecorderWindow::tiaddvarbybatchClick() {
    openDialog(FormId::Form11, QStringLiteral("tiaddvarbybatch"));
}

// ---- show and format -------------------------------------------------------------

void RecorderWindow::FormShow() {
    // The header row's texts follow from the kind; the widths come back.
    table_.setColWidths(RecordTable::kInitialColWidths);
    table_.Renumber();
    applyFormat();
    refreshRowCountPanel();
    refreshFormatPanels();
}

void RecorderWindow::resumeClick() {
    setOuterWidth(kDefaultOuterWidth);
    setOuterHeight(kDefaultOuterHeight);
    runTableCommand([this] {
        TableFormat initial;
        table_.SetFormatAndRowCount(initial, table_.rowCount());
    });
    table_.Renumber();
    applyFormat();
    refreshFormatPanels();
    centreOnDesktop();
}

void RecorderWindow::showidClick() {
    table_.ShowNumberColumn();
    applyFormat();
    refreshFormatPanels();
}

void RecorderWindow::hideidClick() {
    table_.HideNumberColumn();
    applyFormat();
    refreshFormatPanels();
}

// ---- rows ---------------------------------------------------------------------------

void RecorderWindow::clearingClick() {
    table_.ClearData();
    rowsChanged({1, table_.rowCount()});
}

void RecorderWindow::addcolClick() {
    runTableCommand([this] {
        const Whole row = table_.InsertRow();
        const QScopedValueRollback reshaping(reshaping_, true);
        if (model_)
            model_->rowsInsertedAt(row, 1);
    });
    syncCurrentCell();
    refreshRowCountPanel();
}

void RecorderWindow::delcolClick() {
    const RowRange removed = table_.DeleteRow();
    if (model_) {
        const QScopedValueRollback reshaping(reshaping_, true);
        if (removed.empty())
            model_->rowsChanged({1, 1});
        else
            model_->rowsRemovedAt(removed.first, removed.last);
    }
    syncCurrentCell();
    refreshRowCountPanel();
}

void RecorderWindow::delcolallClick() {
    table_.DeleteAllRows();
    rowCountChanged();
}

// ---- record files ----------------------------------------------------------------------

void RecorderWindow::readingClick() {
    const std::optional<QString> name = AskOpenFileName(openDialog_);
    if (!name)
        return;
    OpenFile(*name);
}

void RecorderWindow::OpenFile(const QString& fileName) {
    runTableCommand([this, &fileName] { OpenRecordFile(table_, FilePath(fileName)); });
    rowCountChanged();
    applyFormat();
    refreshFormatPanels();
    refreshTitleAndIntro();
}

void RecorderWindow::savingClick() {
    const std::optional<QString> name = AskSaveFileName(saveDialog_);
    if (!name)
        return;
    Guarded([this, &name] {
        SaveRecordFile(table_, FilePath(*name));
        ShowInformation(QStringLiteral("保存记录"), U(words_.savedText));
    });
}

void RecorderWindow::addingClick() {
    const std::optional<QString> name = AskOpenFileName(openDialog_);
    if (!name)
        return;
    const bool applyFormat = AskQuestion(QStringLiteral("提示"), U(words_.formatQuestion));
    const bool applyTitle = AskQuestion(QStringLiteral("提示"), U(words_.titleQuestion));
    AppendFile(*name, applyFormat, applyTitle);
}

void RecorderWindow::AppendFile(const QString& fileName, bool applyFormatToo,
                                bool applyTitleAndIntro) {
    const Whole before = table_.rowCount();
    runTableCommand(
        [&] { AppendRecordFile(table_, FilePath(fileName), applyFormatToo, applyTitleAndIntro); });
    if (model_) {
        const QScopedValueRollback reshaping(reshaping_, true);
        model_->rowsAppended(before);
    }
    syncCurrentCell();
    refreshRowCountPanel();
    applyFormat();
    refreshFormatPanels();
    refreshTitleAndIntro();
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
    Guarded([&] { table_.ApplyEdit(column, row, text.toStdString()); });
    applyingEdit_ = false;
    if (model_) {
        model_->cellChanged(column, row);
        if (column != 3)
            model_->cellChanged(3, row);
    }
}

bool RecorderWindow::isCommandKey(const QKeyEvent& event) const {
    const QKeySequence pressed(event.keyCombination());
    for (const QAction* a : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed)
            return true;
    return false;
}

void RecorderWindow::tavkeKeyPress(QChar& key) {
    if (!RecordTable::FilterKey(key.unicode()))
        key = QChar();
}

QString RecorderWindow::selectionText() const {
    if (!built_)
        return {};
    const QItemSelection selection = tavke_->selectionModel()->selection();
    if (selection.isEmpty())
        return {};
    int top = INT_MAX, bottom = -1, left = INT_MAX, right = -1;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += QLatin1Char('\t');
            text += model_->index(r, c).data(Qt::DisplayRole).toString();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void RecorderWindow::copySelection() {
    const QString text = selectionText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

bool RecorderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tavke_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // Selecting the whole grid (to copy it) types nothing.
        if (key->matches(QKeySequence::SelectAll))
            return QMainWindow::eventFilter(watched, event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
            key->key() != Qt::Key_Escape &&
            FilterKeyPress(watched, key, [this](QChar& c) { tavkeKeyPress(c); }))
            return true;
    }
    if (watched == tavke_ && event->type() == QEvent::InputMethod) {
        // Text committed with no editor open: typed key by key, the first
        // opening the editor on the current cell.
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (!im->commitString().isEmpty() && im->preeditString().isEmpty()) {
            TypeText(tavke_, im->commitString());
            return true;
        }
        if (TypeCommittedText(tavke_, event))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace radexo::ui
