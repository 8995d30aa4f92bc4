// A random search over root approximation runs: each run goes through the
// rule the program used before its lines were checked (kept here, in
// namespace previous_rule, only for the comparison) and through the program's
// ApproximateRoot, and both blocks are checked by the independent checker.
// Prints how many runs of each printed a false statement.
//
//   approximation_search [RUNS [SEED]]      (default 100000 runs, seed 25)
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/field_text.h"
#include "core/number_text.h"
#include "core/root_approximation.h"
#include "tests/tools/approximation_line_checker.h"

namespace radexo::previous_rule {
namespace {

constexpr const char* kNoRadicand = "被开方数不能为空！";
constexpr const char* kNoIndex = "根指数不能为空！";
constexpr const char* kZeroIndex = "根指数不能为0！";
constexpr const char* kEvenIndexNegativeRadicand = "当根指数为偶数时，底数不能小于0！";
constexpr const char* kRationalRoot = "此开方根为有理数，不可进行无限逼近求根！";

Real PowerOfTen(int exponent) {
    return RaisePower(10, exponent);
}

// Floor and ceiling in 64 bits: the candidates stay the true neighbours of the
// working root even where the product passes the 32-bit range; from 2^63 on
// there is no whole number to give.
std::int64_t Floor64(Real value, bool up) {
    Real t = WholePart(value);
    Real fraction = value - t;
    if (up && fraction > 0)
        t += 1;
    if (!up && fraction < 0)
        t -= 1;
    if (!(t >= -9223372036854775808.0L && t < 9223372036854775808.0L)) {
        throw NumberError(kInvalidOperation);
    }
    return static_cast<std::int64_t>(t);
}

struct Candidates {
    double lo;
    double hi;
};

// Everything one run computes before its lines: the narrowed inputs, the
// working root and the count of refinement steps.
struct Run {
    double x = 0;
    double n = 0;
    double r = 0;  // the working root
    int integerDigits = 0;
    int refinements = 0;
    std::string printedX;
    std::string printedN;
    std::string exponentText;  // the index, parenthesised when not positive

