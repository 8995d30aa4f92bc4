// Record table costs against plain baselines measured in the same run:
// - one ApplyEdit in a table of 1,000,000 rows against the same edit in a table
//   of 9 rows (the cost must not grow with the table);
// - inserting and deleting rows in the middle of 1,000,000 rows against the
//   same block move on a bare vector of three strings per row;
// - memory per blank row against three empty std::strings;
// - the same edit with the table's undo history watching (a cell editor's
//   session: its row kept once, every later keystroke a comparison);
// - the undo of a clear of 1,000,000 rows against the clear itself as the
//   recorder makes it (the table's clear and the step kept for it), in wall
//   and processor time, with the step's bytes (step_bytes) against the text
//   of the cells cleared (text_bytes); bare_clear_ns is the clear alone.
// Each benchmark reports project_ns, baseline_ns and ratio (memory: bytes).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/record_table.h"
#include "core/table_history.h"

namespace {

// Bytes currently allocated through operator new, for the memory figures.
std::atomic<long long> gLiveBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    gLiveBytes += static_cast<long long>(size);
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept {
    if (!p)
        return;
    void* base = static_cast<char*>(p) - 16;
    gLiveBytes -= static_cast<long long>(*static_cast<std::size_t*>(base));
    std::free(base);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using radexo::RecorderKind;
using radexo::RecordTable;
using radexo::Whole;
using Clock = std::chrono::steady_clock;

constexpr Whole kBigRows = 1'000'000;

double Nanoseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void Report(benchmark::State& state, double project, double baseline) {
    state.counters["project_ns"] = project;
    state.counters["baseline_ns"] = baseline;
    state.counters["ratio"] = baseline > 0 ? project / baseline : 0;
}

// The keystrokes of typing an exponent, alternating so every edit recomputes.
// With `history`, the big table's undo history watches, as in a recorder.
void ApplyEditLargeAgainstSmall(benchmark::State& state, RecorderKind kind, bool history = false) {
    RecordTable big(kind), small(kind);
    big.SetDataRowCount(kBigRows);
    std::optional<radexo::TableHistory> watching;
    if (history)
        watching.emplace(big);
    const Whole bigRow = kBigRows / 2, smallRow = 5;
    big.setCell(1, bigRow, "2");
    small.setCell(1, smallRow, "2");
    const char* texts[] = {"1", "10", "1.5", "3"};
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        const char* text = texts[n++ % 4];
        auto t0 = Clock::now();
        big.ApplyEdit(2, bigRow, text);
        auto t1 = Clock::now();
        small.ApplyEdit(2, smallRow, text);
        auto t2 = Clock::now();
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        benchmark::DoNotOptimize(big.cell(3, bigRow));
    }
    Report(state, project / static_cast<double>(n), baseline / static_cast<double>(n));
}

void BM_ApplyEditPowerMillionRowsVsNine(benchmark::State& state) {
    ApplyEditLargeAgainstSmall(state, RecorderKind::Power);
}
void BM_ApplyEditRootMillionRowsVsNine(benchmark::State& state) {
    ApplyEditLargeAgainstSmall(state, RecorderKind::Root);
}
void BM_ApplyEditPowerWithHistoryMillionRowsVsNine(benchmark::State& state) {
    ApplyEditLargeAgainstSmall(state, RecorderKind::Power, true);
}

// A recorder's 1,000,000 rows: base r, exponent 2, result r².
void BM_UndoClearMillionRows(benchmark::State& state) {
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(kBigRows);
    double text = 0;
    for (Whole r = 1; r <= kBigRows; ++r) {
        const long long n = r;
        table.setRow(r, {std::to_string(n), "2", std::to_string(n * n)});
        for (const std::string& cell : table.row(r))
            text += static_cast<double>(cell.size());
    }
    RecordTable bare = table;
    radexo::TableHistory history(table);
    double project = 0, baseline = 0, projectCpu = 0, baselineCpu = 0, bareClear = 0, stepBytes = 0;
    long long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RecordTable fresh = bare;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const double c0 = radexo::bench::ThreadCpuNanoseconds();
        table.ClearData();
        history.Commit();
        const auto t1 = Clock::now();
        const double c1 = radexo::bench::ThreadCpuNanoseconds();
        stepBytes = static_cast<double>(history.storedBytes());
        history.Undo();
        const auto t2 = Clock::now();
        const double c2 = radexo::bench::ThreadCpuNanoseconds();
        fresh.ClearData();
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(table.cell(3, kBigRows));
        benchmark::DoNotOptimize(fresh.cell(3, kBigRows));
        baseline += Nanoseconds(t1 - t0);
        project += Nanoseconds(t2 - t1);
        bareClear += Nanoseconds(t3 - t2);
        baselineCpu += c1 - c0;
        projectCpu += c2 - c1;
        ++n;
    }
    const double runs = static_cast<double>(n);
    Report(state, project / runs, baseline / runs);
    state.counters["project_cpu_ns"] = projectCpu / runs;
    state.counters["baseline_cpu_ns"] = baselineCpu / runs;
    state.counters["cpu_ratio"] = baselineCpu > 0 ? projectCpu / baselineCpu : 0;
    state.counters["bare_clear_ns"] = bareClear / runs;
    state.counters["step_bytes"] = stepBytes;
    state.counters["text_bytes"] = text;
}

