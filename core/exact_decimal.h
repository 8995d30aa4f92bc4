// Exact decimal arithmetic for the root approximation's statements: a line
// such as "1.41^2=1.9881<2" is printed only when it holds of the exact values
// of the printed numbers. Numbers here are non-negative decimals, a whole
// mantissa times a power of ten; a power with a decimal exponent p/q is
// compared through whole powers (a^(p/q) < y exactly when a^p < y^q).
//
// Exact work is bounded: a comparison first looks at logarithms in extended
// precision and goes to whole numbers only when the two sides are too close
// for them, and then only while the numbers stay below kDigitBudget digits.
// Past that it answers "unknown", and the caller must not print the statement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace radexo::exact {

inline constexpr std::size_t kDigitBudget = 8000;

// A whole number >= 0, in base 10^9, lowest limb first, no high zero limbs.
class Natural {
public:
    Natural() = default;
    explicit Natural(std::uint64_t value);
    // Digits only; leading zeros are fine.
    static Natural FromDigits(std::string_view digits);

    bool IsZero() const { return limbs_.empty(); }
    std::size_t DigitCount() const;
    // The leading digits (at most 19) as a number, and how many were taken.
    std::uint64_t Leading(int& taken) const;
    std::string ToDigits() const;

    friend Natural operator*(const Natural& a, const Natural& b);
    Natural TimesSmall(std::uint32_t factor) const;
    Natural TimesPowerOfTen(std::size_t count) const;
    // Removes trailing decimal zeros and returns how many there were.
    std::size_t StripTrailingZeros();
    friend int Compare(const Natural& a, const Natural& b);

private:
    std::vector<std::uint32_t> limbs_;
};

// mantissa * 10^exponent.
struct Decimal {
    Natural mantissa;
    std::int64_t exponent = 0;

    static Decimal Whole(std::uint64_t value, std::int64_t exponent = 0);
    bool IsZero() const { return mantissa.IsZero(); }
    // Trailing zeros moved into the exponent.
    Decimal Normalised() const;
    // The natural logarithm in extended precision (not for zero), and a bound
    // of its error when `error` is given.
    long double Log(long double* error = nullptr) const;
};

int Compare(const Decimal& a, const Decimal& b);

// A number as printed ("1.9881", "1E-5", "1.23456789012346E15", "-0.5"):
// digits with an optional point, then an optional exponent. The sign is
// reported apart. Also reads typed forms with leading and trailing spaces,
// a "+" sign, a lone point or an exponent letter without digits, as the
// number text rules accept them.
struct SignedDecimal {
    bool negative = false;
    Decimal magnitude;
};
std::optional<SignedDecimal> ParseDecimal(std::string_view text);

// A decimal exponent as the fraction p/q in lowest terms (q > 0) and as an
// extended value. `exact` is false when p and q do not fit 64 bits; then only
// the value is known and comparisons that need more answer "unknown".
struct Fraction {
    std::int64_t p = 0;
    std::int64_t q = 1;
    long double value = 0;
    bool exact = true;
};
Fraction FractionOf(const SignedDecimal& number);

// The sign of a^e - y (a > 0, y > 0): -1, 0 or 1, or nullopt when the exact
// answer would pass the digit budget.
std::optional<int> ComparePower(const Decimal& a, const Fraction& e, const Decimal& y);

// a^e rounded to 15 significant digits, half away from zero, as the number
// text rules print it, starting from `guess`, a printed value within a few
// units of the last digit; nullopt when that cannot be decided in budget.
std::optional<Decimal> RoundedPower(const Decimal& a, const Fraction& e, const Decimal& guess);

// Whether y^(1/e) (y >= 0) is a decimal with at most `places` places; nullopt
// when that cannot be decided in budget.
std::optional<bool> RootIsShortDecimal(const Decimal& y, const Fraction& e, int places);

}  // namespace radexo::exact
