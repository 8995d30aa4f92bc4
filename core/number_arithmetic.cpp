// NumberText's arithmetic: the checked operations, powers and roundings. Each
// detects its failures by explicit checks on operands and results and throws
// the one NumberError type with the exact message; reading and printing
// numbers live in number_text.cpp.
#include <cmath>
#include <cstdint>

#include "core/number_text.h"

namespace radexo {

// ---- checked arithmetic -----------------------------------------------------

namespace {

Real Checked(Real result, Real a, Real b) {
    if (std::isnan(result))
        throw NumberError(kInvalidOperation);
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) {
        throw NumberError(kOverflow);
    }
    return result;
}

}  // namespace

Real Add(Real a, Real b) {
    return Checked(a + b, a, b);
}
Real Subtract(Real a, Real b) {
    return Checked(a - b, a, b);
}
Real Multiply(Real a, Real b) {
    return Checked(a * b, a, b);
}

Real Divide(Real a, Real b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            throw NumberError(kInvalidOperation);
        throw NumberError(kDivisionByZero);
    }
    return Checked(a / b, a, b);
}

// ---- powers -----------------------------------------------------------------

Real WholePower(Real base, Whole exponent) {
    std::uint32_t bits = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent)
                                      : static_cast<std::uint32_t>(exponent);
    Real result = 1;
    Real running = base;
    while (bits != 0) {
        if (bits & 1u)
            result = Multiply(result, running);
        bits >>= 1;
        if (bits != 0)
            running = Multiply(running, running);
    }
    if (exponent < 0)
        result = Divide(1, result);
    return result;
}

Real RaisePower(Real base, Real exponent) {
    if (std::isnan(base) || std::isnan(exponent))
        throw NumberError(kInvalidOperation);
    if (exponent == 0)
        return 1;
    if (base == 0 && exponent > 0)
        return 0;
    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0L) {
        return WholePower(base, static_cast<Whole>(exponent));
    }
    if (base < 0)
        throw NumberError(kInvalidOperation);
    if (base == 0)
        throw NumberError(kDivisionByZero);
    // e^(exponent * ln base); the library's extended power keeps the last bits
    // that a separate logarithm and exponential would lose.
    return Checked(std::pow(base, exponent), base, exponent);
}

// ---- roundings --------------------------------------------------------------

Real WholePart(Real value) {
    return std::trunc(value);
}

bool IsEvenWhole(Real value) {
    const Real half = value / 2;
    return half == WholePart(half);
}

std::int64_t RoundToWhole(Real value) {
    if (std::isnan(value))
        throw NumberError(kInvalidOperation);
    Real r = std::nearbyint(value);  // the default mode: nearest, ties to even
    if (std::fabs(r) >= 9223372036854775808.0L)
        throw NumberError(kInvalidOperation);
    return static_cast<std::int64_t>(r);
}

namespace {

Whole ToWhole(Real truncated) {
    if (!(truncated >= -2147483648.0L && truncated <= 2147483647.0L)) {
        throw NumberError(kInvalidOperation);
    }
    return static_cast<Whole>(truncated);
}

}  // namespace

Whole CeilToWhole(Real value) {
    Real t = std::trunc(value);
    if (value - t > 0)
        t += 1;
    return ToWhole(t);
}

Whole FloorToWhole(Real value) {
    Real t = std::trunc(value);
    if (value - t < 0)
        t -= 1;
    return ToWhole(t);
}

double NarrowToDouble(Real value) {
    if (std::isnan(value))
        throw NumberError(kInvalidOperation);
    double narrowed = static_cast<double>(value);
    if (std::isinf(narrowed) && std::isfinite(value))
        throw NumberError(kOverflow);
    return narrowed;
}

}  // namespace radexo
