// radexo-eval operations of number text and the calculators.
//
// Reals are written in results with RealToText; RealToText itself can be fed an
// 80-bit pattern "SSSS:MMMMMMMMMMMMMMMM" (sign and biased exponent, then the
// significand with its explicit integer bit) so printing is tested apart from
// reading, and TextToRealBits prints the pattern a text reads as.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/calculator.h"
#include "core/number_text.h"
#include "tests/tools/eval_registry.h"

namespace radexo::eval {
namespace {

using Args = std::vector<std::string>;

// Reads exactly `digits` hex digits, in either case, most significant first; a wrong length or any
// other character throws invalid_argument quoting the whole pattern, so "3fff" with 4 digits gives
// 0x3FFF and "3FF" is refused.
std::uint64_t ParseHex(const std::string& text, std::size_t digits, const std::string& whole) {
    if (text.size() != digits)
        throw std::invalid_argument("bad real pattern '" + whole + "'");
    std::uint64_t v = 0;
    for (char c : text) {
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else {
            throw std::invalid_argument("bad real pattern '" + whole + "'");
        }
        // Each digit shifts the earlier ones up four bits; at most 16 digits are accepted, so the
        // 64-bit value cannot overflow.
        v = (v << 4) | d;
    }
    return v;
}

// Splits at the first colon: exactly 4 hex digits for the sign and exponent word, then exactly 16
// for the significand.
Real RealFromBits(const std::string& bits) {
    std::size_t colon = bits.find(':');
    if (colon == std::string::npos)
        throw std::invalid_argument("bad real pattern '" + bits + "'");
    auto se = static_cast<std::uint16_t>(ParseHex(bits.substr(0, colon), 4, bits));
    std::uint64_t significand = ParseHex(bits.substr(colon + 1), 16, bits);
    // Zeroed so that any bytes of Real past the ten the pattern fills stay zero. The significand
    // takes the first eight bytes and the sign and exponent word the next two, in host byte order.
    unsigned char bytes[sizeof(Real)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &se, 2);
    Real value;
    std::memcpy(&value, bytes, sizeof(Real));
    return value;
}

// The inverse of RealFromBits: the same two fields, printed in uppercase with leading zeros, so
// its output can be fed back to RealToText unchanged.
std::string BitsOfReal(Real value) {
    unsigned char bytes[sizeof(Real)];
    std::memcpy(bytes, &value, sizeof(Real));
    std::uint64_t significand;
    std::uint16_t se;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&se, bytes + 8, 2);
    // 4 digits, the colon, 16 digits and the terminator need 22 of the 32 bytes.
    char out[32];
    std::snprintf(out, sizeof out, "%04X:%016llX", static_cast<unsigned>(se),
                  static_cast<unsigned long long>(significand));
    return out;
}

// A plain decimal integer argument of the test table itself (not a NumberText reading).
Whole PlainWhole(const std::string& text) {
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    // used must equal the length, so trailing text such as "12x" is refused, and empty or
    // non-numeric text (used reset to 0) is refused too. The int32 range check comes before the
    // cast to Whole.
    if (used == 0 || used != text.size() || v < INT32_MIN || v > INT32_MAX) {
        throw std::invalid_argument("bad whole argument '" + text + "'");
    }
    return static_cast<Whole>(v);
}

std::string Outcome(const CalcOutcome& outcome) {
    // A warning outcome is prefixed W:; any other outcome, result or not, is prefixed R: with its
    // text.
    return (outcome.IsWarning() ? "W:" : "R:") + outcome.text;
}

const EvalRegistration kTextToReal("TextToReal", 1, [](const Args& a) {
    return "R:" + RealToText(TextToReal(a[0]));
});
const EvalRegistration kTextToRealBits("TextToRealBits", 1, [](const Args& a) {
    return "R:" + BitsOfReal(TextToReal(a[0]));
});
const EvalRegistration kTextToWhole("TextToWhole", 1, [](const Args& a) {
    return "R:" + WholeToText(TextToWhole(a[0]));
});
const EvalRegistration kRealToText("RealToText", 1, [](const Args& a) {
    return "R:" + RealToText(RealFromBits(a[0]));
});
const EvalRegistration kRaisePower("RaisePower", 2, [](const Args& a) {
    // The base is read first, so of two unreadable texts the base is reported.
    Real base = TextToReal(a[0]);
    // Read second, after the base: an unreadable exponent with a readable base reports the
    // exponent.
    Real exponent = TextToReal(a[1]);
    return "R:" + RealToText(RaisePower(base, exponent));
});
const EvalRegistration kWholePower("WholePower", 2, [](const Args& a) {
    return "R:" + RealToText(WholePower(TextToReal(a[0]), PlainWhole(a[1])));
});
const EvalRegistration kWholePart("WholePart", 1, [](const Args& a) {
    return "R:" + RealToText(WholePart(TextToReal(a[0])));
});
const EvalRegistration kRoundToWhole("RoundToWhole", 1, [](const Args& a) {
    // These three results are printed with std::to_string as plain decimal integers, not through
    // RealToText.
    return "R:" + std::to_string(RoundToWhole(TextToReal(a[0])));
});
const EvalRegistration kCeilToWhole("CeilToWhole", 1, [](const Args& a) {
    return "R:" + std::to_string(CeilToWhole(TextToReal(a[0])));
});
const EvalRegistration kFloorToWhole("FloorToWhole", 1, [](const Args& a) {
    return "R:" + std::to_string(FloorToWhole(TextToReal(a[0])));
});
const EvalRegistration kNarrowToDouble("NarrowToDouble", 1, [](const Args& a) {
    // Prints the 64-bit pattern of the narrowed double as 16 uppercase hex digits, so the rounding
    // to double is checked bit for bit. The 24-byte buffer holds 16 digits and the terminator.
    double d = NarrowToDouble(TextToReal(a[0]));
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    char out[24];
    std::snprintf(out, sizeof out, "%016llX", static_cast<unsigned long long>(bits));
    return "R:" + std::string(out);
});

// The calculators receive the raw argument texts and do their own reading; Outcome turns each
// result into W: or R:.
const EvalRegistration kCalcSquareRoot("CalcSquareRoot", 1,
                                       [](const Args& a) { return Outcome(CalcSquareRoot(a[0])); });
const EvalRegistration kCalcCubeRoot("CalcCubeRoot", 1,
                                     [](const Args& a) { return Outcome(CalcCubeRoot(a[0])); });
const EvalRegistration kCalcRoot("CalcRoot", 2,
                                 [](const Args& a) { return Outcome(CalcRoot(a[0], a[1])); });
const EvalRegistration kCalcSquare("CalcSquare", 1,
                                   [](const Args& a) { return Outcome(CalcSquare(a[0])); });
const EvalRegistration kCalcCube("CalcCube", 1,
                                 [](const Args& a) { return Outcome(CalcCube(a[0])); });
const EvalRegistration kCalcPower("CalcPower", 2,
                                  [](const Args& a) { return Outcome(CalcPower(a[0], a[1])); });

}  // namespace
}  // namespace radexo::eval
