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

WindowSet::WindowSet() {
    InstallFontSubstitutions();
    auto keep = [this](FormId id, std::unique_ptr<QWidget> window) {
        QWidget* raw = window.get();
        windows_[static_cast<int>(id)] = std::move(window);
        return raw;
    };
    form1_ = static_cast<TForm1*>(keep(FormId::Form1, std::make_unique<TForm1>(*this)));
    form2_ = static_cast<TForm2*>(keep(FormId::Form2, std::make_unique<TForm2>(*this)));
    form3_ = static_cast<TForm3*>(keep(FormId::Form3, std::make_unique<TForm3>(*this)));
    form4_ = static_cast<TForm4*>(keep(FormId::Form4, std::make_unique<TForm4>(*this)));
    keep(FormId::Form5, std::make_unique<TForm5>(*this));
    keep(FormId::Form6, std::make_unique<TForm6>(*this));
    keep(FormId::Form7, std::make_unique<TForm7>(*this));
    keep(FormId::Form8, std::make_unique<TForm8>(*this));
    keep(FormId::Form9, std::make_unique<TForm9>(*this));
    keep(FormId::Form10, std::make_unique<TForm10>(*this));
    keep(FormId::Form11, std::make_unique<TForm11>(*this));
    keep(FormId::Form12, std::make_unique<TForm12>(*this));
    keep(FormId::Form51, std::make_unique<TForm51>());
    keep(FormId::Form52, std::make_unique<TForm52>());
    // Commands that show windows follow the windows that exist now.
    form1_->updateWindowCommands();
    form3_->updateWindowCommands();
    form4_->updateWindowCommands();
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

RecorderWindow* WindowSet::recorderForCallerTag(const QString& tag) const {
    if (tag == QLatin1String("Unit4"))
        return form4_;
    if (tag == QLatin1String("Unit3"))
        return form3_;
    return nullptr;
}

RecorderWindow* WindowSet::recorderForKindWord(const QString& word) const {
    if (word == QStringLiteral("乘方"))
        return form3_;
    if (word == QStringLiteral("开方"))
        return form4_;
    return nullptr;
}

void WindowSet::showMainWindow() {
    ShowAndRaise(form1_);
}

}  // namespace radexo::ui
