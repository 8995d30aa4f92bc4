// The power and root recorders: typing into the grid keystroke by keystroke,
// the key filter, the panels and the format commands, the row commands at
// the row limit, copying a range, and the record-file commands with their
// dialogs, boxes and questions.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QRegion>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/text_file.h"
#include "support/ui_test.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/recorder_window.h"
#include "ui/status_panels.h"

namespace radexo::ui::test {
namespace {

class RecorderWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }

    RecorderWindow* open(RecorderKind kind) {
        RecorderWindow* window = windows().recorder(kind);
        Activate(window);
        return window;
    }

    // Closes the window and shows it again from the main window's tools menu.
    void reopen(RecorderWindow* window) {
        window->close();
        Settle();
        ASSERT_FALSE(window->isVisible());
        Activate(windows().form1());
        Press(windows().form1(), window->kind() == RecorderKind::Power ? Qt::Key_F5 : Qt::Key_F6);
        ASSERT_EQ(QApplication::activeWindow(), window);
    }

    QTableView* grid(RecorderWindow* window) {
        return find<QTableView>(window, QStringLiteral("tavke"));
    }

    // Selects a data cell of the grid and gives the grid the focus.
    void select(RecorderWindow* window, int column, int row) {
        QTableView* view = grid(window);
        view->setCurrentIndex(view->model()->index(row - 1, column));
        view->setFocus(Qt::OtherFocusReason);
        Settle();
    }

    // Types one character where the focus is: the grid opens its editor for
    // the first one, the editor takes the rest.
    static void type(QChar ch) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, ch.toLatin1());
        Settle();
    }

    // Closes the editor as Enter does.
    static void commit() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
    }

    // Types `text` into a cell and returns the result cell after each key.
    std::vector<std::string> typeCell(RecorderWindow* window, int column, int row,
                                      const QString& text) {
        select(window, column, row);
        std::vector<std::string> results;
        for (QChar ch : text) {
            type(ch);
            results.push_back(window->table().cell(3, row));
        }
        commit();
        return results;
    }

    QString panel(RecorderWindow* window, const char* bar, int index) {
        return find<StatusPanels>(window, QString::fromLatin1(bar))->panelText(index);
    }

    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    void write(const QString& file, const std::string& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Record files are GBK text.
        const std::string gbk = Utf8ToGbk(bytes);
        f.write(gbk.data(), qint64(gbk.size()));
    }

    QTemporaryDir dir_;
};

