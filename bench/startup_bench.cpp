// Start-up of the program, from launch to the main window shown, against a
// Qt program that shows one window with one line of Chinese text (the part of
// start-up that any window with text pays for Qt and the font system), both
// measured in this run; a Qt program with one empty window is measured too.
//
// Each measurement launches this program anew as a child process in one of
// three roles, so dynamic loading, the application object, fonts,
// translations and the window set are all counted. Start-up ends when the
// child's window has been shown and painted; the child reports that moment,
// its processor time so far (all its threads, the dynamic loader's work
// included) and then, once the window is at rest, its memory (VmRSS and
// Pss), and exits. The roles are launched in turns and the ratios are the
// medians of the per-launch ratios, so a load on the machine that comes and
// goes weighs on all of them.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/command_line.h"
#include "ui/application.h"
#include "ui/calculator_window.h"
#include "ui/window_set.h"

extern char** environ;

namespace {

std::string gSelf;

long long Nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The kilobytes on the line of a /proc file that starts with `key`, or -1.
long long ProcKilobytes(const char* file, const char* key) {
    std::ifstream in(file);
    const std::size_t length = std::strlen(key);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, length, key) == 0)
            return std::stoll(line.substr(length));
    return -1;
}

// Waits until the window is on screen and painted, then tells the parent the
// moment (the machine's monotonic clock, shared by all processes) and the
// processor time used so far: start-up ends there. Then lets the window come
// to rest for a moment in the event loop and reports the memory it holds.
int ReportShown(QApplication& app, QWidget* window) {
    for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed());
         ++i)
        QCoreApplication::processEvents();
    window->repaint();
    const long long shown = Nanoseconds(CLOCK_MONOTONIC);
    const long long cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    QTimer::singleShot(100, &app, &QCoreApplication::quit);
    app.exec();
    const long long rss = ProcKilobytes("/proc/self/status", "VmRSS:");
    const long long pss = ProcKilobytes("/proc/self/smaps_rollup", "Pss:");
    std::printf("%lld %lld %lld %lld\n", shown, cpu, rss, pss);
    std::fflush(stdout);
    return 0;
}

int RunChild(const char* role, int argc, char** argv) {
    QApplication app(argc, argv);
    if (std::strcmp(role, "radexo") == 0) {
        // As app/main.cpp starts the program, with no file named.
        const radexo::CommandLine line = radexo::ParseCommandLine({});
        radexo::ui::SetUpApplication(app);
        radexo::ui::WindowSet windows;
        windows.showMainWindow();
        windows.openFiles(line.files);
        return ReportShown(app, windows.form1());
    }
    QWidget window;
    window.resize(737, 333);
    if (std::strcmp(role, "label") == 0) {
        auto* label = new QLabel(QStringLiteral("开方运算"), &window);
        label->move(16, 32);
    }
    window.show();
    return ReportShown(app, &window);
}

struct Launched {
    double wallMs = -1;  // launch to window shown
    double cpuMs = -1;   // processor time of the child until then
    double rssMb = -1;   // resident memory at rest
    double pssMb = -1;   // its proportional share (shared pages split)
};

// Launches this program in a role and returns what its start-up took.
Launched Launch(const char* role) {
    Launched result;
    std::vector<char*> args{gSelf.data(), const_cast<char*>("--child"), const_cast<char*>(role),
                            nullptr};
    int out[2];
    if (pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const long long start = Nanoseconds(CLOCK_MONOTONIC);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, gSelf.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string reported;
    char buffer[128];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0)
        return result;
    int status = 0;
    waitpid(pid, &status, 0);
    long long shown = 0, cpu = 0, rss = 0, pss = 0;
    std::istringstream in(reported);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !(in >> shown >> cpu >> rss >> pss))
        return result;
    result.wallMs = double(shown - start) / 1e6;
    result.cpuMs = double(cpu) / 1e6;
    result.rssMb = double(rss) / 1024;
    result.pssMb = double(pss) / 1024;
    return result;
}

