#include "core/root_approximation.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/field_text.h"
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

}  // namespace radexo
