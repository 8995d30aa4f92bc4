// The program's windows: each created once, hidden, in a fixed order, and
// kept until the set is destroyed. The main window finds the windows it shows
// here; the recorders and their dialogs find each other through the lookups
// the set hands them (ui/recorder_dialog.h).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/recorder_kind.h"

class QString;
class QWidget;

namespace radexo::ui {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class RecorderWindow;
enum class RecorderCommand;

// The windows in creation order.
enum class FormId {
    Form1,   // calculator, the main window
    Form2,   // root approximation
    Form3,   // power recorder
    Form4,   // root recorder
    Form5,   // help
    Form6,   // single value prompt
    Form7,   // column widths
    Form8,   // add several rows
    Form9,   // delete several rows
    Form10,  // batch constant value
    Form11,  // incrementing values
    Form12,  // file properties
    Form51,  // root approximation manual
    Form52,  // recorder manual
};
inline constexpr int kFormCount = 14;

class WindowSet {
public:
    WindowSet();
    ~WindowSet();
    WindowSet(const WindowSet&) = delete;
    WindowSet& operator=(const WindowSet&) = delete;

    // The window, or nullptr while it is not part of the program.
    QWidget* window(FormId id) const;
    // The windows that exist, in creation order.
    std::vector<QWidget*> windows() const;

    TForm1* form1() const { return form1_; }
    TForm2* form2() const { return form2_; }
    TForm3* form3() const { return form3_; }
    TForm4* form4() const { return form4_; }
    RecorderWindow* recorder(RecorderKind kind) const;
    // The dialog window that serves a recorder's command.
    static FormId DialogOf(RecorderCommand command);

    // Shows the main window; the program's event loop runs after this.
    void showMainWindow();

private:
    std::array<std::unique_ptr<QWidget>, kFormCount> windows_;
    TForm1* form1_ = nullptr;
    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
};

}  // namespace radexo::ui