using radexo::bench::Median;

struct Summary {
    double wall = 0, labelWall = 0, wallRatio = 0, minimalWall = 0;
    double cpu = 0, labelCpu = 0, cpuRatio = 0, minimalCpu = 0;
    double rss = 0, labelRss = 0, pss = 0, labelPss = 0;
};
Summary gSummary;

// Each iteration launches the empty window, the one-label window and then
// Radexo, so all see the same state of a machine whose load drifts.
void BM_Startup(benchmark::State& state) {
    std::vector<double> wall, labelWall, wallRatio, minimalWall;
    std::vector<double> cpu, labelCpu, cpuRatio, minimalCpu;
    std::vector<double> rss, labelRss, pss, labelPss;
    for (auto _ : state) {
        const Launched minimal = Launch("minimal");
        const Launched label = Launch("label");
        const Launched ours = Launch("radexo");
        if (minimal.wallMs <= 0 || label.wallMs <= 0 || ours.wallMs <= 0) {
            state.SkipWithError("the child program failed");
            return;
        }
        state.SetIterationTime(ours.wallMs / 1e3);
        wall.push_back(ours.wallMs);
        labelWall.push_back(label.wallMs);
        wallRatio.push_back(ours.wallMs / label.wallMs);
        minimalWall.push_back(minimal.wallMs);
        cpu.push_back(ours.cpuMs);
        labelCpu.push_back(label.cpuMs);
        cpuRatio.push_back(ours.cpuMs / label.cpuMs);
        minimalCpu.push_back(minimal.cpuMs);
        rss.push_back(ours.rssMb);
        labelRss.push_back(label.rssMb);
        pss.push_back(ours.pssMb);
        labelPss.push_back(label.pssMb);
    }
    Summary& s = gSummary;
    s = {Median(wall), Median(labelWall), Median(wallRatio), Median(minimalWall),
         Median(cpu),  Median(labelCpu),  Median(cpuRatio),  Median(minimalCpu),
         Median(rss),  Median(labelRss),  Median(pss),       Median(labelPss)};
    state.counters["radexo_ms"] = s.wall;
    state.counters["label_ms"] = s.labelWall;
    state.counters["wall_ratio"] = s.wallRatio;
    state.counters["radexo_cpu_ms"] = s.cpu;
    state.counters["label_cpu_ms"] = s.labelCpu;
    state.counters["cpu_ratio"] = s.cpuRatio;
    state.counters["empty_ms"] = s.minimalWall;
    state.counters["empty_cpu_ms"] = s.minimalCpu;
    state.counters["radexo_rss_mb"] = s.rss;
    state.counters["label_rss_mb"] = s.labelRss;
    state.counters["radexo_pss_mb"] = s.pss;
    state.counters["label_pss_mb"] = s.labelPss;
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return RunChild(argv[2], childArgc, argv);
    }
    // The children show their windows on the same platform; without a
    // display that is the offscreen one.
    radexo::bench::UseOffscreenWithoutDisplay();
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    gSelf = n > 0 ? std::string(buffer, std::size_t(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Summary& s = gSummary;
    if (s.wallRatio > 0)
        std::printf(
            "startup (medians of 21 launches each, last run) against a one-label Qt window:\n"
            "  processor time: radexo %.1f ms, label window %.1f ms, ratio %.2fx\n"
            "  wall time:      radexo %.1f ms, label window %.1f ms, ratio %.2fx\n"
            "  memory at rest: radexo %.1f MB RSS (%.1f MB Pss), label window %.1f MB RSS "
            "(%.1f MB Pss)\n"
            "  empty window:   %.1f ms processor time, %.1f ms wall time\n",
            s.cpu, s.labelCpu, s.cpuRatio, s.wall, s.labelWall, s.wallRatio, s.rss, s.pss,
            s.labelRss, s.labelPss, s.minimalCpu, s.minimalWall);
    return 0;
}
