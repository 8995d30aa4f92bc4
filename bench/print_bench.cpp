// Opening the print preview of a 100,000-row power recorder table (some two
// thousand pages): the recorder's "打印预览…" command until the preview has
// painted what is in sight, and the preview closed again. The baseline,
// measured in the same run, is the least any preview does: the text of the
// same cells it paints (the rows of the pages in sight, four cells each)
// drawn into an image of the preview's size. Painting every page up front,
// as a preview that records all pages before it shows any would, is measured
// once as a note, and so is the preview of a memo of 100,000 typical
// approximation lines (every line measured to count its printed lines).
// Medians in wall and processor time.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ui/application.h"
#include "ui/print_document.h"
#include "ui/print_preview.h"
#include "ui/recorder_window.h"
#include "ui/window_style.h"

namespace {

using namespace radexo;
using namespace radexo::ui;

constexpr Whole kRows = 100'000;

RecorderWindow* gWindow = nullptr;
// What the preview painted: its viewport's size and the cells in sight.
QSize gViewport(600, 640);
int gCellsInSight = 0;

void FillTable(RecordTable& table) {
    table.SetDataRowCount(kRows);
    for (Whole row = 1; row <= kRows; ++row) {
        table.setCell(1, row, std::to_string(1 + row % 97));
        table.setCell(2, row, std::to_string(row % 13));
        table.setCell(3, row, std::to_string(row) + ".25");
    }
}

void BM_PreviewOpen(benchmark::State& state) {
    QAction* command = gWindow->findChild<QAction*>(QStringLiteral("printpreview"));
    int pages = 0;
    for (auto _ : state) {
        command->trigger();
        auto* preview = gWindow->findChild<PrintPreview*>();
        preview->pages()->viewport()->grab();
        pages = preview->document().pageCount();
        gViewport = preview->pages()->viewport()->size();
        const int rowsPerPage = (kRows + pages - 1) / pages;
        gCellsInSight = preview->pages()->pagesPainted() * rowsPerPage * 4;
        delete preview;
    }
    state.counters["pages"] = pages;
    state.counters["cells_in_sight"] = gCellsInSight;
}

// Typical approximation lines, Chinese and ASCII, as the memo holds them.
ResultLines MemoLines(int count) {
    std::vector<std::string> v;
    for (int i = 0; static_cast<int>(v.size()) < count; ++i) {
        const std::string a = std::to_string(1 + i % 9) + "." + std::to_string(i % 1000);
        const std::string b = std::to_string(1 + i % 9) + "." + std::to_string(i % 1000 + 1);
        v.push_back(std::string(50, '*'));
        v.push_back("x^2=" + std::to_string(i) + ".\n");
        v.push_back("如果x为正数：");
        v.push_back("→又因为" + a + "^2=1.9881<2，" + b + "^2=2.0164>2，所以" + a + "<x<" + b +
                    "。");
        v.push_back("→因此x大约是" + a + "或" + b + "。");
    }
    v.resize(static_cast<std::size_t>(count));
    return ResultLines(v);
}

void BM_MemoPreviewOpen(benchmark::State& state) {
    const ResultLines lines = MemoLines(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        PrintPreview* preview =
            ShowPrintPreview(MemoDocument(lines, QStringLiteral("memo")), nullptr);
        preview->pages()->viewport()->grab();
        pages = preview->document().pageCount();
        delete preview;
    }
    state.counters["pages"] = pages;
}

void BM_PaintTextBaseline(benchmark::State& state) {
    const QFont font = DesignFont(kSansFont, 10);
    for (auto _ : state) {
        QImage image(gViewport, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        const QString text = QStringLiteral("12345.25");
        for (int cell = 0; cell < gCellsInSight; ++cell)
            painter.drawText(QPointF(4 + (cell % 4) * 120, 12 + (cell / 4) % 60 * 10), text);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_AllPagesUpFront(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<PrintedDocument> document = TableDocument(gWindow->table());
        document->layOut(DefaultPageLayout());
        for (int page = 0; page < document->pageCount(); ++page) {
            QPicture picture;
            QPainter painter(&picture);
            document->paintPage(painter, page);
        }
    }
}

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
            Times& times = gTimes[run.run_name.function_name];
            if (median)
                times = Times{};
            times.wall.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
        }
    }
};

BENCHMARK(BM_PreviewOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTextBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoPreviewOpen)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AllPagesUpFront)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The offscreen platform's notes on every window shown say nothing here.
static void QuietWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietWarnings);
    radexo::bench::UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    SetUpApplication(app);
    benchmark::Initialize(&argc, argv);

    TForm3 window({});
    FillTable(window.table());
    window.show();
    gWindow = &window;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const Times& open = gTimes["BM_PreviewOpen"];
    const Times& base = gTimes["BM_PaintTextBaseline"];
    if (!open.wall.empty() && !base.wall.empty()) {
        std::printf(
            "preview of %d rows opened and painted (medians): %.1f ms (processor %.1f ms) vs "
            "the same %d cells' text painted into an image %.2f ms (processor %.2f ms), ratio "
            "%.2fx (processor %.2fx)\n",
            kRows, Median(open.wall), Median(open.cpu), gCellsInSight, Median(base.wall),
            Median(base.cpu), Median(open.wall) / Median(base.wall),
            Median(open.cpu) / Median(base.cpu));
    }
    const Times& memo = gTimes["BM_MemoPreviewOpen"];
    if (!memo.wall.empty())
        std::printf(
            "note: the preview of a memo of 100,000 lines opens in %.0f ms (processor "
            "%.0f ms)\n",
            Median(memo.wall), Median(memo.cpu));
    const Times& all = gTimes["BM_AllPagesUpFront"];
    if (!all.wall.empty())
        std::printf("note: every page painted up front takes %.0f ms (processor %.0f ms)\n",
                    Median(all.wall), Median(all.cpu));
    return 0;
}
