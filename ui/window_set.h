// The program's windows: each created once, hidden, in a fixed order, and
// kept until the set is destroyed. Windows find their peers here.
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
    // The recorder a dialog was opened from: by its caller tag, compared
    // exactly, "Unit4" first, then "Unit3"; by its kind word, "乘方" or
    // "开方". nullptr for any other text.
    RecorderWindow* recorderForCallerTag(const QString& tag) const;
    RecorderWindow* recorderForKindWord(const QString& word) const;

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
