// The approximation window's result memo at a million lines: "读取" of a
// result file of 1,000,000 typical lines into the memo, and one run's lines
// appended to a memo that already holds them, each until the memo has been
// painted. The baseline is the least any reader does: the file read into one
// buffer and its line ends listed, without conversion ("read + split"),
// measured in the same run, in wall and processor time. Qt's plain text view
// given the same text in one piece (QPlainTextEdit::setPlainText, then
// appendPlainText) is measured too, as a note: it lays out every line and
// takes many times longer than either, so it flatters the memo. Memory is
// the growth of the process's resident size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/result_file.h"
#include "ui/application.h"
#include "ui/approximation_window.h"
#include "ui/platform.h"
#include "ui/window_set.h"

namespace {

using namespace radexo;
using namespace radexo::ui;

constexpr int kLines = 1000000;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Typical approximation lines, Chinese and ASCII, with varying numbers.
std::vector<std::string> MemoLines() {
    std::vector<std::string> v;
    v.reserve(kLines);
    for (int i = 0; v.size() < kLines; ++i) {
        const std::string a = std::to_string(1 + i % 9) + "." + std::to_string(i % 1000);
        const std::string b = std::to_string(1 + i % 9) + "." + std::to_string(i % 1000 + 1);
        v.push_back(std::string(50, '*'));
        v.push_back("x^2=" + std::to_string(i) + ".\n");
        v.push_back("如果x为正数：");
        v.push_back("→又因为" + a + "^2=1.9881<2，" + b + "^2=2.0164>2，所以" + a + "<x<" + b +
                    "。");
        v.push_back("→因此x大约是" + a + "或" + b + "。");
    }
    v.resize(kLines);
    return v;
}

// Answers every open dialog with the benchmark's file.
class FilePlatform : public Platform {
public:
    explicit FilePlatform(QString file) : file_(std::move(file)) {}
    void messageBox(BoxIcon, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "unexpected box %s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    SaveChoice saveQuestion(const QString&, const QString&) override { return SaveChoice::Cancel; }
    std::optional<QString> openFileName(FileDialog&) override { return file_; }
    std::optional<QString> saveFileName(FileDialog&) override { return std::nullopt; }

private:
    QString file_;
};

struct Fixture {
    std::string path;
    QString text;  // the baseline's text: the lines joined by line feeds
};
Fixture* gFixture = nullptr;
std::map<std::string, double> gFigures;

void Paint(QWidget* window) {
    QCoreApplication::processEvents();
    window->repaint();
}

template <class Work>
double Timed(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MemoRead(benchmark::State& state) {
    FilePlatform platform(QString::fromStdString(gFixture->path));
    Platform* before = InstallPlatform(&platform);
    WindowSet windows;
    TForm2* form = windows.form2();
    form->show();
    Paint(form);
    malloc_trim(0);
    const double rssBefore = ResidentMegabytes();
    for (auto _ : state)
        state.SetIterationTime(Timed([form] {
            form->readingClick();
            Paint(form);
        }));
    state.counters["lines"] = double(form->memoLines().size());
    state.counters["rss_growth_mb"] = ResidentMegabytes() - rssBefore;

    // One run appended to the million lines.
    for (const char* name : {"xextracted", "xtime"})
        form->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("2"));
    // The first run after a read makes room for the next ones too.
    const double first = Timed([form] {
        form->gotorootClick();
        Paint(form);
    });
    gFigures["first_append"] = first * 1e3;
    state.counters["first_run_ms"] = first * 1e3;
    const double append = Timed([form] {
        form->gotorootClick();
        Paint(form);
    });
    gFigures["append"] = append * 1e3;
    state.counters["append_run_ms"] = append * 1e3;
    InstallPlatform(before);
}

// The file read into one buffer and its line ends listed: what a memo holds,
// without conversion, the least any reader of the file does. As before the
// memo's reads, the memory the set-up left free goes back to the system
// first: a reader that finds the file's size already touched in the heap
// skips the cost of fresh memory that the memo pays.
void BM_ReadSplitBaseline(benchmark::State& state) {
    std::size_t lines = 0;
    malloc_trim(0);
    for (auto _ : state)
        state.SetIterationTime(Timed([&lines] {
            std::string text;
            std::vector<std::size_t> ends;
            FILE* f = std::fopen(gFixture->path.c_str(), "rb");
            std::fseek(f, 0, SEEK_END);
            text.resize(std::size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            text.resize(std::fread(text.data(), 1, text.size(), f));
            std::fclose(f);
            const char* p = text.data();
            const char* const end = p + text.size();
            while (p < end) {
                const char* stop = p;
                while (stop < end && *stop != '\r' && *stop != '\n')
                    ++stop;
                ends.push_back(std::size_t(stop - text.data()));
                p = stop + 1;
                if (stop < end && *stop == '\r' && p < end && *p == '\n')
                    ++p;
            }
            lines = ends.size();
            benchmark::DoNotOptimize(ends.data());
        }));
    state.counters["lines"] = double(lines);
}

void BM_PlainTextBaseline(benchmark::State& state) {
    QPlainTextEdit view;
    view.setReadOnly(true);
    view.setUndoRedoEnabled(false);
    view.resize(577, 185);
    view.show();
    Paint(&view);
    malloc_trim(0);
    const double rssBefore = ResidentMegabytes();
    for (auto _ : state)
        state.SetIterationTime(Timed([&view] {
            view.setPlainText(gFixture->text);
            Paint(&view);
        }));
    state.counters["lines"] = double(view.document()->blockCount());
    state.counters["rss_growth_mb"] = ResidentMegabytes() - rssBefore;
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines.append(QStringLiteral("→又因为1.41^2=1.9881<2，1.42^2=2.0164>2，所以1.41<x<1.42。"));
    const QString run = lines.join(QLatin1Char('\n'));
    const double append = Timed([&view, &run] {
        view.appendPlainText(run);
        Paint(&view);
    });
    gFigures["baseline_append"] = append * 1e3;
    state.counters["append_run_ms"] = append * 1e3;
}

// Keeps the wall and processor times of each read benchmark, every
// repetition's (or only their medians, when the aggregates alone are
// reported), for the medians of the summary.
struct Times {
    std::vector<double> wall, cpu;
};
std::map<std::string, Times> gTimes;

using radexo::bench::Median;

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type != Run::RT_Iteration || run.iterations == 0))
                continue;
            const std::string name = run.run_name.function_name;
            const std::string key = name.find("PlainText") != std::string::npos   ? "plain"
                                    : name.find("ReadSplit") != std::string::npos ? "split"
                                                                                  : "read";
            Times& times = gTimes[key];
            if (median)
                times = Times{};
            times.wall.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
            if (run.counters.count("rss_growth_mb"))
                gFigures[key + "_rss"] = run.counters.at("rss_growth_mb");
        }
    }
};

