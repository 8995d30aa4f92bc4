/*
 * The main window holds six calculators, three roots and three powers, each a group box with one
 * or two prompted inputs, a "计算" button and a result field bundled in a Calculator. A button
 * handler reads the inputs as UTF-8 strings, runs the matching core calculation through Guarded
 * and Calculate, and Apply writes the result field and shows any warning or error box. Menu
 * commands show windows of the shared WindowSet by FormId. Closing asks both recorders first and,
 * if neither refuses, quits the application.
 */
#include "ui/calculator_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <functional>

#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/recorder_window.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

const QString kCaption = QStringLiteral("Radexo V1.1 Made By Vornak");
// The fixed client size everything is laid out against; the title spans the full width.
constexpr int kClientWidth = 737;
constexpr int kClientHeight = 333;

QString Text(const QLineEdit* field) {
    return field->text();
}

}  // namespace

// Controls must exist before actions, menus, placement and connections; the window is fixed in
// size only after placement, and the square-root radicand field, first in tab order, gets the
// focus on first activation.
TForm1::TForm1(WindowSet& windows) : windows_(windows) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(kCaption);
    setFont(DesignFont(kSansFont, 11));
    setCentralWidget(new QWidget(this));
    createControls();
    createActions();
    createMenus();
    placeControls();
    connectControls();
    MakeFixedWindow(this, kClientWidth, kClientHeight);
    CentreOnDesktop(this);
    EnterOnFirstActivation(this, sqrt_.first);
}

// Each field starts showing its prompt in the prompt colour; enterField and exitField later clear
// and restore the same prompt text.
QLineEdit* TForm1::promptedField(QWidget* parent, const QString& name, const char* prompt) {
    const QString text = QString::fromUtf8(prompt);
    // Font first, then text: the text is shaped once, in its own font.
    auto* field = new QLineEdit(parent);
    field->setFont(DesignFont(kSansFont, 13));
    field->setText(text);
    NameControl(field, name, text);
    SetTextColour(field, kPromptColour);
    return field;
}

void TForm1::enterField(QLineEdit* field, const char* prompt) {
    ClearPrompt(field, QString::fromUtf8(prompt));
}

void TForm1::exitField(QLineEdit* field, const char* prompt) {
    RestorePrompt(field, QString::fromUtf8(prompt));
}

// A refused key is blanked to an empty QChar; the decision also sees the field's current text.
void TForm1::filterKey(const QLineEdit* field, QChar& key) {
    if (!DecimalKeyFilter(key, field->text()))
        key = QChar();
}

// second is null for one-input calculators. The group needs its title set first, since the
// button's accessible name is that title plus "：计算".
TForm1::Calculator TForm1::makeCalculator(QGroupBox* group, const QString& label, QLineEdit* first,
                                          QLineEdit* second, const QString& buttonName,
                                          const QString& resultName) {
    Calculator calc{};
    calc.group = group;
    calc.first = first;
    calc.second = second;
    calc.button = new QPushButton(QStringLiteral("计算"), group);
    NameControl(calc.button, buttonName, group->title() + QStringLiteral("：计算"));
    calc.label = new QLabel(label, group);
    // The label's object name follows the button's, e.g. "AcalLabel".
    calc.label->setObjectName(buttonName + QStringLiteral("Label"));
    calc.result = new QLineEdit(group);
    NameControl(calc.result, resultName, label);
    calc.result->setFont(DesignFont(kSansFont, 13));
    SetTextColour(calc.result, kTextColour);
    calc.label->setBuddy(calc.result);
    return calc;
}