TEST_F(RecorderWindowTest, PowerResultsFollowEveryKeystroke) {
    RecorderWindow* w = open(RecorderKind::Power);
    EXPECT_EQ(typeCell(w, 1, 1, QStringLiteral("2")), std::vector<std::string>{""});
    EXPECT_EQ(typeCell(w, 2, 1, QStringLiteral("10")), (std::vector<std::string>{"2", "1024"}));
    // A negative base under an even exponent, typed sign first.
    EXPECT_EQ(typeCell(w, 1, 2, QStringLiteral("-2")), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(typeCell(w, 2, 2, QStringLiteral("2")), std::vector<std::string>{"4"});
    EXPECT_EQ(typeCell(w, 2, 2, QStringLiteral("3")), std::vector<std::string>{"-8"});
    // The editor opened with its text selected: the typed "3" replaced "2".
    EXPECT_EQ(w->table().cell(2, 2), "3");
    // Typing into the result cell shows the computed result again.
    EXPECT_EQ(typeCell(w, 3, 1, QStringLiteral("5")), std::vector<std::string>{"1024"});
    // The grid shows what the table holds.
    EXPECT_EQ(grid(w)->model()->index(1, 3).data().toString(), QStringLiteral("-8"));
}

TEST_F(RecorderWindowTest, RootResultsFollowEveryKeystroke) {
    RecorderWindow* w = open(RecorderKind::Root);
    typeCell(w, 2, 1, QStringLiteral("3"));
    EXPECT_EQ(typeCell(w, 1, 1, QStringLiteral("27")),
              (std::vector<std::string>{"1.25992104989487", "3"}));
    // The even index of a negative radicand has no root: the root of the
    // odd index it replaces goes with it.
    EXPECT_EQ(typeCell(w, 1, 2, QStringLiteral("-8")), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(typeCell(w, 2, 2, QStringLiteral("3")), std::vector<std::string>{"-2"});
    EXPECT_EQ(typeCell(w, 2, 2, QStringLiteral("2")), std::vector<std::string>{""});
    EXPECT_EQ(typeCell(w, 2, 2, QStringLiteral("5")), std::vector<std::string>{"-1.5157165665104"});
    // A zero typed anywhere clears it.
    EXPECT_EQ(typeCell(w, 3, 2, QStringLiteral("0")), std::vector<std::string>{""});
}

// Notes the regions a widget paints.
class PaintWatcher : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(RecorderWindowTest, AKeystrokeRepaintsOnlyItsRow) {
    RecorderWindow* w = open(RecorderKind::Power);
    typeCell(w, 1, 5, QStringLiteral("2"));
    select(w, 2, 5);
    type(QLatin1Char('1'));
    PaintWatcher watcher;
    QWidget* viewport = grid(w)->viewport();
    viewport->installEventFilter(&watcher);
    type(QLatin1Char('0'));
    EXPECT_EQ(w->table().cell(3, 5), "1024");
    const QRect row = grid(w)->visualRect(grid(w)->model()->index(4, 3));
    EXPECT_FALSE(watcher.painted.isEmpty());
    EXPECT_GE(watcher.painted.boundingRect().top(), row.top());
    EXPECT_LE(watcher.painted.boundingRect().bottom(), row.bottom() + 1);
    viewport->removeEventFilter(&watcher);
    commit();
}

TEST_F(RecorderWindowTest, RefusedCharactersNeverReachTheCell) {
    RecorderWindow* w = open(RecorderKind::Power);
    select(w, 1, 1);
    // A refused first key does not even open the editor.
    type(QLatin1Char('a'));
    EXPECT_EQ(QApplication::focusWidget(), grid(w));
    for (QChar ch : QStringLiteral("1x.+5e"))
        type(ch);
    commit();
    EXPECT_EQ(w->table().cell(1, 1), "1.5");
    // Ctrl+V types a control character, which the editor refuses too.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    select(w, 2, 1);
    type(QLatin1Char('2'));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    commit();
    EXPECT_EQ(w->table().cell(2, 1), "2");
    EXPECT_EQ(w->table().cell(3, 1), "2.25");
}

TEST_F(RecorderWindowTest, AnErrorInTheRuleShowsTheErrorBoxOnceAndEmptiesTheResult) {
    RecorderWindow* w = open(RecorderKind::Power);
    typeCell(w, 1, 1, QStringLiteral("-8"));
    select(w, 2, 1);
    type(QLatin1Char('.'));  // reads as 0: (-8)^0 = 1
    EXPECT_EQ(w->table().cell(3, 1), "1");
    type(QLatin1Char('5'));  // (-8)^0.5 is an invalid operation
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Radexo"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Invalid floating point operation."));
    // The power of -8 and 0 does not stand beside -8 and .5.
    EXPECT_EQ(w->table().cell(2, 1), ".5");
    EXPECT_EQ(w->table().cell(3, 1), "");
    EXPECT_EQ(grid(w)->model()->index(0, 3).data().toString(), QString());
    // The editor stays open with the text; closing it runs the rule once
    // more, and the error with it.
    EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), QStringLiteral(".5"));
    commit();
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_EQ(w->table().cell(2, 1), ".5");
    EXPECT_EQ(w->table().cell(3, 1), "");
}

// What each keystroke leaves in the result cell of a row, and what is left
// once the editor closes: a result never outlives the operands it came from.
TEST_F(RecorderWindowTest, AResultNeverStandsBesideOperandsItDidNotComeFrom) {
    RecorderWindow* power = open(RecorderKind::Power);
    typeCell(power, 1, 1, QStringLiteral("2"));
    typeCell(power, 2, 1, QStringLiteral("3"));
    ASSERT_EQ(power->table().cell(3, 1), "8");
    // A base only half typed keeps the power while its editor is open ...
    select(power, 1, 1);
    type(QLatin1Char('-'));
    EXPECT_EQ(power->table().cell(3, 1), "8");
    // ... and loses it when the editor closes on it.
    commit();
    EXPECT_EQ(power->table().row(1), (RecordTable::Row{"-", "3", ""}));
    EXPECT_EQ(grid(power)->model()->index(0, 3).data().toString(), QString());
    // Leaving the cell by a click elsewhere closes the editor too.
    typeCell(power, 1, 2, QStringLiteral("2"));
    typeCell(power, 2, 2, QStringLiteral("4"));
    select(power, 2, 2);
    type(QLatin1Char('5'));
    type(QLatin1Char('-'));
    EXPECT_EQ(power->table().cell(3, 2), "32");
    select(power, 1, 5);
    EXPECT_EQ(power->table().row(2), (RecordTable::Row{"2", "5-", ""}));
    // 0 and 0 have no power: the one of 0 and 5 goes.
    typeCell(power, 1, 3, QStringLiteral("0"));
    EXPECT_EQ(typeCell(power, 2, 3, QStringLiteral("5")), std::vector<std::string>{"0"});
    EXPECT_EQ(typeCell(power, 2, 3, QStringLiteral("0")), std::vector<std::string>{""});
    // An overflow shows the error box over an empty power cell.
    typeCell(power, 1, 4, QStringLiteral("10"));
    EXPECT_EQ(typeCell(power, 2, 4, QStringLiteral("5000")),
              (std::vector<std::string>{"100000", "1E50", "1E500", ""}));
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);  // the last keystroke, and the editor closing
    EXPECT_EQ(boxes[0].text, QStringLiteral("Floating point overflow."));
    // The user's own text in the result cell of a row without operands stays.
    EXPECT_EQ(typeCell(power, 3, 6, QStringLiteral("7")), std::vector<std::string>{"7"});
    EXPECT_EQ(power->table().cell(3, 6), "7");

    RecorderWindow* root = open(RecorderKind::Root);
    typeCell(root, 1, 1, QStringLiteral("81"));
    typeCell(root, 2, 1, QStringLiteral("2"));
    ASSERT_EQ(root->table().cell(3, 1), "9");
    // An unreadable radicand: the error box, and no root of 81 beside it.
    EXPECT_EQ(typeCell(root, 1, 1, QStringLiteral("8..")),
              (std::vector<std::string>{"2.82842712474619", "2.82842712474619", ""}));
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("'8..' is not a valid floating point value."));
    EXPECT_EQ(root->table().row(1), (RecordTable::Row{"8..", "2", ""}));
}

