#include "core/root_approximation.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/exact_decimal.h"
#include "core/field_text.h"
#include "core/negative_power.h"
#include "core/number_text.h"

namespace radexo {

namespace {

constexpr const char* kNoRadicand = "被开方数不能为空！";
constexpr const char* kNoIndex = "根指数不能为空！";
constexpr const char* kZeroIndex = "根指数不能为0！";
constexpr const char* kEvenIndexNegativeRadicand = "当根指数为偶数时，底数不能小于0！";
constexpr const char* kRationalRoot = "此开方根为有理数，不可进行无限逼近求根！";

Real PowerOfTen(int exponent) {
    return RaisePower(10, exponent);
}

// The floor in 64 bits; from 2^63 on there is no whole number to give.
std::int64_t Floor64(Real value) {
    Real t = WholePart(value);
    if (value - t < 0)
        t -= 1;
    if (!(t >= -9223372036854775808.0L && t < 9223372036854775808.0L))
        throw NumberError(kInvalidOperation);
    return static_cast<std::int64_t>(t);
}

// One step's line as printed: the two candidates, their powers, and which
// way the powers stand: for a positive index the lower candidate's power is
// below the radicand, for a negative index above it.
struct StepLine {
    std::string lo, hi, powerLo, powerHi;
    bool lowPowerBelow = true;
};

// Everything one run computes before its lines: the narrowed inputs, the
// working root and the count of refinement steps, and the radicand and index
// as printed, which every statement of the lines is about.
struct Run {
    double x = 0;
    double n = 0;
    double r = 0;  // the working root, which decides the integer digits
    int integerDigits = 0;
    int refinements = 0;
    std::string printedX;
    std::string printedN;
    std::string exponentText;  // the index, parenthesised when not positive
    exact::Decimal radicand;   // the printed radicand, without its sign
    exact::Fraction index;     // the printed index
    Real root = 0;             // the root of the printed radicand, in extended precision
    std::vector<std::optional<StepLine>> steps;  // made once, for both halves

    const std::optional<StepLine>& Step(int k) {
        while (static_cast<int>(steps.size()) <= k)
            steps.push_back(MakeStep(static_cast<int>(steps.size())));
        return steps[static_cast<std::size_t>(k)];
    }

private:
    // Where a candidate stands against the root: -1 below it, 0 the root
    // itself, 1 above; nullopt when that cannot be decided.
    std::optional<int> Side(const exact::Decimal& candidate) const {
        if (candidate.IsZero())
            return -1;
        const std::optional<int> power = exact::ComparePower(candidate, index, radicand);
        if (!power)
            return std::nullopt;
        return n > 0 ? *power : -*power;
    }

    // The whole m with m and m + 1 (in units of the step) on either side of
    // the root, found from a first guess by whole steps; nullopt when the
    // root is a candidate or where it stands cannot be decided. The pair is
    // the one the working root gives wherever that pair holds the root.
    std::optional<std::int64_t> Bracket(std::int64_t m, int places) const {
        for (int moves = 0; moves < 64; ++moves) {
            const std::optional<int> low = Side(exact::Decimal::Whole(
                static_cast<std::uint64_t>(m), -static_cast<std::int64_t>(places)));
            if (!low || *low == 0)
                return std::nullopt;
            if (*low > 0) {
                if (m == 0)
                    return std::nullopt;
                --m;
                continue;
            }
            const std::optional<int> high = Side(exact::Decimal::Whole(
                static_cast<std::uint64_t>(m + 1), -static_cast<std::int64_t>(places)));
            if (!high || *high == 0)
                return std::nullopt;
            if (*high < 0) {
                ++m;
                continue;
            }
            return m;
        }
        return std::nullopt;
    }

    // The printed power of a candidate: the extended power rounded to 15
    // digits when that is the exact power's rounding, else the exact one.
    std::optional<std::string> PrintedPower(const exact::Decimal& candidate, Real power) const {
        std::string text = RealToText(power);
        if (candidate.IsZero())
            return text;
        const auto guess = exact::ParseDecimal(text);
        if (!guess)
            return std::nullopt;
        auto rounded = exact::RoundedPower(candidate, index, guess->magnitude);
        if (!rounded) {
            // The extended power of the narrowed candidate can be many units
            // off under a large index; start again from the logarithm.
            const auto near =
                exact::ParseDecimal(RealToText(std::exp(index.value * candidate.Log())));
            if (near && !near->magnitude.IsZero())
                rounded = exact::RoundedPower(candidate, index, near->magnitude);
        }
        if (!rounded)
            return std::nullopt;
        if (exact::Compare(*rounded, guess->magnitude) == 0)
            return text;
        const std::string digits =
            rounded->mantissa.ToDigits() + "e" + std::to_string(rounded->exponent);
        text = RealToText(std::strtold(digits.c_str(), nullptr));
        const auto back = exact::ParseDecimal(text);
        if (!back || exact::Compare(back->magnitude, *rounded) != 0)
            return std::nullopt;
        return text;
    }