    Candidates Step(int k) const {
        Real scale = NarrowToDouble(PowerOfTen(1 - integerDigits + k));
        Real product = Multiply(r, scale);
        Real lo = static_cast<Real>(Floor64(product, false));
        Real hi = static_cast<Real>(Floor64(product, true));
        return {NarrowToDouble(Divide(lo, scale)), NarrowToDouble(Divide(hi, scale))};
    }
};

// The pieces of a bracketing line shared by its first and refinement forms.
struct Bracket {
    std::string lo, hi, powerLo, powerHi;
};

Bracket Describe(const Run& run, Candidates c) {
    Bracket b;
    b.lo = RealToText(c.lo);
    b.hi = RealToText(c.hi);
    b.powerLo = RealToText(RaisePower(c.lo, run.n));
    b.powerHi = RealToText(RaisePower(c.hi, run.n));
    return b;
}

std::string PositiveTail(const Run& run, const Bracket& b) {
    const std::string& X = run.printedX;
    const std::string& T = run.exponentText;
    return b.lo + "^" + T + "=" + b.powerLo + "<" + X + "，" + b.hi + "^" + T + "=" + b.powerHi +
           ">" + X + "，" + "所以" + b.lo + "<x<" + b.hi + "。";
}

std::string NegativeTail(const Run& run, const Bracket& b) {
    const std::string& X = run.printedX;
    const std::string& T = run.exponentText;
    return b.lo + ")^" + T + "=-" + b.powerLo + ">" + X + "，" + "(-" + b.hi + ")^" + T + "=-" +
           b.powerHi + "<" + X + "，" + "所以-" + b.lo + ">x>-" + b.hi + "。";
}

// The negative half of an even block keeps the powers' own signs; its
// refinement lines write the bare index.
std::string MirroredTail(const Run& run, const Bracket& b, const std::string& index) {
    const std::string& X = run.printedX;
    return b.lo + ")^" + index + "=" + b.powerLo + "<" + X + "，" + "(-" + b.hi + ")^" + index +
           "=" + b.powerHi + ">" + X + "，" + "所以-" + b.lo + ">x>-" + b.hi + "。";
}

struct HalfTemplates {
    std::string firstHead;       // before the tail of step 0
    std::string refinementHead;  // before the tail of steps 1 to K
    std::string lastHead;        // before the final candidates
    std::string orWord;          // between the final candidates
    std::string (*firstTail)(const Run&, const Bracket&);
    std::string (*refinementTail)(const Run&, const Bracket&);
};

// Step 0, then one refinement line per step until K of them are made, then the
// final candidates. A count of 0 still gives one refinement line.
void AppendHalf(const Run& run, const HalfTemplates& t, std::vector<std::string>& lines) {
    Candidates c = run.Step(0);
    lines.push_back(t.firstHead + t.firstTail(run, Describe(run, c)));
    const int wanted = run.refinements > 0 ? run.refinements : 1;
    for (int k = 1; k <= wanted; ++k) {
        c = run.Step(k);
        lines.push_back(t.refinementHead + t.refinementTail(run, Describe(run, c)));
    }
    lines.push_back(t.lastHead + RealToText(c.lo) + t.orWord + RealToText(c.hi) + "。");
}

std::string MirroredFirst(const Run& run, const Bracket& b) {
    return MirroredTail(run, b, run.exponentText);
}
std::string MirroredRefinement(const Run& run, const Bracket& b) {
    return MirroredTail(run, b, run.printedN);
}

// Produces the lines into `lines` as it goes, so that a number error leaves
// the lines made before it; returns a warning when the run is refused.
std::optional<std::string> Produce(std::string_view radicandText, std::string_view indexText,
                                   std::string_view boundText, std::vector<std::string>& lines) {
    if (IsBlank(radicandText, kRadicandPrompt))
        return kNoRadicand;
    if (IsBlank(indexText, kRootIndexPrompt))
        return kNoIndex;
    if (indexText == "0")
        return kZeroIndex;
    if (TextToReal(radicandText) < 0 && IsEvenWhole(TextToReal(indexText))) {
        return kEvenIndexNegativeRadicand;
    }

    Run run;
    run.x = NarrowToDouble(TextToReal(radicandText));
    run.n = NarrowToDouble(TextToReal(indexText));
    const double e = NarrowToDouble(TextToReal(boundText));

    // A root that a short decimal holds exactly is refused. The quotient is
    // formed in extended precision, so roots with no exact double (0.1, 1.1)
    // differ from it and run.
    const double r0 =
        NarrowToDouble(RaisePower(std::fabs(static_cast<Real>(run.x)), Divide(1, run.n)));
    const std::int64_t q = RoundToWhole(Multiply(r0, PowerOfTen(13)));
    if (Divide(static_cast<Real>(q), PowerOfTen(13)) == static_cast<Real>(r0))
        return kRationalRoot;

    const Real reciprocal = Divide(1, e);
    const int width = static_cast<int>(RealToText(NarrowToDouble(reciprocal)).size());
    const Real places = PowerOfTen(width + 1);
    run.r = NarrowToDouble(Divide(static_cast<Real>(RoundToWhole(Multiply(r0, places))), places));
    run.integerDigits = run.r <= 1 ? 0 : static_cast<int>(RealToText(WholePart(run.r)).size());
    const int boundDigits = static_cast<int>(RealToText(reciprocal).size()) - (e >= 0 ? 1 : 2);
    run.refinements = run.integerDigits + boundDigits;

    run.printedX = RealToText(run.x);
    run.printedN = RealToText(run.n);
    run.exponentText = run.n > 0 ? run.printedN : "(" + run.printedN + ")";

    lines.emplace_back(kBlockStartLine);
    lines.push_back("x^" + run.printedN + "=" + run.printedX + ".\n");

    if (IsEvenWhole(run.n)) {
        lines.emplace_back(kPositiveHalfHeading);
        AppendHalf(run, {"→因为", "→又因为", "→因此x大约是", "或", PositiveTail, PositiveTail},
                   lines);
        lines.emplace_back(kNegativeHalfHeading);
        AppendHalf(
            run,
            {"→因为(-", "→又因为(-", "→因此x大约是-", "或-", MirroredFirst, MirroredRefinement},
            lines);
    } else if (run.x < 0) {
        AppendHalf(run, {"因为(-", "又因为(-", "因此x大约是-", "或-", NegativeTail, NegativeTail},
                   lines);
    } else {
        AppendHalf(run, {"因为", "又因为", "因此x大约是", "或", PositiveTail, PositiveTail}, lines);
    }
    return std::nullopt;
}

}  // namespace

RootOutcome ApproximateRoot(std::string_view radicand, std::string_view index,
                            std::string_view bound) {
    RootOutcome outcome;
    try {
        outcome.warning = Produce(radicand, index, bound, outcome.lines);
    } catch (const NumberError& e) {
        outcome.error = e.what();
    }
    return outcome;
}

}  // namespace radexo::previous_rule

