// The recorder windows at scale, each figure against a plain baseline
// measured in the same run:
//  - one keystroke in a cell editor (key filter, the derived-column rule, the
//    model signal, the repaint) in a 1,000,000-row table against the same in
//    a 9-row table;
//  - "打开" of a 100,000-row record file into the window (grid and panels
//    painted) against OpenRecordFile into a bare table;
//  - the resident memory a 1,000,000-row window adds against the bare table's;
//  - scrolling a 1,000,000-row grid to its last row and painting it against
//    painting its first screen;
//  - "删除所有行", "清除" and "添加一行" (the root recorder's, at the first
//    row: every row moves) at 1,000,000 rows, painted, against the plain
//    vector operation that does the same to a vector of rows.
// Every figure is the median of its samples; the summary prints the ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/record_file.h"
#include "core/record_table.h"
#include "ui/application.h"
#include "ui/platform.h"
#include "ui/recorder_window.h"
#include "ui/window_set.h"

namespace {

using namespace radexo;
using namespace radexo::ui;

constexpr Whole kBigRows = 1'000'000;
constexpr Whole kFileRows = 100'000;
using Row = RecordTable::Row;

std::map<std::string, std::vector<double>> gSamples;
std::string gFile;

using radexo::bench::Median;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

template <class Work>
double Timed(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Paint(QWidget* window) {
    QCoreApplication::processEvents();
    window->repaint();
}

// Boxes would stop a benchmark; none is expected.
class SilentPlatform : public Platform {
public:
    void messageBox(BoxIcon, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "unexpected box %s: %s\n", qPrintable(caption), qPrintable(text));
    }
    bool question(const QString&, const QString&) override { return false; }
    SaveChoice saveQuestion(const QString&, const QString&) override { return SaveChoice::Cancel; }
    std::optional<QString> openFileName(FileDialog&) override {
        return QString::fromStdString(gFile);
    }
    std::optional<QString> saveFileName(FileDialog&) override { return std::nullopt; }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    int tallest = 0;  // the tallest region painted at once
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            tallest = std::max(tallest,
                               static_cast<QPaintEvent*>(event)->region().boundingRect().height());
        }
        return false;
    }
};

QTableView* Grid(RecorderWindow* window) {
    return window->findChild<QTableView*>(QStringLiteral("tavke"));
}

// A shown window of `rows` rows, the grid scrolled to `row` with the base
// cell filled there and its exponent cell's editor open.
QLineEdit* OpenEditor(RecorderWindow* window, Whole rows, Whole row) {
    window->show();
    window->table().SetDataRowCount(rows);
    window->apply(TableChange::AllRows());
    window->table().setCell(1, row, "2");
    QTableView* grid = Grid(window);
    const QModelIndex cell = grid->model()->index(row - 1, 2);
    grid->scrollTo(cell);
    grid->setCurrentIndex(cell);
    grid->setFocus();
    grid->edit(cell);
    Paint(window);
    return grid->findChild<QLineEdit*>(QStringLiteral("tavkeEditor"));
}

void BM_Keystroke(benchmark::State& state) {
    const Whole rows = Whole(state.range(0));
    SilentPlatform platform;
    Platform* before = InstallPlatform(&platform);
    WindowSet windows;
    RecorderWindow* window = windows.form3();
    QLineEdit* editor = OpenEditor(window, rows, rows / 2 + 1);
    const std::string name = rows == kBigRows ? "keystroke_big" : "keystroke_small";
    QCoreApplication::processEvents();
    PaintCounter counter;
    Grid(window)->viewport()->installEventFilter(&counter);
    for (auto _ : state) {
        // Two keystrokes: a digit (the power is computed), then backspace
        // (the exponent is empty again and the power cleared).
        // Each is painted as the program paints it: the pending update of the
        // changed cells, delivered by the event loop.
        const double t = Timed([&] {
            QTest::keyClick(editor, Qt::Key_3);
            QCoreApplication::processEvents();
            QTest::keyClick(editor, Qt::Key_Backspace);
            QCoreApplication::processEvents();
        });
        state.SetIterationTime(t);
        gSamples[name].push_back(t / 2);
    }
    // Every keystroke repaints the grid (the changed cells only).
    state.counters["grid_paints_per_key"] = double(counter.paints) / double(2 * state.iterations());
    state.counters["painted_height"] = counter.tallest;
    InstallPlatform(before);
}

// The window and the bare table open the file in turns, so that a load on
// the machine that comes and goes weighs on both.
void BM_OpenFile(benchmark::State& state) {
    SilentPlatform platform;
    Platform* before = InstallPlatform(&platform);
    WindowSet windows;
    RecorderWindow* window = windows.form4();
    window->show();
    Paint(window);
    // Like the window's table, the bare one holds the file's rows from the
    // second time on.
    RecordTable table(RecorderKind::Root);
    for (auto _ : state) {
        // Painted as the program paints it: what the command marked for
        // repainting (grid, title, panels), delivered by the event loop.
        const double inWindow = Timed([&] {
            window->readingClick();
            QCoreApplication::processEvents();
        });
        const double bare = Timed([&] { OpenRecordFile(table, gFile); });
        state.SetIterationTime(inWindow + bare);
        gSamples["open_window"].push_back(inWindow);
        gSamples["open_bare"].push_back(bare);
    }
    state.counters["rows"] = window->table().rowCount();
    InstallPlatform(before);
}

