// Record table costs against plain baselines measured in the same run:
// - one ApplyEdit in a table of 1,000,000 rows against the same edit in a table
//   of 9 rows (the cost must not grow with the table);
// - inserting and deleting rows in the middle of 1,000,000 rows against the
//   same block move on a bare vector of three strings per row;
// - memory per blank row against three empty std::strings.
// Each benchmark reports project_ns, baseline_ns and ratio (memory: bytes).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "core/record_table.h"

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
void ApplyEditLargeAgainstSmall(benchmark::State& state, RecorderKind kind) {
    RecordTable big(kind), small(kind);
    big.SetDataRowCount(kBigRows);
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
BENCHMARK(BM_InsertDeleteMiddleOfMillionRows)->Arg(1)->Arg(1000);
BENCHMARK(BM_InsertRowDeleteRowMillionRows);
BENCHMARK(BM_MemoryPerBlankRow)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
