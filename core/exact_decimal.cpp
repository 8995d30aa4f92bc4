/*
 * Exact arithmetic on non-negative decimals, each held as a base-10^9 whole mantissa times a power
 * of ten, used to decide power and root statements. Natural supplies parsing, digit counts,
 * products and trailing-zero stripping, and Decimal adds the exponent and an extended-precision
 * logarithm. ComparePower is the core. It settles a sign by logarithms when the gap exceeds their
 * error bound, and otherwise raises both sides to whole powers within the digit budget.
 * RoundedPower and RootIsShortDecimal build on it, stepping or binary-searching through candidates
 * and returning nullopt as soon as any comparison is undecided.
 */
#include "core/exact_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace radexo::exact {

namespace {

// Each limb holds nine decimal digits, so a product of two limbs stays below 10^18 and fits 64
// bits together with its carries.
constexpr std::uint32_t kBase = 1000000000;
// Indexed by a digit count from 0 to 9; TimesPowerOfTen reads only indexes 0 to 8, and
// StripTrailingZeros reads indexes 1 to 8.
constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// Counts the decimal digits of one limb, with zero counting as one digit; 12345 stops at n = 5
// because 12345 < 10^5.
int DigitsOf(std::uint32_t limb) {
    int n = 1;
    while (n < 10 && limb >= kPowersOfTen[n])
        ++n;
    return n;
}

// Square-and-multiply: each set bit of the exponent multiplies the current square into the result,
// so 5 (binary 101) gives base * base^4. The final squaring is skipped because nothing would use
// it.
Natural Power(const Natural& base, std::uint64_t exponent) {
    Natural result(1);
    Natural running = base;
    while (exponent > 0) {
        if (exponent & 1)
            result = result * running;
        exponent >>= 1;
        if (exponent > 0)
            running = running * running;
    }
    return result;
}

// (m * 10^k)^n is m^n * 10^(k n), so only the mantissa is multiplied out; the result is not
// normalised.
Decimal Power(const Decimal& base, std::uint64_t exponent) {
    return {Power(base.mantissa, exponent), base.exponent * static_cast<std::int64_t>(exponent)};
}

Decimal Times(const Decimal& a, const Decimal& b) {
    return {a.mantissa * b.mantissa, a.exponent + b.exponent};
}

}  // namespace

// Zero leaves the limb list empty, and that empty list is what IsZero tests.
Natural::Natural(std::uint64_t value) {
    while (value > 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
        value /= kBase;
    }
}

// Cuts the text into runs of nine digits from the right, so "1234567890" gives limbs 234567890 and
// 1. Leading zeros become high zero limbs, which are popped afterwards.
Natural Natural::FromDigits(std::string_view digits) {
    Natural n;
    std::size_t end = digits.size();
    while (end > 0) {
        const std::size_t begin = end >= 9 ? end - 9 : 0;
        std::uint32_t limb = 0;
        for (std::size_t i = begin; i < end; ++i)
            limb = limb * 10 + static_cast<std::uint32_t>(digits[i] - '0');
        n.limbs_.push_back(limb);
        end = begin;
    }
    while (!n.limbs_.empty() && n.limbs_.back() == 0)
        n.limbs_.pop_back();
    return n;
}

// Every limb except the top one holds exactly nine digits, so 12000000005 (limbs 5 and 12) counts
// 9 + 2 = 11.
std::size_t Natural::DigitCount() const {
    if (limbs_.empty())
        return 0;
    return (limbs_.size() - 1) * 9 + static_cast<std::size_t>(DigitsOf(limbs_.back()));
}

// Writes the limbs from the top down, padding each lower limb to nine digits, until at least 19
// digits are gathered. It then cuts the text to 19 digits, so the value always fits 64 bits. Limbs
// 5 and 12 give "12000000005" with taken = 11.
std::uint64_t Natural::Leading(int& taken) const {
    std::string digits;
    for (std::size_t i = limbs_.size(); i > 0 && digits.size() < 19; --i) {
        std::string limb = std::to_string(limbs_[i - 1]);
        if (i != limbs_.size())
            limb.insert(0, 9 - limb.size(), '0');
        digits += limb;
    }
    if (digits.size() > 19)
        digits.resize(19);
    taken = static_cast<int>(digits.size());
    return digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, 10);
}