TEST_F(RecorderWindowTest, SelectedCellIsTheCurrentRow) {
    RecorderWindow* w = open(RecorderKind::Root);
    select(w, 2, 4);
    EXPECT_EQ(w->table().currentRow(), 4);
    typeCell(w, 1, 4, QStringLiteral("7"));
    // "添加一行" in the root recorder inserts a blank row at the current row
    // and keeps the selection on it.
    w->findChild<QAction*>(QStringLiteral("addcol"))->trigger();
    EXPECT_EQ(w->table().rowCount(), 10);
    EXPECT_EQ(w->table().cell(1, 4), "");
    EXPECT_EQ(w->table().cell(1, 5), "7");
    EXPECT_EQ(grid(w)->currentIndex().row(), 3);
    EXPECT_EQ(grid(w)->model()->rowCount(), 10);
    EXPECT_EQ(grid(w)->model()->index(4, 1).data().toString(), QStringLiteral("7"));
}

TEST_F(RecorderWindowTest, WindowsStartWithTheirCaptionsPanelsAndIntroductions) {
    RecorderWindow* power = open(RecorderKind::Power);
    EXPECT_EQ(power->objectName(), QStringLiteral("TForm3"));
    EXPECT_EQ(power->windowTitle(), QStringLiteral("乘方记录器 - Radexo V1.1 Made By Vornak"));
    EXPECT_EQ(power->callerTag(), QStringLiteral("Unit3"));
    EXPECT_EQ(power->kindWord(), QStringLiteral("乘方"));
    EXPECT_EQ(find<QLabel>(power, QStringLiteral("title"))->text(), QStringLiteral("乘方记录器"));
    EXPECT_EQ(panel(power, "stat1", 0), QStringLiteral("表格行数：9行"));
    EXPECT_EQ(panel(power, "stat1", 1), QStringLiteral("表格高度：214像素"));
    EXPECT_EQ(panel(power, "stat1", 2), QStringLiteral("表格宽度：478像素"));
    EXPECT_EQ(panel(power, "stat1", 3), QStringLiteral("行高：20像素"));
    EXPECT_EQ(panel(power, "stat2", 0), QStringLiteral(" 列宽 "));
    EXPECT_EQ(panel(power, "stat2", 2), QStringLiteral("底数列：120像素"));
    EXPECT_EQ(panel(power, "stat2", 4), QStringLiteral("幂列：180像素"));
    // One introduction panel holding the credit, which the introduction
    // replaces.
    auto* powerIntro = find<StatusPanels>(power, QStringLiteral("stat3"));
    EXPECT_EQ(powerIntro->panelCount(), 1);
    EXPECT_EQ(powerIntro->panelText(0), QStringLiteral("Made By Vornak   "));
    power->table().setIntroLine("简介：二的乘方");
    power->apply(TableChange::Texts());
    EXPECT_EQ(powerIntro->panelText(0), QStringLiteral("简介：二的乘方"));

    RecorderWindow* root = open(RecorderKind::Root);
    EXPECT_EQ(root->windowTitle(), QStringLiteral("开方记录器 - Radexo V1.1 Made By Vornak"));
    EXPECT_EQ(root->callerTag(), QStringLiteral("Unit4"));
    EXPECT_EQ(root->outerSize(), QSize(522, 378));
    EXPECT_EQ(panel(root, "stat2", 2), QStringLiteral("被开方数列：120像素"));
    EXPECT_EQ(panel(root, "stat2", 3), QStringLiteral("根指数列：120像素"));
    EXPECT_EQ(panel(root, "stat2", 4), QStringLiteral("开方根列：180像素"));
    auto* rootIntro = find<StatusPanels>(root, QStringLiteral("stat3"));
    EXPECT_EQ(rootIntro->panelText(0), QStringLiteral("简介：开方记录器 "));
    root->table().setIntroLine("简介：立方根");
    root->apply(TableChange::Texts());
    EXPECT_EQ(rootIntro->panelText(0), QStringLiteral("简介：立方根"));
    EXPECT_EQ(rootIntro->panelText(1), QStringLiteral(" Made By Vornak "));

    EXPECT_EQ(windows().recorder(RecorderKind::Power), power);
    EXPECT_EQ(windows().recorder(RecorderKind::Root), root);
}

