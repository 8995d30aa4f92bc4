// Record file costs for tables of 100,000 rows against plain baselines measured
// in the same run:
// - save (to a new file, and over an existing file of the same size) against
//   writing the same bytes with one fwrite followed by fdatasync;
// - open and append against reading the same file and splitting its lines,
//   and opening a file of nothing but header lines the same way.
// Each iteration times the project's call and then the baseline, so both see
// the same machine. Each benchmark reports the medians project_ms and
// baseline_ms and their ratio (wall time, disk syncs included), and the same
// ratio of processor time (cpu_ratio), which leaves out waiting for the disk.
// Saving over an existing file runs at 50,000, 100,000 and 200,000 rows and
// reports ns_per_row to show it stays linear; saving over a file whose every
// row differs shows the line-by-line merge. BM_SafeWriteOnly times the safe
// whole-file write alone (temporary file, fdatasync, rename, folder fsync)
// against the baseline: the floor under every save.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/record_file.h"
#include "core/record_table.h"
#include "core/text_file.h"

namespace {

using radexo::RecorderKind;
using radexo::RecordTable;
using radexo::Whole;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Nanoseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

// Processor time of this thread, in nanoseconds.
double CpuNow() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Wall and processor times of the project's call and of the baseline, one
// pair per iteration.
struct Timings {
    std::vector<double> project, baseline, projectCpu, baselineCpu;

    template <class Project, class Baseline>
    void measure(Project&& project_, Baseline&& baseline_) {
        double c0 = CpuNow();
        auto t0 = Clock::now();
        project_();
        auto t1 = Clock::now();
        double c1 = CpuNow();
        baseline_();
        auto t2 = Clock::now();
        double c2 = CpuNow();
        project.push_back(Nanoseconds(t1 - t0));
        baseline.push_back(Nanoseconds(t2 - t1));
        projectCpu.push_back(c1 - c0);
        baselineCpu.push_back(c2 - c1);
    }

    void report(benchmark::State& state, double rows = 0) const {
        const double p = Median(project), b = Median(baseline);
        const double pc = Median(projectCpu), bc = Median(baselineCpu);
        state.counters["project_ms"] = p / 1e6;
        state.counters["baseline_ms"] = b / 1e6;
        state.counters["ratio"] = b > 0 ? p / b : 0;
        state.counters["cpu_ratio"] = bc > 0 ? pc / bc : 0;
        if (rows > 0)
            state.counters["ns_per_row"] = p / rows;
    }
};

std::string Dir() {
    fs::path dir = fs::temp_directory_path() / ("radexo_record_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir.string();
}

RecordTable Table(Whole rows) {
    RecordTable t(RecorderKind::Power);
    t.setTitle("乘方记录器");
    t.setIntroLine("简介：二的乘方");
    t.SetDataRowCount(rows);
    for (Whole r = 1; r <= rows; ++r) {
        std::string base = std::to_string(r % 97 + 2);
        std::string exponent = std::to_string(r % 13);
        t.setRow(r, {base, exponent,
                     radexo::RealToText(radexo::RaisePower(radexo::TextToReal(base),
                                                           radexo::TextToReal(exponent)))});
    }
    return t;
}

void PlainWrite(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fdatasync(fileno(f));
    std::fclose(f);
}

std::vector<std::string> PlainReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return lines;
    std::string bytes;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, got);
    std::fclose(f);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t stop = (end > start && bytes[end - 1] == '\r') ? end - 1 : end;
        lines.emplace_back(bytes, start, stop - start);
        start = end + 1;
    }
    return lines;
}

void BM_SaveNewFile(benchmark::State& state) {
    const RecordTable table = Table(static_cast<Whole>(state.range(0)));
    const std::string dir = Dir();
    const std::string path = dir + "/new.cfini", plain = dir + "/plain.cfini";
    SaveRecordFile(table, path);
    const std::string bytes = radexo::ReadWholeFile(path);
    Timings timings;
    for (auto _ : state) {
        fs::remove(path);
        fs::remove(plain);
        timings.measure([&] { SaveRecordFile(table, path); }, [&] { PlainWrite(plain, bytes); });
    }
    timings.report(state);
    fs::remove_all(dir);
}