// The top limb is printed without padding and each lower limb is padded to nine digits, so limbs 5
// and 12 give "12000000005".
std::string Natural::ToDigits() const {
    if (limbs_.empty())
        return "0";
    std::string out = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i > 0; --i) {
        std::string limb = std::to_string(limbs_[i - 1]);
        out.append(9 - limb.size(), '0');
        out += limb;
    }
    return out;
}

// Schoolbook product into 64-bit cells. A cell below 10^9, plus a limb product below 10^18, plus a
// carry stays under 2^64. The extra top cell takes the last carry, and high zero cells are trimmed
// to keep the invariant.
Natural operator*(const Natural& a, const Natural& b) {
    Natural out;
    if (a.IsZero() || b.IsZero())
        return out;
    std::vector<std::uint64_t> acc(a.limbs_.size() + b.limbs_.size() + 1, 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        const std::uint64_t ai = a.limbs_[i];
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            const std::uint64_t cur = acc[i + j] + ai * b.limbs_[j] + carry;
            acc[i + j] = cur % kBase;
            carry = cur / kBase;
        }
        for (std::size_t k = i + b.limbs_.size(); carry > 0; ++k) {
            const std::uint64_t cur = acc[k] + carry;
            acc[k] = cur % kBase;
            carry = cur / kBase;
        }
    }
    out.limbs_.assign(acc.begin(), acc.end());
    while (!out.limbs_.empty() && out.limbs_.back() == 0)
        out.limbs_.pop_back();
    return out;
}

// factor is below 2^32, so limb * factor + carry fits 64 bits; the final carry may need more than
// one new limb.
Natural Natural::TimesSmall(std::uint32_t factor) const {
    Natural out;
    std::uint64_t carry = 0;
    for (std::uint32_t limb : limbs_) {
        const std::uint64_t cur = static_cast<std::uint64_t>(limb) * factor + carry;
        out.limbs_.push_back(static_cast<std::uint32_t>(cur % kBase));
        carry = cur / kBase;
    }
    while (carry > 0) {
        out.limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
        carry /= kBase;
    }
    while (!out.limbs_.empty() && out.limbs_.back() == 0)
        out.limbs_.pop_back();
    return out;
}

// Multiplies by 10^(count % 9), then inserts one zero limb at the bottom for each nine zeros;
// count 11 multiplies by 100 and inserts one limb. Zero returns at once, because inserting limbs
// into an empty list would leave high zero limbs.
Natural Natural::TimesPowerOfTen(std::size_t count) const {
    if (IsZero())
        return *this;
    Natural out = TimesSmall(kPowersOfTen[count % 9]);
    out.limbs_.insert(out.limbs_.begin(), count / 9, 0);
    return out;
}

// Drops whole zero limbs (nine zeros each), then counts up to eight trailing zeros in the new
// lowest limb, which is nonzero. It divides the whole number by that power of ten from the top
// down. 1200000000000 is limbs 0 and 1200: one limb goes, part is 2, the result is 12 and the
// returned count is 11.
std::size_t Natural::StripTrailingZeros() {
    if (IsZero())
        return 0;
    std::size_t whole = 0;
    // Ends because a nonzero number has at least one nonzero limb.
    while (limbs_[whole] == 0)
        ++whole;
    limbs_.erase(limbs_.begin(), limbs_.begin() + static_cast<std::ptrdiff_t>(whole));
    int part = 0;
    while (part < 8 && limbs_[0] % kPowersOfTen[part + 1] == 0)
        ++part;
    if (part > 0) {
        const std::uint32_t divisor = kPowersOfTen[part];
        std::uint64_t rest = 0;
        for (std::size_t i = limbs_.size(); i > 0; --i) {
            const std::uint64_t cur = rest * kBase + limbs_[i - 1];
            limbs_[i - 1] = static_cast<std::uint32_t>(cur / divisor);
            rest = cur % divisor;
        }
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }
    return whole * 9 + static_cast<std::size_t>(part);
}

