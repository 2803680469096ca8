#include "engine/TovrinFilter.h"

#include <gtest/gtest.h>

TEST (TovrinFilter, CutoffStaysBetweenOneHertzAndJustBelowHalfTheSampleRate)
{
    struct Case
    {
        double raw, sampleRate;
        float expected;
    };
    const Case cases[] = {
        {22000.0, 48000.0, 22000.0f}, // N = 23999
        {22000.0, 32000.0, 15999.0f}, // N = 15999
        {22000.0, 40000.0, 19999.0f}, // N = 19999
        {30000.0, 96000.0, 22000.0f}, // never above the top of the range
        {20.0, 48000.0, 20.0f},       {1.5, 48000.0, 1.5f},  {1.0, 48000.0, 1.0f},
        {0.5, 48000.0, 1.0f},         {0.05, 48000.0, 1.0f}, {-300.0, 48000.0, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ (TovrinFilter::limitCutoff (c.raw, c.sampleRate), c.expected)
            << c.raw << " at " << c.sampleRate;
}

TEST (TovrinFilter, ResonanceRunsFromBaseTowardsTheEndOfItsRange)
{
    struct Case
    {
        float res, resMod, envelope, expected;
    };
    const Case cases[] = {
        {0.1f, 0.0f, 1.0f, 1.09f},   // the default resonance, unmodulated
        {1.0f, -1.0f, 1.0f, 0.1f},   // pulled to the bottom
        {0.0f, 1.0f, 1.0f, 10.0f},   // pushed to the top
        {0.5f, 1.0f, 0.5f, 7.525f},  // q = 0.5 + 0.5 x 0.5 = 0.75
        {0.5f, -1.0f, 0.5f, 2.575f}, // q = 0.5 - 0.5 x 0.5 = 0.25
        {0.2f, 0.5f, 0.0f, 2.08f},   // no envelope, no modulation
    };
    for (const auto& c : cases)
        EXPECT_NEAR (TovrinFilter::resonanceFor (c.res, c.resMod, c.envelope), c.expected, 1.0e-5f)
            << c.res << ", " << c.resMod << ", " << c.envelope;
}