// Insert k blank rows in the middle, then remove them again.
void BM_InsertDeleteMiddleOfMillionRows(benchmark::State& state) {
    const Whole k = static_cast<Whole>(state.range(0));
    RecordTable table(RecorderKind::Root);
    table.SetDataRowCount(kBigRows - k);
    std::vector<std::array<std::string, 3>> plain(static_cast<size_t>(kBigRows - k));
    plain.reserve(static_cast<size_t>(kBigRows) + 16);
    table.InsertBlankRows(1, k);  // settle the table's own room first
    table.RemoveRows(1, k);
    double project = 0, baseline = 0;
    long long n = 0;
    const Whole middle = (kBigRows - k) / 2;
    for (auto _ : state) {
        auto t0 = Clock::now();
        table.InsertBlankRows(middle, k);
        table.RemoveRows(middle, middle + k - 1);
        auto t1 = Clock::now();
        auto at = plain.begin() + middle - 1;
        plain.insert(at, static_cast<size_t>(k), std::array<std::string, 3>{});
        at = plain.begin() + middle - 1;
        plain.erase(at, at + k);
        auto t2 = Clock::now();
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project / static_cast<double>(n), baseline / static_cast<double>(n));
}

// The root recorder's one-row insert and delete at the current row, mid-table.
void BM_InsertRowDeleteRowMillionRows(benchmark::State& state) {
    RecordTable table(RecorderKind::Root);
    table.SetDataRowCount(kBigRows - 1);
    std::vector<std::array<std::string, 3>> plain(static_cast<size_t>(kBigRows - 1));
    plain.reserve(static_cast<size_t>(kBigRows) + 16);
    table.setCurrentRow(kBigRows / 2);
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        table.InsertRow();
        table.DeleteRow();
        auto t1 = Clock::now();
        plain.insert(plain.begin() + kBigRows / 2 - 1, std::array<std::string, 3>{});
        plain.erase(plain.begin() + kBigRows / 2 - 1);
        auto t2 = Clock::now();
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project / static_cast<double>(n), baseline / static_cast<double>(n));
}

// Bytes per blank row of a million-row table, reached at once (SetDataRowCount)
// or one row at a time (InsertRow), against three empty std::strings.
void BM_MemoryPerBlankRow(benchmark::State& state) {
    const bool oneByOne = state.range(0) != 0;
    double perRow = 0;
    for (auto _ : state) {
        long long before = gLiveBytes.load();
        {
            RecordTable table(RecorderKind::Power);
            if (oneByOne) {
                while (table.rowCount() < kBigRows)
                    table.InsertRow();
            } else {
                table.SetDataRowCount(kBigRows);
            }
            perRow = static_cast<double>(gLiveBytes.load() - before) / kBigRows;
            benchmark::DoNotOptimize(table.rowCount());
        }
    }
    double baseline = 3.0 * sizeof(std::string);
    state.counters["project_bytes"] = perRow;
    state.counters["baseline_bytes"] = baseline;
    state.counters["ratio"] = perRow / baseline;
}

BENCHMARK(BM_ApplyEditPowerMillionRowsVsNine);
BENCHMARK(BM_ApplyEditRootMillionRowsVsNine);
BENCHMARK(BM_ApplyEditPowerWithHistoryMillionRowsVsNine);
BENCHMARK(BM_UndoClearMillionRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertDeleteMiddleOfMillionRows)->Arg(1)->Arg(1000);
BENCHMARK(BM_InsertRowDeleteRowMillionRows);
BENCHMARK(BM_MemoryPerBlankRow)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
