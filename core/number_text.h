// NumberText: every conversion between text and numbers, and the powers and
// roundings every calculation uses. Reals are 80-bit x87 long doubles; results
// are narrowed to double only where a caller asks. Failures are thrown as
// NumberError carrying the exact message the error box shows (without the
// final period, which the box adds); nothing reports failure through a result.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace radexo {

using Real = long double;
using Whole = std::int32_t;

class NumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The messages of arithmetic failures.
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kOverflow = "Floating point overflow";

Real TextToReal(std::string_view text);
Whole TextToWhole(std::string_view text);
std::string RealToText(Real value);
std::string WholeToText(Whole value);

Real RaisePower(Real base, Real exponent);
Real WholePower(Real base, Whole exponent);

Real WholePart(Real value);
// Whether half the value has no fraction: an even whole number, negative ones
// and zero included, in extended precision.
bool IsEvenWhole(Real value);
std::int64_t RoundToWhole(Real value);
Whole CeilToWhole(Real value);
Whole FloorToWhole(Real value);
double NarrowToDouble(Real value);

// Checked extended-precision arithmetic for callers that compute with reals:
// an invalid operation, a division by zero or an overflow throws NumberError.
Real Add(Real a, Real b);
Real Subtract(Real a, Real b);
Real Multiply(Real a, Real b);
Real Divide(Real a, Real b);

}  // namespace radexo
