#pragma once

#include "engine/Float4.h"

// The fast forms the filter's coefficients take at rates where its arithmetic is well conditioned (see
// TovrinFilter::usesStateSpace): float polynomials with no decision a loop over many samples could not
// make lane by lane, so the compiler runs several samples at once where a library call would be one call
// each. Each form states its error; tests/engine/FastMathTest.cpp sweeps it against double precision.
namespace FastMath
{
// Every form takes a vector of floats of any width (Float4, Float8) and works lane by lane; they are
// inlined wherever they are used, so that a caller compiled for wider vectors gets them at its width.
#define FAST_MATH_INLINE inline __attribute__ ((always_inline))

namespace detail
{
// The vector of 32-bit integers as wide as V.
template <typename V>
using IntegersOf = decltype (V{} < V{});

// log2 x for normal x > 0 in each lane: the exponent, plus log2 of the mantissa taken into
// [sqrt(1/2), sqrt(2)) as 2 / ln 2 · atanh t with t = (m - 1) / (m + 1), |t| <= 0.172, whose series is cut
// after t^9 (the rest is below 1e-9).
template <typename V>
FAST_MATH_INLINE V log2 (V x) noexcept
{
    using Integers = IntegersOf<V>;
    const auto bits = (Integers)x;
    const auto mantissa = (V)((bits & 0x007fffff) | 0x3f800000); // in [1, 2)
    const auto high = mantissa > 1.41421356f;                    // -1 where true
    const auto m = high ? mantissa * 0.5f : mantissa;
    const auto exponent = __builtin_convertvector(((bits >> 23) & 0xff) - 127 - high, V);

    const auto t = (m - 1.0f) / (m + 1.0f);
    const auto t2 = t * t;
    const auto series =
        t *
        (2.88539008f + t2 * (0.961796694f + t2 * (0.577078016f + t2 * (0.412198583f + t2 * 0.320598898f))));
    return exponent + series;
}

// 2^y for -125 <= y <= 1 in each lane: the nearest whole power of two times 2^f for the rest, |f| <= 0.5,
// by its Taylor series to f^7 (the rest is below 1e-8).
template <typename V>
FAST_MATH_INLINE V exp2 (V y) noexcept
{
    using Integers = IntegersOf<V>;
    const auto whole = __builtin_convertvector(y + (y < 0.0f ? -0.5f : 0.5f), Integers); // to nearest
    const auto f = y - __builtin_convertvector(whole, V);
    const auto p =
        1.0f + f * (0.693147181f +
                    f * (0.240226507f +
                         f * (0.0555041087f +
                              f * (0.00961812911f +
                                   f * (0.00133335581f + f * (0.000154035304f + f * 1.52527338e-5f))))));
    return (V)((Integers)p + whole * (1 << 23)); // whole is within -125 .. 1: no overflow
}
} // namespace detail

// x^k in each lane, for 0 <= x <= 1 and 1 <= k <= 8, as 2^(k · log2 x).
//
// Error: below 1e-7 absolute over the whole range, and below 6e-6 relative where the power is at least
// 1e-30 (the relative error grows towards tiny powers, as float rounds the exponent k · log2 x). 0 and 1
// come out exactly; where the power would lie below 2^-125 it is 0.
template <typename V>
FAST_MATH_INLINE V power (V x, float k) noexcept
{
    constexpr float smallestExponent = -125.0f;
    const auto normal = x > 1.0e-37f;
    const auto y = k * detail::log2 (normal ? x : 1.0f);
    const auto inRange = normal & (y > smallestExponent);
    // Lanes out of range take 2^0 on the way, so that every lane's arithmetic stays within its range.
    return inRange ? detail::exp2 (inRange ? y : 0.0f) : 0.0f;
}

inline float power (float x, float k) noexcept
{
    return power (Float4{} + x, k)[0];
}

// tan x as a ratio numerator / denominator in each lane, for 0 <= x <= pi / 4, both between 0.7 and 1:
// the sixth convergent of Lambert's continued fraction, x (945 - 105 x^2 + x^4) / (945 - 420 x^2 + 15 x^4).
// Leaving the division to the caller lets it share one division among everything it derives from the
// tangent.
//
// Error of the ratio: below 1.4e-8 relative in exact arithmetic, below 3e-7 in float.
template <typename T>
struct Ratio
{
    T numerator, denominator;
};

template <typename T>
FAST_MATH_INLINE Ratio<T> tangent (T x) noexcept
{
    const auto z = x * x;
    return {x * (1.0f + z * (-1.0f / 9.0f + z * (1.0f / 945.0f))),
            1.0f + z * (-4.0f / 9.0f + z * (1.0f / 63.0f))};
}
} // namespace FastMath

#undef FAST_MATH_INLINE
