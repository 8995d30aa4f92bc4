// The approximation picture (逼近图示) of a run with 18 decimal places: laying
// it out and painting it into an image the size of the window's view, against
// painting the same number of text lines (each row's memo line) into the same
// image, measured alternately in the same run. Reports the medians of both
// in wall and processor time and their ratios; a frame is 16.7 ms.
//
// Finding the run around the memo's caret (which the open picture does at
// every caret move) in a 1,000,000-line memo that is one block, the caret on
// its last line, against one plain walk over the same lines comparing each
// with the block's first line.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "core/approximation_picture.h"
#include "core/picture_layout.h"
#include "ui/application.h"
#include "ui/approximation_picture_window.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace {

using namespace radexo;

// A block as the memo holds it: the root of 2 to 18 decimal places, one
// step a place.
ResultLines Block() {
    const std::string digits = "1.414213562373095048";
    std::vector<std::string> lines = {std::string(kBlockStartLine), "x^2=2.\n"};
    auto next = [](std::string text) {
        // The candidate one unit of its last place above.
        for (size_t i = text.size(); i-- > 0;) {
            if (text[i] == '.')
                continue;
            if (text[i] < '9') {
                ++text[i];
                return text;
            }
            text[i] = '0';
        }
        return "1" + text;
    };
    for (size_t places = 0; places <= 18; ++places) {
        const std::string lo = digits.substr(0, places == 0 ? 1 : places + 2);
        const std::string hi = next(lo);
        lines.push_back(std::string(places == 0 ? "因为" : "又因为") + lo + "^2=" + lo + "<2，" +
                        hi + "^2=" + hi + ">2，所以" + lo + "<x<" + hi + "。");
    }
    return ResultLines(lines);
}

double CpuSeconds() {
    return radexo::bench::ProcessCpuNanoseconds() / 1e9;
}

template <class F>
std::pair<double, double> Timed(F&& f) {
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds() - cpu};
}

using radexo::bench::Median;

void BM_PaintPicture(benchmark::State& state) {
    const ResultLines lines = Block();
    const ApproximationPicture picture = PictureOfBlock(lines, 0, lines.size());
    const PictureLayout first = LayOutPicture(picture, 760);
    QImage image(760, int(first.height) + 1, QImage::Format_RGB32);
    std::vector<QString> texts;
    for (const PictureRowBox& row : first.rows)
        texts.push_back(ui::ToQString(row.line));
    const QFont font = ui::DesignFont(ui::kSansFont, 12);
    std::vector<double> wall, cpu, baseWall, baseCpu, ratio, cpuRatio;
    for (auto _ : state) {
        const auto ours = Timed([&] {
            image.fill(Qt::white);
            QPainter painter(&image);
            ui::PictureView::Paint(painter, LayOutPicture(picture, 760));
        });
        const auto base = Timed([&] {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            int y = 20;
            for (const QString& text : texts) {
                painter.drawText(QPointF(12, y), text);
                y += 54;
            }
        });
        state.SetIterationTime(ours.first);
        wall.push_back(ours.first * 1e3);
        cpu.push_back(ours.second * 1e3);
        baseWall.push_back(base.first * 1e3);
        baseCpu.push_back(base.second * 1e3);
        ratio.push_back(ours.first / base.first);
        cpuRatio.push_back(ours.second / base.second);
    }
    state.counters["rows"] = double(first.rows.size());
    state.counters["picture_ms"] = Median(wall);
    state.counters["picture_cpu_ms"] = Median(cpu);
    state.counters["lines_ms"] = Median(baseWall);
    state.counters["lines_cpu_ms"] = Median(baseCpu);
    state.counters["ratio"] = Median(ratio);
    state.counters["cpu_ratio"] = Median(cpuRatio);
}
BENCHMARK(BM_PaintPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_BlockAroundCaret(benchmark::State& state) {
    ResultLines lines;
    lines.push_back(kBlockStartLine);
    lines.push_back("x^2=2.\n");
    for (int i = 2; i < 1000000; ++i)
        lines.push_back("又因为1.41^2=1.9881<2，1.42^2=2.0164>2，所以1.41<x<1.42。");
    std::vector<double> wall, baseWall, ratio, cpuRatio;
    for (auto _ : state) {
        const auto ours =
            Timed([&] { benchmark::DoNotOptimize(BlockAround(lines, lines.size() - 1)); });
        const auto base = Timed([&] {
            std::size_t starts = 0;
            for (std::string_view line : lines)
                starts += line == kBlockStartLine;
            benchmark::DoNotOptimize(starts);
        });
        state.SetIterationTime(ours.first);
        wall.push_back(ours.first * 1e3);
        baseWall.push_back(base.first * 1e3);
        ratio.push_back(ours.first / base.first);
        cpuRatio.push_back(ours.second / base.second);
    }
    state.counters["block_ms"] = Median(wall);
    state.counters["walk_ms"] = Median(baseWall);
    state.counters["ratio"] = Median(ratio);
    state.counters["cpu_ratio"] = Median(cpuRatio);
}
BENCHMARK(BM_BlockAroundCaret)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    radexo::bench::UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    radexo::ui::SetUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