void TForm1::createControls() {
    QWidget* client = centralWidget();

    title_ = new QLabel(client);
    title_->setObjectName(QStringLiteral("title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(DesignFont(kHeiFont, 20));
    title_->setText(QStringLiteral("Radexo"));

    madeby_ = new QLabel(QStringLiteral("Made By Vornak"), client);
    madeby_->setObjectName(QStringLiteral("madeby"));

    // Big groups use a bold font, the small calculator groups a plain one.
    auto bigGroup = [client](const QString& name, const QString& caption) {
        auto* group = new QGroupBox(client);
        group->setFont(DesignFont(kSansFont, 11, true));
        group->setTitle(caption);
        NameControl(group, name, caption);
        return group;
    };
    chengfang_ = bigGroup(QStringLiteral("chengfang"), QStringLiteral("乘方运算"));
    kaifang_ = bigGroup(QStringLiteral("kaifang"), QStringLiteral("开方运算"));

    auto smallGroup = [](QGroupBox* parent, const QString& name, const QString& caption) {
        auto* group = new QGroupBox(parent);
        group->setFont(DesignFont(kSansFont, 11));
        group->setTitle(caption);
        NameControl(group, name, caption);
        return group;
    };
    // Three root calculators share the radicand prompt and three power calculators the base
    // prompt.
    const char* const radicand = kRadicandPrompt;
    const char* const index = kRootIndexPrompt;
    const char* const base = kBasePrompt;
    const char* const exponent = kExponentPrompt;

    QGroupBox* g = smallGroup(kaifang_, QStringLiteral("sqrtcal"), QStringLiteral("平方根计算"));
    sqrt_ = makeCalculator(g, QStringLiteral("平方根："),
                           promptedField(g, QStringLiteral("Aextracted"), radicand), nullptr,
                           QStringLiteral("Acal"), QStringLiteral("Asqrt"));
    g = smallGroup(kaifang_, QStringLiteral("coertcal"), QStringLiteral("立方根计算"));
    coert_ = makeCalculator(g, QStringLiteral("立方根："),
                            promptedField(g, QStringLiteral("Bextracted"), radicand), nullptr,
                            QStringLiteral("Bcal"), QStringLiteral("Bcoert"));
    g = smallGroup(kaifang_, QStringLiteral("rtcal"), QStringLiteral("开方根计算"));
    {
        QLineEdit* c = promptedField(g, QStringLiteral("Cextracted"), radicand);
        QLineEdit* t = promptedField(g, QStringLiteral("Ctime"), index);
        rt_ = makeCalculator(g, QStringLiteral("开方根："), c, t, QStringLiteral("Ccal"),
                             QStringLiteral("Crt"));
    }
    g = smallGroup(chengfang_, QStringLiteral("sqrcal"), QStringLiteral("平方计算"));
    sqr_ = makeCalculator(g, QStringLiteral("平方幂："),
                          promptedField(g, QStringLiteral("Dbase"), base), nullptr,
                          QStringLiteral("Dcal"), QStringLiteral("Dmi"));
    g = smallGroup(chengfang_, QStringLiteral("coecal"), QStringLiteral("立方计算"));
    coe_ = makeCalculator(g, QStringLiteral("立方幂："),
                          promptedField(g, QStringLiteral("Ebase"), base), nullptr,
                          QStringLiteral("Ecal"), QStringLiteral("Emi"));
    g = smallGroup(chengfang_, QStringLiteral("powcal"), QStringLiteral("乘方计算"));
    {
        QLineEdit* b = promptedField(g, QStringLiteral("Fbase"), base);
        QLineEdit* e = promptedField(g, QStringLiteral("Ftime"), exponent);
        pow_ = makeCalculator(g, QStringLiteral("幂："), b, e, QStringLiteral("Fcal"),
                              QStringLiteral("Fmi"));
    }
}

// Every menu command has a function-key shortcut, F3 to F7.
void TForm1::createActions() {
    auto action = [this](const QString& name, const QString& text, Qt::Key key) {
        return MakeMenuCommand(this, name, text, key);
    };
    cfrecord_ = action(QStringLiteral("cfrecord"), QStringLiteral("乘方记录器"), Qt::Key_F5);
    kfrecord_ = action(QStringLiteral("kfrecord"), QStringLiteral("开方记录器"), Qt::Key_F6);
    kfinfapp_ = action(QStringLiteral("kfinfapp"), QStringLiteral("开方无限逼近求根"), Qt::Key_F7);
    about_ = action(QStringLiteral("about"), QStringLiteral("关于"), Qt::Key_F4);
    help_ = action(QStringLiteral("help"), QStringLiteral("使用帮助"), Qt::Key_F3);
}

void TForm1::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* tools = bar->addMenu(QStringLiteral("工具"));
    tools->setObjectName(QStringLiteral("tools"));
    tools->addAction(cfrecord_);
    tools->addAction(kfrecord_);
    tools->addAction(kfinfapp_);
    QMenu* helping = bar->addMenu(QStringLiteral("帮助"));
    helping->setObjectName(QStringLiteral("helping"));
    helping->addAction(about_);
    helping->addAction(help_);
}

void TForm1::placeControls() {
    title_->setGeometry(0, 0, kClientWidth, 20);
    PlaceLabel(madeby_, 653, 312, kClientWidth);
    chengfang_->setGeometry(16, 32, 348, 273);
    kaifang_->setGeometry(376, 32, 348, 273);

    // Coordinates are relative to each big group, so both groups share the same layout: two small
    // calculators at x 8 and 178 with the wide two-input calculator beneath at y 144.
    auto placeSmall = [](const Calculator& c, int left, int resultLeft, int resultWidth) {
        c.group->setGeometry(left, 16, 162, 121);
        c.first->setGeometry(8, 24, 145, 24);
        c.button->setGeometry(110, 56, 43, 25);
        c.label->move(10, 73);
        c.label->adjustSize();
        c.result->setGeometry(resultLeft, 88, resultWidth, 24);
    };
    auto placeWide = [](const Calculator& c) {
        c.group->setGeometry(8, 144, 332, 121);
        c.first->setGeometry(8, 24, 153, 24);
        c.second->setGeometry(168, 24, 153, 24);
        c.button->setGeometry(278, 56, 43, 25);
        c.label->move(10, 73);
        c.label->adjustSize();
        c.result->setGeometry(9, 88, 312, 24);
    };
    // Left and right small calculators differ by one pixel in result offset and width (8/145
    // against 9/144).
    placeSmall(sqr_, 8, 8, 145);
    placeSmall(coe_, 178, 9, 144);
    placeWide(pow_);
    placeSmall(sqrt_, 8, 8, 145);
    placeSmall(coert_, 178, 9, 144);
    placeWide(rt_);

    // The root operations first, then the power operations.
    const QList<QWidget*> order{sqrt_.first,   sqrt_.button,  sqrt_.result, coert_.first,
                                coert_.button, coert_.result, rt_.first,    rt_.second,
                                rt_.button,    rt_.result,    sqr_.first,   sqr_.button,
                                sqr_.result,   coe_.first,    coe_.button,  coe_.result,
                                pow_.first,    pow_.second,   pow_.button,  pow_.result};
    // Links consecutive pairs: 20 widgets give 19 links.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TForm1::connectControls() {
    using Focus = void (TForm1::*)();
    using Key = void (TForm1::*)(QChar&);
    // Each prompted field gets its own enter, exit and key handlers bound to this window.
    auto field = [this](QLineEdit* edit, Focus enter, Focus exit, Key key) {
        new FieldEvents(edit, std::bind_front(enter, this), std::bind_front(exit, this),
                        std::bind_front(key, this));
    };
    field(sqrt_.first, &TForm1::AextractedEnter, &TForm1::AextractedExit,
          &TForm1::AextractedKeyPress);
    field(coert_.first, &TForm1::BextractedEnter, &TForm1::BextractedExit,
          &TForm1::BextractedKeyPress);
    field(rt_.first, &TForm1::CextractedEnter, &TForm1::CextractedExit,
          &TForm1::CextractedKeyPress);
    field(rt_.second, &TForm1::CtimeEnter, &TForm1::CtimeExit, &TForm1::CtimeKeyPress);
    field(sqr_.first, &TForm1::DbaseEnter, &TForm1::DbaseExit, &TForm1::DbaseKeyPress);
    field(coe_.first, &TForm1::EbaseEnter, &TForm1::EbaseExit, &TForm1::EbaseKeyPress);
    field(pow_.first, &TForm1::FbaseEnter, &TForm1::FbaseExit, &TForm1::FbaseKeyPress);
    field(pow_.second, &TForm1::FtimeEnter, &TForm1::FtimeExit, &TForm1::FtimeKeyPress);

    connect(sqrt_.button, &QPushButton::clicked, this, &TForm1::AcalClick);
    connect(coert_.button, &QPushButton::clicked, this, &TForm1::BcalClick);
    connect(rt_.button, &QPushButton::clicked, this, &TForm1::CcalClick);
    connect(sqr_.button, &QPushButton::clicked, this, &TForm1::DcalClick);
    connect(coe_.button, &QPushButton::clicked, this, &TForm1::EcalClick);
    connect(pow_.button, &QPushButton::clicked, this, &TForm1::FcalClick);
    connect(cfrecord_, &QAction::triggered, this, &TForm1::cfrecordClick);
    connect(kfrecord_, &QAction::triggered, this, &TForm1::kfrecordClick);
    connect(kfinfapp_, &QAction::triggered, this, &TForm1::kfinfappClick);
    connect(about_, &QAction::triggered, this, &TForm1::aboutClick);
    connect(help_, &QAction::triggered, this, &TForm1::helpClick);
}

void TForm1::Apply(const CalcOutcome& outcome, QLineEdit* result) {
    // The result field is emptied before a warning or an error box shows: a
    // result of the last inputs must not stand beside inputs it did not come from.
    result->setText(QString::fromStdString(std::string(outcome.FieldText())));
    // Only a warning or an error opens a box; a plain result just shows in the field.
    if (outcome.IsWarning())
        ShowWarning(QString::fromStdString(outcome.text));
    else if (outcome.IsError())
        ShowErrorBox(QString::fromStdString(outcome.text));
}

void TForm1::AcalClick() {
    Guarded([this] {
        // Inputs are converted to UTF-8 strings before the core call; the lambda captures them by
        // reference and runs inside Calculate.
        const std::string radicand = Text(sqrt_.first).toStdString();
        Apply(Calculate([&] { return CalcSquareRoot(radicand); }), sqrt_.result);
    });
}

void TForm1::BcalClick() {
    Guarded([this] {
        const std::string radicand = Text(coert_.first).toStdString();
        Apply(Calculate([&] { return CalcCubeRoot(radicand); }), coert_.result);
    });
}

void TForm1::CcalClick() {
    Guarded([this] {
        const std::string radicand = Text(rt_.first).toStdString();
        const std::string index = Text(rt_.second).toStdString();
        Apply(Calculate([&] { return CalcRoot(radicand, index); }), rt_.result);
    });
}

void TForm1::DcalClick() {
    Guarded([this] {
        const std::string base = Text(sqr_.first).toStdString();
        Apply(Calculate([&] { return CalcSquare(base); }), sqr_.result);
    });
}

void TForm1::EcalClick() {
    Guarded([this] {
        const std::string base = Text(coe_.first).toStdString();
        Apply(Calculate([&] { return CalcCube(base); }), coe_.result);
    });
}

void TForm1::FcalClick() {
    Guarded([this] {
        const std::string base = Text(pow_.first).toStdString();
        const std::string exponent = Text(pow_.second).toStdString();
        Apply(Calculate([&] { return CalcPower(base, exponent); }), pow_.result);
    });
}

void TForm1::showWindow(FormId id) {
    // A null window from the set means nothing is shown.
    if (QWidget* window = windows_.window(id))
        ShowAndRaise(window);
}

// "乘方记录器" (F5) shows Form3, "开方记录器" (F6) Form4, "开方无限逼近求根" (F7) Form2 and help (F3) Form5.
void TForm1::cfrecordClick() {
    showWindow(FormId::Form3);
}

void TForm1::kfrecordClick() {
    showWindow(FormId::Form4);
}

void TForm1::kfinfappClick() {
    showWindow(FormId::Form2);
}

void TForm1::helpClick() {
    showWindow(FormId::Form5);
}

QString TForm1::AuthorAddress() {
    return QStringLiteral("vornak@radexo.example");
}

QString TForm1::AboutText() {
    // The lines are separated by carriage returns; the address comes from AuthorAddress.
    return QStringLiteral("软件名称：Radexo\r软件版本：V1.1\r作者：Vornak\r作者邮箱：") +
           AuthorAddress() + QStringLiteral("\r版权所有 © Vornak，保留所有权利。");
}

void TForm1::aboutClick() {
    ShowInformation(QStringLiteral("关于本软件"), AboutText());
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The main window ends the program, and every other window with it; a
    // recorder's unsaved rows are not dropped without a question.
    for (FormId id : {FormId::Form3, FormId::Form4}) {
        // Only recorders the set reports as existing are asked; the cast relies on Form3 and Form4
        // being recorder windows.
        auto* recorder = static_cast<RecorderWindow*>(windows_.existing(id));
        // The first recorder that refuses stops the close; the other is not asked.
        if (recorder && !recorder->mayClose()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Quitting after accepting ends the program with every other window.
    QCoreApplication::quit();
}

}  // namespace radexo::ui