// With no high zero limbs, a longer limb list is always the larger number; lists of equal length
// are compared from the top limb down.
int Compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size())
        return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i > 0; --i) {
        if (a.limbs_[i - 1] != b.limbs_[i - 1])
            return a.limbs_[i - 1] < b.limbs_[i - 1] ? -1 : 1;
    }
    return 0;
}

Decimal Decimal::Whole(std::uint64_t value, std::int64_t exponent) {
    return {Natural(value), exponent};
}

Decimal Decimal::Normalised() const {
    Decimal d = *this;
    d.exponent += static_cast<std::int64_t>(d.mantissa.StripTrailingZeros());
    return d;
}

long double Decimal::Log(long double* error) const {
    // ln(m) + k ln 10 with m in [1, 10): the error is a few units of 2^-64 of
    // each term, more when digits past the 19th are left out.
    int taken = 0;
    const std::uint64_t lead = mantissa.Leading(taken);
    // k is the place of the leading digit. 19881 * 10^-4 has five digits, so k = -4 + 5 - 1 = 0
    // and scaled = 19881 / 10^4 = 1.9881.
    const std::int64_t k = exponent + static_cast<std::int64_t>(mantissa.DigitCount()) - 1;
    const long double scaled =
        static_cast<long double>(lead) / std::pow(10.0L, static_cast<long double>(taken - 1));
    const long double kLn10 = static_cast<long double>(k) * 2.302585092994045684017991454684364208L;
    if (error) {
        *error = 2e-18L * (3 + std::fabs(kLn10)) +
                 (mantissa.DigitCount() > static_cast<std::size_t>(taken) ? 2e-18L : 0);
    }
    return std::log(scaled) + kLn10;
}

// Zero is below every positive number. It is settled first because its digit count of 0 would
// otherwise give it a leading place.
int Compare(const Decimal& a, const Decimal& b) {
    if (a.IsZero() || b.IsZero())
        return a.IsZero() ? (b.IsZero() ? 0 : -1) : 1;
    // The place of the leading digit decides unless it is the same.
    const std::int64_t ta = static_cast<std::int64_t>(a.mantissa.DigitCount()) + a.exponent;
    const std::int64_t tb = static_cast<std::int64_t>(b.mantissa.DigitCount()) + b.exponent;
    if (ta != tb)
        return ta < tb ? -1 : 1;
    // When the leading places match, the side with the larger exponent is shifted down to the
    // smaller exponent and the mantissas are compared. 1.9881 (19881, -4) against 2 (2, 0) both
    // lead at place 1, so 19881 is compared with 20000, giving -1.
    if (a.exponent > b.exponent)
        return Compare(
            a.mantissa.TimesPowerOfTen(static_cast<std::size_t>(a.exponent - b.exponent)),
            b.mantissa);
    return Compare(a.mantissa,
                   b.mantissa.TimesPowerOfTen(static_cast<std::size_t>(b.exponent - a.exponent)));
}

// Reads spaces, an optional sign, integer digits, an optional point with fraction digits, an
// optional exponent and then spaces, and fails if anything else is left. Each fraction digit
// lowers the exponent by one, so "-1.5E3" gives digits "15", exponent -1 + 3 = 2 and negative set.
std::optional<SignedDecimal> ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    SignedDecimal out;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        out.negative = text[i++] == '-';
    std::string digits;
    std::int64_t exponent = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        digits += text[i++];
        any = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        // A point counts as a number by itself, so "." and "-." parse as zero.
        any = true;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            digits += text[i++];
            --exponent;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool minus = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            minus = text[i++] == '-';
        std::int64_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i++] - '0');
            // Caps the typed exponent so that neither the int64 running value nor its sum with the
            // fraction count can overflow.
            if (value > 1000000000)
                return std::nullopt;
        }
        exponent += minus ? -value : value;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    out.magnitude = Decimal{Natural::FromDigits(digits), exponent}.Normalised();
    // Every zero gets exponent 0, so zeros read from different texts are equal field by field.
    if (out.magnitude.IsZero())
        out.magnitude.exponent = 0;
    return out;
}

