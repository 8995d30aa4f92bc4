/*
 * Builds the root approximation manual as a help window of static text: a title, an introductory
 * paragraph and three group boxes of topics on the method, the results commands and the rtresult
 * extension. The constructor sets only the object name and caption. The first time the window is
 * made visible, setVisible calls ensureBuilt, which sizes the help window from the caption and the
 * client dimensions and then creates the controls at fixed coordinates. The built_ flag keeps this
 * to a single build. Each group's paragraphs are stacked inside it by StackInGroup.
 */
#include "ui/approximation_manual_window.h"

#include <QGroupBox>
#include <QLabel>

#include "ui/help_page.h"

namespace radexo::ui {

using namespace help;

namespace {

// The intro paragraph's width is derived from this: 683 − 13 − 16 = 654 pixels.
constexpr int kClientWidth = 683;
// The results group has room for six topics, the picture and printing among them.
constexpr int kClientHeight = 360;

// One topic: its teal heading, then its explanation.
QString Topic(const QString& heading, const QString& text, const QColor& colour = kTeal) {
    // The heading colour defaults to kTeal; the rtresult topic passes kMaroon instead.
    return Block(Bold(heading, colour) + Run(text));
}

}  // namespace

TForm51::TForm51() {
    setObjectName(QStringLiteral("TForm51"));
    setWindowTitle(
        QStringLiteral("开方无限逼近求根使用手册 - 软件使用帮助 - Radexo V1.1 Made By Vornak"));
}

void TForm51::setVisible(bool visible) {
    // Building waits for the first show, so a constructed but never shown manual costs only its
    // caption; hiding never builds.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TForm51::ensureBuilt() {
    // Later shows find built_ set and return at once, so the controls are created only once.
    if (built_)
        return;
    built_ = true;
    // The window is sized from the client dimensions before createControls places children at
    // fixed positions inside it.
    MakeHelpWindow(this, windowTitle(), kClientWidth, kClientHeight);
    createControls();
}

void TForm51::createControls() {
    MakeTitle(this, QStringLiteral("开方无限逼近求根使用手册"), 256, 16);

    QLabel* intro = MakeParagraph(
        this, QStringLiteral("intro"),
        Block(Run(QStringLiteral(
            "开方无限逼近求根用来求无理数方根的近似值：输入被开方数、根指数和误差范围后，它把方根夹"
            "在两个数之间，每一步精确一位小数，直到误差小于选定的值为止，并用文字写出每一步的推理"
            "过程；正数开偶次方时，正、负两个方根都会求出。"))));
    // The paragraph starts 13 pixels in and leaves 16 on the right, so it is 683 − 29 = 654 pixels
    // wide.
    PlaceParagraph(intro, 13, 38, kClientWidth - 13 - 16);

    QGroupBox* method =
        MakeGroup(this, QStringLiteral("method"), QStringLiteral("求根方法"), 17, 73, 649, 41);
    StackInGroup(method,
                 {MakeParagraph(method, QStringLiteral("steps"),
                                Topic(QStringLiteral("求根步骤："),
                                      QStringLiteral("输入被开方数、根指数和误差范围（默认0.1），"
                                                     "单击“开始求根”；方根为有理数时会提示不能逼近。")))});

    QGroupBox* results = MakeGroup(this, QStringLiteral("results"), QStringLiteral("管理求根结果"),
                                   16, 123, 649, 147);
    // The four file commands share this opening; the picture and printing topics write their own,
    // since they name other commands.
    const QString menu = QStringLiteral("单击“求根结果”菜单中的");
    StackInGroup(
        results,
        {MakeParagraph(results, QStringLiteral("clear"),
                       Topic(QStringLiteral("清除求根结果："),
                             menu + QStringLiteral("“清除”（F4），立即清除全部求根结果。"))),
         MakeParagraph(results, QStringLiteral("save"),
                       Topic(QStringLiteral("保存求根结果："),
                             menu + QStringLiteral("“保存”（F3），把全部求根结果保存为rtresult"
                                                   "或txt文件。"))),
         MakeParagraph(results, QStringLiteral("read"),
                       Topic(QStringLiteral("读取求根结果："),
                             menu + QStringLiteral("“读取”（F5），选择一个rtresult或txt文件，用"
                                                   "其中的结果替换当前的全部结果。"))),
         MakeParagraph(results, QStringLiteral("add"),
                       Topic(QStringLiteral("添加求根结果："),
                             menu + QStringLiteral("“添加”（F6），选择一个rtresult或txt文件，把"
                                                   "其中的结果添加到当前结果的后面。"))),
         MakeParagraph(results, QStringLiteral("picture"),
                       Topic(QStringLiteral("逼近图示："),
                             QStringLiteral("“求根结果”菜单中的“逼近图示”（F9）把光标所在的"
                                            "一次求根画成图，可以保存为图片。"))),
         MakeParagraph(results, QStringLiteral("printing"),
                       Topic(QStringLiteral("打印求根结果："),
                             QStringLiteral("“求根结果”菜单中的“打印预览…”“打印…”（Ctrl+P）"
                                            "“导出PDF…”。")))});

    QGroupBox* extension = MakeGroup(this, QStringLiteral("extension"),
                                     QStringLiteral("扩展名说明"), 16, 279, 649, 65);
    // The single extension topic is headed in maroon, which sets it apart from the teal topics
    // above.
    StackInGroup(
        extension,
        {MakeParagraph(extension, QStringLiteral("rtresult"),
                       Topic(QStringLiteral("什么是rtresult？"),
                             QStringLiteral("rtresult是求根结果文件的扩展名。保存为rtresult文件，"
                                            "可以避免结果被无意中修改。打开这种文件的方法：在本窗口"
                                            "单击“求根结果”菜单中的“读取”（F5）并选择该文件；"
                                            "“添加”（F6）则把它的结果加到当前结果后面。"),
                             kMaroon))});
}

}  // namespace radexo::ui
