/*
 * Builds screenshot scenes of the program's windows and hands each shown window, with a scene
 * name, to a Visit callback. Show raises a window, runs pending events, then calls the callback.
 * VisitEveryScene first visits every window in the set as it stands, then runs four staged scenes
 * that prepare windows through their click handlers, table edits and dialog openers before
 * visiting them. Each scene hides what it showed, so later scenes start from hidden windows.
 * Results combine as `visit(...) && ok`, so a failed visit never skips a later one.
 * DarkDesktopPalette is independent of the scenes.
 */
#include "tests/tools/window_scenes.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
#include <utility>

#include "ui/approximation_window.h"
#include "ui/prompted_field.h"
#include "ui/recorder_window.h"
#include "ui/single_value_prompt.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace radexo::ui::scenes {

namespace {

// Processing events between showing and visiting lets the show, layout and paint work queued by
// ShowAndRaise reach the window before the callback looks at it.
bool Show(QWidget* window, const QString& name, const Visit& visit) {
    ShowAndRaise(window);
    QCoreApplication::processEvents();
    return visit(window, name);
}

// The approximation window after the typical run, and the picture of it.
bool ApproximationRun(WindowSet& windows, const Visit& visit) {
    TForm2* form2 = windows.form2();
    // Radicand and index both become "2"; the bound field keeps whatever value it already holds.
    for (const char* name : {"xextracted", "xtime"}) {
        auto* field = form2->findChild<QLineEdit*>(QString::fromLatin1(name));
        field->setText(QStringLiteral("2"));
        SetTextColour(field, kTextColour);
    }
    // Runs the approximation through the same handler the button uses, so the memo holds the run's
    // lines before the visit.
    form2->gotorootClick();
    bool ok = Show(form2, QStringLiteral("Form2-run"), visit);
    // Its picture (逼近图示), opened from the window's menu.
    form2->showpictureClick();
    QCoreApplication::processEvents();
    // The picture window is looked up after the menu handler and event processing; if it is not
    // found, this scene only visits the approximation window.
    if (auto* picture = form2->findChild<QWidget*>(QStringLiteral("ApproximationPictureWindow"))) {
        // The visit comes first in the expression, so it runs even when an earlier visit already
        // failed.
        ok = visit(picture, QStringLiteral("ApproximationPicture-run")) && ok;
        picture->hide();
    }
    form2->hide();
    return ok;
}

// Both recorders with three rows of data and a two-line introduction.
bool RecordersWithData(WindowSet& windows, const Visit& visit) {
    // Each recorder gets three rows: rows[i][0] goes through ApplyEdit with first argument 1 and
    // rows[i][1] with 2, both at second argument i + 1, so i = 0..2 gives 1..3.
    const struct {
        RecorderWindow* window;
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
    bool ok = true;
    for (const auto& r : recorders) {
        RecordTable& table = r.window->table();
        for (int i = 0; i < 3; ++i) {
            table.ApplyEdit(1, i + 1, r.rows[i][0]);
            table.ApplyEdit(2, i + 1, r.rows[i][1]);
        }
        table.setIntroLine(r.intro);
        // The edits went straight to the table, so the window is then told of the changed cells
        // and of the texts, including the introduction line.
        r.window->apply(TableChange::Cells({1, 3}));
        r.window->apply(TableChange::Texts());
        ok = Show(r.window, QString::fromLatin1(r.name), visit) && ok;
        r.window->hide();
    }
    return ok;
}

// The row and fill dialogs as the root recorder opens them (its column words
// are the longest): Form8-opened and so on.
bool RowAndFillDialogs(WindowSet& windows, const Visit& visit) {
    RecorderWindow* root = windows.form4();
    // Each click handler is paired with the FormId of the dialog it should open; the dialog that
    // is visited is fetched by that id.
    const std::pair<void (RecorderWindow::*)(), FormId> openers[] = {
        {&RecorderWindow::addmorerowClick, FormId::Form8},
        {&RecorderWindow::delmorerowClick, FormId::Form9},
        {&RecorderWindow::extaddconbybatchClick, FormId::Form10},
        {&RecorderWindow::extaddvarbybatchClick, FormId::Form11},
    };
    bool ok = true;
    for (const auto& [open, id] : openers) {
        QWidget* dialog = windows.window(id);
        // A missing recorder or dialog skips that opener without marking a failure.
        if (!root || !dialog)
            continue;
        (root->*open)();
        // With object name "Form8" the scene is named "Form8-opened".
        ok = Show(dialog, dialog->objectName() + QStringLiteral("-opened"), visit) && ok;
        dialog->hide();
    }
    return ok;
}

// The format and file properties dialogs as each recorder opens them
// (Form6-Unit3-setrowheight and so on), then the root recorder after its
// table height was set to 300 through the prompt: the status bars sit below
// the grid.
bool FormatDialogs(WindowSet& windows, const Visit& visit) {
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
    // Both pointers are cast to RecorderWindow* because the braced list needs a single element
    // type.
    for (RecorderWindow* recorder : {static_cast<RecorderWindow*>(windows.form3()),
                                     static_cast<RecorderWindow*>(windows.form4())}) {
        ShowAndRaise(recorder);
        for (const auto& o : openers) {
            QWidget* dialog = windows.window(o.dialog);
            // Each listed form is treated as a RecorderDialog; with "Form6", caller tag "Unit3"
            // and "setrowheight", the name becomes "Form6-Unit3-setrowheight".
            static_cast<RecorderDialog*>(dialog)->openFrom(*recorder, o.command);
            ok = Show(dialog,
                      dialog->objectName() + QLatin1Char('-') + recorder->callerTag() +
                          QLatin1Char('-') + QString::fromLatin1(o.name),
                      visit) &&
                 ok;
            dialog->hide();
        }
        recorder->hide();
    }
    RecorderWindow* root = windows.form4();
    // Casting a null pointer yields null, so this scene is skipped when the Form6 window is
    // absent.
    if (auto* prompt = static_cast<TForm6*>(windows.window(FormId::Form6))) {
        ShowAndRaise(root);
        prompt->openFrom(*root, RecorderCommand::TableHeight);
        prompt->findChild<QLineEdit*>(QStringLiteral("information"))
            ->setText(QStringLiteral("300"));
        // Accepting the prompt with "300" applies the table height to the root recorder before it
        // is visited.
        prompt->okClick();
        ok = Show(root, QStringLiteral("Form4-tableheight300"), visit) && ok;
        root->hide();
    }
    return ok;
}

}  // namespace

bool VisitEveryScene(WindowSet& windows, const Visit& visit) {
    bool ok = true;
    // First pass: each window as it is after start, named by its object name alone.
    for (QWidget* window : windows.windows()) {
        ok = Show(window, window->objectName(), visit) && ok;
        window->hide();
    }
    ok = ApproximationRun(windows, visit) && ok;
    ok = RecordersWithData(windows, visit) && ok;
    ok = RowAndFillDialogs(windows, visit) && ok;
    ok = FormatDialogs(windows, visit) && ok;
    return ok;
}

QPalette DarkDesktopPalette() {
    // Three base greys: window for frames and buttons, base for fields and tooltips, and light
    // text.
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    QPalette dark;
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
    dark.setColor(QPalette::Mid, QColor(44, 44, 44));
    dark.setColor(QPalette::Dark, QColor(30, 30, 30));
    dark.setColor(QPalette::Shadow, QColor(20, 20, 20));
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    dark.setColor(QPalette::LinkVisited, QColor(160, 110, 220));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    // Disabled text in all three text roles turns mid-grey, so disabled controls differ from
    // enabled ones.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

}  // namespace radexo::ui::scenes
