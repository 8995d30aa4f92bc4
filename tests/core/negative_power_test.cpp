#include "core/negative_power.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "core/batch_fill.h"
#include "core/calculator.h"
#include "core/record_table.h"

namespace radexo {
namespace {

using S = NegativePowerSign;

// The truth for a second operand a / 10^k, worked out by reducing fractions:
// a negative number raised to p/q (lowest terms, q > 0) is real exactly when
// q is odd, and then negative exactly when p is odd.
S PowerOfFraction(std::int64_t p, std::int64_t q) {
    const std::int64_t g = std::gcd(p, q);
    p /= g;
    q /= g;
    if (q % 2 == 0)
        return S::NotReal;
    return p % 2 != 0 ? S::Negative : S::Positive;
}

std::int64_t PowerOfTen(int k) {
    std::int64_t t = 1;
    while (k-- > 0)
        t *= 10;
    return t;
}

S TruePower(std::int64_t a, int k) {
    return a == 0 ? S::Positive : PowerOfFraction(a, PowerOfTen(k));
}

// The root of index a / 10^k is the power 10^k / a.
S TrueRoot(std::int64_t a, int k) {
    if (a == 0)
        return S::NotReal;
    return PowerOfFraction(a < 0 ? -PowerOfTen(k) : PowerOfTen(k), std::llabs(a));
}

// a / 10^k in several spellings the number text rules read alike.
std::vector<std::string> Spellings(std::int64_t a, int k) {
    const std::string digits = std::to_string(std::llabs(a));
    const std::string sign = a < 0 ? "-" : "";
    std::string plain = digits;
    if (k > 0) {
        const int width = std::max(k + 1, static_cast<int>(digits.size()));
        plain = std::string(width - digits.size(), '0') + digits;
        plain = plain.substr(0, width - k) + "." + plain.substr(width - k);
    }
    const int shift = static_cast<int>(digits.size()) - k;
    return {
        sign + plain,
        sign + plain + (k > 0 ? "00" : ".00"),
        sign + digits + "E-" + std::to_string(k),
        sign + "0." + digits + "e" + std::to_string(shift),
        "  " + (a < 0 ? sign : std::string("+")) + "00" + plain + " ",
    };
}

std::string Name(S s) {
    switch (s) {
        case S::Negative:
            return "negative";
        case S::Positive:
            return "positive";
        case S::NotReal:
            return "not real";
        case S::Unknown:
            break;
    }
    return "unknown";
}

// Every a / 10^k with |a| <= 400 and k <= 4, against the reduced fraction.
template <class Check>
void ForEachOperand(Check check) {
    for (int k = 0; k <= 4; ++k) {
        for (std::int64_t a = -400; a <= 400; ++a) {
            for (const std::string& text : Spellings(a, k)) {
                if (::testing::Test::HasFailure())
                    return;  // the first operand that fails is enough to show
                check(a, k, text);
            }
        }
    }
}

TEST(NegativePowerSign, AgreesWithTheReducedFraction) {
    ForEachOperand([](std::int64_t a, int k, const std::string& text) {
        ASSERT_EQ(Name(SignOfNegativePower(text)), Name(TruePower(a, k))) << "exponent " << text;
        ASSERT_EQ(Name(SignOfNegativeRoot(text)), Name(TrueRoot(a, k))) << "index " << text;
    });
}

TEST(NegativePowerSign, ReadsEveryFormTheNumberRulesTakeAndNoOther) {
    struct Case {
        std::string text;
        S power, root;
    };
    const std::string twoTo64 = "18446744073709551616";
    const std::vector<Case> cases = {
        {".", S::Positive, S::NotReal},  // reads as 0
        {"-0.0", S::Positive, S::NotReal},
        {"5.", S::Negative, S::Negative},
        {".5", S::NotReal, S::Positive},
        {"1e", S::Negative, S::Negative},
        {"2E+0", S::Positive, S::NotReal},
        {"5E0499", S::Positive, S::NotReal},
        {"5E-0499", S::NotReal, S::Positive},
        {"1E-4999", S::NotReal, S::Positive},
        // Digits holding 2^64 or more: decided while the power of ten leaves
        // the power of two certainly above zero, unknown past that.
        {twoTo64, S::Positive, S::NotReal},
        {twoTo64 + "E-63", S::Positive, S::NotReal},
        {twoTo64 + "E-64", S::Unknown, S::Unknown},
        {twoTo64 + "000", S::Positive, S::NotReal},
        // 7 * 10^70 * 10^-70: the zeros are dropped before the digits are read.
        {"7" + std::string(70, '0') + "E-70", S::Negative, S::Negative},
        // A long exact decimal: 5 * 10^-2000001.
        {"0." + std::string(2000000, '0') + "5", S::NotReal, S::Positive},
        // Texts the number rules refuse.
        {"", S::Unknown, S::Unknown},
        {"-", S::Unknown, S::Unknown},
        {"1,5", S::Unknown, S::Unknown},
        {"1.2.3", S::Unknown, S::Unknown},
        {"\t3", S::Unknown, S::Unknown},
        {"1E5000", S::Unknown, S::Unknown},
        {"--1", S::Unknown, S::Unknown},
        {"x1", S::Unknown, S::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Name(SignOfNegativePower(c.text)), Name(c.power)) << c.text.substr(0, 40);
        EXPECT_EQ(Name(SignOfNegativeRoot(c.text)), Name(c.root)) << c.text.substr(0, 40);
    }
}

// What a rule gave: its result text, or "E:" and the error.
template <class Rule>
std::string Outcome(Rule rule) {
    try {
        return rule();
    } catch (const NumberError& e) {
        return std::string("E:") + e.what();
    }
}

// What a negative first operand must give beside the outcome for its
// magnitude: no result, or that result with the sign, or the same error.
std::string Expected(S truth, const std::string& ofMagnitude, const std::string& none) {
    if (truth == S::NotReal)
        return none;
    if (truth == S::Negative && ofMagnitude.rfind("E:", 0) != 0)
        return "-" + ofMagnitude;
    return ofMagnitude;
}

std::string RootEdit(const char* radicand, const std::string& index) {
    RecordTable table(RecorderKind::Root);
    table.setRow(1, {"", index, "old"});
    return Outcome([&] {
        table.ApplyEdit(1, 1, radicand);
        return table.cell(3, 1);
    });
}

std::string Recompute(RecorderKind kind, const char* first, const std::string& second) {
    RecordTable table(kind);
    table.setRow(1, {first, second, "old"});
    return Outcome([&] {
        RecomputeRow(table, 1);
        return table.cell(3, 1);
    });
}

std::string Calculator(const char* radicand, const std::string& index) {
    return Outcome([&] {
        const CalcOutcome outcome = CalcRoot(radicand, index);
        return (outcome.IsWarning() ? "W:" : "") + outcome.text;
    });
}

// Each rule, for -2 and every second operand a / 10^k, gives the real value
// of the exact power, with the outcome for 2 as its magnitude, or none.
TEST(NegativeOperands, EveryRuleGivesTheRealValueOrNone) {
    const std::string invalid = "E:Invalid floating point operation";
    const std::string evenIndex = "W:当根指数为偶数时，被开方数不能小于0！";
    ForEachOperand([&](std::int64_t a, int k, const std::string& text) {
        if (a == 0)
            return;  // a zero index is refused before any root; see the tables
        const S root = TrueRoot(a, k);
        const S power = TruePower(a, k);
        ASSERT_EQ(RootEdit("-2", text), Expected(root, RootEdit("2", text), ""))
            << "root rule, index " << text;
        ASSERT_EQ(Recompute(RecorderKind::Root, "-2", text),
                  Expected(root, Recompute(RecorderKind::Root, "2", text), ""))
            << "root recompute, index " << text;
        ASSERT_EQ(Recompute(RecorderKind::Power, "-2", text),
                  Expected(power, Recompute(RecorderKind::Power, "2", text), ""))
            << "power recompute, exponent " << text;
        // The root calculator warns of an even whole index and ends any other
        // index without a real root in an invalid operation.
        const bool evenWhole = a % (2 * PowerOfTen(k)) == 0;
        ASSERT_EQ(Calculator("-2", text),
                  evenWhole ? evenIndex : Expected(root, Calculator("2", text), invalid))
            << "root calculator, index " << text;
    });
}

}  // namespace
}  // namespace radexo