// The extended value always comes from the digits through strtold, but p/q is kept only when both
// fit int64. A normalised mantissa of at most 18 digits and an exponent within ±18 keep q at most
// 10^18. 0.75 gives p = 75 and q = 100, which their gcd 25 reduces to 3/4.
Fraction FractionOf(const SignedDecimal& number) {
    const Decimal d = number.magnitude.Normalised();
    const std::string digits = d.mantissa.ToDigits();
    Fraction f;
    f.value = std::strtold(
        ((number.negative ? "-" : "") + digits + "e" + std::to_string(d.exponent)).c_str(),
        nullptr);
    if (d.mantissa.DigitCount() > 18 || d.exponent > 18 || d.exponent < -18) {
        f.exact = false;
        return f;
    }
    std::int64_t p = static_cast<std::int64_t>(std::strtoull(digits.c_str(), nullptr, 10));
    std::int64_t q = 1;
    for (std::int64_t k = 0; k < d.exponent; ++k) {
        // Stops before p * 10 could leave the int64 range; any p up to 10^17 still fits after
        // multiplying by 10.
        if (p > 100000000000000000) {
            f.exact = false;
            return f;
        }
        p *= 10;
    }
    for (std::int64_t k = 0; k < -d.exponent; ++k)
        q *= 10;
    const std::int64_t g = std::gcd(p, q);
    if (g > 1) {
        p /= g;
        q /= g;
    }
    f.p = number.negative ? -p : p;
    f.q = q;
    return f;
}

std::optional<int> ComparePower(const Decimal& a, const Fraction& e, const Decimal& y) {
    // Logarithms first, with a margin well above their error.
    long double errorA = 0, errorY = 0;
    const long double left = e.value * a.Log(&errorA);
    const long double right = y.Log(&errorY);
    const long double margin =
        std::fabs(e.value) * errorA + errorY + 2e-18L * (1 + std::fabs(left) + std::fabs(right));
    if (left - right > margin)
        return 1;
    if (right - left > margin)
        return -1;

    if (!e.exact)
        return std::nullopt;
    const Decimal base = a.Normalised();
    const Decimal target = y.Normalised();
    const std::uint64_t p = static_cast<std::uint64_t>(e.p < 0 ? -e.p : e.p);
    const std::uint64_t q = static_cast<std::uint64_t>(e.q);
    // A mantissa of 1 (a power of ten) stays 1 however high the power.
    const long double digits = static_cast<long double>(base.mantissa.DigitCount() - 1) * p +
                               static_cast<long double>(target.mantissa.DigitCount() - 1) * q;
    // The negated test also sends a NaN estimate to nullopt. The estimate is made in long double
    // so that p and q near 10^18 cannot wrap.
    if (!(digits <= kDigitBudget))
        return std::nullopt;
    // a^0 is 1 for any a > 0.
    if (e.p == 0)
        return Compare(Decimal::Whole(1), target);
    if (e.p > 0)
        return Compare(Power(base, p), Power(target, q));
    // a^(-p/q) against y is 1 against y^q a^p.
    return Compare(Decimal::Whole(1), Times(Power(target, q), Power(base, p)));
}

