// NumberText: reading and printing numbers (the arithmetic, powers and
// roundings are in number_arithmetic.cpp).
//
// Reading gathers the significant digits of the text and scales them by a power
// of ten. Short inputs take an exact fast path (at most 19 digits and a power of
// ten that is itself exact in 80 bits, so the single multiplication or division
// rounds once); everything else is handed, in a canonical digits-and-exponent
// form, to the C library's correctly rounded strtold. Either way the result is
// the correctly rounded value of the whole text, however many digits it has and
// however large its intermediate powers of ten would be.
//
// Printing works on the exact binary value m * 2^e: the decimal exponent and
// the 15 rounded digits are guessed in floating point and then confirmed by
// exact integer comparisons (128-bit where the numbers fit, a small big integer
// elsewhere), so every printed digit is the exact value's digit.
#include "core/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace radexo {

namespace {

__extension__ typedef unsigned __int128 U128;

// The rejected text as a message quotes it: whole when short, else its first
// 40 characters and "…", so a pasted megabyte never fills an error box.
void AppendQuotedText(std::string& message, std::string_view text) {
    constexpr int kQuotedCharacters = 40;
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is no UTF-8 continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
            ++characters > kQuotedCharacters) {
            message += text.substr(0, i);
            message += "…";
            return;
        }
    }
    message += text;
}

[[noreturn]] void ThrowRealError(std::string_view text) {
    std::string message = "'";
    AppendQuotedText(message, text);
    message += "' is not a valid floating point value";
    throw NumberError(message);
}