BENCHMARK(BM_MemoRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadSplitBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainTextBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    radexo::bench::UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);

    const char* tmp = std::getenv("TMPDIR");
    Fixture fixture;
    fixture.path = std::string(tmp && *tmp ? tmp : "/tmp") + "/radexo-memo-bench-" +
                   std::to_string(getpid()) + ".rtresult";
    {
        std::vector<std::string> lines = MemoLines();
        SaveResultFile(fixture.path, lines);
        // The view shows a line feed inside a line as a line separator.
        fixture.text.reserve(qsizetype(kLines) * 40);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                fixture.text += QLatin1Char('\n');
            QString line = QString::fromStdString(lines[i]);
            line.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
            fixture.text += line;
        }
    }
    gFixture = &fixture;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove(fixture.path.c_str());
    if (gTimes.count("read") && gTimes.count("split")) {
        const double read = Median(gTimes["read"].wall), readCpu = Median(gTimes["read"].cpu);
        const double split = Median(gTimes["split"].wall), splitCpu = Median(gTimes["split"].cpu);
        std::printf(
            "memo of 1,000,000 lines (medians): read %.0f ms (processor %.0f ms, +%.0f MB) "
            "vs read + split %.0f ms (processor %.0f ms), ratio %.3fx (processor %.3fx); one run "
            "appended %.2f ms (the first after the read %.2f ms)\n",
            read, readCpu, gFigures["read_rss"], split, splitCpu, read / split, readCpu / splitCpu,
            gFigures["append"], gFigures["first_append"]);
        if (gTimes.count("plain")) {
            const double plain = Median(gTimes["plain"].wall);
            std::printf(
                "note: Qt's plain text view takes the same text in %.0f ms (processor %.0f ms, "
                "+%.0f MB), ratio %.3fx, and appends a run in %.2f ms\n",
                plain, Median(gTimes["plain"].cpu), gFigures["plain_rss"], read / plain,
                gFigures["baseline_append"]);
        }
    }
    return 0;
}
