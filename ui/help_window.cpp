/*
 * Builds the help window the first time it is shown: a title, two icon-and-link rows at the top
 * right, and four group boxes, each holding one paragraph laid out by the help_page helpers. Each
 * link looks up a manual window in the shared WindowSet when activated and shows it, leaving the
 * help window open. The build order matters: MakeHelpWindow sizes and styles the window before
 * controls are placed in it, and links are connected only after createControls has made them.
 */
#include "ui/help_window.h"

#include <QGroupBox>
#include <QLabel>

#include "ui/calculator_window.h"
#include "ui/help_page.h"
#include "ui/link_label.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace radexo::ui {

using namespace help;

namespace {

// Fixed client area in pixels; every control position below is an absolute coordinate inside it.
constexpr int kClientWidth = 545;
constexpr int kClientHeight = 347;

// A 14 by 14 pixel icon at an absolute position; each sits 17 pixels left of its link and one
// pixel higher, e.g. icon at 338,6 and link at 355,7.
QLabel* MakePicture(QWidget* parent, const QString& name, const QIcon& icon, int left, int top) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(icon.pixmap(14, 14));
    picture->setGeometry(left, top, 14, 14);
    return picture;
}

}  // namespace

TForm5::TForm5(WindowSet& windows) : windows_(windows) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("软件使用帮助 - Radexo V1.1 Made By Vornak"));
}

// Showing builds the controls first, so a window that is never shown never creates them; hiding
// skips the build.
void TForm5::setVisible(bool visible) {
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TForm5::ensureBuilt() {
    if (built_)
        return;
    // Set before building, so a show triggered while the controls are being made does not start a
    // second build.
    built_ = true;
    MakeHelpWindow(this, windowTitle(), kClientWidth, kClientHeight);
    createControls();
    connectControls();
}

void TForm5::createControls() {
    MakeTitle(this, QStringLiteral("软件使用帮助"), 234, 16);

    MakePicture(this, QStringLiteral("img1"), RecorderManualIcon(), 338, 6);
    Label11_ = new LinkLabel(QStringLiteral("乘方记录器与开方记录器使用手册"), this);
    NameControl(Label11_, QStringLiteral("Label11"), Label11_->text());
    PlaceLabel(Label11_, 355, 7, kClientWidth);
    MakePicture(this, QStringLiteral("img2"), ApproximationManualIcon(), 338, 22);
    Label19_ = new LinkLabel(QStringLiteral("开方无限逼近求根使用手册"), this);
    NameControl(Label19_, QStringLiteral("Label19"), Label19_->text());
    PlaceLabel(Label19_, 355, 23, kClientWidth);
    setTabOrder(Label11_, Label19_);

    // Group heights are given up front; StackInGroup places each paragraph from just below the
    // caption inside them.
    QGroupBox* about = MakeGroup(this, QStringLiteral("aboutsoftware"), QStringLiteral("软件简介"),
                                 15, 40, 514, 63, kMaroon);
    StackInGroup(
        about,
        {MakeParagraph(
            about, QStringLiteral("aboutsoftwaretext"),
            Block(Run(QStringLiteral("Radexo 能计算平方、立方、任意次幂，以及平方根、立方根和任意次"
                                     "方根。“工具”菜单还提供三个工具：乘方记录器（F5）、开方记录器"
                                     "（F6）和开方无限逼近求根（F7）。"))))});

    QGroupBox* recorders = MakeGroup(this, QStringLiteral("aboutrecorders"),
                                     QStringLiteral("什么是“乘方记录器”？什么是“开方记录器”？"), 15,
                                     120, 515, 88, kMaroon);
    StackInGroup(
        recorders,
        {MakeParagraph(
            recorders, QStringLiteral("aboutrecorderstext"),
            Block(Run(QStringLiteral("乘方记录器和开方记录器是带编号的记录表格：在一行中输入底数和"
                                     "指数，幂会自动算出；输入被开方数和根指数，开方根会自动算出。"
                                     "表格的格式可以调整，记录可以设置标题和简介，并可保存为cfini"
                                     "（乘方记录）、kfini（开方记录）或ini（数据）文件，以后再打开"
                                     "或添加。“数据”菜单还能一次为多行批量输入数据。"))))});

    QGroupBox* approximation =
        MakeGroup(this, QStringLiteral("aboutapproximation"),
                  QStringLiteral("什么是“开方无限逼近求根”？"), 15, 222, 515, 52, kMaroon);
    StackInGroup(
        approximation,
        {MakeParagraph(approximation, QStringLiteral("aboutapproximationtext"),
                       Block(Run(QStringLiteral(
                           "开方无限逼近求根用来求无理数方根的近似值：它把方根夹在两个数"
                           "之间逐位逼近，直到误差小于您选定的值，并写出每一步的求解过程。"))))});

    // An empty caption gives a group that draws only its frame, so this paragraph sits in a plain
    // box.
    QGroupBox* feedback = MakeGroup(this, QStringLiteral("feedback"), QString(), 15, 283, 515, 49);
    QLabel* feedbackText =
        MakeParagraph(feedback, QStringLiteral("feedbacktext"),
                      Block(Run(QStringLiteral("如果您在使用中遇到问题，或对本软件有任何"
                                               "意见和建议，欢迎发送电子邮件至作者邮箱 ") +
                                    TForm1::AuthorAddress() + QStringLiteral("，谢谢您的支持！"),
                                kPurple)));
    StackInGroup(feedback, {feedbackText});
    // A group without a caption is known by what it says.
    feedback->setAccessibleName(feedbackText->accessibleName());
}

void TForm5::connectControls() {
    connect(Label11_, &LinkLabel::activated, this, &TForm5::Label11Click);
    connect(Label19_, &LinkLabel::activated, this, &TForm5::Label19Click);
}

void TForm5::Label11Click() {
    // The WindowSet may give no window for the id, in which case the click does nothing.
    if (QWidget* manual = windows_.window(FormId::Form52))
        ShowAndRaise(manual);
}

void TForm5::Label19Click() {
    if (QWidget* manual = windows_.window(FormId::Form51))
        ShowAndRaise(manual);
}

}  // namespace radexo::ui