    // The line of step k, or nullopt when it cannot be stated truly: the
    // root is a candidate, a candidate needs more than 15 digits, a power
    // prints as the radicand though it is not, or the exact answer is out of
    // reach. Number errors of the candidates and their powers are thrown.
    std::optional<StepLine> MakeStep(int k) const {
        const int places = 1 - integerDigits + k;
        const Real scale = NarrowToDouble(PowerOfTen(places));
        // The search for the pair starts from the extended root, which is
        // within a step or two of it; candidates of 10^15 units and more
        // would need more than 15 digits.
        const Real product = root * std::pow(10.0L, static_cast<Real>(places));
        if (!(product < 1e15L))
            return std::nullopt;
        const std::optional<std::int64_t> m = Bracket(Floor64(product), places);
        if (!m)
            return std::nullopt;
        // The first step has nothing coarser to fall back on: there a
        // candidate whose power cannot be stated moves outwards by whole
        // steps (never to 0 under a negative index) until it can.
        const int moves = k == 0 ? 9 : 0;
        std::int64_t lo = *m;
        std::optional<Candidate> low = MakeCandidate(lo, places, scale, n > 0 ? -1 : 1);
        for (int i = 0; !low && i < moves && lo > (n > 0 ? 0 : 1); ++i)
            low = MakeCandidate(--lo, places, scale, n > 0 ? -1 : 1);
        if (!low)
            return std::nullopt;
        std::int64_t hi = *m + 1;
        std::optional<Candidate> high = MakeCandidate(hi, places, scale, n > 0 ? 1 : -1);
        for (int i = 0; !high && i < moves; ++i)
            high = MakeCandidate(++hi, places, scale, n > 0 ? 1 : -1);
        if (!high)
            return std::nullopt;
        return StepLine{low->value, high->value, low->power, high->power, n > 0};
    }

    struct Candidate {
        std::string value, power;
    };

    // The candidate m / 10^places as printed, and its printed power when that
    // stands on side `side` of the printed radicand (-1 below, 1 above).
    std::optional<Candidate> MakeCandidate(std::int64_t m, int places, Real scale, int side) const {
        if (!FitsFifteenDigits(m))
            return std::nullopt;
        const exact::Decimal exactValue =
            exact::Decimal::Whole(static_cast<std::uint64_t>(m), -places);
        const double value = NarrowToDouble(Divide(static_cast<Real>(m), scale));
        Candidate c;
        c.value = RealToText(value);
        if (!PrintsAs(c.value, exactValue))
            return std::nullopt;
        const std::optional<std::string> power = PrintedPower(exactValue, RaisePower(value, n));
        if (!power || Against(*power) != side)
            return std::nullopt;
        c.power = *power;
        return c;
    }

    int Against(const std::string& power) const {
        const auto value = exact::ParseDecimal(power);
        return value ? exact::Compare(value->magnitude, radicand) : 0;
    }

    static bool PrintsAs(const std::string& text, const exact::Decimal& value) {
        const auto parsed = exact::ParseDecimal(text);
        return parsed && exact::Compare(parsed->magnitude, value) == 0;
    }

