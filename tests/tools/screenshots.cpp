// radexo-screenshots: renders every window of the program to a PNG file in
// the folder given on the command line, as the windows look after start, and
// the approximation window once more after the typical run (radicand 2,
// index 2, bound 0.1), so long result lines can be checked too, both
// recorders once more with a few rows of data and a two-line introduction,
// the row and fill dialogs as a recorder opens them, and the recorders'
// format and file properties dialogs as each recorder opens them.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "ui/application.h"
#include "ui/approximation_window.h"
#include "ui/prompted_field.h"
#include "ui/recorder_window.h"
#include "ui/single_value_prompt.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace {

bool Render(QWidget* window, const QDir& dir, const QString& name) {
    radexo::ui::ShowAndRaise(window);
    QCoreApplication::processEvents();
    const QString file = dir.filePath(name + QStringLiteral(".png"));
    if (!window->grab().save(file)) {
        std::fprintf(stderr, "radexo-screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The format and file properties dialogs as each recorder opens them:
// Form6-Unit3-setrowheight.png and so on.
bool RenderRecorderDialogs(radexo::ui::WindowSet& windows, const QDir& dir) {
    using radexo::ui::FormId;
    using radexo::ui::RecorderCommand;
    const struct {
        FormId dialog;
        RecorderCommand command;
        const char* name;
    } openers[] = {
        {FormId::Form6, RecorderCommand::RowHeight, "setrowheight"},
        {FormId::Form6, RecorderCommand::TableHeight, "settableheight"},
        {FormId::Form6, RecorderCommand::TableWidth, "settablewidth"},
        {FormId::Form7, RecorderCommand::ColumnWidths, "setcolwidth"},
        {FormId::Form12, RecorderCommand::Properties, "propertyshowing"},
    };
    bool ok = true;
    for (radexo::ui::RecorderWindow* recorder :
         {static_cast<radexo::ui::RecorderWindow*>(windows.form3()),
          static_cast<radexo::ui::RecorderWindow*>(windows.form4())}) {
        radexo::ui::ShowAndRaise(recorder);
        for (const auto& o : openers) {
            QWidget* dialog = windows.window(o.dialog);
            static_cast<radexo::ui::RecorderDialog*>(dialog)->openFrom(*recorder, o.command);
            ok = Render(dialog, dir,
                        dialog->objectName() + QLatin1Char('-') + recorder->callerTag() +
                            QLatin1Char('-') + QString::fromLatin1(o.name)) &&
                 ok;
            dialog->hide();
        }
        recorder->hide();
    }
    // The root recorder after its table height was set to 300 through the
    // prompt: the status bars sit below the grid.
    radexo::ui::RecorderWindow* root = windows.form4();
    if (auto* prompt = static_cast<radexo::ui::TForm6*>(windows.window(FormId::Form6))) {
        radexo::ui::ShowAndRaise(root);
        prompt->openFrom(*root, RecorderCommand::TableHeight);
        prompt->findChild<QLineEdit*>(QStringLiteral("information"))
            ->setText(QStringLiteral("300"));
        prompt->okClick();
        ok = Render(root, dir, QStringLiteral("Form4-tableheight300")) && ok;
        root->hide();
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: radexo-screenshots FOLDER\n");
        return 2;
    }
    radexo::ui::SetUpApplication(app);
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "radexo-screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    radexo::ui::WindowSet windows;
    bool ok = true;
    for (QWidget* window : windows.windows()) {
        ok = Render(window, dir, window->objectName()) && ok;
        window->hide();
    }

    radexo::ui::TForm2* form2 = windows.form2();
    for (const char* name : {"xextracted", "xtime"}) {
        auto* field = form2->findChild<QLineEdit*>(QString::fromLatin1(name));
        field->setText(QStringLiteral("2"));
        radexo::ui::SetTextColour(field, radexo::ui::kTextColour);
    }
    form2->gotorootClick();
    ok = Render(form2, dir, QStringLiteral("Form2-run")) && ok;
    form2->hide();

    const struct {
        radexo::ui::RecorderWindow* window;
        const char* name;
        const char* rows[3][2];
        const char* intro;
    } recorders[] = {
        {windows.form3(),
         "Form3-data",
         {{"2", "10"}, {"-2", "3"}, {"1.5", "2"}},
         "简介：二的乘方与负数的乘方\n第二行说明"},
        {windows.form4(),
         "Form4-data",
         {{"27", "3"}, {"-8", "3"}, {"2", "2"}},
         "简介：立方根与平方根\n第二行说明"},
    };
    for (const auto& r : recorders) {
        radexo::RecordTable& table = r.window->table();
        for (int i = 0; i < 3; ++i) {
            table.ApplyEdit(1, i + 1, r.rows[i][0]);
            table.ApplyEdit(2, i + 1, r.rows[i][1]);
        }
        table.setIntroLine(r.intro);
        r.window->apply(radexo::TableChange::Cells({1, 3}));
        r.window->apply(radexo::TableChange::Texts());
        ok = Render(r.window, dir, QString::fromLatin1(r.name)) && ok;
        r.window->hide();
    }

    // The row and fill dialogs as the root recorder opens them (its column
    // words are the longest).
    radexo::ui::RecorderWindow* root = windows.form4();
    const std::pair<void (radexo::ui::RecorderWindow::*)(), radexo::ui::FormId> openers[] = {
        {&radexo::ui::RecorderWindow::addmorerowClick, radexo::ui::FormId::Form8},
        {&radexo::ui::RecorderWindow::delmorerowClick, radexo::ui::FormId::Form9},
        {&radexo::ui::RecorderWindow::extaddconbybatchClick, radexo::ui::FormId::Form10},
        {&radexo::ui::RecorderWindow::extaddvarbybatchClick, radexo::ui::FormId::Form11},
    };
    for (const auto& [open, id] : openers) {
        QWidget* dialog = windows.window(id);
        if (!root || !dialog)
            continue;
        (root->*open)();
        ok = Render(dialog, dir, dialog->objectName() + QStringLiteral("-opened")) && ok;
        dialog->hide();
    }
    ok = RenderRecorderDialogs(windows, dir) && ok;
    return ok ? 0 : 1;
}