void BM_Memory(benchmark::State& state) {
    for (auto _ : state) {
        malloc_trim(0);
        double start = ResidentMegabytes();
        {
            RecordTable table(RecorderKind::Power);
            table.SetDataRowCount(kBigRows);
            gSamples["memory_bare"].push_back(ResidentMegabytes() - start);
        }
        malloc_trim(0);
        {
            WindowSet windows;
            RecorderWindow* window = windows.form3();
            window->show();
            Paint(window);
            malloc_trim(0);
            start = ResidentMegabytes();
            window->table().SetDataRowCount(kBigRows);
            window->apply(TableChange::AllRows());
            Paint(window);
            gSamples["memory_window"].push_back(ResidentMegabytes() - start);
        }
        malloc_trim(0);
        state.SetIterationTime(1);
    }
}

void BM_Scroll(benchmark::State& state) {
    WindowSet windows;
    RecorderWindow* window = windows.form3();
    window->show();
    window->table().SetDataRowCount(kBigRows);
    window->apply(TableChange::AllRows());
    QScrollBar* bar = Grid(window)->verticalScrollBar();
    Paint(window);
    for (auto _ : state) {
        const double first = Timed([&] {
            bar->setValue(bar->minimum());
            Paint(window);
        });
        const double last = Timed([&] {
            bar->setValue(bar->maximum());
            Paint(window);
        });
        state.SetIterationTime(first + last);
        gSamples["paint_first"].push_back(first);
        gSamples["paint_last"].push_back(last);
    }
}

// The three row commands at a million rows, each against the vector
// operation that does the same.
void BM_BlockCommands(benchmark::State& state) {
    SilentPlatform platform;
    Platform* before = InstallPlatform(&platform);
    WindowSet windows;
    RecorderWindow* window = windows.form4();
    window->show();
    RecordTable& table = window->table();
    // One row short of the limit, so that "添加一行" is allowed.
    auto fill = [&] {
        table.SetDataRowCount(kBigRows - 1);
        for (Whole r = 1; r <= kBigRows; r += 997)
            table.setRow(r, {"8", "3", "2"});
        table.setCurrentRow(1);
        window->apply(TableChange::AllRows());
        Paint(window);
    };
    for (auto _ : state) {
        fill();
        gSamples["delete_all"].push_back(Timed([&] {
            window->delcolallClick();
            Paint(window);
        }));
        fill();
        gSamples["clear"].push_back(Timed([&] {
            window->clearingClick();
            Paint(window);
        }));
        gSamples["add_row"].push_back(Timed([&] {
            window->addcolClick();
            Paint(window);
        }));

        std::vector<Row> rows(static_cast<size_t>(kBigRows - 1));
        for (size_t r = 0; r < rows.size(); r += 997)
            rows[r] = {"8", "3", "2"};
        // The table gives the room of the rows back, so the vector does too.
        gSamples["delete_all_vector"].push_back(Timed([&] { rows = std::vector<Row>(1); }));
        rows.resize(static_cast<size_t>(kBigRows - 1));
        rows.shrink_to_fit();
        for (size_t r = 0; r < rows.size(); r += 997)
            rows[r] = {"8", "3", "2"};
        gSamples["clear_vector"].push_back(Timed([&] {
            for (Row& row : rows)
                for (std::string& cell : row)
                    cell.clear();
        }));
        gSamples["add_row_vector"].push_back(Timed([&] { rows.insert(rows.begin(), Row{}); }));
        state.SetIterationTime(1);
    }
    InstallPlatform(before);
}

BENCHMARK(BM_Keystroke)->Arg(9)->Arg(kBigRows)->UseManualTime()->Iterations(200);
BENCHMARK(BM_OpenFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_Memory)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Scroll)->UseManualTime()->Iterations(21);
BENCHMARK(BM_BlockCommands)->UseManualTime()->Iterations(5);

void PrintRatio(const char* what, const char* figure, const char* baseline, double scale,
                const char* unit) {
    if (gSamples[figure].empty() || gSamples[baseline].empty())
        return;
    const double a = Median(gSamples[figure]);
    const double b = Median(gSamples[baseline]);
    std::printf("%-58s %10.3f %s vs %10.3f %s  ratio %.2fx\n", what, a * scale, unit, b * scale,
                unit, b > 0 ? a / b : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    radexo::bench::UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);

    const char* tmp = std::getenv("TMPDIR");
    gFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/radexo-recorder-bench-" +
            std::to_string(getpid()) + ".kfini";
    {
        RecordTable table(RecorderKind::Root);
        table.SetDataRowCount(kFileRows);
        for (Whole r = 1; r <= kFileRows; ++r)
            table.setRow(r, {std::to_string(r), "3", std::to_string(r * 0.5)});
        SaveRecordFile(table, gFile);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gFile.c_str());

    std::printf("\nmedians:\n");
    PrintRatio("keystroke, 1,000,000 rows vs 9 rows", "keystroke_big", "keystroke_small", 1e6,
               "us");
    PrintRatio("open 100,000-row file: window vs bare table", "open_window", "open_bare", 1e3,
               "ms");
    PrintRatio("memory of 1,000,000 rows: window vs bare table", "memory_window", "memory_bare", 1,
               "MB");
    PrintRatio("paint after scrolling to the last row vs the first screen", "paint_last",
               "paint_first", 1e3, "ms");
    PrintRatio("删除所有行 at 1,000,000 rows vs vector clear", "delete_all", "delete_all_vector",
               1e3, "ms");
    PrintRatio("清除 at 1,000,000 rows vs clearing the vector's cells", "clear", "clear_vector",
               1e3, "ms");
    PrintRatio("添加一行 (root, row 1) at 1,000,000 rows vs vector insert", "add_row",
               "add_row_vector", 1e3, "ms");
    return 0;
}
