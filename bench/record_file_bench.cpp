// Record file costs for tables of 100,000 rows against plain baselines measured
// in the same run:
// - save (to a new file, and over an existing file of the same size) against
//   writing the same bytes with one fwrite followed by fdatasync, and against
//   a safe write of them done by hand: a temporary file in the same folder,
//   written, fdatasync, renamed over the target, the folder fsynced;
// - open and append against reading the same file and splitting its lines,
//   and opening a file of nothing but header lines the same way.
// Each iteration times the project's call and then the baselines, so all see
// the same machine. Each benchmark reports the medians project_ms and
// baseline_ms and their ratio (wall time, disk syncs included), and the same
// ratio of processor time (cpu_ratio, from project_cpu_ms and baseline_cpu_ms),
// which leaves out waiting for the disk;
// the saves report safe_ms, safe_ratio and safe_cpu_ratio against the safe
// write the same way.
// Saving over an existing file runs at 50,000, 100,000 and 200,000 rows and
// reports ns_per_row to show it stays linear; saving over a file whose every
// row differs shows the line-by-line merge. BM_SafeWriteOnly times the
// project's safe whole-file write alone (temporary file, fdatasync, rename,
// folder fsync) against the baselines: the floor under every save.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_support.h"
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

using radexo::bench::Median;

// Wall and processor times of the project's call and of the baselines, one
// of each per iteration.
struct Timings {
    std::vector<double> project, baseline, safe, projectCpu, baselineCpu, safeCpu;

    // `safe_`, when given, is the safe write done by hand.
    template <class Project, class Baseline, class Safe = std::nullptr_t>
    void measure(Project&& project_, Baseline&& baseline_, Safe&& safe_ = nullptr) {
        double c0 = radexo::bench::ThreadCpuNanoseconds();
        auto t0 = Clock::now();
        project_();
        auto t1 = Clock::now();
        double c1 = radexo::bench::ThreadCpuNanoseconds();
        baseline_();
        auto t2 = Clock::now();
        double c2 = radexo::bench::ThreadCpuNanoseconds();
        project.push_back(Nanoseconds(t1 - t0));
        baseline.push_back(Nanoseconds(t2 - t1));
        projectCpu.push_back(c1 - c0);
        baselineCpu.push_back(c2 - c1);
        if constexpr (!std::is_null_pointer_v<std::decay_t<Safe>>) {
            safe_();
            auto t3 = Clock::now();
            double c3 = radexo::bench::ThreadCpuNanoseconds();
            safe.push_back(Nanoseconds(t3 - t2));
            safeCpu.push_back(c3 - c2);
        }
    }

    void report(benchmark::State& state, double rows = 0) const {
        const double p = Median(project), b = Median(baseline), s = Median(safe);
        const double pc = Median(projectCpu), bc = Median(baselineCpu), sc = Median(safeCpu);
        state.counters["project_ms"] = p / 1e6;
        state.counters["baseline_ms"] = b / 1e6;
        state.counters["ratio"] = b > 0 ? p / b : 0;
        state.counters["cpu_ratio"] = bc > 0 ? pc / bc : 0;
        state.counters["project_cpu_ms"] = pc / 1e6;
        state.counters["baseline_cpu_ms"] = bc / 1e6;
        if (!safe.empty()) {
            state.counters["safe_ms"] = s / 1e6;
            state.counters["safe_cpu_ms"] = sc / 1e6;
            state.counters["safe_ratio"] = s > 0 ? p / s : 0;
            state.counters["safe_cpu_ratio"] = sc > 0 ? pc / sc : 0;
        }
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

// A safe replacement of a file written by hand with the plain calls: the
// new content in a temporary file beside the target, synced, renamed over the
// target, and the folder synced so that the new name lasts.
void SafeWrite(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    fdatasync(fd);
    close(fd);
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return;
    const int folder =
        open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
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
    const std::string path = dir + "/new.cfini", plain = dir + "/plain.cfini",
                      safe = dir + "/safe.cfini";
    SaveRecordFile(table, path);
    const std::string bytes = radexo::ReadWholeFile(path);
    Timings timings;
    for (auto _ : state) {
        fs::remove(path);
        fs::remove(plain);
        fs::remove(safe);
        timings.measure([&] { SaveRecordFile(table, path); }, [&] { PlainWrite(plain, bytes); },
                        [&] { SafeWrite(safe, bytes); });
    }
    timings.report(state);
    fs::remove_all(dir);
}

void BM_SaveOverExistingFile(benchmark::State& state) {
    const RecordTable table = Table(static_cast<Whole>(state.range(0)));
    const std::string dir = Dir();
    const std::string path = dir + "/over.cfini", plain = dir + "/plain.cfini",
                      safe = dir + "/safe.cfini";
    SaveRecordFile(table, path);
    const std::string bytes = radexo::ReadWholeFile(path);
    PlainWrite(plain, bytes);
    PlainWrite(safe, bytes);
    Timings timings;
    for (auto _ : state) {
        timings.measure([&] { SaveRecordFile(table, path); }, [&] { PlainWrite(plain, bytes); },
                        [&] { SafeWrite(safe, bytes); });
    }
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
    const std::string path = dir + "/changed.cfini", plain = dir + "/plain.cfini",
                      safe = dir + "/safe.cfini";
    const std::string otherBytes = radexo::SavedRecordBytes(other, "");
    const std::string bytes = radexo::SavedRecordBytes(table, otherBytes);
    PlainWrite(plain, bytes);
    PlainWrite(safe, bytes);
    Timings timings;
    for (auto _ : state) {
        PlainWrite(path, otherBytes);
        timings.measure([&] { SaveRecordFile(table, path); }, [&] { PlainWrite(plain, bytes); },
                        [&] { SafeWrite(safe, bytes); });
    }
    timings.report(state);
    fs::remove_all(dir);
}

void BM_SafeWriteOnly(benchmark::State& state) {
    const std::string dir = Dir();
    const std::string path = dir + "/project.cfini", plain = dir + "/plain.cfini",
                      safe = dir + "/safe.cfini";
    SaveRecordFile(Table(static_cast<Whole>(state.range(0))), path);
    const std::string bytes = radexo::ReadWholeFile(path);
    PlainWrite(plain, bytes);
    PlainWrite(safe, bytes);
    Timings timings;
    for (auto _ : state) {
        timings.measure([&] { radexo::WriteWholeFile(path, bytes); },
                        [&] { PlainWrite(plain, bytes); }, [&] { SafeWrite(safe, bytes); });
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
