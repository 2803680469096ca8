/*
 * Holds tanAsFloat to the exact float obtained by rounding std::tan's double result. Three tests
 * feed it filter angles, random angles and special values, and each compares through sameFloat.
 * The first two count mismatches, so a failing run reports one total instead of millions of lines.
 */
#include "engine/FloatTan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>

namespace
{
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

float floatOf (std::uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

bool sameFloat (float a, float b)
{
    // Comparing bits tells -0.0f from 0.0f, which == would not; two NaNs match whatever their
    // payloads.
    return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b));
}
} // namespace

TEST (FloatTan, EqualsTheLibraryTangentForEveryCutoffSampled)
{
    // The filter's prewarping angle for cutoffs from 1 Hz to 1 Hz below half the sample rate; roughly
    // every tenth float of that range and both ends.
    for (const auto sampleRate : {44100.0, 48000.0, 96000.0})
    {
        const auto top = (float)(sampleRate * 0.5 - 1.0);
        int mismatches = 0;
        long checked = 0;
        const auto check = [&] (float cutoff)
        {
            const auto x = 3.141592653589793 * cutoff / sampleRate;
            if (!sameFloat (tanAsFloat (x), (float)std::tan (x)))
                ++mismatches;
            ++checked;
        };

        // Bit patterns of positive floats ascend with their values, so adding 11 moves on 11
        // representable floats. From 1 to 22049 Hz that gives about 10.9 million cutoffs, just
        // over the minimum expected below.
        for (auto bits = bitsOf (1.0f); bits < bitsOf (top); bits += 11)
            check (floatOf (bits));
        check (1.0f);
        check (top);

        EXPECT_EQ (mismatches, 0) << "at " << sampleRate << " Hz";
        EXPECT_GT (checked, 10000000L);
    }
}

TEST (FloatTan, EqualsTheLibraryTangentAcrossTheQuarterCircle)
{
    // Random angles, dense near 0, near pi/4 where the evaluation switches, and near pi/2.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const auto halfPi = 1.5707963267948966;
    int mismatches = 0;
    for (int i = 0; i < 3000000; ++i)
    {
        // One draw serves whichever range i selects; when i % 4 is 0, x stays uniform over the
        // quarter circle.
        const auto u = unit (random);
        double x = u * halfPi;
        if (i % 4 == 1)
            x = std::ldexp (u, -(i % 40)); // small angles
        else if (i % 4 == 2)
            x = halfPi / 2 + (u - 0.5) * 1.0e-6;
        else if (i % 4 == 3)
            x = halfPi - std::ldexp (u, -(i % 30) - 1);

        if (!sameFloat (tanAsFloat (x), (float)std::tan (x)))
            ++mismatches;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (FloatTan, AnglesOutsideTheQuarterCircleAreLeftToTheLibrary)
{
    // Infinity gives NaN, and the two zeros must keep their signs.
    for (const auto x : {0.0, -0.0, -0.5, 1.5707963267948966, 2.0, 1.0e300, std::nan (""), (double)INFINITY})
        EXPECT_TRUE (sameFloat (tanAsFloat (x), (float)std::tan (x))) << x;
}
