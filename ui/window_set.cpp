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
    // The recorders find their dialogs, and the dialogs their recorders,
    // through these two; both are asked only once every window exists.
    const DialogLookup dialogs = [this](RecorderCommand command) {
        return static_cast<RecorderDialog*>(window(DialogOf(command)));
    };
    const RecorderLookup recorders = [this](RecorderKind kind) -> RecorderHost* {
        return recorder(kind);
    };
    form1_ = static_cast<TForm1*>(keep(FormId::Form1, std::make_unique<TForm1>(*this)));
    form2_ = static_cast<TForm2*>(keep(FormId::Form2, std::make_unique<TForm2>(*this)));
    form3_ = static_cast<TForm3*>(keep(FormId::Form3, std::make_unique<TForm3>(dialogs)));
    form4_ = static_cast<TForm4*>(keep(FormId::Form4, std::make_unique<TForm4>(dialogs)));
    keep(FormId::Form5, std::make_unique<TForm5>(*this));
    keep(FormId::Form6, std::make_unique<TForm6>(recorders));
    keep(FormId::Form7, std::make_unique<TForm7>(recorders));
    keep(FormId::Form8, std::make_unique<TForm8>(recorders));
    keep(FormId::Form9, std::make_unique<TForm9>(recorders));
    keep(FormId::Form10, std::make_unique<TForm10>(recorders));
    keep(FormId::Form11, std::make_unique<TForm11>(recorders));
    keep(FormId::Form12, std::make_unique<TForm12>(recorders));
    keep(FormId::Form51, std::make_unique<TForm51>());
    keep(FormId::Form52, std::make_unique<TForm52>());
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

RecorderWindow* WindowSet::recorder(RecorderKind kind) const {
    return kind == RecorderKind::Power ? static_cast<RecorderWindow*>(form3_)
                                       : static_cast<RecorderWindow*>(form4_);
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
