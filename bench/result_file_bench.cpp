// Result files of 1,000,000 lines: saving and reading them against plain
// baselines measured in the same run. The save baseline writes the same bytes
// with one fwrite and fdatasync; the read baselines read the file into one
// buffer and split it on line ends without conversion, into one string per
// line (as ReadResultFile returns them) or into a list of line ends (as the
// compact memo holds them). Memory is counted by the global allocator below:
// the peak of live bytes during one call, over the size of the memo's text.
// Decoding 1 MB of bytes that form no character is measured against decoding
// 1 MB of Chinese text: both must be linear, a few nanoseconds a byte (each
// bad byte becomes the three bytes of U+FFFD, so it costs a few times more).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/result_file.h"
#include "core/text_file.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void Track(long long delta) {
    long long now = liveBytes.fetch_add(delta) + delta;
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

// The allocation functions below pair malloc with free themselves; GCC, once
// it inlines them into their callers, takes the free for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    Track(static_cast<long long>(malloc_usable_size(p)));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p)
        return;
    Track(-static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace radexo;

constexpr int kLines = 1000000;

std::string TempPath(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/radexo-bench-" + std::to_string(getpid()) +
           "-" + name;
}

// Typical approximation lines, Chinese and ASCII, with varying numbers.
const std::vector<std::string>& Memo() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        v.reserve(kLines);
        for (int i = 0; v.size() < kLines; ++i) {
            std::string a = std::to_string(1 + i % 9) + "." + std::to_string(i % 1000);
            std::string b = std::to_string(1 + i % 9) + "." + std::to_string(i % 1000 + 1);
            v.push_back(std::string(50, '*'));
            v.push_back("x^2=" + std::to_string(i) + ".\n");
            v.push_back("如果x为正数：");
            v.push_back("→又因为" + a + "^2=1.9881<2，" + b + "^2=2.0164>2，所以" + a + "<x<" + b +
                        "。");
            v.push_back("→因此x大约是" + a + "或" + b + "。");
            v.push_back("又因为(-" + a + ")^3=-4.913>-5，(-" + b + ")^3=-5.832<-5，所以-" + a +
                        ">x>-" + b + "。");
            v.push_back("Result " + std::to_string(i) + ": " + a + " < x < " + b);
        }
        v.resize(kLines);
        return v;
    }();
    return lines;
}

const ResultLines& CompactMemo() {
    static const ResultLines lines(Memo());
    return lines;
}

size_t TextSize() {
    size_t n = 0;
    for (const std::string& line : Memo())
        n += line.size() + 2;
    return n;
}

const std::string& SavedFileBytes() {
    static const std::string bytes = Utf8ToGbk(ResultText(Memo()));
    return bytes;
}

// The peak of live heap bytes during `f`, above the level at its start, over
// the size of the text. With `keepsResult`, what f's result still holds at the
// end (the lines read) is left out: the figure is then the working memory.
template <class F>
double PeakOverText(F&& f) {
    long long base = liveBytes.load();
    peakBytes.store(base);
    f();
    return static_cast<double>(peakBytes.load() - base) / static_cast<double>(TextSize());
}

// The same for a reader: returns the peak over the text, and sets `working`
// to the peak less the memory of the lines it returned, over the text.
template <class F>
double PeakOfReader(F&& f, double& working) {
    long long base = liveBytes.load();
    peakBytes.store(base);
    long long kept = 0;
    {
        auto lines = f();
        kept = liveBytes.load() - base;
        benchmark::DoNotOptimize(&lines);
    }
    const double text = static_cast<double>(TextSize());
    working = static_cast<double>(peakBytes.load() - base - kept) / text;
    return static_cast<double>(peakBytes.load() - base) / text;
}

std::map<std::string, double> secondsPerIteration;
std::map<std::string, double> memoryRatio;
std::map<std::string, double> workingRatio;

void Record(benchmark::State& state, const std::string& name, double memory) {
    state.counters["peak_mem/text"] = memory;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SavedFileBytes().size()));
    memoryRatio[name] = memory;
}

void BM_SaveResultFile(benchmark::State& state) {
    const auto& memo = Memo();
    const std::string path = TempPath("save.rtresult");
    double memory = 0;
    for (auto _ : state)
        memory = PeakOverText([&] { SaveResultFile(path, memo); });
    std::remove(path.c_str());
    Record(state, "save", memory);
}

void BM_WriteBaseline(benchmark::State& state) {
    const std::string& bytes = SavedFileBytes();
    const std::string path = TempPath("baseline.rtresult");
    double memory = 0;
    for (auto _ : state) {
        memory = PeakOverText([&] {
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fflush(f);
            fdatasync(fileno(f));
            std::fclose(f);
        });
    }
    std::remove(path.c_str());
    Record(state, "write baseline", memory);
}

