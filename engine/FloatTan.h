#pragma once

#include <cmath>

// (float) std::tan (x) for an angle 0 < x < pi / 2, as the filter's prewarping needs it on every sample
// the cutoff moves, nearly always without calling std::tan.
//
// A rational approximation t of tan x is computed first: the eighth convergent of Lambert's continued
// fraction on 0..pi/4 (beyond pi/4 through tan x = 1 / tan (pi/2 - x)), whose relative error there is
// below 1e-15, truncation and roundings together. Whenever every value within 1e-12 of t, a margin far
// beyond that error and beyond std::tan's own (under one unit in the last place), rounds to the same float,
// that float is what (float) std::tan (x) gives: rounding to float never reverses order. Otherwise, about
// once in tens of thousands of calls, std::tan decides.
// The float tanAsFloat gives for x whenever certain comes back true (never for an angle outside
// 0 < x < pi / 2). It decides nothing on the way, so a loop over many angles keeps many in flight.
inline float tanAsFloatEstimate (double x, bool& certain) noexcept
{
    constexpr double halfPiHigh = 1.5707963267948966;   // the double nearest to pi / 2
    constexpr double halfPiLow = 6.123233995736766e-17; // pi / 2 - halfPiHigh
    constexpr double quarterPi = 0.7853981633974483;

    // halfPiHigh - x is exact for x from pi/4 on; adding the low part keeps pi / 2 - x accurate near pi / 2.
    const auto reflected = x > quarterPi;
    const auto y = reflected ? (halfPiHigh - x) + halfPiLow : x;
    const auto z = y * y;
    const auto p = y * (1.0 + z * (-2.0 / 15.0 + z * (2.0 / 585.0 + z * (-4.0 / 225225.0))));
    const auto q = 1.0 + z * (-7.0 / 15.0 + z * (1.0 / 39.0 + z * (-2.0 / 6435.0 + z * (1.0 / 2027025.0))));
    const auto t = (reflected ? q : p) / (reflected ? p : q);

    constexpr double margin = 1.0e-12;
    const auto low = (float)(t * (1.0 - margin));
    const auto high = (float)(t * (1.0 + margin));
    certain = (x > 0.0) & (x < halfPiHigh) & (low == high);
    return low;
}

// (float) std::tan (x): the estimate where it is certain, std::tan otherwise.
inline float tanAsFloat (double x) noexcept
{
    bool certain = false;
    const auto estimate = tanAsFloatEstimate (x, certain);
    return certain ? estimate : (float)std::tan (x);
}
