/*
 * Builds a help window of static text on the power and root recorders' commands. TForm52's
 * constructor only names the window and titles it. The first setVisible(true) calls ensureBuilt,
 * which makes the 958 by 670 window and creates the controls exactly once. The left column's
 * groups have fixed places and sizes. The right column is stacked instead: each RightGroup fits
 * its group to its text and returns the top for the next one, and the closing note goes below the
 * last group.
 */
#include "ui/recorder_manual_window.h"

#include <QGroupBox>
#include <QLabel>

#include "ui/help_page.h"

namespace radexo::ui {

using namespace help;

namespace {

// The client area handed to MakeHelpWindow. The intro's width and the left column's lowest group
// are measured against it.
constexpr int kClientWidth = 958;
constexpr int kClientHeight = 670;

// Heading, Note and Plain are the help text's three styles. Heading is a bold navy run to place
// inside a block, Note is a whole red block, and Plain is a whole unstyled block.
QString Heading(const QString& text) {
    return Bold(text, kNavy);
}

QString Note(const QString& text) {
    return Block(Run(text, kRed));
}

QString Plain(const QString& text) {
    return Block(Run(text));
}

// A group holding one paragraph.
QGroupBox* Group(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                 int width, int height, const QString& blocks) {
    // The paragraph is named after the group with "text" appended, so the group "rows" holds
    // "rowstext".
    QGroupBox* group = MakeGroup(parent, name, caption, left, top, width, height);
    StackInGroup(group, {MakeParagraph(group, name + QStringLiteral("text"), blocks)});
    return group;
}

// The right column: groups one below the other, each as tall as its text,
// so the column's last group and the closing note stay inside the window
// whatever the fonts make of the lines.
constexpr int kRightLeft = 683;
constexpr int kRightWidth = 259;
// The space between one right-column group and the next.
constexpr int kColumnGap = 8;

int RightGroup(QWidget* parent, const QString& name, const QString& caption, int top,
               const QString& blocks) {
    // Every group starts 100 high, and FitGroupToContents resizes it to its text. What it returns,
    // plus the gap, is taken by the caller as the next group's top.
    return FitGroupToContents(
               Group(parent, name, caption, kRightLeft, top, kRightWidth, 100, blocks)) +
           kColumnGap;
}

}  // namespace

// Nothing is built here; the controls wait until the window is first shown.
TForm52::TForm52() {
    setObjectName(QStringLiteral("TForm52"));
    setWindowTitle(QStringLiteral(
        "乘方记录器与开方记录器使用手册 - 软件使用帮助 - Radexo V1.1 Made By Vornak"));
}

void TForm52::setVisible(bool visible) {
    // Building before QWidget::setVisible means the window first appears complete. Hiding never
    // builds.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TForm52::ensureBuilt() {
    if (built_)
        return;
    // The flag is set before building, so a nested show during the build returns at once instead
    // of building twice.
    built_ = true;
    // The title given to MakeHelpWindow is the one the constructor set.
    MakeHelpWindow(this, windowTitle(), kClientWidth, kClientHeight);
    createControls();
}

void TForm52::createControls() {
    MakeTitle(this, QStringLiteral("乘方记录器与开方记录器使用手册"), 356, 16);

    QLabel* intro = MakeParagraph(
        this, QStringLiteral("intro"),
        Plain(QStringLiteral(
            "乘方记录器和开方记录器是带编号的记录表格：在一行中输入底数和指数，幂会自动算出；输入被"
            "开方数和根指数，开方根会自动算出。表格的行高、列宽、高度和宽度都可以调整，编号可以显示"
            "或隐藏；记录可以设置标题和简介，保存为cfini（乘方记录）、kfini（开方记录）或ini（数据"
            "）"
            "文件，以后再打开或添加；还可以为多行批量输入数据。")));
    // The width is 958 − 17 − 16 = 925, leaving 17 pixels on the left and 16 on the right.
    PlaceParagraph(intro, 17, 37, kClientWidth - 17 - 16);

    // The left column.
    Group(this, QStringLiteral("inputdata"), QStringLiteral("输入数据与更改数据"), 17, 82, 655, 65,
          Block(Heading(QStringLiteral("输入或更改数据有两种方法：")) +
                Run(QStringLiteral("（1）单击单元格，直接输入新的内容；（2）双击单元格或按F2键，"
                                   "原有内容会全部选中，直接输入将替换它；要保留并修改原有内容，"
                                   "先按End键或左右方向键。"))) +
              Note(QStringLiteral("注意：幂列和开方根列会根据输入的数据自动填写。")));

    // The left column's tops are fixed. For example, the group above ends at 82 + 65 = 147, and
    // this one starts at 152, 5 pixels lower.
    Group(this, QStringLiteral("cleardata"), QStringLiteral("清除所有数据"), 17, 152, 655, 36,
          Plain(QStringLiteral(
              "单击“记录”菜单中的“清除”（F4），清除表格中的所有数据，表格的行数保持不变。")));

    Group(
        this, QStringLiteral("rows"), QStringLiteral("添加和删除行"), 17, 194, 654, 160,
        Block(Heading(QStringLiteral("表格默认有9行，“行”菜单中有五种更改行数的方法："))) +
            Plain(QStringLiteral("（1）“添加一行”（Ctrl+Insert）：乘方记录器在表格末尾添加一个"
                                 "空行，开方记录器在当前行的位置插入一个空行；")) +
            Plain(QStringLiteral(
                "（2）“删除一行”（Ctrl+Delete）：删除当前行，只剩一行时清空该行；")) +
            Plain(QStringLiteral("（3）“删除所有行”（Alt+D）：删除全部行，只留下一个空行；")) +
            Plain(QStringLiteral("（4）“添加多行”（Alt+K）：输入增加的行数和起始位置，从该位置起"
                                 "插入多个空行；")) +
            Plain(QStringLiteral("（5）“删除多行”（Alt+L）：输入起始位置和结束位置，删除这一范围内"
                                 "的所有行。")) +
            Plain(QStringLiteral("“编辑”菜单中的“撤销”（Ctrl+Z）取消上一步操作，“重做”（Ctrl+Y）"
                                 "再做一次；最多可撤销最近的100步操作。")) +
            Note(QStringLiteral("注意：“删除所有行”删除的行可以用“撤销”（Ctrl+Z）恢复。")));

    // The group above ends at 194 + 160 = 354, so this one starts 5 pixels below it.
    Group(this, QStringLiteral("rowcol"), QStringLiteral("更改行高和列宽"), 17, 359, 654, 82,
          Plain(QStringLiteral(
              "单击“格式”菜单中的“设置行高”（Alt+R），输入以像素为单位的行高（默认20像素），所有"
              "行都会变为这个高度。单击“设置列宽”（Alt+C），依次输入编号列、底数列（被开方数列）、"
              "指数列（根指数列）和幂列（开方根列）的列宽；各列宽都不能为0，总和不能超过表格宽度，"
              "单击“默认”可填入默认列宽。每次显示记录器窗口时，列宽都会恢复为默认值。")));

    Group(this, QStringLiteral("numbers"), QStringLiteral("显示编号和隐藏编号"), 17, 448, 654, 51,
          Block(Heading(QStringLiteral("表格默认显示编号。")) +
                Run(QStringLiteral("单击“格式”菜单中的“隐藏编号”（Alt+H）可以隐藏编号列，单击"
                                   "“显示编号”（Alt+S）可以重新显示编号列。"))));

    Group(this, QStringLiteral("tablesize"), QStringLiteral("更改表格高度和表格宽度"), 17, 507, 654,
          51,
          Block(Heading(QStringLiteral("表格太小、显示不下数据时，可以更改它的高度和宽度：")) +
                Run(QStringLiteral("单击“格式”菜单中的“设置表格高度”（Alt+Y）或“设置表格宽度”"
                                   "（Alt+U），输入以像素为单位的新值，窗口会随之改变大小。"))));

    Group(this, QStringLiteral("defaultformat"), QStringLiteral("恢复默认格式"), 17, 566, 654, 37,
          Plain(QStringLiteral("单击“格式”菜单中的“恢复默认格式”（F12），表格的行高、列宽、高度、"
                               "宽度和窗口大小都恢复为默认值。")));

    // The left column's last group ends at 610 + 59 = 669, one pixel inside the 670-high client
    // area.
    Group(this, QStringLiteral("appendrecords"), QStringLiteral("添加已保存的记录"), 17, 610, 654,
          59,
          Plain(QStringLiteral(
              "单击“记录”菜单中的“添加”（F6），选择一个已保存的cfini、kfini或ini文件，其中的记录会"
              "添加到表格末尾（前面空出一行）。添加前会先询问是否应用该文件的格式，再询问是否应用"
              "它的标题和简介。")));

    // The right column.
    int top = RightGroup(
        this, QStringLiteral("batch"), QStringLiteral("批量输入数据"), 82,
        Plain(QStringLiteral("“数据”菜单有“底数”和“指数”两个子菜单（在开方记录器中分别填写被"
                             "开方数列和根指数列），各有两个命令：")) +
            Plain(QStringLiteral("（1）“批量添加值”（底数Shift+F7，指数Shift+F10）：输入一个值和"
                                 "起始行、结束行，把这个值填入其间的每一行；")) +
            Plain(QStringLiteral("（2）“递增添加值”（底数Shift+F8，指数Shift+F11）：输入基数、"
                                 "递增符号（+、-、×、÷）、递增值和起始行、结束行，起始行填入"
                                 "基数，以下各行由上一行与递增值运算得出；成功后须重新选择"
                                 "符号和递增值。")) +
            Plain(QStringLiteral("起始行和结束行不能为0或大于总行数。")) +
            Plain(QStringLiteral("填写后，整个表格的幂（开方根）重新计算，负底数（被开方数）"
                                 "配偶数指数的行除外。")));

    // Each later right-column group starts at the top the previous RightGroup returned. The first
    // one started at 82, level with the left column.
    top =
        RightGroup(this, QStringLiteral("properties"), QStringLiteral("更改标题或简介"), top,
                   Plain(QStringLiteral("单击“文件”菜单中的“属性”（F8），修改记录的标题和简介后单击"
                                        "“确定”。")) +
                       Note(QStringLiteral("注意：更改后的简介会显示在表格下方的状态栏中。")));

    top =
        RightGroup(this, QStringLiteral("saverecords"), QStringLiteral("保存记录"), top,
                   Plain(QStringLiteral("单击“文件”菜单中的“保存”（F3），选择文件名和保存类型。建议"
                                        "保存为cfini或kfini文件，以免记录被无意中修改。")));

    top =
        RightGroup(this, QStringLiteral("openrecords"), QStringLiteral("读取已保存的记录"), top,
                   Plain(QStringLiteral("单击“文件”菜单中的“打开”（F5），选择已保存的记录文件，其中"
                                        "的记录连同格式、标题和简介会替换当前表格的内容。")));

    top = RightGroup(this, QStringLiteral("printing"), QStringLiteral("打印记录"), top,
                     Plain(QStringLiteral("打印表格：“文件”菜单中的“打印预览…”“打印…”（Ctrl+P）"
                                          "“导出PDF…”。")));

    QLabel* closing = MakeParagraph(
        this, QStringLiteral("statusnote"),
        Block(
            Run(QStringLiteral("记录的行数、表格高度和宽度、行高、列宽和简介都显示在表格下方的状态"
                               "栏中。"),
                kBlue)));
    // The note starts at the top left after the last group and its gap. It is indented 3 pixels
    // from the column and is 259 − 7 = 252 pixels wide.
    PlaceParagraph(closing, kRightLeft + 3, top, kRightWidth - 7);
}

}  // namespace radexo::ui
