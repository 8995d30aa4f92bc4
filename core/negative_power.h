// The sign of a power or root of a negative number, decided on the second
// operand exactly as written. An exponent or index written as a decimal is
// the fraction a / 10^k; with v the power of two in that fraction (the power
// of two in a, less k):
//
// - a negative base raised to it has a real value only when the fraction in
//   lowest terms has an odd denominator (v >= 0); the value is negative when
//   its numerator is odd too (v == 0) and positive when it is even (v > 0);
// - the root of that index is the power 1 / (a / 10^k) = 10^k / a, so there
//   v changes sign: a real root only for v <= 0, negative for v == 0,
//   positive for v < 0.
//
// So (-8)^(2/3) is 4, the root of index 1.5 of -8, and (-8)^2.5 has no real
// value, while (-32)^0.2 is -2. Zero counts as an even exponent (the power is
// 1) and as an index without a root. The magnitude of the value is the
// caller's to work out; this says only which sign it takes, or that there is
// no real value.
#pragma once

#include <string_view>

namespace radexo {

enum class NegativePowerSign {
    Negative,  // the value is minus the power of the magnitude
    Positive,  // the value is the power of the magnitude
    NotReal,   // no real value
    Unknown,   // a text this reader does not take, or too long to decide
};

// For a negative base and an exponent written `exponent`.
NegativePowerSign SignOfNegativePower(std::string_view exponent);
// For a negative radicand and a root index written `index`.
NegativePowerSign SignOfNegativeRoot(std::string_view index);

}  // namespace radexo
