#include "ui/window_set.h"

#include <QApplication>
#include <QWidget>

#include "ui/approximation_manual_window.h"
#include "ui/approximation_window.h"
#include "ui/batch_fill_dialogs.h"
#include "ui/calculator_window.h"
#include "ui/column_widths_dialog.h"
#include "ui/file_properties_dialog.h"
#include "ui/help_window.h"
#include "ui/recorder_manual_window.h"
#include "ui/recorder_window.h"
#include "ui/row_range_dialogs.h"
#include "ui/single_value_prompt.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

template <class Window>
std::unique_ptr<QWidget> Make(WindowSet& windows) {
    return std::make_unique<Window>(windows);
}

template <class Window>
std::unique_ptr<QWidget> MakeAlone(WindowSet&) {
    return std::make_unique<Window>();
}

}  // namespace

WindowSet::WindowSet() {
    InstallFontSubstitutions();
    makers_ = {
        &Make<TForm1>,  &Make<TForm2>,  &Make<TForm3>,       &Make<TForm4>,       &Make<TForm5>,
        &Make<TForm6>,  &Make<TForm7>,  &Make<TForm8>,       &Make<TForm9>,       &Make<TForm10>,
        &Make<TForm11>, &Make<TForm12>, &MakeAlone<TForm51>, &MakeAlone<TForm52>,
    };
    // The main window's commands follow the windows that are part of the
    // program; asking makes those windows, which build their controls when
    // first shown.
    starting_ = true;
    form1_ = static_cast<TForm1*>(window(FormId::Form1));
    form1_->updateWindowCommands();
    starting_ = false;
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

QWidget* WindowSet::window(FormId id) {
    const auto index = static_cast<std::size_t>(id);
    if (!windows_[index] && !closing_ && makers_[index]) {
        windows_[index] = makers_[index](*this);
        commandsPending_[index] = id == FormId::Form3 || id == FormId::Form4;
    }
    // A recorder's dialog commands follow the dialogs that are part of the
    // program, and asking makes the dialogs. The main window asks for the
    // recorders at start only to learn that they exist; whoever asks after
    // start is about to use one, so its commands are set then.
    if (commandsPending_[index] && !starting_ && !closing_) {
        commandsPending_[index] = false;
        static_cast<RecorderWindow*>(windows_[index].get())->updateWindowCommands();
    }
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

RecorderWindow* WindowSet::recorderForCallerTag(const QString& tag) {
    if (tag == QLatin1String("Unit4"))
        return form4();
    if (tag == QLatin1String("Unit3"))
        return form3();
    return nullptr;
}

RecorderWindow* WindowSet::recorderForKindWord(const QString& word) {
    if (word == QStringLiteral("乘方"))
        return form3();
    if (word == QStringLiteral("开方"))
        return form4();
    return nullptr;
}

void WindowSet::showMainWindow() {
    ShowAndRaise(form1_);
}

}  // namespace radexo::ui