TEST_F(RecorderWindowTest, TheRootRecordersCreditFitsItsPanel) {
    RecorderWindow* w = open(RecorderKind::Root);
    const StatusPanels::Shown credit = find<StatusPanels>(w, QStringLiteral("stat3"))->shownText(1);
    EXPECT_EQ(credit.text, QStringLiteral("Made By Vornak"));
    EXPECT_LE(QFontMetrics(credit.font).horizontalAdvance(credit.text), credit.room.width());
    EXPECT_GE(credit.font.pixelSize(), 9);
    // The introduction beside it keeps the window's own size.
    EXPECT_EQ(find<StatusPanels>(w, QStringLiteral("stat3"))->shownText(0).font.pixelSize(), 11);
}

TEST_F(RecorderWindowTest, MenuHasEveryEntryInOrderWithItsShortcut) {
    RecorderWindow* w = open(RecorderKind::Root);
    const std::vector<std::pair<QString, QStringList>> menus{
        // The recorder's own entries first; the CSV commands after a
        // separator, then the print commands after another.
        {QStringLiteral("文件"),
         {"reading 打开 F5", "saving 保存 F3", "propertyshowing 属性 F8", "  ",
          "importcsv 导入CSV… ", "exportcsv 导出CSV… ", "  ", "printpreview 打印预览… ",
          "print 打印… Ctrl+P", "exportpdf 导出PDF… "}},
        {QStringLiteral("记录"), {"adding 添加 F6", "clearing 清除 F4"}},
        {QStringLiteral("行"),
         {"addcol 添加一行 Ctrl+Ins", "delcol 删除一行 Ctrl+Del", "delcolall 删除所有行 Alt+D",
          "addmorerow 添加多行 Alt+K", "delmorerow 删除多行 Alt+L"}},
        {QStringLiteral("格式"),
         {"setrowheight 设置行高 Alt+R", "setcolwidth 设置列宽 Alt+C", "showid 显示编号 Alt+S",
          "hideid 隐藏编号 Alt+H", "settableheight 设置表格高度 Alt+Y",
          "settablewidth 设置表格宽度 Alt+U", "resume 恢复默认格式 F12"}},
        {QStringLiteral("数据"), {"底数", "指数"}},
        {QStringLiteral("底数"),
         {"extaddconbybatch 批量添加值 Shift+F7", "extaddvarbybatch 递增添加值 Shift+F8"}},
        {QStringLiteral("指数"),
         {"tiaddconbybatch 批量添加值 Shift+F10", "tiaddvarbybatch 递增添加值 Shift+F11"}},
        {QStringLiteral("编辑"), {"undo 撤销 Ctrl+Z", "redo 重做 Ctrl+Y", "paste 粘贴\tCtrl+V "}},
    };
    // The menu bar keeps the recorder's own menus first.
    QStringList titles;
    for (QAction* a : w->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("文件"), QStringLiteral("记录"),
                                   QStringLiteral("行"), QStringLiteral("格式"),
                                   QStringLiteral("数据"), QStringLiteral("编辑")}));
    QList<QMenu*> all = w->menuBar()->findChildren<QMenu*>();
    for (const auto& [title, entries] : menus) {
        QMenu* menu = nullptr;
        for (QMenu* m : all)
            if (m->title() == title)
                menu = m;
        ASSERT_NE(menu, nullptr) << title.toStdString();
        QStringList shown;
        for (QAction* a : menu->actions()) {
            if (a->menu())
                shown << a->text();
            else
                shown << a->objectName() + ' ' + a->text() + ' ' +
                             a->shortcut().toString(QKeySequence::PortableText);
        }
        EXPECT_EQ(shown, entries) << title.toStdString();
    }
    // A dialog's entry is on exactly while its window is part of the program.
    const std::pair<const char*, FormId> dialogEntries[] = {
        {"propertyshowing", FormId::Form12},  {"addmorerow", FormId::Form8},
        {"delmorerow", FormId::Form9},        {"setrowheight", FormId::Form6},
        {"setcolwidth", FormId::Form7},       {"settableheight", FormId::Form6},
        {"settablewidth", FormId::Form6},     {"extaddconbybatch", FormId::Form10},
        {"extaddvarbybatch", FormId::Form11}, {"tiaddconbybatch", FormId::Form10},
        {"tiaddvarbybatch", FormId::Form11},
    };
    for (const auto& [name, id] : dialogEntries)
        EXPECT_EQ(w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled(),
                  windows().window(id) != nullptr)
            << name;
    for (const char* name : {"reading", "saving", "adding", "clearing", "addcol", "delcol",
                             "delcolall", "showid", "hideid", "resume"})
        EXPECT_TRUE(w->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(RecorderWindowTest, RowCommandsByShortcutRewriteTheRowCountPanel) {
    RecorderWindow* w = open(RecorderKind::Power);
    typeCell(w, 1, 1, QStringLiteral("3"));
    typeCell(w, 2, 1, QStringLiteral("2"));
    select(w, 1, 1);
    Press(w, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(panel(w, "stat1", 0), QStringLiteral("表格行数：10行"));
    EXPECT_EQ(w->table().cell(3, 1), "9");  // appended at the end, row 1 kept
    Press(w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(panel(w, "stat1", 0), QStringLiteral("表格行数：9行"));
    EXPECT_EQ(w->table().cell(1, 1), "");
    typeCell(w, 1, 2, QStringLiteral("4"));
    Press(w, Qt::Key_F4);  // 清除
    EXPECT_EQ(w->table().cell(1, 2), "");
    EXPECT_EQ(grid(w)->model()->index(1, 1).data().toString(), QString());
    Press(w, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(panel(w, "stat1", 0), QStringLiteral("表格行数：1行"));
    EXPECT_EQ(grid(w)->model()->rowCount(), 1);
    EXPECT_EQ(grid(w)->model()->index(0, 0).data().toString(), QStringLiteral("1"));
}

TEST_F(RecorderWindowTest, NumberColumnHidesAndShowsAndShowingResetsTheWidths) {
    RecorderWindow* w = open(RecorderKind::Power);
    QHeaderView* columns = grid(w)->horizontalHeader();
    Press(w, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(columns->sectionSize(0), 0);
    EXPECT_EQ(columns->sectionSize(3), 210);
    EXPECT_EQ(panel(w, "stat2", 1), QStringLiteral("编号列：0像素"));
    // Hidden, then shown again: the widths come back.
    reopen(w);
    EXPECT_EQ(columns->sectionSize(0), 30);
    EXPECT_EQ(columns->sectionSize(3), 180);
    EXPECT_EQ(panel(w, "stat2", 4), QStringLiteral("幂列：180像素"));
    Press(w, Qt::Key_H, Qt::AltModifier);
    Press(w, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(w->table().colWidths(), (std::array<Whole, 4>{30, 120, 120, 180}));
    EXPECT_EQ(columns->sectionSize(0), 30);
}

// A record file's rows are shown as the file holds them, a result beside
// operands it did not come from included, until the row is edited.
TEST_F(RecorderWindowTest, AFilesResultStandsAsReadUntilItsRowIsEdited) {
    const QString file = path("stale.kfini");
    write(file,
          "[main]\r\nRowCount=3\r\n[1]\r\n1=x1\r\n2=2\r\n3=9\r\n"
          "[2]\r\n1=-8\r\n2=2\r\n3=-2\r\n");
    RecorderWindow* w = open(RecorderKind::Root);
    platform_.answerOpen(file);
    Press(w, Qt::Key_F5);
    EXPECT_TRUE(platform_.takeBoxes().empty());
    EXPECT_EQ(w->table().row(1), (RecordTable::Row{"x1", "2", "9"}));
    EXPECT_EQ(w->table().row(2), (RecordTable::Row{"-8", "2", "-2"}));
    EXPECT_EQ(typeCell(w, 2, 1, QStringLiteral("3")), std::vector<std::string>{""});
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 2u);  // the keystroke, and the editor closing
    EXPECT_EQ(boxes[0].text, QStringLiteral("'x1' is not a valid floating point value."));
    EXPECT_EQ(typeCell(w, 2, 2, QStringLiteral("4")), std::vector<std::string>{""});
}

TEST_F(RecorderWindowTest, ShowingAfterOpeningAFileResetsOnlyTheWidths) {
    const QString file = path("widths.kfini");
    write(file,
          "[main]\r\nTitle=宽表\r\nRowCount=3\r\nHeight=300\r\nDefaultRowHeight=25\r\n"
          "colwidth0=40\r\ncolwidth1=100\r\ncolwidth2=100\r\ncolwidth3=200\r\n");
    RecorderWindow* w = open(RecorderKind::Root);
    platform_.answerOpen(file);
    Press(w, Qt::Key_F5);
    EXPECT_EQ(panel(w, "stat1", 0), QStringLiteral("表格行数：2行"));
    EXPECT_EQ(panel(w, "stat2", 1), QStringLiteral("编号列：40像素"));
    EXPECT_EQ(find<QLabel>(w, QStringLiteral("title"))->text(), QStringLiteral("宽表"));
    EXPECT_EQ(grid(w)->horizontalHeader()->sectionSize(0), 40);
    EXPECT_EQ(grid(w)->height(), 300);
    EXPECT_EQ(grid(w)->verticalHeader()->sectionSize(0), 25);
    reopen(w);
    EXPECT_EQ(w->table().colWidths(), (std::array<Whole, 4>{30, 120, 120, 180}));
    EXPECT_EQ(grid(w)->horizontalHeader()->sectionSize(0), 30);
    EXPECT_EQ(panel(w, "stat2", 1), QStringLiteral("编号列：30像素"));
    // Row height and table size stay as the file set them.
    EXPECT_EQ(w->table().rowHeight(), 25);
    EXPECT_EQ(panel(w, "stat1", 1), QStringLiteral("表格高度：300像素"));
}

TEST_F(RecorderWindowTest, AGridLargerThanTheWindowEndsAtItsEdges) {
    const QString file = path("large.cfini");
    write(file, "[main]\r\nRowCount=31\r\nHeight=400\r\nWidth=600\r\n");
    RecorderWindow* w = open(RecorderKind::Power);
    platform_.answerOpen(file);
    Press(w, Qt::Key_F5);
    // The window keeps its size; the grid stops at the client area's edges.
    EXPECT_EQ(w->outerSize(), QSize(520, 378));
    EXPECT_EQ(grid(w)->geometry(), QRect(16, 24, 494, 300));
    EXPECT_EQ(panel(w, "stat1", 2), QStringLiteral("表格宽度：600像素"));
    // Sized to the table, the window shows all of it.
    TableChange sized;
    sized.windowToTable = true;
    w->apply(sized);
    EXPECT_EQ(w->outerSize(), QSize(642, 564));
    EXPECT_EQ(grid(w)->geometry(), QRect(16, 24, 600, 400));
    EXPECT_EQ(find<StatusPanels>(w, QStringLiteral("stat1"))->geometry(), QRect(0, 441, 632, 23));
}

TEST_F(RecorderWindowTest, RestoringTheDefaultFormatAfterAHeightChange) {
    RecorderWindow* w = open(RecorderKind::Root);
    w->table().setTableHeight(300);
    w->table().setRowHeight(31);
    w->apply(TableChange::Format());
    w->setOuterHeight(300 + 110);
    EXPECT_EQ(grid(w)->height(), 300);
    EXPECT_EQ(w->centralWidget()->size(), QSize(512, 356));
    Press(w, Qt::Key_F12);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->centralWidget()->size(), QSize(510, 324));
    EXPECT_EQ(grid(w)->size(), QSize(478, 214));
    EXPECT_EQ(w->outerSize(), QSize(520, 378));
    EXPECT_EQ(panel(w, "stat1", 1), QStringLiteral("表格高度：214像素"));
    EXPECT_EQ(panel(w, "stat1", 3), QStringLiteral("行高：20像素"));
    EXPECT_EQ(grid(w)->verticalHeader()->sectionSize(0), 20);
    // The status bars keep to the bottom edge of the client area.
    EXPECT_EQ(find<StatusPanels>(w, QStringLiteral("stat1"))->geometry(), QRect(0, 255, 510, 23));
    EXPECT_EQ(find<StatusPanels>(w, QStringLiteral("stat3"))->geometry(), QRect(0, 301, 510, 23));
}

TEST_F(RecorderWindowTest, SaveThenOpenRoundTripThroughTheWindows) {
    RecorderWindow* power = open(RecorderKind::Power);
    typeCell(power, 1, 1, QStringLiteral("2"));
    typeCell(power, 2, 1, QStringLiteral("10"));
    const QString file = path("幂.cfini");
    platform_.answerSave(file);
    Press(power, Qt::Key_F3);
    ASSERT_EQ(platform_.dialogs().size(), 1u);
    const RecordedDialog& asked = platform_.dialogs()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.startName, QStringLiteral("乘方记录.cfini"));
    EXPECT_EQ(asked.filter, QStringLiteral("乘方记录文件(*.cfini)|*.cfini|数据文件(*.ini)|*.ini"));
    EXPECT_EQ(asked.filterIndex, 0);
    EXPECT_FALSE(power->savedialog().appendExtension);
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("保存记录"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("乘方记录文件保存成功！"));

    // The root recorder reads the power recorder's file.
    RecorderWindow* root = open(RecorderKind::Root);
    root->table().SetDataRowCount(20);
    platform_.answerOpen(file);
    Press(root, Qt::Key_F5);
    EXPECT_EQ(platform_.dialogs().back().filter,
              QStringLiteral("开方记录文件(*.kfini)|*.kfini|配置文件(*.ini)|*.ini"));
    EXPECT_EQ(root->table().rowCount(), 9);
    EXPECT_EQ(panel(root, "stat1", 0), QStringLiteral("表格行数：9行"));
    EXPECT_EQ(grid(root)->model()->rowCount(), 9);
    EXPECT_EQ(grid(root)->model()->index(0, 3).data().toString(), QStringLiteral("1024"));
    EXPECT_EQ(panel(root, "stat3", 0), QStringLiteral("简介：Made By Vornak"));
    EXPECT_EQ(find<QLabel>(root, QStringLiteral("title"))->text(), QStringLiteral("乘方记录器"));

    // A cancelled dialog changes nothing and shows nothing.
    platform_.answerOpen(std::nullopt);
    Press(root, Qt::Key_F5);
    platform_.answerSave(std::nullopt);
    Press(root, Qt::Key_F3);
    EXPECT_EQ(root->table().cell(3, 1), "1024");
}

TEST_F(RecorderWindowTest, FailedSaveShowsTheErrorBoxAndNoSuccess) {
    RecorderWindow* w = open(RecorderKind::Root);
    const QString file = path("no-such-folder/x.kfini");
    platform_.answerSave(file);
    Press(w, Qt::Key_F3);
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Unable to write to ")))
        << boxes[0].text.toStdString();
}

TEST_F(RecorderWindowTest, AppendAsksBothQuestionsInOrder) {
    const QString file = path("two.cfini");
    write(file,
          "[main]\r\nTitle=新标题\r\nIntro=新简介\r\nRowCount=3\r\nDefaultRowHeight=30\r\n"
          "[1]\r\n1=2\r\n2=10\r\n3=1024\r\n[2]\r\n1=3\r\n2=2\r\n3=9\r\n");
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "both OK" : "both Cancel");
        RecorderWindow* w = open(RecorderKind::Power);
        w->table().SetDataRowCount(2);
        w->table().setRowHeight(20);
        w->table().setTitle("乘方记录器");
        w->table().setIntroLine("Made By Vornak   ");
        w->apply(TableChange::AllRows());
        w->apply(TableChange::Format());
        w->apply(TableChange::Texts());
        platform_.answerOpen(file);
        platform_.answerQuestion(ok);
        platform_.answerQuestion(ok);
        Press(w, Qt::Key_F6);
        const auto boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(boxes[0].text, QStringLiteral("是否应用此乘方记录文件的格式？"));
        EXPECT_EQ(boxes[1].text, QStringLiteral("是否应用此乘方记录文件的标题和简介？"));
        // Two old rows, a blank one, then the file's two.
        EXPECT_EQ(w->table().rowCount(), 5);
        EXPECT_EQ(grid(w)->model()->rowCount(), 5);
        EXPECT_EQ(grid(w)->model()->index(4, 3).data().toString(), QStringLiteral("9"));
        EXPECT_EQ(w->table().cell(1, 3), "");
        EXPECT_EQ(panel(w, "stat1", 0), QStringLiteral("表格行数：5行"));
        EXPECT_EQ(w->table().rowHeight(), ok ? 30 : 20);
        EXPECT_EQ(grid(w)->verticalHeader()->sectionSize(0), ok ? 30 : 20);
        EXPECT_EQ(find<QLabel>(w, QStringLiteral("title"))->text(),
                  ok ? QStringLiteral("新标题") : QStringLiteral("乘方记录器"));
        EXPECT_EQ(panel(w, "stat3", 0),
                  ok ? QStringLiteral("简介：新简介") : QStringLiteral("Made By Vornak   "));
    }
}

TEST_F(RecorderWindowTest, CommandsPastTheRowLimitAreRefusedWithAWarning) {
    RecorderWindow* w = open(RecorderKind::Root);
    // At this row height the grid holds 133 rows.
    w->table().setRowHeight(16'000'000);
    w->table().SetDataRowCount(RecordTable::MaxDataRowsFor(16'000'000));
    w->apply(TableChange::AllRows());
    const Whole rows = w->table().rowCount();
    ASSERT_EQ(rows, 133);
    Press(w, Qt::Key_Insert, Qt::ControlModifier);
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("表格行数134超出上限：行高为16000000像素时，表格最多只能有133行"));
    EXPECT_EQ(w->table().rowCount(), rows);
    EXPECT_EQ(grid(w)->model()->rowCount(), rows);
    EXPECT_EQ(panel(w, "stat1", 0), QStringLiteral("表格行数：133行"));

    // Appending a file that would pass the limit changes nothing either.
    const QString file = path("more.kfini");
    write(file, "[main]\r\nTitle=别的\r\nRowCount=5\r\n");
    platform_.answerOpen(file);
    platform_.answerQuestion(true);
    platform_.answerQuestion(true);
    Press(w, Qt::Key_F6);
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].icon, BoxIcon::Warning);
    EXPECT_EQ(w->table().rowCount(), rows);
    EXPECT_EQ(w->table().title(), "开方记录器");
}

