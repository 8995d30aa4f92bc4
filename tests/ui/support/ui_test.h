// Shared pieces of the window tests: the test programs' main, and a fixture
// with a fresh window set, the scripted platform and the modal watchdog.
#pragma once

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>

#include "support/scripted_platform.h"
#include "ui/recorder_window.h"
#include "ui/window_set.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace radexo::ui::test {

// main() of a window test program: the offscreen platform unless another is
// chosen, the application set up as the program does it, then every test.
int RunUiTests(int argc, char** argv);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    WindowSet& windows() { return *windows_; }

    // Shows a window, brings it to the front and waits until it is active.
    static void Activate(QWidget* window);
    // Moves the focus inside the active window as a click would.
    static void Click(QWidget* widget);
    // Presses a key in the window that has the focus (shortcuts included).
    static void Press(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Delivers pending events.
    static void Settle();
    // Runs a window's menu command, found by name, as the user does; the
    // command must be there and enabled.
    static void command(QWidget* window, const char* name);
    // In the approximation window, types radicand and index as a user does
    // (the bound keeps its text unless given) and presses "开始求根".
    static void RunApproximation(QWidget* form2, const QString& radicand, const QString& index,
                                 const QString* bound = nullptr);

    template <class T = QLineEdit>
    T* find(QWidget* window, const QString& name) {
        T* child = window->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << "no control " << name.toStdString();
        return child;
    }

    ScriptedPlatform platform_;
    ModalWatchdog watchdog_;
    std::unique_ptr<WindowSet> windows_;
};

// A test run once for each recorder.
class RecorderTest : public UiTest, public ::testing::WithParamInterface<RecorderKind> {
public:
    // Names the instances "Power" and "Root".
    static std::string KindName(const ::testing::TestParamInfo<RecorderKind>& info) {
        return info.param == RecorderKind::Power ? "Power" : "Root";
    }

protected:
    // The recorder of the test's kind, shown and active.
    RecorderWindow* open() {
        RecorderWindow* window = windows().recorder(GetParam());
        Activate(window);
        return window;
    }
    static QTableView* grid(RecorderWindow* window) {
        return window->findChild<QTableView*>(QStringLiteral("tavke"));
    }
};

}  // namespace radexo::ui::test
