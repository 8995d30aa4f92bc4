// Start-up time of the program, from launch to the main window shown, against
// a minimal Qt program that shows one empty window, both measured in this run.
//
// Each measurement launches this program anew as a child process in one of
// two roles, so dynamic loading, the application object, fonts, translations
// and the window set are all counted. The time ends when the child's window
// has been shown and painted; the child reports that moment and then exits.
// The two roles are launched in turns and the figure is the median ratio of
// the pairs, so a load on the machine that comes and goes weighs on both.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/calculator_window.h"
#include "ui/window_set.h"

extern char** environ;

namespace {

std::string gSelf;

// Waits until the window is on screen and painted, then tells the parent the
// moment (the machine's monotonic clock, shared by all processes): start-up
// ends there, whatever the child does after it.
void ReportShown(QWidget* window) {
    for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed());
         ++i)
        QCoreApplication::processEvents();
    window->repaint();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
}

int RunChild(const char* role, int argc, char** argv) {
    QApplication app(argc, argv);
    if (std::strcmp(role, "radexo") == 0) {
        radexo::ui::SetUpApplication(app);
        radexo::ui::WindowSet windows;
        windows.showMainWindow();
        ReportShown(windows.form1());
        return 0;
    }
    QWidget window;
    window.resize(737, 333);
    if (std::strcmp(role, "text") == 0) {
        // The same empty window with one line of Chinese text: the part of
        // start-up any window with text pays for the font system.
        auto* label = new QLabel(QStringLiteral("开方运算"), &window);
        label->move(16, 32);
    }
    window.show();
    ReportShown(&window);
    return 0;
}

// Launches this program in a role and returns the seconds from the launch to
// its window shown, or -1 when it failed.
double Launch(const char* role) {
    std::vector<char*> args{gSelf.data(), const_cast<char*>("--child"), const_cast<char*>(role),
                            nullptr};
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, gSelf.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string reported;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reported.empty())
        return -1;
    const std::chrono::steady_clock::time_point shown{
        std::chrono::nanoseconds(std::stoll(reported))};
    return std::chrono::duration<double>(shown - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Summary {
    double radexo = 0;
    double baseline = 0;
    double ratio = 0;
    double text = 0;
};
Summary gSummary;

// Each iteration launches the minimal program and then Radexo, so both see the
// same state of a machine whose load drifts; the ratio is the median of the
// per-pair ratios.
void BM_Startup(benchmark::State& state) {
    std::vector<double> radexo, baseline, ratios, withText;
    for (auto _ : state) {
        const double minimal = Launch("minimal");
        const double text = Launch("text");
        const double ours = Launch("radexo");
        if (minimal <= 0 || text <= 0 || ours <= 0) {
            state.SkipWithError("the child program failed");
            return;
        }
        state.SetIterationTime(ours);
        radexo.push_back(ours * 1e3);
        baseline.push_back(minimal * 1e3);
        ratios.push_back(ours / minimal);
        withText.push_back(text * 1e3);
    }
    gSummary = {Median(radexo), Median(baseline), Median(ratios), Median(withText)};
    state.counters["radexo_ms"] = gSummary.radexo;
    state.counters["minimal_qt_ms"] = gSummary.baseline;
    state.counters["ratio"] = gSummary.ratio;
    state.counters["one_label_ms"] = gSummary.text;
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return RunChild(argv[2], childArgc, argv);
    }
    // Both children show their windows on the same platform; without a
    // display that is the offscreen one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    gSelf = n > 0 ? std::string(buffer, std::size_t(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gSummary.ratio > 0)
        std::printf(
            "startup (medians of 21 launches each): radexo %.1f ms, minimal Qt window "
            "%.1f ms, ratio %.2fx (the same window with one Chinese label: %.1f ms)\n",
            gSummary.radexo, gSummary.baseline, gSummary.ratio, gSummary.text);
    return 0;
}