TEST_F(RecorderWindowTest, CtrlCCopiesTheSelectedRangeAsTabSeparatedLines) {
    RecorderWindow* w = open(RecorderKind::Power);
    typeCell(w, 1, 1, QStringLiteral("2"));
    typeCell(w, 2, 1, QStringLiteral("3"));
    typeCell(w, 1, 2, QStringLiteral("5"));
    QTableView* view = grid(w);
    const QAbstractItemModel* m = view->model();
    view->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(1, 3)),
                                   QItemSelectionModel::ClearAndSelect);
    view->setFocus(Qt::OtherFocusReason);
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t2\t3\t8\n2\t5\t\t\n"));
    // Copying opened no editor and changed no cell.
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(w->table().cell(1, 1), "2");
    // Ctrl+A selects the whole grid, which copies as a whole.
    w->table().SetDataRowCount(3);
    w->apply(TableChange::AllRows());
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t2\t3\t8\n2\t5\t\t\n3\t\t\t\n"));
}

// The program's own file dialogs, as the recorders and the approximation
// window configure them: the open dialogs take only files that exist, the
// recorders' save dialog proposes its name and adds no extension.
struct SeenDialog {
    QFileDialog::AcceptMode mode;
    QFileDialog::FileMode fileMode;
    QStringList filters;
    QString defaultSuffix;
    QStringList selected;
};