// Scales the guess to exactly 15 digits d, so 1.5 becomes 150000000000000 at place -14. It then
// tests the interval of values that round to d: a power below the lower midpoint moves d down, one
// at or above the upper midpoint moves it up, and otherwise d is the answer. At most eight steps
// are tried.
std::optional<Decimal> RoundedPower(const Decimal& a, const Fraction& e, const Decimal& guess) {
    constexpr std::uint64_t kLow = 100000000000000;  // 10^14
    constexpr std::uint64_t kHigh = kLow * 10;       // 10^15
    const Decimal g = guess.Normalised();
    const std::size_t digits = g.mantissa.DigitCount();
    if (g.IsZero() || digits > 15)
        return std::nullopt;
    std::uint64_t d = std::strtoull(g.mantissa.ToDigits().c_str(), nullptr, 10);
    std::int64_t place = g.exponent;
    for (std::size_t k = digits; k < 15; ++k) {
        d *= 10;
        --place;
    }
    // d * 10^place stands for every value from the midpoint below it (included)
    // to the midpoint above it (excluded).
    for (int tries = 0; tries < 8; ++tries) {
        // The midpoint below d is (d - 1/2) * 10^place, written as (2d - 1) * 5 * 10^(place - 1).
        // At d = 10^14 the digit below is 999999999999999 one place lower, so the midpoint is (2 *
        // 10^15 - 1) * 5 * 10^(place - 2).
        const Decimal below = d == kLow ? Decimal{Natural(2 * kHigh - 1).TimesSmall(5), place - 2}
                                        : Decimal{Natural(2 * d - 1).TimesSmall(5), place - 1};
        const Decimal above{Natural(2 * d + 1).TimesSmall(5), place - 1};
        const std::optional<int> low = ComparePower(a, e, below);
        if (!low)
            return std::nullopt;
        if (*low < 0) {
            // Stepping below 10^14 moves to the top 15-digit value one place lower, and stepping
            // up to 10^15 moves to 10^14 one place higher, so d always keeps 15 digits.
            if (--d < kLow) {
                d = kHigh - 1;
                --place;
            }
            continue;
        }
        const std::optional<int> high = ComparePower(a, e, above);
        if (!high)
            return std::nullopt;
        // A power exactly at the upper midpoint belongs to the digit above; this is rounding half
        // away from zero.
        if (*high >= 0) {
            if (++d == kHigh) {
                d = kLow;
                ++place;
            }
            continue;
        }
        return Decimal::Whole(d, place).Normalised();
    }
    return std::nullopt;
}

// Uses the floating root to find the one whole number that could be the root times 10^places, then
// settles it with exact comparisons. y = 1.9881, e = 2, places = 2 gives scaled 141 and a window
// of 139 to 143; 1.41^2 compares equal, so the answer is true. y = 2 gives 141.42, which is too
// far from 141, so the answer is false.
std::optional<bool> RootIsShortDecimal(const Decimal& y, const Fraction& e, int places) {
    // The root of zero is zero only for a positive exponent.
    if (y.IsZero())
        return e.value > 0;
    if (e.value == 0)
        return std::nullopt;
    const long double root = std::exp(y.Log() / e.value);
    const long double scaled = root * std::pow(10.0L, places);
    // Keeps the candidate and its window inside int64; a NaN or infinite scale also fails this
    // test.
    if (!(scaled < 9e18L))
        return std::nullopt;
    // The extended root is within a relative 1e-16 of the true one, with room
    // to spare; a whole number farther off than that is not the root.
    const long double slack = scaled * 1e-16L + 1e-6L;
    const long double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) > slack)
        return false;
    const long double width = std::ceil(scaled * 1e-16L) + 1;
    // Candidates start at 1 because ComparePower needs a positive base.
    std::int64_t lo = std::max<std::int64_t>(1, static_cast<std::int64_t>(nearest - width));
    std::int64_t hi = static_cast<std::int64_t>(nearest + width);
    // For a negative exponent the power falls as the base rises, so the sign of each comparison is
    // flipped to keep the search ascending.
    const int direction = e.value > 0 ? 1 : -1;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::optional<int> c =
            ComparePower(Decimal::Whole(static_cast<std::uint64_t>(mid), -places), e, y);
        if (!c)
            return std::nullopt;
        const int s = *c * direction;
        if (s == 0)
            return true;
        if (s < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return false;
}

}  // namespace radexo::exact
