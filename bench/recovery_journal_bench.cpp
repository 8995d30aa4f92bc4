// What the recovery journal adds to a recorder's work on the user-interface
// thread: a keystroke in a table of 1,000,000 rows, and a fill of all its
// rows, each with its record packed for the journal against the same work
// without it (the edit and the undo history's step), in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_support.h"
#include "core/batch_fill.h"
#include "core/recovery_journal.h"
#include "core/table_history.h"

namespace {

using namespace radexo;
using Clock = std::chrono::steady_clock;
constexpr Whole kRows = 1'000'000;

// Converts a clock duration to nanoseconds as a double, so the medians and ratios below are plain
// floating-point arithmetic.
double Nanoseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// Builds the shared starting table: row r holds r, "2" and r squared as text, with r squared in
// long long so 1,000,000² = 10^12 stays in range.
RecordTable Million() {
    RecordTable table(RecorderKind::Power);
    table.SetDataRowCount(kRows);
    for (Whole r = 1; r <= kRows; ++r) {
        const long long n = r;
        table.setRow(r, {std::to_string(n), "2", std::to_string(n * n)});
    }
    return table;
}

// Each iteration times two edits, first without the journal and then with it, so load that comes
// and goes weighs on both sets of samples alike.
void BM_KeystrokeMillionRowsWithJournal(benchmark::State& state) {
    RecordTable table = Million();
    TableHistory history(table);
    std::string journal;
    std::vector<double> with, without;
    Whole row = 1;
    for (auto _ : state) {
        for (int journalled = 0; journalled < 2; ++journalled) {
            // Steps through rows by 7919 and stays within 1..kRows: from row 1 the next row is
            // 7921.
            row = (row + 7919) % kRows + 1;
            const auto t0 = Clock::now();
            table.ApplyTypingEdit(1, row, std::to_string(row % 97));
            history.Commit();
            // Only the second pass packs the record, and the packing falls inside the t0..t1 span,
            // so the difference between the medians is the journal's cost.
            if (journalled)
                journal += JournalChange(table, TableChange::Cells({row, row}), kRows);
            const auto t1 = Clock::now();
            (journalled ? with : without).push_back(Nanoseconds(t1 - t0));
        }
        // Caps the accumulated journal at 1 MiB so that 2000 iterations do not grow it without
        // bound.
        if (journal.size() > (size_t{1} << 20))
            journal.clear();
    }
    const double a = radexo::bench::Median(with), b = radexo::bench::Median(without);
    state.counters["with_ns"] = a;
    state.counters["without_ns"] = b;
    state.counters["ratio"] = a / b;
}

void BM_FillMillionRowsWithJournal(benchmark::State& state) {
    RecordTable table = Million();
    TableHistory history(table);
    std::vector<double> with, without;
    int value = 2;
    for (auto _ : state) {
        for (int journalled = 0; journalled < 2; ++journalled) {
            // Cycles the fill value through 4, 5, 6, 2, 3 so that consecutive fills never write
            // the same text.
            const std::string text = std::to_string(value++ % 5 + 2);
            FillRequest request;
            request.columnWord = "指数";
            request.rowTotal = kRows;
            request.value = text;
            // The range "1" to "1000000" covers every row of the kRows table.
            request.begin = "1";
            request.end = "1000000";
            const auto t0 = Clock::now();
            const DialogOutcome outcome = ConfirmFill(FillDialog::Constant, table, request);
            history.Commit();
            std::string record;
            if (journalled)
                record = JournalChange(table, outcome.change, kRows);
            const auto t1 = Clock::now();
            // Keeps the packed record observable so its construction is not optimized away.
            benchmark::DoNotOptimize(record.data());
            (journalled ? with : without).push_back(Nanoseconds(t1 - t0));
        }
        history.Clear();
    }
    const double a = radexo::bench::Median(with), b = radexo::bench::Median(without);
    state.counters["with_ms"] = a / 1e6;
    state.counters["without_ms"] = b / 1e6;
    state.counters["ratio"] = a / b;
}

BENCHMARK(BM_KeystrokeMillionRowsWithJournal)->Iterations(2000);
BENCHMARK(BM_FillMillionRowsWithJournal)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