void BM_SaveOverExistingFile(benchmark::State& state) {
    const RecordTable table = Table(static_cast<Whole>(state.range(0)));
    const std::string dir = Dir();
    const std::string path = dir + "/over.cfini", plain = dir + "/plain.cfini";
    SaveRecordFile(table, path);
    const std::string bytes = radexo::ReadWholeFile(path);
    PlainWrite(plain, bytes);
    Timings timings;
    for (auto _ : state)
        timings.measure([&] { SaveRecordFile(table, path); }, [&] { PlainWrite(plain, bytes); });
    timings.report(state, static_cast<double>(state.range(0)));
    fs::remove_all(dir);
}

// The same over a file of as many rows whose every cell differs: each row is
// merged line by line, none in a run.
void BM_SaveOverChangedFile(benchmark::State& state) {
    const RecordTable table = Table(static_cast<Whole>(state.range(0)));
    RecordTable other = table;
    for (Whole r = 1; r <= other.rowCount(); ++r)
        other.setRow(r, {"x", "y", "z"});
    const std::string dir = Dir();
    const std::string path = dir + "/changed.cfini", plain = dir + "/plain.cfini";
    const std::string otherBytes = radexo::SavedRecordBytes(other, "");
    const std::string bytes = radexo::SavedRecordBytes(table, otherBytes);
    PlainWrite(plain, bytes);
    Timings timings;
    for (auto _ : state) {
        PlainWrite(path, otherBytes);
        timings.measure([&] { SaveRecordFile(table, path); }, [&] { PlainWrite(plain, bytes); });
    }
    timings.report(state);
    fs::remove_all(dir);
}

void BM_SafeWriteOnly(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/safe.cfini", plain = dir + "/plain.cfini";
    SaveRecordFile(Table(static_cast<Whole>(state.range(0))), path);
    const std::string bytes = radexo::ReadWholeFile(path);
    PlainWrite(plain, bytes);
    Timings timings;
    for (auto _ : state) {
        timings.measure([&] { radexo::WriteWholeFile(path, bytes); },
                        [&] { PlainWrite(plain, bytes); });
    }
    timings.report(state);
    fs::remove_all(dir);
}

void BM_Open(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/open.cfini";
    SaveRecordFile(Table(static_cast<Whole>(state.range(0))), path);
    Timings timings;
    for (auto _ : state) {
        RecordTable table(RecorderKind::Root);
        std::vector<std::string> lines;
        timings.measure([&] { radexo::OpenRecordFile(table, path); },
                        [&] { lines = PlainReadLines(path); });
        benchmark::DoNotOptimize(lines.data());
        if (table.rowCount() != state.range(0))
            state.SkipWithError("the file did not open whole");
    }
    timings.report(state);
    fs::remove_all(dir);
}

void BM_Append(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/append.cfini";
    SaveRecordFile(Table(static_cast<Whole>(state.range(0))), path);
    Timings timings;
    for (auto _ : state) {
        RecordTable table(RecorderKind::Power);
        std::vector<std::string> lines;
        timings.measure([&] { radexo::AppendRecordFile(table, path, true, true); },
                        [&] { lines = PlainReadLines(path); });
        benchmark::DoNotOptimize(lines.data());
    }
    timings.report(state);
    fs::remove_all(dir);
}

// A file of nothing but the shortest header lines, the most sections a file
// of its size can hold, opened against reading and splitting it.
void BM_OpenHeadersOnly(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/headers.ini";
    std::string bytes;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        bytes += "[]\n";
    PlainWrite(path, bytes);
    bytes = std::string();
    Timings timings;
    for (auto _ : state) {
        RecordTable table(RecorderKind::Power);
        std::vector<std::string> lines;
        timings.measure([&] { radexo::OpenRecordFile(table, path); },
                        [&] { lines = PlainReadLines(path); });
        benchmark::DoNotOptimize(lines.data());
    }
    timings.report(state);
    fs::remove_all(dir);
}

BENCHMARK(BM_SaveNewFile)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOverExistingFile)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOverChangedFile)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeWriteOnly)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenHeadersOnly)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
