#include "core/negative_power.h"

#include <bit>
#include <cstdint>

namespace radexo {

namespace {

// The power of two in a decimal text's exact value: that of its digits with
// their trailing zeros dropped (read modulo 2^64), plus the power of ten the
// text scales them by, since 10^j holds 2^j.
struct TwoPower {
    enum class Kind { Zero, Exact, AtLeast, Unreadable };
    Kind kind = Kind::Unreadable;
    std::int64_t value = 0;  // exact, or a lower bound for AtLeast
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the text as the number text rules do: spaces, an optional sign,
// digits with at most one point (at least one character of them), an
// optional exponent letter with an optional sign and digits taken while the
// exponent is below 500, then spaces and the end.
TwoPower TwoPowerOf(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;

    const std::size_t mantissaBegin = i;
    std::uint64_t digitsMod = 0;      // the digits read so far, modulo 2^64
    std::uint64_t pendingZeros = 0;   // zeros after the last nonzero digit
    std::int64_t fractionDigits = 0;  // digits after the point
    bool nonzero = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            if (seenPoint)
                ++fractionDigits;
            if (c == '0') {
                ++pendingZeros;
                continue;
            }
            // The zeros before this digit belong to the digits after all.
            for (; pendingZeros > 0; --pendingZeros)
                digitsMod *= 10;
            digitsMod = digitsMod * 10 + static_cast<std::uint64_t>(c - '0');
            nonzero = true;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (i == mantissaBegin)
        return {};

    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        while (i < n && IsDigit(text[i]) && exponent < 500)
            exponent = exponent * 10 + (text[i++] - '0');
        if (negative)
            exponent = -exponent;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return {};

    if (!nonzero)
        return {TwoPower::Kind::Zero, 0};
    const std::int64_t scale = exponent - fractionDigits + static_cast<std::int64_t>(pendingZeros);
    if (digitsMod == 0)  // the digits hold 2^64 or more
        return {TwoPower::Kind::AtLeast, 64 + scale};
    return {TwoPower::Kind::Exact, std::countr_zero(digitsMod) + scale};
}

}  // namespace

NegativePowerSign SignOfNegativePower(std::string_view exponent) {
    const TwoPower v = TwoPowerOf(exponent);
    switch (v.kind) {
        case TwoPower::Kind::Zero:
            return NegativePowerSign::Positive;
        case TwoPower::Kind::Exact:
            return v.value < 0    ? NegativePowerSign::NotReal
                   : v.value == 0 ? NegativePowerSign::Negative
                                  : NegativePowerSign::Positive;
        case TwoPower::Kind::AtLeast:
            return v.value > 0 ? NegativePowerSign::Positive : NegativePowerSign::Unknown;
        case TwoPower::Kind::Unreadable:
            break;
    }
    return NegativePowerSign::Unknown;
}

NegativePowerSign SignOfNegativeRoot(std::string_view index) {
    const TwoPower v = TwoPowerOf(index);
    switch (v.kind) {
        case TwoPower::Kind::Zero:
            return NegativePowerSign::NotReal;
        case TwoPower::Kind::Exact:
            return v.value > 0    ? NegativePowerSign::NotReal
                   : v.value == 0 ? NegativePowerSign::Negative
                                  : NegativePowerSign::Positive;
        case TwoPower::Kind::AtLeast:
            return v.value > 0 ? NegativePowerSign::NotReal : NegativePowerSign::Unknown;
        case TwoPower::Kind::Unreadable:
            break;
    }
    return NegativePowerSign::Unknown;
}

}  // namespace radexo
