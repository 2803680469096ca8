#include "engine/FastMath.h"
#include "engine/TovrinFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The cutoff curve's power against std::pow in double over the whole range the envelope takes, densely
// near both ends, where the two halves of the computation are at their least accurate.
TEST (FastMath, PowerStaysWithinItsErrorBoundOverTheWholeRange)
{
    constexpr auto k = TovrinFilter::curveExponent;
    double largestAbsolute = 0.0, largestRelative = 0.0;
    const auto check = [&] (float x)
    {
        const auto exact = std::pow ((double)x, (double)k);
        const auto fast = (double)FastMath::power (x, k);
        const auto error = std::abs (fast - exact);
        largestAbsolute = std::max (largestAbsolute, error);
        if (exact >= 1.0e-30)
            largestRelative = std::max (largestRelative, error / exact);
        else
            ASSERT_LE (fast, 1.0e-30) << x;
    };

    for (int i = 0; i <= 1 << 20; ++i)
        check ((float)i / (float)(1 << 20));
    for (float x = 1.0f; x > 1.0e-38f; x *= 0.999f)
        check (x);
    for (auto x = 1.0f; x > 0.999f; x = std::nextafter (x, 0.0f))
        check (x);

    EXPECT_LT (largestAbsolute, 1.0e-7);
    EXPECT_LT (largestRelative, 6.0e-6);
    EXPECT_EQ (FastMath::power (0.0f, k), 0.0f);
    EXPECT_EQ (FastMath::power (1.0f, k), 1.0f);
    EXPECT_EQ (FastMath::power (1.0e-40f, k), 0.0f); // below the smallest normal float
}

// Each lane of a vector computes what the same value computes alone.
TEST (FastMath, PowerWorksLaneByLane)
{
    const Float4 x{0.0f, 0.25f, 0.5f, 1.0f};
    const auto powers = FastMath::power (x, 2.0f);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (powers[lane], FastMath::power (x[lane], 2.0f)) << lane;
    EXPECT_NEAR (powers[1], 0.0625f, 1.0e-8f);
}

// The tangent's ratio in float against std::tan in double over 0 .. pi/4, where the filter takes it (above,
// through tan x = 1 / tan (pi/2 - x)).
TEST (FastMath, TangentRatioStaysWithinItsErrorBound)
{
    double largest = 0.0;
    constexpr int steps = 1 << 16;
    for (int i = 0; i <= steps; ++i)
    {
        const auto x = (float)(0.78539816339744831 * i / steps);
        const auto ratio = FastMath::tangent (x);
        const auto exact = std::tan ((double)x);
        if (exact > 0.0)
            largest =
                std::max (largest, std::abs ((double)ratio.numerator / ratio.denominator - exact) / exact);
    }
    EXPECT_LT (largest, 3.0e-7);
    EXPECT_EQ (FastMath::tangent (0.0f).numerator, 0.0f);
}