    static bool FitsFifteenDigits(std::int64_t m) {
        while (m != 0 && m % 10 == 0)
            m /= 10;
        return m < 1000000000000000;
    }
};

const char* Relation(bool below) {
    return below ? "<" : ">";
}

std::string PositiveTail(const Run& run, const StepLine& b) {
    const std::string& X = run.printedX;
    const std::string& T = run.exponentText;
    return b.lo + "^" + T + "=" + b.powerLo + Relation(b.lowPowerBelow) + X + "，" + b.hi + "^" +
           T + "=" + b.powerHi + Relation(!b.lowPowerBelow) + X + "，" + "所以" + b.lo + "<x<" +
           b.hi + "。";
}

// (-a)^n is printed as minus a^n, so the relations turn round.
std::string NegativeTail(const Run& run, const StepLine& b) {
    const std::string& X = run.printedX;
    const std::string& T = run.exponentText;
    return b.lo + ")^" + T + "=-" + b.powerLo + Relation(!b.lowPowerBelow) + X + "，" + "(-" +
           b.hi + ")^" + T + "=-" + b.powerHi + Relation(b.lowPowerBelow) + X + "，" + "所以-" +
           b.lo + ">x>-" + b.hi + "。";
}

// The negative half of an even block keeps the powers' own signs; its
// refinement lines write the bare index.
std::string MirroredTail(const Run& run, const StepLine& b, const std::string& index) {
    const std::string& X = run.printedX;
    return b.lo + ")^" + index + "=" + b.powerLo + Relation(b.lowPowerBelow) + X + "，" + "(-" +
           b.hi + ")^" + index + "=" + b.powerHi + Relation(!b.lowPowerBelow) + X + "，" + "所以-" +
           b.lo + ">x>-" + b.hi + "。";
}

struct HalfTemplates {
    std::string firstHead;       // before the tail of step 0
    std::string refinementHead;  // before the tail of steps 1 to K
    std::string lastHead;        // before the final candidates
    std::string orWord;          // between the final candidates
    std::string (*firstTail)(const Run&, const StepLine&);
    std::string (*refinementTail)(const Run&, const StepLine&);
};

// Step 0, then one refinement line per step until K of them are made, then the
// final candidates. A count of 0 still gives one refinement line. Refinement
// stops early at a step that cannot be stated truly in 15 digits; the last
// line then names the finest pair that was. A first step that cannot be
// stated at all ends the run with an invalid operation.
void AppendHalf(Run& run, const HalfTemplates& t, std::vector<std::string>& lines) {
    std::optional<StepLine> last = run.Step(0);
    if (!last)
        throw NumberError(kInvalidOperation);
    lines.push_back(t.firstHead + t.firstTail(run, *last));
    const int wanted = run.refinements > 0 ? run.refinements : 1;
    for (int k = 1; k <= wanted; ++k) {
        const std::optional<StepLine> step = run.Step(k);
        if (!step)
            break;
        lines.push_back(t.refinementHead + t.refinementTail(run, *step));
        last = step;
    }
    lines.push_back(t.lastHead + last->lo + t.orWord + last->hi + "。");
}

std::string MirroredFirst(const Run& run, const StepLine& b) {
    return MirroredTail(run, b, run.exponentText);
}
std::string MirroredRefinement(const Run& run, const StepLine& b) {
    return MirroredTail(run, b, run.printedN);
}

// Whether the root of a radicand is a decimal of at most 13 places; a root
// the exact arithmetic cannot settle within its budget counts as not (the
// lines then still say only what holds).
bool ShortRoot(const exact::Decimal& radicand, const exact::Fraction& index) {
    return exact::RootIsShortDecimal(radicand, index, 13).value_or(false);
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

    // A root that is a decimal of at most 13 places is refused. Roots of
    // 2^63 / 10^13 and more are out of the range of a run.
    const double r0 =
        NarrowToDouble(RaisePower(std::fabs(static_cast<Real>(run.x)), Divide(1, run.n)));
    RoundToWhole(Multiply(r0, PowerOfTen(13)));
    run.printedX = RealToText(run.x);
    run.printedN = RealToText(run.n);
    // x^n can be negative only when n, in lowest terms, has an odd numerator
    // and an odd denominator (0.6 = 3/5); under 0.5, 1.5 or 0.4 a negative
    // radicand has no real root to bracket.
    if (run.x < 0) {
        const NegativePowerSign sign = SignOfNegativePower(run.printedN);
        if (sign == NegativePowerSign::Positive || sign == NegativePowerSign::NotReal)
            throw NumberError(kInvalidOperation);
    }
    run.radicand = exact::ParseDecimal(run.printedX).value_or(exact::SignedDecimal{}).magnitude;
    run.index =
        exact::FractionOf(exact::ParseDecimal(run.printedN).value_or(exact::SignedDecimal{}));
    run.root = run.radicand.IsZero() ? 0 : std::exp(run.radicand.Log() / run.index.value);
    // Decided on the radicand as typed, and on the radicand as printed, which
    // the lines are about, when the two differ.
    const auto typed = exact::ParseDecimal(radicandText);
    if (typed && ShortRoot(typed->magnitude, run.index))
        return kRationalRoot;
    if ((!typed || exact::Compare(typed->magnitude, run.radicand) != 0) &&
        ShortRoot(run.radicand, run.index))
        return kRationalRoot;

    const Real reciprocal = Divide(1, e);
    const int width = static_cast<int>(RealToText(NarrowToDouble(reciprocal)).size());
    const Real places = PowerOfTen(width + 1);
    run.r = NarrowToDouble(Divide(static_cast<Real>(RoundToWhole(Multiply(r0, places))), places));
    run.integerDigits = run.r <= 1 ? 0 : static_cast<int>(RealToText(WholePart(run.r)).size());
    const int boundDigits = static_cast<int>(RealToText(reciprocal).size()) - (e >= 0 ? 1 : 2);
    run.refinements = run.integerDigits + boundDigits;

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

}  // namespace radexo
