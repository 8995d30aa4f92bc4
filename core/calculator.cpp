// The six calculators: blank checks on the raw texts first, then the readings
// and the range checks, then the narrowed power printed as the result.
#include "core/calculator.h"

#include "core/negative_power.h"
#include "core/number_text.h"

namespace radexo {

namespace {

constexpr const char* kRadicandBlank = "被开方数不能为空！";
constexpr const char* kRadicandNegative = "底数不能小于0！";
constexpr const char* kIndexBlank = "根指数不能为空！";
constexpr const char* kIndexZero = "根指数不能为0！";
constexpr const char* kEvenIndexNegative = "当根指数为偶数时，被开方数不能小于0！";
constexpr const char* kBaseBlank = "底数不能为空！";
constexpr const char* kExponentBlank = "指数不能为空！";
constexpr const char* kBothZero = "底数和指数不能同时为0！";

Real ReadNarrowed(std::string_view text) {
    return NarrowToDouble(TextToReal(text));
}

// The printed power: the power narrowed to double, then printed.
std::string PrintedPower(Real base, Real exponent) {
    return RealToText(NarrowToDouble(RaisePower(base, exponent)));
}

// The printed power of the magnitude, behind a minus sign.
std::string NegatedPrintedPower(Real magnitude, Real exponent) {
    std::string out(1, '-');
    out += PrintedPower(magnitude, exponent);
    return out;
}

}  // namespace

CalcOutcome CalcSquareRoot(std::string_view radicand) {
    if (IsBlank(radicand, kRadicandPrompt))
        return CalcOutcome::Warning(kRadicandBlank);
    if (TextToReal(radicand) < 0)
        return CalcOutcome::Warning(kRadicandNegative);
    return CalcOutcome::Result(PrintedPower(ReadNarrowed(radicand), 0.5L));
}

CalcOutcome CalcCubeRoot(std::string_view radicand) {
    if (IsBlank(radicand, kRadicandPrompt))
        return CalcOutcome::Warning(kRadicandBlank);
    const Real x = ReadNarrowed(radicand);
    const Real third = 1.0L / 3.0L;
    if (x >= 0)
        return CalcOutcome::Result(PrintedPower(x, third));
    return CalcOutcome::Result(NegatedPrintedPower(-x, third));
}

CalcOutcome CalcRoot(std::string_view radicand, std::string_view index) {
    if (IsBlank(radicand, kRadicandPrompt))
        return CalcOutcome::Warning(kRadicandBlank);
    if (IsBlank(index, kRootIndexPrompt))
        return CalcOutcome::Warning(kIndexBlank);
    // Only the literal text "0" is caught here; other zeros ("00", "0.0") go
    // on and end in a division by zero (or the even-index warning).
    if (index == "0")
        return CalcOutcome::Warning(kIndexZero);
    if (TextToReal(radicand) < 0) {
        if (IsEvenWhole(TextToReal(index)))
            return CalcOutcome::Warning(kEvenIndexNegative);
    }
    const Real a = ReadNarrowed(radicand);
    const Real b = ReadNarrowed(index);
    const Real c = b / 2;
    const Real e = Divide(1, b);
    if (static_cast<Real>(RoundToWhole(c)) == c)
        return CalcOutcome::Result(PrintedPower(a, e));
    if (a >= 0)
        return CalcOutcome::Result(PrintedPower(a, e));
    // A negative radicand under an odd or fractional index: the root of the
    // magnitude, with the sign the index as written gives it. Where it gives
    // no real root (index 0.4 is the power 5/2), the root is as invalid an
    // operation as the power of a negative base to a fraction.
    switch (SignOfNegativeRoot(index)) {
        case NegativePowerSign::Positive:
            return CalcOutcome::Result(PrintedPower(-a, e));
        case NegativePowerSign::NotReal:
            throw NumberError(kInvalidOperation);
        case NegativePowerSign::Negative:
        case NegativePowerSign::Unknown:
            break;
    }
    return CalcOutcome::Result(NegatedPrintedPower(-a, e));
}

CalcOutcome CalcSquare(std::string_view base) {
    if (IsBlank(base, kBasePrompt))
        return CalcOutcome::Warning(kBaseBlank);
    return CalcOutcome::Result(PrintedPower(ReadNarrowed(base), 2));
}

CalcOutcome CalcCube(std::string_view base) {
    if (IsBlank(base, kBasePrompt))
        return CalcOutcome::Warning(kBaseBlank);
    return CalcOutcome::Result(PrintedPower(ReadNarrowed(base), 3));
}

CalcOutcome CalcPower(std::string_view base, std::string_view exponent) {
    if (IsBlank(base, kBasePrompt))
        return CalcOutcome::Warning(kBaseBlank);
    if (IsBlank(exponent, kExponentPrompt))
        return CalcOutcome::Warning(kExponentBlank);
    if (base == "0" && exponent == "0")
        return CalcOutcome::Warning(kBothZero);
    const Real x = ReadNarrowed(base);
    const Real y = ReadNarrowed(exponent);
    return CalcOutcome::Result(PrintedPower(x, y));
}

}  // namespace radexo
