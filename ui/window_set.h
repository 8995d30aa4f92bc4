// The program's windows: each made once, hidden, the first time it is asked
// for, and kept until the set is destroyed. Windows find their peers here.
// At start the set makes the main window and, as the main window asks for
// them, the windows its commands show, which build their controls only when
// first shown; the dialogs are made when a recorder first needs them. So the
// start pays for no other window's controls, fonts or memory.
//
// A window that is not part of the program yet has no instance; commands that
// would show it are disabled.
#pragma once

#include <array>
#include <memory>
#include <vector>

class QString;
class QWidget;

namespace radexo::ui {

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class RecorderWindow;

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

    // The window, made now if it was not yet, or nullptr while it is not
    // part of the program.
    QWidget* window(FormId id);
    // Every window of the program in the set's order, each made now if it was
    // not yet.
    std::vector<QWidget*> windows();

    TForm1* form1() const { return form1_; }
    TForm2* form2();
    TForm3* form3();
    TForm4* form4();
    // The recorder a dialog was opened from: by its caller tag, compared
    // exactly, "Unit4" first, then "Unit3"; by its kind word, "乘方" or
    // "开方". nullptr for any other text.
    RecorderWindow* recorderForCallerTag(const QString& tag);
    RecorderWindow* recorderForKindWord(const QString& word);

    // Shows the main window; the program's event loop runs after this.
    void showMainWindow();

private:
    using Maker = std::unique_ptr<QWidget> (*)(WindowSet&);

    // What makes each window of the program; none for a window that is not
    // part of it yet.
    std::array<Maker, kFormCount> makers_{};
    std::array<std::unique_ptr<QWidget>, kFormCount> windows_;
    // The recorders whose dialog commands are still to be set.
    std::array<bool, kFormCount> commandsPending_{};
    TForm1* form1_ = nullptr;
    // Set while the set makes the main window.
    bool starting_ = false;
    // Set while the windows are destroyed: nothing is made any more.
    bool closing_ = false;
};

}  // namespace radexo::ui
