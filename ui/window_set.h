// The program's windows: each made once, hidden, the first time it is asked
// for, and kept until the set is destroyed. At start the set makes the main
// window only; the windows its commands show are made when first shown (and
// build their controls then), a recorder's dialogs when the recorder first
// opens them. So the start pays for no other window's controls, fonts or
// memory. The main window finds the windows it shows here; the recorders and
// their dialogs find each other through the lookups the set hands them
// (ui/recorder_dialog.h).
#pragma once

#include <array>
#include <memory>
#include <string>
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

// The windows in the set's order.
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

    // The window, made now if it was not yet.
    QWidget* window(FormId id);
    // The window if it was made already, else nullptr.
    QWidget* existing(FormId id) const { return windows_[static_cast<int>(id)].get(); }
    // Every window of the program in the set's order, each made now if it was
    // not yet.
    std::vector<QWidget*> windows();

    TForm1* form1() const { return form1_; }
    TForm2* form2();
    TForm3* form3();
    TForm4* form4();
    RecorderWindow* recorder(RecorderKind kind);
    // The dialog window that serves a recorder's command.
    static FormId DialogOf(RecorderCommand command);

    // Shows the main window; the program's event loop runs after this.
    void showMainWindow();
    // Opens the files named at start, in order, each in the window its type
    // names (core/command_line.h) as that window's open command would, and
    // shows that window beside the main window and the windows shown before
    // it (ui/window_place.h). A file that cannot be opened shows the error
    // box, on the window it was for, and the next file is still opened.
    // Paths are the system's bytes.
    void openFiles(const std::vector<std::string>& paths);

private:
    std::unique_ptr<QWidget> make(FormId id);

    std::array<std::unique_ptr<QWidget>, kFormCount> windows_;
    TForm1* form1_ = nullptr;
    // Set while the windows are destroyed: nothing is made any more.
    bool closing_ = false;
};

}  // namespace radexo::ui
