#include "ui/window_set.h"

#include <QApplication>
#include <QWidget>

#include "ui/approximation_manual_window.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/help_window.h"
#include "ui/recorder_manual_window.h"
#include "ui/window_style.h"

namespace radexo::ui {

WindowSet::WindowSet() {
    InstallFontSubstitutions();
    auto keep = [this](FormId id, std::unique_ptr<QWidget> window) {
        QWidget* raw = window.get();
        windows_[static_cast<int>(id)] = std::move(window);
        return raw;
    };
    form1_ = static_cast<TForm1*>(keep(FormId::Form1, std::make_unique<TForm1>(*this)));
    form2_ = static_cast<TForm2*>(keep(FormId::Form2, std::make_unique<TForm2>(*this)));
    keep(FormId::Form5, std::make_unique<TForm5>(*this));
    keep(FormId::Form51, std::make_unique<TForm51>());
    keep(FormId::Form52, std::make_unique<TForm52>());
    // Commands that show windows follow the windows that exist now.
    form1_->updateWindowCommands();
}

WindowSet::~WindowSet() {
    // The focus leaves the windows while they are whole: a field that still
    // had it would lose it while its window is half destroyed, and its
    // focus handlers would call into that window.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    // In reverse order of creation: the main window goes last.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        it->reset();
}

QWidget* WindowSet::window(FormId id) const {
    return windows_[static_cast<int>(id)].get();
}

std::vector<QWidget*> WindowSet::windows() const {
    std::vector<QWidget*> result;
    for (const auto& window : windows_)
        if (window)
            result.push_back(window.get());
    return result;
}

void WindowSet::showMainWindow() {
    ShowAndRaise(form1_);
}

}  // namespace radexo::ui
