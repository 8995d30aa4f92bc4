// The CSV export of a table of 1,000,000 rows, against a plain fwrite of the
// same bytes measured in the same run. The project's figure is the whole
// export: the table turned into CSV text, then written (the safe writer:
// temporary file, sync, rename); the baseline writes the finished bytes with
// fwrite and fdatasync. Reports project_ns, baseline_ns and ratio (wall), and
// the thread's processor time as cpu_ratio.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "core/safe_file_writer.h"
#include "core/table_text.h"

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

}  // namespace

BENCHMARK_MAIN();
