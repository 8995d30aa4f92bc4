// Reading and printing numbers against the C library in the same run:
// TextToReal vs strtold and RealToText vs snprintf("%.15Lg"), over one fixed mix
// of a million short and long numbers. Prints each figure, its baseline and the
// ratio (target: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/number_text.h"

namespace {

using radexo::Real;

constexpr int kCount = 1000000;

// Half short numbers as typed by hand (12, 3.5, -0.25, 1024), half long ones as
// results and pasted values carry them (15 digits with exponents near and far,
// and some with more digits than an 80-bit significand holds).
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        out.reserve(kCount);
        std::mt19937_64 rng(12345);
        auto digits = [&](int n) {
            std::string s;
            s += static_cast<char>('1' + rng() % 9);
            for (int i = 1; i < n; ++i)
                s += static_cast<char>('0' + rng() % 10);
            return s;
        };
        for (int i = 0; i < kCount; ++i) {
            std::string s = (rng() % 4 == 0) ? "-" : "";
            switch (rng() % 8) {
                case 0:
                case 1:
                case 2:  // short whole or decimal
                {
                    std::string d = digits(1 + static_cast<int>(rng() % 5));
                    if (rng() % 2)
                        d.insert(d.begin() + static_cast<long>(rng() % d.size()), '.');
                    s += d;
                    break;
                }
                case 3:  // short with a small exponent
                    s += digits(1 + static_cast<int>(rng() % 3)) + "E" +
                         std::to_string(static_cast<int>(rng() % 41) - 20);
                    break;
                case 4:
                case 5: {  // fifteen digits, plain form
                    std::string d = digits(15);
                    d.insert(d.begin() + static_cast<long>(rng() % 15), '.');
                    s += d;
                    break;
                }
                case 6: {  // fifteen digits, exponent form over the double range
                    std::string d = digits(15);
                    s += d.substr(0, 1) + "." + d.substr(1) + "E" +
                         std::to_string(static_cast<int>(rng() % 601) - 300);
                    break;
                }
                default: {  // twenty to thirty digits
                    std::string d = digits(20 + static_cast<int>(rng() % 11));
                    d.insert(d.begin() + static_cast<long>(rng() % 6), '.');
                    s += d;
                    break;
                }
            }
            out.push_back(std::move(s));
        }
        return out;
    }();
    return texts;
}

const std::vector<Real>& Values() {
    static const std::vector<Real> values = [] {
        std::vector<Real> out;
        out.reserve(kCount);
        for (const std::string& t : Texts())
            out.push_back(std::strtold(t.c_str(), nullptr));
        // Results of computations use every bit of the significand.
        for (std::size_t i = 0; i < out.size(); i += 3)
            out[i] = out[i] / 3;
        return out;
    }();
    return values;
}

void BM_TextToReal(benchmark::State& state) {
    const auto& texts = Texts();
    for (auto _ : state) {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(radexo::TextToReal(t));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_strtold(benchmark::State& state) {
    const auto& texts = Texts();
    for (auto _ : state) {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(std::strtold(t.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_RealToText(benchmark::State& state) {
    const auto& values = Values();
    for (auto _ : state) {
        for (Real v : values) {
            std::string s = radexo::RealToText(v);
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_snprintf(benchmark::State& state) {
    const auto& values = Values();
    char buffer[64];
    for (auto _ : state) {
        for (Real v : values) {
            // Into a std::string as well, so both sides hand over the same thing.
            int n = std::snprintf(buffer, sizeof buffer, "%.15Lg", v);
            std::string s(buffer, static_cast<std::size_t>(n));
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_TextToReal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_strtold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snprintf)->Unit(benchmark::kMillisecond);

// Keeps the processor time per iteration of every run for the summary (less
// disturbed than wall time when the machine is shared).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                seconds[run.benchmark_name()] = run.cpu_accumulated_time / run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

void PrintRatio(const SummaryReporter& r, const char* ours, const char* baseline) {
    auto a = r.seconds.find(ours), b = r.seconds.find(baseline);
    if (a == r.seconds.end() || b == r.seconds.end())
        return;
    std::printf("%-14s %8.1f ns/number   %-10s %8.1f ns/number   ratio %.2f (target <= 1.5)\n",
                ours, a->second * 1e9 / kCount, baseline, b->second * 1e9 / kCount,
                a->second / b->second);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Texts();
    Values();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatio(reporter, "BM_TextToReal", "BM_strtold");
    PrintRatio(reporter, "BM_RealToText", "BM_snprintf");
    return 0;
}
