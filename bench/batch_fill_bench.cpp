// The row range and batch fill dialogs on tables of 1,000,000 rows, each
// against a plain baseline measured in the same run:
// - a constant fill of every row with the batch recompute that follows it,
//   against a plain loop of RaisePower + RealToText over the same values into
//   a vector of texts;
// - a progression fill of every row (with its recompute pass over a table
//   whose other operand column is empty), against the plain loop of the same
//   checked steps, narrowing and printing into a vector of texts (the fill
//   calls the checked functions only for a step whose result is not finite,
//   and passes over rows whose other operand it saw empty while writing);
// - inserting and then deleting k rows in the middle through the dialogs'
//   functions, against std::vector insert/erase of k rows of three texts.
// Each benchmark reports project_ns, baseline_ns and ratio (wall time), and
// the fills also project_cpu_ns, baseline_cpu_ns and cpu_ratio (the thread's
// processor time), which other work on a shared machine disturbs less.
#include <benchmark/benchmark.h>
#include <time.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/batch_fill.h"
#include "core/record_table.h"
#include "core/row_range_dialogs.h"

namespace {

using namespace radexo;
using Clock = std::chrono::steady_clock;

constexpr Whole kRows = 1'000'000;
const char* const kExponents[] = {"2", "3", "0.5", "10", "1.25", "7", "-2", "0.333"};
constexpr size_t kExponentCount = sizeof kExponents / sizeof kExponents[0];

double Nanoseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void Report(benchmark::State& state, double project, double baseline, long long n) {
    state.counters["project_ns"] = project / static_cast<double>(n);
    state.counters["baseline_ns"] = baseline / static_cast<double>(n);
    state.counters["ratio"] = baseline > 0 ? project / baseline : 0;
}

// Wall and processor time of the project's work and of the baseline's,
// added up over the iterations.
struct Phases {
    double project = 0, baseline = 0, projectCpu = 0, baselineCpu = 0;
    long long n = 0;

    template <class Project, class Baseline>
    void Run(Project&& projectWork, Baseline&& baselineWork) {
        const auto t0 = Clock::now();
        const double c0 = radexo::bench::ThreadCpuNanoseconds();
        projectWork();
        const auto t1 = Clock::now();
        const double c1 = radexo::bench::ThreadCpuNanoseconds();
        baselineWork();
        const auto t2 = Clock::now();
        const double c2 = radexo::bench::ThreadCpuNanoseconds();
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        projectCpu += c1 - c0;
        baselineCpu += c2 - c1;
        ++n;
    }

    void ReportTo(benchmark::State& state) const {
        Report(state, project, baseline, n);
        state.counters["project_cpu_ns"] = projectCpu / static_cast<double>(n);
        state.counters["baseline_cpu_ns"] = baselineCpu / static_cast<double>(n);
        state.counters["cpu_ratio"] = baselineCpu > 0 ? projectCpu / baselineCpu : 0;
    }
};

FillRequest Request(std::string_view word, std::string_view value, std::string_view end) {
    FillRequest r;
    r.columnWord = word;
    r.rowTotal = kRows;
    r.value = value;
    r.begin = "1";
    r.end = end;
    r.op = "+";
    r.step = "0.5";
    return r;
}

void BM_ConstantFillAndRecomputeMillionRows(benchmark::State& state) {
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(kRows);
    for (Whole r = 1; r <= kRows; ++r)
        table.setCell(2, r, kExponents[static_cast<size_t>(r) % kExponentCount]);
    std::vector<Real> exponents;
    for (const char* e : kExponents)
        exponents.push_back(TextToReal(e));
    std::vector<std::string> plain(static_cast<size_t>(kRows));
    const std::string end = WholeToText(kRows);
    Phases phases;
    for (auto _ : state) {
        FillOutcome outcome;
        phases.Run([&] { outcome = FillConstant(table, Request("底数", "1.5", end)); },
                   [&] {
                       const Real base = 1.5L;
                       for (size_t i = 0; i < plain.size(); ++i)
                           plain[i] =
                               RealToText(RaisePower(base, exponents[(i + 1) % kExponentCount]));
                   });
        if (!outcome.succeeded() || table.cell(3, kRows) != plain.back())
            state.SkipWithError("the fill did not compute what the loop did");
    }
    phases.ReportTo(state);
}

void BM_ProgressionFillMillionRows(benchmark::State& state) {
    RecordTable table(RecorderKind::Root);
    table.SetDataRowCount(kRows);
    std::vector<std::string> plain(static_cast<size_t>(kRows));
    const std::string end = WholeToText(kRows);
    Phases phases;
    for (auto _ : state) {
        FillOutcome outcome;
        phases.Run([&] { outcome = FillProgression(table, Request("被开方数", "1", end)); },
                   [&] {
                       double x = NarrowToDouble(TextToReal("1"));
                       const double d = NarrowToDouble(TextToReal("0.5"));
                       plain[0] = RealToText(x);
                       for (size_t i = 1; i < plain.size(); ++i) {
                           x = NarrowToDouble(Add(x, d));
                           plain[i] = RealToText(x);
                       }
                   });
        if (!outcome.succeeded() || table.cell(1, kRows) != plain.back())
            state.SkipWithError("the fill did not write what the loop did");
    }
    phases.ReportTo(state);
}

void BM_AddDeleteRowsMiddleOfMillionRows(benchmark::State& state) {
    const Whole k = static_cast<Whole>(state.range(0));
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(kRows - k);
    std::vector<std::array<std::string, 3>> plain(static_cast<size_t>(kRows - k));
    plain.reserve(static_cast<size_t>(kRows) + 16);
    // Settle the table's own room first, as the plain vector's is reserved.
    table.InsertBlankRows(1, k);
    table.RemoveRows(1, k);
    const Whole middle = (kRows - k) / 2;
    const std::string count = WholeToText(k), first = WholeToText(middle),
                      last = WholeToText(middle + k - 1);
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        DialogOutcome added = AddRows(table, table.rowCount(), count, first);
        DialogOutcome removed = DeleteRows(table, table.rowCount(), first, last);
        auto t1 = Clock::now();
        auto at = plain.begin() + middle - 1;
        plain.insert(at, static_cast<size_t>(k), std::array<std::string, 3>{});
        at = plain.begin() + middle - 1;
        plain.erase(at, at + k);
        auto t2 = Clock::now();
        if (!added.succeeded() || !removed.succeeded())
            state.SkipWithError("the dialogs refused the rows");
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project, baseline, n);
}

BENCHMARK(BM_ConstantFillAndRecomputeMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgressionFillMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AddDeleteRowsMiddleOfMillionRows)->Arg(1)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