[[noreturn]] void ThrowWholeError(std::string_view text) {
    std::string message = "'";
    AppendQuotedText(message, text);
    message += "' is not a valid integer value";
    throw NumberError(message);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that are exact in the 64-bit significand of a Real (10^27 =
// 2^27 * 5^27 and 5^27 < 2^64).
constexpr int kMaxExactPow10 = 27;
constexpr Real kExactPow10[kMaxExactPow10 + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

// More significant digits than this cannot change how a Real rounds once a
// nonzero marker digit stands in for all that were dropped (the exact midpoint
// between two neighbouring Reals has fewer significant digits than this).
constexpr std::size_t kMaxKeptDigits = 12000;

// Beyond this decimal exponent the kept digits are certainly out of range (or
// certainly zero); clamping keeps the canonical text short.
constexpr long long kExponentClamp = 100000;

// Leading spaces (code 32 only) and an optional sign, as both readers take
// them; gives whether the sign was a minus.
bool SkipSpacesAndSign(const char*& p, const char* end) {
    while (p != end && *p == ' ')
        ++p;
    if (p != end && (*p == '+' || *p == '-'))
        return *p++ == '-';
    return false;
}

}  // namespace

Real TextToReal(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();

    const bool negative = SkipSpacesAndSign(p, end);

    // Mantissa: digits, optionally "." and digits; at least one character.
    const char* const mantissaBegin = p;
    std::uint64_t leading = 0;    // the first 19 significant digits
    int leadingCount = 0;         // how many significant digits are in `leading`
    long long droppedDigits = 0;  // significant digits after those 19
    bool droppedNonzero = false;
    long long fractionDigits = 0;
    bool seenSeparator = false;
    for (; p != end; ++p) {
        char c = *p;
        if (IsDigit(c)) {
            unsigned d = static_cast<unsigned>(c - '0');
            if (seenSeparator)
                ++fractionDigits;
            if (leadingCount < 19) {
                if (leadingCount > 0 || d != 0) {
                    leading = leading * 10 + d;
                    ++leadingCount;
                }
            } else {
                ++droppedDigits;
                droppedNonzero |= d != 0;
            }
        } else if (c == '.' && !seenSeparator) {
            seenSeparator = true;
        } else {
            break;
        }
    }
    const char* const mantissaEnd = p;
    if (mantissaEnd == mantissaBegin)
        ThrowRealError(text);

    // Exponent: digits are taken while the exponent so far is below 500.
    long long exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        while (p != end && IsDigit(*p) && exponent < 500) {
            exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        ThrowRealError(text);

    Real value;
    // The value is leading * 10^scale, plus dropped digits' contribution.
    long long scale = exponent - fractionDigits + droppedDigits;
    if (leading == 0) {
        value = 0;
    } else if (!droppedNonzero && scale >= -kMaxExactPow10 && scale <= kMaxExactPow10) {
        Real l = static_cast<Real>(leading);
        value = scale >= 0 ? l * kExactPow10[scale] : l / kExactPow10[-scale];
    } else {
        // Canonical form: significant digits without separator, then "e" and the
        // power of ten of the last kept digit. It lives on the stack: at most
        // kMaxKeptDigits digits, a marker digit and the exponent.
        char canonical[kMaxKeptDigits + 32];
        std::size_t kept = 0;
        bool started = false;
        long long digitsAfterKept = 0;
        bool nonzeroAfterKept = false;
        for (const char* q = mantissaBegin; q != mantissaEnd; ++q) {
            char c = *q;
            if (!IsDigit(c) || (!started && c == '0'))
                continue;
            started = true;
            if (kept < kMaxKeptDigits) {
                canonical[kept++] = c;
            } else {
                ++digitsAfterKept;
                nonzeroAfterKept |= c != '0';
            }
        }
        long long power = exponent - fractionDigits + digitsAfterKept;
        if (nonzeroAfterKept) {
            canonical[kept++] = '1';
            --power;
        }
        if (power > kExponentClamp)
            power = kExponentClamp;
        if (power < -kExponentClamp)
            power = -kExponentClamp;
        std::snprintf(canonical + kept, 32, "e%lld", power);
        value = std::strtold(canonical, nullptr);
        if (std::isinf(value))
            ThrowRealError(text);
    }
    if (std::isinf(value) || std::isnan(value))
        ThrowRealError(text);
    return negative ? -value : value;
}

Whole TextToWhole(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = SkipSpacesAndSign(p, end);
    bool hex = false;
    if (p != end && (*p == '$' || *p == 'x' || *p == 'X')) {
        hex = true;
        ++p;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        hex = true;
        p += 2;
    }
    if (p == end)
        ThrowWholeError(text);
    if (hex) {
        std::uint32_t pattern = 0;
        int count = 0;
        for (; p != end; ++p) {
            char c = *p;
            unsigned d;
            if (IsDigit(c)) {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                ThrowWholeError(text);
            }
            if (++count > 8)
                ThrowWholeError(text);
            pattern = (pattern << 4) | d;
        }
        if (negative)
            pattern = 0u - pattern;
        return static_cast<Whole>(pattern);
    }
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    for (; p != end; ++p) {
        if (!IsDigit(*p))
            ThrowWholeError(text);
        magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
        if (magnitude > limit)
            ThrowWholeError(text);
    }
    return negative ? static_cast<Whole>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<Whole>(magnitude);
}

std::string WholeToText(Whole value) {
    return std::to_string(value);
}

// ---- printing ---------------------------------------------------------------

namespace {

// A non-negative integer of up to kLimbs 32-bit limbs, least significant first;
// large enough for the exact comparisons at the extremes of the Real range.
class BigNum {
public:
    static constexpr int kLimbs = 420;

    BigNum() = default;
    explicit BigNum(std::uint64_t v) { Set(v); }
    BigNum(const BigNum& other) : size_(other.size_) {
        std::memcpy(limbs_, other.limbs_, sizeof(std::uint32_t) * size_);
    }
    BigNum& operator=(const BigNum& other) {
        size_ = other.size_;
        std::memcpy(limbs_, other.limbs_, sizeof(std::uint32_t) * size_);
        return *this;
    }

    void Set(std::uint64_t v) {
        limbs_[0] = static_cast<std::uint32_t>(v);
        limbs_[1] = static_cast<std::uint32_t>(v >> 32);
        size_ = limbs_[1] ? 2 : (limbs_[0] ? 1 : 0);
    }

    void Mul(std::uint64_t f) {
        U128 carry = 0;
        for (int i = 0; i < size_; ++i) {
            U128 t = static_cast<U128>(limbs_[i]) * f + carry;
            limbs_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        while (carry) {
            limbs_[size_++] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }

    void MulPow5(int k) {
        constexpr std::uint64_t kPow5_27 = 7450580596923828125ull;  // 5^27 < 2^63
        for (; k >= 27; k -= 27)
            Mul(kPow5_27);
        std::uint64_t f = 1;
        for (; k > 0; --k)
            f *= 5;
        if (f != 1)
            Mul(f);
    }

    void ShiftLeft(int bits) {
        if (size_ == 0 || bits == 0)
            return;
        int words = bits / 32, rest = bits % 32;
        if (rest) {
            std::uint32_t carry = 0;
            for (int i = 0; i < size_; ++i) {
                std::uint32_t v = limbs_[i];
                limbs_[i] = (v << rest) | carry;
                carry = v >> (32 - rest);
            }
            if (carry)
                limbs_[size_++] = carry;
        }
        if (words) {
            std::memmove(limbs_ + words, limbs_, sizeof(std::uint32_t) * size_);
            std::memset(limbs_, 0, sizeof(std::uint32_t) * words);
            size_ += words;
        }
    }

    friend int Compare(const BigNum& a, const BigNum& b) {
        if (a.size_ != b.size_)
            return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    std::uint32_t limbs_[kLimbs];
    int size_ = 0;
};

int BitLength(U128 v) {
    std::uint64_t hi = static_cast<std::uint64_t>(v >> 64);
    if (hi)
        return 128 - __builtin_clzll(hi);
    std::uint64_t lo = static_cast<std::uint64_t>(v);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

constexpr std::uint64_t kPow5[28] = {
    1ull,
    5ull,
    25ull,
    125ull,
    625ull,
    3125ull,
    15625ull,
    78125ull,
    390625ull,
    1953125ull,
    9765625ull,
    48828125ull,
    244140625ull,
    1220703125ull,
    6103515625ull,
    30517578125ull,
    152587890625ull,
    762939453125ull,
    3814697265625ull,
    19073486328125ull,
    95367431640625ull,
    476837158203125ull,
    2384185791015625ull,
    11920928955078125ull,
    59604644775390625ull,
    298023223876953125ull,
    1490116119384765625ull,
    7450580596923828125ull,
};

// Exact comparisons of 2 * m * 2^e * 10^q with integers k below 2^52. With
// 10^q = 2^q * 5^q and s = e + q + 1 the two sides are the integers
//   m * 5^max(q,0) << max(s,0)   and   k * 5^max(-q,0) << max(-s,0).
class ScaledValue {
public:
    ScaledValue(std::uint64_t m, int e, int q) {
        int s = e + q + 1;
        leftShift_ = s > 0 ? s : 0;
        rightShift_ = s < 0 ? -s : 0;
        int p5Left = q > 0 ? q : 0;
        int p5Right = q < 0 ? -q : 0;
        if (p5Left <= 27 && p5Right <= 27) {
            U128 left = static_cast<U128>(m) * kPow5[p5Left];
            if (BitLength(left) + leftShift_ <= 127 &&
                BitLength(kPow5[p5Right]) + 52 + rightShift_ <= 127) {
                small_ = true;
                smallLeft_ = left << leftShift_;
                smallRightFactor_ = kPow5[p5Right];
                return;
            }
        }
        left_.Set(m);
        left_.MulPow5(p5Left);
        left_.ShiftLeft(leftShift_);
        rightFactor_.Set(1);
        rightFactor_.MulPow5(p5Right);
    }

    // The sign of (2 * m * 2^e * 10^q - k).
    int CompareWith(std::uint64_t k) const {
        if (small_) {
            U128 right = (smallRightFactor_ * k) << rightShift_;
            return smallLeft_ < right ? -1 : (smallLeft_ > right ? 1 : 0);
        }
        BigNum right = rightFactor_;
        right.Mul(k);
        right.ShiftLeft(rightShift_);
        return Compare(left_, right);
    }

private:
    bool small_ = false;
    U128 smallLeft_ = 0, smallRightFactor_ = 0;
    int leftShift_ = 0, rightShift_ = 0;
    BigNum left_, rightFactor_;
};

constexpr std::uint64_t kDigits15Low = 100000000000000ull;    // 10^14
constexpr std::uint64_t kDigits15High = 1000000000000000ull;  // 10^15

// An approximation of v * 10^q for v a finite positive Real and the q that
// brings it near 10^15; only its first few digits need be right.
Real ApproximateScaled(Real v, int q) {
    if (q >= 0 && q <= kMaxExactPow10)
        return v * kExactPow10[q];
    if (q < 0 && q >= -kMaxExactPow10)
        return v / kExactPow10[-q];
    if (q > 4000) {
        v *= std::pow(10.0L, static_cast<Real>(q - 4000));
        q = 4000;
    }
    return v * std::pow(10.0L, static_cast<Real>(q));
}

// The nearest integer to a Real in [0, 2^62], without a change of the x87
// rounding mode: adding 2^63 leaves the integer in the significand's low bits.
std::uint64_t NearestWhole(Real v) {
    Real shifted = v + 0x1p63L;
    std::uint64_t significand;
    std::memcpy(&significand, &shifted, sizeof significand);
    return significand - (1ull << 63);
}

struct Decoded {
    bool negative;
    int exponentField;
    std::uint64_t significand;
};

Decoded Decode(Real value) {
    unsigned char bytes[sizeof(Real)];
    std::memcpy(bytes, &value, sizeof(Real));
    Decoded d;
    std::memcpy(&d.significand, bytes, 8);
    std::uint16_t se;
    std::memcpy(&se, bytes + 8, 2);
    d.negative = (se & 0x8000) != 0;
    d.exponentField = se & 0x7fff;
    return d;
}

}  // namespace

std::string RealToText(Real value) {
    Decoded d = Decode(value);
    if (d.exponentField == 0x7fff) {
        if ((d.significand << 1) == 0)
            return d.negative ? "-INF" : "INF";
        return "NAN";
    }
    if (d.significand == 0)
        return "0";

    // The exact value is m * 2^e.
    std::uint64_t m = d.significand;
    int e = (d.exponentField == 0 ? 1 : d.exponentField) - 16383 - 63;
    int tz = __builtin_ctzll(m);
    m >>= tz;
    e += tz;
    Real magnitude = std::fabs(value);
    if (d.exponentField != 0 && (d.significand >> 63) == 0) {
        // An unnormal pattern: take its mathematical value.
        magnitude = std::ldexp(static_cast<Real>(m), e);
    }

    // Decimal exponent E with 10^(E-1) <= |value| < 10^E, guessed from the
    // binary exponent and then confirmed exactly; q = 15 - E brings the value
    // into [10^14, 10^15).
    int bits = 64 - __builtin_clzll(m) + e;  // 2^(bits-1) <= |value| < 2^bits
    // floor((bits - 1) * log10(2)) + 1, within one of the truth, in integers:
    // converting an x87 value to an integer switches the rounding mode twice,
    // which costs more than the rest of the fast path.
    int decimalExponent = (((bits - 1) * 78913) >> 18) + 1;
    for (;;) {
        ScaledValue scaled(m, e, 15 - decimalExponent);
        if (scaled.CompareWith(2 * kDigits15Low) < 0) {
            --decimalExponent;
            continue;
        }
        if (scaled.CompareWith(2 * kDigits15High) >= 0) {
            ++decimalExponent;
            continue;
        }
        // The 15 digits rounded half up: D with 2D-1 <= 2 v 10^q < 2D+1.
        Real approx = ApproximateScaled(magnitude, 15 - decimalExponent);
        std::uint64_t digits = NearestWhole(approx);
        if (digits < kDigits15Low)
            digits = kDigits15Low;
        if (digits > kDigits15High)
            digits = kDigits15High;
        while (scaled.CompareWith(2 * digits - 1) < 0)
            --digits;
        while (scaled.CompareWith(2 * digits + 1) >= 0)
            ++digits;
        if (digits == kDigits15High) {
            digits = kDigits15Low;
            ++decimalExponent;
        }

        char buffer[16];
        for (int i = 14; i >= 0; --i) {
            buffer[i] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
        int count = 15;
        while (count > 1 && buffer[count - 1] == '0')
            --count;

        std::string out;
        out.reserve(32);
        if (d.negative)
            out += '-';
        const int E = decimalExponent;
        if (E > 15 || E < -3) {
            out += buffer[0];
            if (count > 1) {
                out += '.';
                out.append(buffer + 1, count - 1);
            }
            out += 'E';
            int shown = E - 1;
            if (shown < 0) {
                out += '-';
                shown = -shown;
            }
            out += std::to_string(shown);
        } else if (E <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-E), '0');
            out.append(buffer, count);
        } else {
            if (count <= E) {
                out.append(buffer, count);
                out.append(static_cast<std::size_t>(E - count), '0');
            } else {
                out.append(buffer, E);
                out += '.';
                out.append(buffer + E, count - E);
            }
        }
        return out;
    }
}

}  // namespace radexo
