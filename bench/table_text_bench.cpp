// Text for and from other programs.
//
// The CSV export of a table of 1,000,000 rows, against a plain fwrite of the
// same bytes measured in the same run. The project's figure is the whole
// export: the table turned into CSV text, then written (the safe writer:
// temporary file, sync, rename); the baseline writes the finished bytes with
// fwrite and fdatasync. Reports project_ns, baseline_ns and ratio (wall), and
// the thread's processor time as cpu_ratio.
//
// CSV import and paste of hostile shapes (one huge cell, millions of
// columns, an unclosed quote, a line of separators, wide rows), each against
// a plain pass over the same bytes in the same run (a copy of the text and a
// count of its separators and line ends). Reports the medians of the runs:
// time as a multiple of the baseline's (ratio, cpu_ratio), and the peak of
// the heap while reading, the text itself included, as a multiple of the
// text's size (peak_x). RADEXO_BENCH_HEAP_LIMIT (bytes) makes allocations
// past it fail as when memory runs out; a run that fails so reports
// bad_alloc = 1.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/safe_file_writer.h"
#include "core/table_text.h"

#include "tests/support/counting_heap.h"

namespace {
using radexo::test::liveBytes;
using radexo::test::peakBytes;
// RADEXO_BENCH_HEAP_LIMIT, read before any benchmark runs.
const bool kHeapLimitRead = [] {
    if (const char* text = std::getenv("RADEXO_BENCH_HEAP_LIMIT"))
        radexo::test::allocationLimit = std::strtoull(text, nullptr, 10);
    return true;
}();
}  // namespace

namespace {

using namespace radexo;
using Clock = std::chrono::steady_clock;

double Ns(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

RecordTable MillionRows() {
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(1'000'000);
    for (Whole r = 1; r <= table.rowCount(); ++r)
        table.setRow(r, {std::to_string(r % 977) + ".5", "2", std::to_string(r) + ".25"});
    return table;
}

void BM_CsvExportOfAMillionRows(benchmark::State& state) {
    static const RecordTable table = MillionRows();
    char folder[] = "/tmp/radexo-csv-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string exported = std::string(folder) + "/t.csv";
    const std::string plain = std::string(folder) + "/plain.csv";
    double project = 0, baseline = 0, projectCpu = 0, baselineCpu = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double c0 = radexo::bench::ThreadCpuNanoseconds();
        const std::string bytes = TableAsCsv(table);
        WriteWholeFile(exported, bytes);
        const auto t1 = Clock::now();
        const double c1 = radexo::bench::ThreadCpuNanoseconds();
        FILE* f = std::fopen(plain.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fflush(f);
        fdatasync(fileno(f));
        std::fclose(f);
        const auto t2 = Clock::now();
        const double c2 = radexo::bench::ThreadCpuNanoseconds();
        project += Ns(t1 - t0);
        baseline += Ns(t2 - t1);
        projectCpu += c1 - c0;
        baselineCpu += c2 - c1;
    }
    std::remove(exported.c_str());
    std::remove(plain.c_str());
    rmdir(folder);
    const double n = static_cast<double>(state.iterations());
    state.counters["project_ns"] = project / n;
    state.counters["baseline_ns"] = baseline / n;
    state.counters["ratio"] = project / baseline;
    state.counters["cpu_ratio"] = projectCpu / baselineCpu;
}
BENCHMARK(BM_CsvExportOfAMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- hostile imports and pastes -------------------------------------------------------

constexpr std::size_t kMB = std::size_t{1} << 20;

std::string Repeat(std::string_view piece, std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + piece.size() <= size)
        text += piece;
    return text;
}

// The shapes, by the benchmark's argument.
std::string Shape(int which) {
    switch (which) {
        case 0:  // one number of 2 MB
            return std::string(2 * kMB, '7');
        case 1:  // one number of 20 MB
            return std::string(20 * kMB, '7');
        case 2:  // 10 million columns
            return std::string(10'000'000, ',');
        case 3:  // an unclosed quote running 100 MB
            return "\"" + std::string(100 * kMB, '9');
        case 4:  // 256 MB of separators on one line
            return std::string(256 * kMB, ',');
        case 5:  // a line of "A,A,…" of 100 MB
            return Repeat("A,", 100 * kMB);
        case 6: {  // 1,000,000 rows of 100 columns
            std::string row;
            for (int c = 0; c < 100; ++c)
                row += c ? ",1" : "1";
            row += "\n";
            return Repeat(row, row.size() * 1'000'000);
        }
        default:
            return {};
    }
}

const char* const kShapeNames[] = {
    "cell_2MB",
    "cell_20MB",
    "columns_10M",
    "unclosed_quote_100MB",
    "commas_256MB",
    "A_comma_line_100MB",
    "rows_1M_of_100_columns",
};

// A plain pass over the text: a copy, and a count of separators and line ends.
std::size_t PlainPass(const std::string& text) {
    std::string copy = text;
    std::size_t n = 0;
    for (char c : copy)
        n += c == ',' || c == '\n';
    benchmark::DoNotOptimize(copy.data());
    return n;
}

void Hostile(benchmark::State& state, bool import) {
    const std::string shape = Shape(static_cast<int>(state.range(0)));
    state.SetLabel(kShapeNames[state.range(0)]);
    std::vector<double> ratios, cpuRatios, peaks, seconds;
    bool failed = false;
    for (auto _ : state) {
        std::string text = shape;
        RecordTable table(RecorderKind::Power);
        const std::size_t base = liveBytes - text.capacity();
        peakBytes = liveBytes.load();
        const auto t0 = Clock::now();
        const double c0 = radexo::bench::ThreadCpuNanoseconds();
        try {
            auto outcome = import ? ImportCsv(table, std::move(text))
                                  : PasteText(table, 1, 1, std::move(text));
            benchmark::DoNotOptimize(outcome.error);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        const auto t1 = Clock::now();
        const double c1 = radexo::bench::ThreadCpuNanoseconds();
        const std::size_t peak = peakBytes - base;
        text = std::string();
        table = RecordTable(RecorderKind::Power);
        benchmark::DoNotOptimize(PlainPass(shape));
        const auto t2 = Clock::now();
        const double c2 = radexo::bench::ThreadCpuNanoseconds();
        ratios.push_back(Ns(t1 - t0) / Ns(t2 - t1));
        cpuRatios.push_back((c1 - c0) / (c2 - c1));
        seconds.push_back(Ns(t1 - t0) / 1e9);
        peaks.push_back(static_cast<double>(peak) / static_cast<double>(shape.size()));
    }
    state.counters["seconds"] = radexo::bench::Median(seconds);
    state.counters["ratio"] = radexo::bench::Median(ratios);
    state.counters["cpu_ratio"] = radexo::bench::Median(cpuRatios);
    state.counters["peak_x"] = radexo::bench::Median(peaks);
    state.counters["bad_alloc"] = failed ? 1 : 0;
}

void BM_HostileCsvImport(benchmark::State& state) {
    Hostile(state, true);
}
void BM_HostilePaste(benchmark::State& state) {
    Hostile(state, false);
}
BENCHMARK(BM_HostileCsvImport)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HostilePaste)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