void BM_ReadResultFile(benchmark::State& state) {
    const std::string path = TempPath("read.rtresult");
    WriteWholeFile(path, SavedFileBytes());
    double memory = 0, working = 0;
    for (auto _ : state)
        memory = PeakOfReader([&] { return ReadResultFile(path); }, working);
    std::remove(path.c_str());
    state.counters["working_mem/text"] = working;
    workingRatio["read"] = working;
    Record(state, "read", memory);
}

void BM_ReadBaseline(benchmark::State& state) {
    const std::string path = TempPath("read-baseline.rtresult");
    WriteWholeFile(path, SavedFileBytes());
    double memory = 0, working = 0;
    for (auto _ : state) {
        memory = PeakOfReader(
            [&] {
                FILE* f = std::fopen(path.c_str(), "rb");
                std::fseek(f, 0, SEEK_END);
                long size = std::ftell(f);
                std::fseek(f, 0, SEEK_SET);
                std::string buffer(static_cast<size_t>(size), '\0');
                size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
                std::fclose(f);
                buffer.resize(got);
                std::vector<std::string> lines;
                size_t start = 0;
                while (start < buffer.size()) {
                    size_t end = buffer.find_first_of("\r\n", start);
                    if (end == std::string::npos)
                        end = buffer.size();
                    lines.emplace_back(buffer, start, end - start);
                    start = end + 1;
                    if (buffer[end] == '\r' && start < buffer.size() && buffer[start] == '\n')
                        ++start;
                }
                return lines;
            },
            working);
    }
    std::remove(path.c_str());
    state.counters["working_mem/text"] = working;
    workingRatio["read baseline"] = working;
    Record(state, "read baseline", memory);
}

void BM_SaveResultLines(benchmark::State& state) {
    const ResultLines& memo = CompactMemo();
    const std::string path = TempPath("save-lines.rtresult");
    double memory = 0;
    for (auto _ : state)
        memory = PeakOverText([&] { SaveResultLines(path, memo); });
    std::remove(path.c_str());
    Record(state, "save lines", memory);
}

void BM_AppendResultFile(benchmark::State& state) {
    const std::string path = TempPath("read-lines.rtresult");
    WriteWholeFile(path, SavedFileBytes());
    double memory = 0, working = 0;
    size_t blocks = 0;
    for (auto _ : state) {
        memory = PeakOfReader(
            [&] {
                ResultLines memo;
                AppendResultFile(path, memo);
                blocks = memo.memoryBytes();
                return memo;
            },
            working);
    }
    // The memo's blocks come from malloc, which the count above does not see:
    // what they hold once the read is done is added. (While reading, the
    // block has room for three times the file, of which only the text is
    // ever touched.)
    memory += static_cast<double>(blocks) / static_cast<double>(TextSize());
    std::remove(path.c_str());
    state.counters["working_mem/text"] = working;
    workingRatio["read lines"] = working;
    Record(state, "read lines", memory);
}

// The file read into one buffer and its line ends listed: what a compact
// memo holds, without conversion.
struct LineEnds {
    std::string text;
    std::vector<size_t> ends;
};

void BM_LineEndsBaseline(benchmark::State& state) {
    const std::string path = TempPath("read-ends-baseline.rtresult");
    WriteWholeFile(path, SavedFileBytes());
    double memory = 0, working = 0;
    for (auto _ : state) {
        memory = PeakOfReader(
            [&] {
                LineEnds lines;
                FILE* f = std::fopen(path.c_str(), "rb");
                std::fseek(f, 0, SEEK_END);
                long size = std::ftell(f);
                std::fseek(f, 0, SEEK_SET);
                lines.text.resize(static_cast<size_t>(size));
                lines.text.resize(std::fread(lines.text.data(), 1, lines.text.size(), f));
                std::fclose(f);
                const char* p = lines.text.data();
                const char* end = p + lines.text.size();
                while (p < end) {
                    const char* stop = p;
                    while (stop < end && *stop != '\r' && *stop != '\n')
                        ++stop;
                    lines.ends.push_back(static_cast<size_t>(stop - lines.text.data()));
                    p = stop + 1;
                    if (stop < end && *stop == '\r' && p < end && *p == '\n')
                        ++p;
                }
                return lines;
            },
            working);
    }
    std::remove(path.c_str());
    state.counters["working_mem/text"] = working;
    workingRatio["line ends baseline"] = working;
    Record(state, "line ends baseline", memory);
}