namespace {

// A number of `digits` significant digits near `value`, written in full.
std::string Typed(double value, int digits) {
    const int lead = static_cast<int>(std::floor(std::log10(value)));
    const int places = std::max(0, digits - 1 - lead);
    const double unit = std::pow(10.0, lead - digits + 1);
    const double rounded = std::round(value / unit) * unit;
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(places);
    out << rounded;
    std::string s = out.str();
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

struct Tally {
    int refused = 0, errors = 0, errorsAfterLines = 0, false_ = 0, falseBracket = 0, falseLast = 0;
};

// Checks one outcome; returns its problems (empty when everything holds).
std::vector<std::string> Check(const radexo::RootOutcome& out, Tally& t) {
    if (out.warning) {
        ++t.refused;
        return {};
    }
    if (out.error) {
        ++t.errors;
        if (!out.lines.empty())
            ++t.errorsAfterLines;
    }
    // A block cut short before its first step has nothing to check.
    if (out.lines.size() <= 3)
        return {};
    std::vector<std::string> problems = radexo::checker::CheckBlock(out.lines);
    if (!problems.empty()) {
        ++t.false_;
        bool bracket = false, last = false;
        for (const std::string& p : problems) {
            if (p.find("candidate not") != std::string::npos)
                bracket = true;
            if (p.find("candidate not") != std::string::npos ||
                p.find("lo >= hi") != std::string::npos) {
                // On the step before an approximation line: the final pair.
                const std::size_t at = std::stoul(p.substr(5));
                if (at < out.lines.size() && out.lines[at].find("因此x大约是") != std::string::npos)
                    last = true;
            }
        }
        t.falseBracket += bracket;
        t.falseLast += last;
    }
    return problems;
}

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::atol(argv[1]) : 100000;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 25;
    std::mt19937_64 random(seed);
    const char* const indices[] = {"2", "3", "4", "5", "7", "-2", "-3", "0.5", "1.5", "2.5"};
    const char* const bounds[] = {"1",       "0.5",      "0.2",     "0.1",      "0.05",
                                  "0.02",    "0.01",     "0.005",   "0.002",    "0.001",
                                  "0.0005",  "0.0001",   "0.00001", "0.000001", "0.0000001",
                                  "0.00002", "0.0000005"};
    std::uniform_real_distribution<double> place(-3.0, 6.0);
    std::uniform_int_distribution<int> digits(1, 9);
    std::uniform_int_distribution<std::size_t> pickIndex(0, std::size(indices) - 1);
    std::uniform_int_distribution<std::size_t> pickBound(0, std::size(bounds) - 1);
    Tally before, now;
    int shownBefore = 0, shownNow = 0, shownErrors = 0;
    long shorter = 0;
    double seconds = 0, previousSeconds = 0;
    for (long i = 0; i < runs; ++i) {
        const std::string radicand = Typed(std::pow(10.0, place(random)), digits(random));
        const char* index = indices[pickIndex(random)];
        const char* bound = bounds[pickBound(random)];
        const auto before0 = std::chrono::steady_clock::now();
        const radexo::RootOutcome previous =
            radexo::previous_rule::ApproximateRoot(radicand, index, bound);
        previousSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before0).count();
        const std::vector<std::string> old = Check(previous, before);
        const auto start = std::chrono::steady_clock::now();
        const radexo::RootOutcome out = radexo::ApproximateRoot(radicand, index, bound);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::vector<std::string> fresh = Check(out, now);
        // Blocks that end before the previous rule's last step: a step that
        // cannot be stated truly in 15 digits ends the refinement.
        if (!out.error && !out.warning && !previous.error && !previous.warning &&
            out.lines.size() < previous.lines.size())
            ++shorter;
        if (out.error && !previous.error && shownErrors < 10) {
            ++shownErrors;
            std::printf("error only now: %s %s %s: %s\n", radicand.c_str(), index, bound,
                        out.error->c_str());
        }
        if (!old.empty() && shownBefore < 12) {
            ++shownBefore;
            std::printf("before: %s %s %s: %s\n", radicand.c_str(), index, bound, old[0].c_str());
        }
        if (!fresh.empty() && shownNow < 50) {
            ++shownNow;
            std::printf("NOW: %s %s %s: %s\n", radicand.c_str(), index, bound, fresh[0].c_str());
        }
    }
    auto report = [](const char* name, const Tally& t) {
        std::printf(
            "%s: %d refused, %d ended in an error (%d of them after some lines), %d printed a "
            "false statement, %d of them a bracket that misses the root, %d with a final pair "
            "that does\n",
            name, t.refused, t.errors, t.errorsAfterLines, t.false_, t.falseBracket, t.falseLast);
    };
    std::printf("%ld runs, seed %lu\n", runs, seed);
    report("previous rule", before);
    report("now", now);
    std::printf("now: %ld blocks end before the previous rule's last step\n", shorter);
    std::printf("now: %.3f s in ApproximateRoot, %.1f us a run (previous rule: %.1f us a run)\n",
                seconds, seconds * 1e6 / runs, previousSeconds * 1e6 / runs);
    return now.false_ == 0 ? 0 : 1;
}
