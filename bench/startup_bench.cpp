// Start-up time of the program, from launch to the main window shown, against
// a minimal Qt program that shows one empty window, both measured in this run.
//
// Each measurement launches this program anew as a child process in one of
// two roles, so dynamic loading, the application object, fonts, translations
// and the window set are all counted; the child exits as soon as its window
// has been shown and painted.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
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

void WaitUntilShown(QWidget* window) {
    for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed());
         ++i)
        QCoreApplication::processEvents();
    window->repaint();
}

int RunChild(const char* role, int argc, char** argv) {
    QApplication app(argc, argv);
    if (std::strcmp(role, "radexo") == 0) {
        radexo::ui::SetUpApplication(app);
        radexo::ui::WindowSet windows;
        windows.showMainWindow();
        WaitUntilShown(windows.form1());
        return 0;
    }
    QWidget window;
    window.resize(737, 333);
    window.show();
    WaitUntilShown(&window);
    return 0;
}

// Launches this program in a role and returns the seconds until it exited.
double Launch(const char* role) {
    std::vector<char*> args{gSelf.data(), const_cast<char*>("--child"), const_cast<char*>(role),
                            nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, gSelf.c_str(), nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void MeasureStartup(benchmark::State& state, const char* role) {
    for (auto _ : state) {
        const double seconds = Launch(role);
        if (seconds < 0) {
            state.SkipWithError("the child program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartupRadexo(benchmark::State& state) {
    MeasureStartup(state, "radexo");
}
void BM_StartupMinimalQt(benchmark::State& state) {
    MeasureStartup(state, "minimal");
}
BENCHMARK(BM_StartupMinimalQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartupRadexo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Prints the ratio of the two start-ups after the benchmark table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double perRun = run.GetAdjustedRealTime();
            if (run.benchmark_name().find("MinimalQt") != std::string::npos)
                baseline_ = perRun;
            else
                radexo_ = perRun;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (baseline_ > 0 && radexo_ > 0)
            std::printf("startup: radexo %.1f ms, minimal Qt window %.1f ms, ratio %.2fx\n",
                        radexo_, baseline_, radexo_ / baseline_);
    }

private:
    double baseline_ = 0;
    double radexo_ = 0;
};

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
