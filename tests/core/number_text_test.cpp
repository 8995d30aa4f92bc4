/*
 * Tests number text conversion and arithmetic on Real, read here as the 80-bit extended format
 * through its byte layout. RealToText must match a reference built from the C library's exact
 * decimal expansion, and TextToReal must match strtold bit for bit except that overflow throws.
 * The checked operations, WholePower, RaisePower, the roundings and NarrowToDouble each report a
 * failure by throwing NumberError with one of the shared message constants, and WholeToText writes
 * integers.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace radexo {
namespace {

// The 80-bit pattern of a Real: sign and exponent, significand.
struct Bits {
    // Bytes 8 and 9 of the stored value: the sign bit above a 15-bit biased exponent.
    std::uint16_t signExponent;
    // Bytes 0 to 7: the 64-bit significand, whose top bit is the explicit integer bit.
    std::uint64_t significand;
    bool operator==(const Bits&) const = default;
};

// Any bytes past the first ten are ignored, so two Bits compare only the value's own pattern,
// never its padding.
Bits BitsOf(Real v) {
    unsigned char bytes[sizeof(Real)];
    std::memcpy(bytes, &v, sizeof(Real));
    Bits b;
    std::memcpy(&b.significand, bytes, 8);
    std::memcpy(&b.signExponent, bytes + 8, 2);
    return b;
}

// The padding bytes are zero-filled before the ten value bytes are copied in.
Real RealOf(std::uint16_t signExponent, std::uint64_t significand) {
    unsigned char bytes[sizeof(Real)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &signExponent, 2);
    Real v;
    std::memcpy(&v, bytes, sizeof(Real));
    return v;
}

// Returns the NumberError message, or "(no error)" when the call returns normally; any other
// exception passes through.
std::string ErrorOf(auto&& call) {
    try {
        call();
    } catch (const NumberError& e) {
        return e.what();
    }
    return "(no error)";
}

// The printed form built from the exact decimal expansion that the C library
// writes for a long double at a precision beyond its longest expansion:
// truncate to 16 significant digits, round up on a 16th digit of 5 or more.
std::string ReferenceText(Real v) {
    // Zero of either sign prints as "0".
    if (v == 0)
        return "0";
    // The buffer holds 11700 fraction digits plus the leading digit, the point and the exponent.
    static std::vector<char> buffer(12000);
    std::snprintf(buffer.data(), buffer.size(), "%.11700Le", std::fabs(v));
    std::string digits;
    const char* p = buffer.data();
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    // %e writes d.ddd…e+X, which is 0.dddd…×10^(X+1); for 1234 that is "1.234…e+03", so exponent
    // becomes 4.
    int exponent = std::atoi(p + 1) + 1;  // value = 0.digits * 10^exponent
    // Keeps 16 digits and rounds on the 16th: for 999999999999999.5 every digit carries, giving
    // "1" followed by 14 zeros with exponent 16, which prints as 1E15.
    digits.resize(16);
    bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits = "1" + digits.substr(0, 14);
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    // Trailing zeros are dropped, but at least one digit always stays.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = v < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    // Values of 1E15 or more, or below 0.0001, print in E form; 0.000244140625 has exponent -3 and
    // so prints in full.
    if (exponent > 15 || exponent < -3) {
        out += digits.substr(0, 1);
        if (n > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent - 1);
    } else if (exponent <= 0) {
        out += "0." + std::string(-exponent, '0') + digits;
    } else if (n <= exponent) {
        // Example: digits "1" with exponent 3 give "100".
        out += digits + std::string(exponent - n, '0');
    } else {
        out += digits.substr(0, exponent) + "." + digits.substr(exponent);
    }
    return out;
}

TEST(RealToText, AgreesWithTheExactExpansionAcrossTheRange) {
    // The fixed seed makes every run draw the same values, so a failure repeats.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 3000; ++i) {
        // Exponents spread over the whole range, with many near 1.
        std::uint16_t exponent = (i % 3 == 0)
                                     ? static_cast<std::uint16_t>(rng() % 0x7fff)
                                     : static_cast<std::uint16_t>(16383 - 70 + rng() % 140);
        std::uint64_t significand = rng();
        // Normal numbers need the explicit integer bit; with exponent code 0 the significand is
        // left free, which gives denormals.
        if (exponent != 0)
            significand |= 1ull << 63;
        if (i % 5 == 0)
            significand &= ~((1ull << (rng() % 63)) - 1);  // short significands
        std::uint16_t sign = (i % 2) ? 0x8000 : 0;
        Real v = RealOf(static_cast<std::uint16_t>(sign | exponent), significand);
        ASSERT_EQ(RealToText(v), ReferenceText(v)) << std::hex << exponent << ":" << significand;
    }
}

TEST(RealToText, DecidesTiesOnTheExactValueNotOnAShortExpansion) {
    // Each is exactly representable with a 16th digit of 5 and nothing after:
    // the rule rounds up where round-to-even printing would not.
    struct Case {
        Real value;
        const char* text;
    };
    const Case cases[] = {
        {100000000000000.5L, "100000000000001"},
        {100000000000002.5L, "100000000000003"},
        {999999999999999.5L, "1E15"},
        {0.000244140625L, "0.000244140625"},            // 2^-12, exact in 12 digits
        {1125899906842624.0L, "1.12589990684262E15"},   // 2^50: 16th digit 4
        {36028797018963968.0L, "3.6028797018964E16"},   // 2^55: ...6396|8
        {-4503599627370495.5L, "-4.5035996273705E15"},  // ...7049|5 then more
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealToText(c.value), c.text) << c.text;
}

TEST(RealToText, NonFiniteValuesAreNamed) {
    EXPECT_EQ(RealToText(INFINITY), "INF");
    EXPECT_EQ(RealToText(-INFINITY), "-INF");
    EXPECT_EQ(RealToText(NAN), "NAN");
}

TEST(TextToReal, IsCorrectlyRoundedLikeTheLibrary) {
    std::mt19937_64 rng(7);
    // Texts have 1 to 30 digits, an optional point anywhere, and an exponent that half the time is
    // small enough to stay near 1.
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        int digits = 1 + static_cast<int>(rng() % 30);
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + rng() % 10);
        if (rng() % 2)
            text.insert(text.begin() + static_cast<long>(rng() % (text.size() + 1)), '.');
        int exponent = static_cast<int>(rng() % 9800) - 4900;
        if (rng() % 2)
            exponent = static_cast<int>(rng() % 80) - 40;
        text += 'E';
        text += std::to_string(exponent);
        errno = 0;
        Real expected = std::strtold(text.c_str(), nullptr);
        // Where strtold overflows to infinity, TextToReal throws instead; underflows are still
        // compared bit for bit.
        if (std::isinf(expected)) {
            EXPECT_THROW(TextToReal(text), NumberError) << text;
            continue;
        }
        // Comparing bit patterns also checks the sign of zero and the last significand bit.
        ASSERT_EQ(BitsOf(TextToReal(text)), BitsOf(expected)) << text;
    }
}

TEST(TextToReal, ReadsHugeTextsWhoseIntermediatePowersLeaveTheRange) {
    struct Case {
        std::string text;
        const char* printed;
    };
    // Scaling these texts by the power of ten they contain would leave the Real range midway.
    // 1E4990 lies beyond the largest Real before E-4980 brings it back to 1E10, and 10^-10000 ×
    // 10^4999 falls below the smallest denormal, so it reads as 0.
    const Case cases[] = {
        // 1E4990 scaled back down by 1E-4980.
        {"1" + std::string(4990, '0') + "E-4980", "10000000000"},
        {std::string(5000, '9') + "E-4990", "10000000000"},
        // 100000 digits after the separator, almost all of them zeros.
        {"0." + std::string(4000, '0') + "1" + std::string(95000, '0') + "E4010", "1000000000"},
        {"0." + std::string(5000, '0') + "1E4999", "0.01"},
        {"0." + std::string(9999, '0') + "1E4999", "0"},
        {std::string(5000, '9'), ""},
        {"0." + std::string(100, '0') + std::string(5050, '9') + "E500", "1E400"},
    };
    for (const Case& c : cases) {
        // An empty printed form marks a text that must overflow and throw.
        if (*c.printed) {
            EXPECT_EQ(RealToText(TextToReal(c.text)), c.printed) << c.text.size();
        } else {
            EXPECT_THROW(TextToReal(c.text), NumberError) << c.text.size();
        }
    }
}

TEST(TextToReal, DigitsFarBeyondTheSignificandStillDecideTies) {
    // 1 + 2^-64 lies exactly halfway between 1 and the next Real: a tie goes to
    // the even 1, but any nonzero digit after it, however far, rounds up.
    const std::string tie = "1.0000000000000000000542101086242752217003726400434970855712890625";
    EXPECT_EQ(TextToReal(tie), 1);
    EXPECT_EQ(TextToReal(tie + std::string(30000, '0')), 1);
    // 1 + 2^-63 is the next Real after 1, because the significand holds 64 bits.
    EXPECT_EQ(TextToReal(tie + std::string(30000, '0') + "1"), 1 + 0x1p-63L);
    // Lowering the final 5 to 4 puts the value just under halfway, however many nines follow, so
    // it rounds down to 1.
    EXPECT_EQ(TextToReal(tie.substr(0, tie.size() - 1) + "4" + std::string(30000, '9')), 1);
}

TEST(TextToReal, NegativeZeroKeepsItsSign) {
    // -1E-4960 underflows past the smallest denormal and still keeps its sign.
    for (const char* text : {"-0", "-.", "-0.000", "-0E300", "-1E-4960"}) {
        Real v = TextToReal(text);
        EXPECT_EQ(v, 0) << text;
        EXPECT_TRUE(std::signbit(v)) << text;
        EXPECT_EQ(RealToText(v), "0") << text;
    }
    EXPECT_FALSE(std::signbit(TextToReal("0")));
}

TEST(TextToReal, RejectionsQuoteTheTextUnchanged) {
    // The texts include a tab, non-ASCII text, quotes and "%s", and each must be quoted exactly as
    // given.
    const std::string texts[] = {"", "1.2.3", "abc\tdef", "请输入底数", "'1'", "%s"};
    for (const std::string& text : texts) {
        EXPECT_EQ(ErrorOf([&] { TextToReal(text); }),
                  "'" + text + "' is not a valid floating point value");
        EXPECT_EQ(ErrorOf([&] { TextToWhole(text); }),
                  "'" + text + "' is not a valid integer value");
    }
}

TEST(CheckedArithmetic, ReportsEachFailureByItsMessage) {
    const Real inf = INFINITY, nan = NAN, big = LDBL_MAX;
    struct Case {
        const char* what;
        Real (*op)(Real, Real);
        Real a, b;
        const char* message;
    };
    const Case cases[] = {
        {"overflowing sum", Add, big, big, kOverflow},
        {"overflowing difference", Subtract, -big, big, kOverflow},
        {"overflowing product", Multiply, big, 2, kOverflow},
        {"overflowing quotient", Divide, big, 0.5L, kOverflow},
        {"division by zero", Divide, 1, 0, kDivisionByZero},
        {"division by negative zero", Divide, -1, -0.0L, kDivisionByZero},
        {"zero by zero", Divide, 0, 0, kInvalidOperation},
        {"infinity minus infinity", Subtract, inf, inf, kInvalidOperation},
        {"zero times infinity", Multiply, 0, inf, kInvalidOperation},
        {"not a number", Add, nan, 1, kInvalidOperation},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { c.op(c.a, c.b); }), c.message) << c.what;
    }
    // Underflow is silent, and infinity that was already there is no overflow.
    EXPECT_EQ(Multiply(LDBL_TRUE_MIN, 0.5L), 0);
    EXPECT_EQ(Divide(LDBL_MIN, 1e300L), LDBL_MIN / 1e300L);
    // An infinite operand passes through unchanged.
    EXPECT_EQ(Add(inf, 1), inf);
    EXPECT_EQ(Divide(7, 2), 3.5L);
}

// A final squaring of 1E3000 is skipped when no higher exponent bits remain. 1E2000 squared once
// gives 1E4000, which fits, and 1E1000 to the 5th would be 1E5000, beyond the range.
TEST(WholePower, SquaresOnlyWhileHigherBitsRemain) {
    // A final squaring of 1E3000 would overflow although the result does not.
    EXPECT_EQ(RealToText(WholePower(1e3000L, 1)), "1E3000");
    EXPECT_EQ(RealToText(WholePower(1e2000L, 2)), "1E4000");
    EXPECT_EQ(RealToText(WholePower(1e1000L, 3)), "1E3000");
    EXPECT_EQ(ErrorOf([] { WholePower(1e1000L, 5); }), kOverflow);
}

TEST(WholePower, NegativeExponentsInvertThePositivePower) {
    EXPECT_EQ(WholePower(2, -1), 0.5L);
    EXPECT_EQ(WholePower(-2, -3), -0.125L);
    EXPECT_EQ(ErrorOf([] { WholePower(0, -3); }), kDivisionByZero);
    // 10^5000 overflows before it can be inverted.
    EXPECT_EQ(ErrorOf([] { WholePower(10, -5000); }), kOverflow);
    // The positive power underflows to zero first, so its inverse divides by zero.
    EXPECT_EQ(ErrorOf([] { WholePower(0.1L, -6000); }), kDivisionByZero);
    // With INT32_MIN, a base of 1 still gives 1, while 2 to the power 2147483648 overflows.
    EXPECT_EQ(WholePower(1, INT32_MIN), 1);
    EXPECT_EQ(ErrorOf([] { WholePower(2, INT32_MIN); }), kOverflow);
}

TEST(RaisePower, FollowsItsDecisionOrder) {
    // A zero exponent gives 1 before the base is looked at, even for -0.
    EXPECT_EQ(RaisePower(0, 0), 1);
    EXPECT_EQ(RaisePower(-0.0L, 0), 1);
    EXPECT_EQ(RaisePower(0, 0.5L), 0);
    EXPECT_EQ(RaisePower(-2, 3), -8);
    EXPECT_EQ(RaisePower(-2, -2), 0.25L);
    // A negative base with a whole exponent that fits in 32 bits keeps its sign by the parity of
    // that exponent.
    EXPECT_EQ(RaisePower(-1, 2147483647.0L), -1);
    EXPECT_EQ(RaisePower(-1, -2147483647.0L), -1);
    EXPECT_EQ(ErrorOf([] { RaisePower(-8, 1.0L / 3); }), kInvalidOperation);
    EXPECT_EQ(ErrorOf([] { RaisePower(0, -1); }), kDivisionByZero);
    EXPECT_EQ(ErrorOf([] { RaisePower(0, -0.5L); }), kDivisionByZero);
    EXPECT_EQ(ErrorOf([] { RaisePower(-2, 2147483648.0L); }), kInvalidOperation)
        << "a whole exponent beyond 32 bits takes the logarithm path";
    // 10^400 stays a Real; only narrowing to double overflows.
    Real big = RaisePower(10, 400);
    EXPECT_EQ(RealToText(big), "1E400");
    EXPECT_EQ(ErrorOf([&] { NarrowToDouble(big); }), kOverflow);
    EXPECT_EQ(ErrorOf([] { RaisePower(10, 5000.5L); }), kOverflow);
}

TEST(RaisePower, FractionalExponentsAreAccurateToThePrintedDigits) {
    struct Case {
        Real base, exponent;
        const char* text;
    };
    const Case cases[] = {
        {2, 0.5L, "1.4142135623731"},   {8, 0.4L, "2.29739670999407"},
        {10, 0.5L, "3.16227766016838"}, {2, 1.0L / 3, "1.25992104989487"},
        {1e4000L, 0.5L, "1E2000"},      {7, -2.5L, "0.0077135606736577"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RealToText(RaisePower(c.base, c.exponent)), c.text);
}

TEST(Roundings, HandleSignsAndLimits) {
    EXPECT_EQ(WholePart(-2.7L), -2);
    // WholePart truncates toward zero, so -0.5 gives -0.
    EXPECT_TRUE(std::signbit(WholePart(-0.5L)));
    // Ties go to the even whole: 2.5 gives 2 and -3.5 gives -4.
    EXPECT_EQ(RoundToWhole(2.5L), 2);
    EXPECT_EQ(RoundToWhole(-3.5L), -4);
    EXPECT_EQ(RoundToWhole(-9223372036854775807.0L), -9223372036854775807LL);
    EXPECT_EQ(ErrorOf([] { RoundToWhole(-9223372036854775808.0L); }), kInvalidOperation);
    EXPECT_EQ(ErrorOf([] { RoundToWhole(NAN); }), kInvalidOperation);
    EXPECT_EQ(CeilToWhole(-0.5L), 0);
    EXPECT_EQ(FloorToWhole(-0.5L), -1);
    EXPECT_EQ(CeilToWhole(1e-4000L), 1);
    // CeilToWhole and FloorToWhole refuse ±1e10, although RoundToWhole accepts values near 9.2E18.
    EXPECT_EQ(ErrorOf([] { CeilToWhole(1e10L); }), kInvalidOperation);
    EXPECT_EQ(ErrorOf([] { FloorToWhole(-1e10L); }), kInvalidOperation);
}

TEST(NarrowToDouble, RoundsToNearestAndReportsOverflow) {
    EXPECT_EQ(NarrowToDouble(0.1L), 0.1);
    // The smallest Real denormal is far below the smallest double, so it rounds to 0.
    EXPECT_EQ(NarrowToDouble(LDBL_TRUE_MIN), 0.0);
    // Halfway between the largest double and 2^1024 rounds to even, which is beyond the range.
    const Real largest = DBL_MAX;
    // DBL_MAX is (2^53-1)·2^971, so 2^970 is half its last step; this sum stays 2^960 short of
    // halfway and rounds down to DBL_MAX.
    EXPECT_EQ(NarrowToDouble(largest + 0x1p970L - 0x1p960L), DBL_MAX);
    // Exactly halfway ties to the even neighbour, and since DBL_MAX has an odd significand that
    // neighbour is 2^1024.
    EXPECT_EQ(ErrorOf([&] { NarrowToDouble(largest + 0x1p970L); }), kOverflow);
    EXPECT_EQ(ErrorOf([] { NarrowToDouble(-1e400L); }), kOverflow);
}

TEST(WholeToText, WritesEveryWhole) {
    EXPECT_EQ(WholeToText(0), "0");
    EXPECT_EQ(WholeToText(-7), "-7");
    // Both ends of the 32-bit range are written in full, including the one whose negation does not
    // fit.
    EXPECT_EQ(WholeToText(INT32_MIN), "-2147483648");
    EXPECT_EQ(WholeToText(INT32_MAX), "2147483647");
}

}  // namespace
}  // namespace radexo