// Runs one file command against the real dialog, notes how the dialog was
// set up and cancels it.
SeenDialog RunRealDialog(const std::function<void()>& command) {
    SeenDialog seen{};
    bool found = false;
    QTimer::singleShot(0, qApp, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        found = true;
        seen = {dialog->acceptMode(), dialog->fileMode(), dialog->nameFilters(),
                dialog->defaultSuffix(), dialog->selectedFiles()};
        dialog->reject();
    });
    command();
    EXPECT_TRUE(found) << "no file dialog";
    return seen;
}

TEST(RecorderFileDialogs, WhatTheDialogsRememberStaysOutOfTheHomeFolder) {
    const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_FALSE(settings.fileName().startsWith(QDir::homePath() + QStringLiteral("/.config/")))
        << settings.fileName().toStdString();
}

TEST(RecorderFileDialogs, OpenDialogsTakeOnlyExistingFiles) {
    Platform* before = InstallPlatform(nullptr);
    WindowSet windows;
    RecorderWindow* power = windows.form3();
    power->show();

    const SeenDialog save = RunRealDialog([power] { power->savingClick(); });
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(save.filters, (QStringList{QStringLiteral("乘方记录文件(*.cfini)"),
                                         QStringLiteral("数据文件(*.ini)")}));
    EXPECT_EQ(save.defaultSuffix, QString());
    ASSERT_EQ(save.selected.size(), 1);
    EXPECT_TRUE(save.selected[0].endsWith(QStringLiteral("/乘方记录.cfini")))
        << save.selected[0].toStdString();

    const SeenDialog open = RunRealDialog([power] { power->readingClick(); });
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(open.fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(RunRealDialog([power] { power->addingClick(); }).fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(RunRealDialog([&windows] { windows.form2()->readingClick(); }).fileMode,
              QFileDialog::ExistingFile);
    EXPECT_EQ(RunRealDialog([&windows] { windows.form2()->addingClick(); }).fileMode,
              QFileDialog::ExistingFile);
    // Cancelled: nothing changed.
    EXPECT_EQ(power->table().rowCount(), 9);
    InstallPlatform(before);
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
