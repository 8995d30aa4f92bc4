#include "ui/window_set.h"

#include <QApplication>
#include <QWidget>

#include "core/command_line.h"
#include "ui/approximation_manual_window.h"
#include "ui/approximation_window.h"
#include "ui/batch_fill_dialogs.h"
#include "ui/calculator_window.h"
#include "ui/column_widths_dialog.h"
#include "ui/file_properties_dialog.h"
#include "ui/help_window.h"
#include "ui/platform.h"
#include "ui/recorder_manual_window.h"
#include "ui/recorder_window.h"
#include "ui/row_range_dialogs.h"
#include "ui/single_value_prompt.h"
#include "ui/window_place.h"
#include "ui/window_style.h"

namespace radexo::ui {

WindowSet::WindowSet() {
    InstallFontSubstitutions();
    form1_ = static_cast<TForm1*>(window(FormId::Form1));
}

WindowSet::~WindowSet() {
    closing_ = true;
    // The focus leaves the windows while they are whole: a field that still
    // had it would lose it while its window is half destroyed, and its
    // focus handlers would call into that window.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    // In reverse order of the set: the main window goes last.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        it->reset();
}

std::unique_ptr<QWidget> WindowSet::make(FormId id) {
    // The recorders find their dialogs, and the dialogs their recorders,
    // through these two, each made when first asked for.
    const DialogLookup dialogs = [this](RecorderCommand command) {
        return static_cast<RecorderDialog*>(window(DialogOf(command)));
    };
    const RecorderLookup recorders = [this](RecorderKind kind) -> RecorderHost* {
        return recorder(kind);
    };
    switch (id) {
        case FormId::Form1:
            return std::make_unique<TForm1>(*this);
        case FormId::Form2:
            return std::make_unique<TForm2>(*this);
        case FormId::Form3:
            return std::make_unique<TForm3>(dialogs);
        case FormId::Form4:
            return std::make_unique<TForm4>(dialogs);
        case FormId::Form5:
            return std::make_unique<TForm5>(*this);
        case FormId::Form6:
            return std::make_unique<TForm6>(recorders);
        case FormId::Form7:
            return std::make_unique<TForm7>(recorders);
        case FormId::Form8:
            return std::make_unique<TForm8>(recorders);
        case FormId::Form9:
            return std::make_unique<TForm9>(recorders);
        case FormId::Form10:
            return std::make_unique<TForm10>(recorders);
        case FormId::Form11:
            return std::make_unique<TForm11>(recorders);
        case FormId::Form12:
            return std::make_unique<TForm12>(recorders);
        case FormId::Form51:
            return std::make_unique<TForm51>();
        case FormId::Form52:
            return std::make_unique<TForm52>();
    }
    return nullptr;
}

QWidget* WindowSet::window(FormId id) {
    const auto index = static_cast<std::size_t>(id);
    if (!windows_[index] && !closing_)
        windows_[index] = make(id);
    return windows_[index].get();
}

std::vector<QWidget*> WindowSet::windows() {
    std::vector<QWidget*> result;
    for (int i = 0; i < kFormCount; ++i)
        if (QWidget* w = window(static_cast<FormId>(i)))
            result.push_back(w);
    return result;
}

TForm2* WindowSet::form2() {
    return static_cast<TForm2*>(window(FormId::Form2));
}

TForm3* WindowSet::form3() {
    return static_cast<TForm3*>(window(FormId::Form3));
}

TForm4* WindowSet::form4() {
    return static_cast<TForm4*>(window(FormId::Form4));
}

RecorderWindow* WindowSet::recorder(RecorderKind kind) {
    return kind == RecorderKind::Power ? static_cast<RecorderWindow*>(form3())
                                       : static_cast<RecorderWindow*>(form4());
}

FormId WindowSet::DialogOf(RecorderCommand command) {
    switch (command) {
        case RecorderCommand::AddRows:
            return FormId::Form8;
        case RecorderCommand::DeleteRows:
            return FormId::Form9;
        case RecorderCommand::RowHeight:
        case RecorderCommand::TableHeight:
        case RecorderCommand::TableWidth:
            return FormId::Form6;
        case RecorderCommand::ColumnWidths:
            return FormId::Form7;
        case RecorderCommand::FirstColumnConstant:
        case RecorderCommand::SecondColumnConstant:
            return FormId::Form10;
        case RecorderCommand::FirstColumnProgression:
        case RecorderCommand::SecondColumnProgression:
            return FormId::Form11;
        case RecorderCommand::Properties:
            return FormId::Form12;
    }
    return FormId::Form12;
}

void WindowSet::showMainWindow() {
    ShowAndRaise(form1_);
}

void WindowSet::openFiles(const std::vector<std::string>& paths) {
    // Each window a file opens stands beside the main window and the windows
    // opened before it.
    QList<const QWidget*> placed{form1_};
    for (const std::string& path : paths) {
        StartWindow target;
        try {
            target = WindowForStartFile(path);
        } catch (const std::exception& refused) {
            const BoxOwner owner(form1_);
            ShowErrorBox(QString::fromUtf8(refused.what()));
            continue;
        }
        // The path goes on as the system's bytes: a name that is not UTF-8
        // would not survive a round trip through a QString.
        QWidget* shown = nullptr;
        switch (target) {
            case StartWindow::Approximation: {
                // What goes wrong is said on the window the file was for.
                const BoxOwner owner(form2());
                form2()->OpenFile(path);
                shown = form2();
                break;
            }
            case StartWindow::PowerRecorder:
            case StartWindow::RootRecorder: {
                RecorderWindow* opened =
                    recorder(target == StartWindow::PowerRecorder ? RecorderKind::Power
                                                                  : RecorderKind::Root);
                const BoxOwner owner(opened);
                opened->OpenFile(path);
                shown = opened;
                break;
            }
        }
        const bool wasShown = shown->isVisible();
        ShowAndRaise(shown);
        if (!wasShown) {
            PlaceBeside(shown, placed);
            placed.append(shown);
        }
    }
}

}  // namespace radexo::ui
