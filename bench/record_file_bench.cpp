// Record file costs for tables of 100,000 rows against plain baselines measured
// in the same run:
// - save (to a new file, and over an existing file of the same size) against
//   writing the same bytes with one fwrite followed by fdatasync;
// - open and append against reading the same file and splitting its lines.
// Each benchmark reports project_ns, baseline_ns and ratio; saving over an
// existing file runs at two sizes to show it stays linear.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/record_file.h"
#include "core/record_table.h"
#include "core/text_file.h"

namespace {

using radexo::RecordTable;
using radexo::RecorderKind;
using radexo::Whole;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Nanoseconds(Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
}

void Report(benchmark::State& state, double project, double baseline, long long n) {
    state.counters["project_ns"] = project / static_cast<double>(n);
    state.counters["baseline_ns"] = baseline / static_cast<double>(n);
    state.counters["ratio"] = baseline > 0 ? project / baseline : 0;
}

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
        t.setRow(r, {base, exponent, radexo::RealToText(radexo::RaisePower(
                                         radexo::TextToReal(base), radexo::TextToReal(exponent)))});
    }
    return t;
}

void PlainWrite(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fdatasync(fileno(f));
    std::fclose(f);
}

std::vector<std::string> PlainReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return lines;
    std::string bytes;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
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
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        fs::remove(path);
        fs::remove(plain);
        auto t0 = Clock::now();
        SaveRecordFile(table, path);
        auto t1 = Clock::now();
        PlainWrite(plain, bytes);
        auto t2 = Clock::now();
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project, baseline, n);
    fs::remove_all(dir);
}

void BM_SaveOverExistingFile(benchmark::State& state) {
    const RecordTable table = Table(static_cast<Whole>(state.range(0)));
    const std::string dir = Dir();
    const std::string path = dir + "/over.cfini", plain = dir + "/plain.cfini";
    SaveRecordFile(table, path);
    const std::string bytes = radexo::ReadWholeFile(path);
    PlainWrite(plain, bytes);
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        SaveRecordFile(table, path);
        auto t1 = Clock::now();
        PlainWrite(plain, bytes);
        auto t2 = Clock::now();
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project, baseline, n);
    state.counters["project_ns_per_row"] = project / static_cast<double>(n) / state.range(0);
    fs::remove_all(dir);
}

void BM_Open(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/open.cfini";
    SaveRecordFile(Table(static_cast<Whole>(state.range(0))), path);
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        RecordTable table(RecorderKind::Root);
        auto t0 = Clock::now();
        radexo::OpenRecordFile(table, path);
        auto t1 = Clock::now();
        std::vector<std::string> lines = PlainReadLines(path);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(lines.data());
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project, baseline, n);
    fs::remove_all(dir);
}

void BM_Append(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/append.cfini";
    SaveRecordFile(Table(static_cast<Whole>(state.range(0))), path);
    double project = 0, baseline = 0;
    long long n = 0;
    for (auto _ : state) {
        RecordTable table(RecorderKind::Power);
        auto t0 = Clock::now();
        radexo::AppendRecordFile(table, path, true, true);
        auto t1 = Clock::now();
        std::vector<std::string> lines = PlainReadLines(path);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(lines.data());
        project += Nanoseconds(t1 - t0);
        baseline += Nanoseconds(t2 - t1);
        ++n;
    }
    Report(state, project, baseline, n);
    fs::remove_all(dir);
}

BENCHMARK(BM_SaveNewFile)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOverExistingFile)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