constexpr size_t kDecodeBytes = size_t{1} << 20;

// A megabyte of Chinese text in the code page, from the memo's file.
const std::string& ValidGbk() {
    static const std::string bytes = SavedFileBytes().substr(0, kDecodeBytes);
    return bytes;
}

// A megabyte of bytes that mostly form no character: runs of 0xFF, lead bytes
// followed by bytes that cannot end them, four-byte forms cut short, and
// random bytes.
const std::string& HostileBytes() {
    static const std::string bytes = [] {
        std::mt19937 random(12345);
        std::string s;
        s.reserve(kDecodeBytes + 64);
        while (s.size() < kDecodeBytes) {
            switch (random() % 4) {
                case 0:
                    s.append(1 + random() % 64, '\xFF');
                    break;
                case 1:
                    for (int i = 0; i < 16; ++i) {
                        s += static_cast<char>(0x81 + random() % 0x7E);
                        s += static_cast<char>(0x20 + random() % 0x20);
                    }
                    break;
                case 2:
                    for (int i = 0; i < 16; ++i)
                        s += "\x81\x30\x81";
                    break;
                default:
                    for (int i = 0; i < 64; ++i)
                        s += static_cast<char>(random() % 256);
                    break;
            }
        }
        s.resize(kDecodeBytes);
        return s;
    }();
    return bytes;
}

void Decode(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        std::string text = GbkToUtf8(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The same into one buffer kept from call to call, as a read decodes its
// pieces: the decoder's own work, without the allocation of its output.
void DecodeInto(benchmark::State& state, const std::string& bytes) {
    std::string text;
    for (auto _ : state) {
        text.clear();
        AppendGbkAsUtf8(bytes, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_DecodeHostileIntoBuffer(benchmark::State& state) {
    DecodeInto(state, HostileBytes());
}

void BM_DecodeValidIntoBuffer(benchmark::State& state) {
    DecodeInto(state, ValidGbk());
}

void BM_DecodeHostile(benchmark::State& state) {
    Decode(state, HostileBytes());
}

void BM_DecodeValid(benchmark::State& state) {
    Decode(state, ValidGbk());
}

BENCHMARK(BM_SaveResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaveResultLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_WriteBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_AppendResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_LineEndsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_DecodeHostile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeValid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeHostileIntoBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeValidIntoBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's real time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                secondsPerIteration[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatio(const char* what, const std::string& ours, const std::string& baseline,
                const std::string& oursMem, const std::string& baselineMem) {
    auto a = secondsPerIteration.find(ours);
    auto b = secondsPerIteration.find(baseline);
    if (a == secondsPerIteration.end() || b == secondsPerIteration.end())
        return;
    std::printf(
        "%s: %.1f ms, baseline %.1f ms, ratio %.2fx (target 3x); peak memory %.2fx the text "
        "(baseline %.2fx)",
        what, a->second * 1e3, b->second * 1e3, a->second / b->second, memoryRatio[oursMem],
        memoryRatio[baselineMem]);
    if (workingRatio.count(oursMem)) {
        std::printf(", of it working memory beside the lines read %.2fx (baseline %.2fx)",
                    workingRatio[oursMem], workingRatio[baselineMem]);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Memo();
    SavedFileBytes();
    std::printf("memo: %d lines, %zu bytes of text, %zu bytes in the file\n", kLines, TextSize(),
                SavedFileBytes().size());
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio("save", "BM_SaveResultFile", "BM_WriteBaseline", "save", "write baseline");
    PrintRatio("save lines", "BM_SaveResultLines", "BM_WriteBaseline", "save lines",
               "write baseline");
    PrintRatio("read", "BM_ReadResultFile", "BM_ReadBaseline", "read", "read baseline");
    PrintRatio("read lines", "BM_AppendResultFile", "BM_LineEndsBaseline", "read lines",
               "line ends baseline");
    PrintRatio("read lines against one string per line", "BM_AppendResultFile", "BM_ReadBaseline",
               "read lines", "read baseline");
    for (const char* into : {"", "IntoBuffer"}) {
        auto hostile = secondsPerIteration.find(std::string("BM_DecodeHostile") + into);
        auto valid = secondsPerIteration.find(std::string("BM_DecodeValid") + into);
        if (hostile != secondsPerIteration.end() && valid != secondsPerIteration.end()) {
            std::printf(
                "decode 1 MB%s: bytes that form no character %.2f ms, Chinese text (baseline) "
                "%.2f ms, ratio %.2fx\n",
                *into ? " into a kept buffer" : "", hostile->second * 1e3, valid->second * 1e3,
                hostile->second / valid->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
