#include "engine/SmoothingScan.h"
#include "engine/PeakFollower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// The smoothing four samples at a time, and in its one-step-per-sample form (fused where the processor
// can), against the follower's own step-by-step chain, for smoothing times from none to a second and runs
// that do and do not fill whole groups of four: every level within 1e-6.
TEST (SmoothingScan, FollowsTheStepByStepChainClosely)
{
    constexpr double sampleRate = 48000.0;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> envelope (0.0f, 1.0f);

    using Smoothing = float (*) (const float*, float*, int, float, float) noexcept;
    for (const auto& [name, smooth] : {std::pair<const char*, Smoothing>{"four at a time", smoothRun},
                                       std::pair<const char*, Smoothing>{"stepwise", smoothStepwise}})
        for (const auto smoothMs : {0.0f, 0.1f, 5.0f, 100.0f, 1000.0f})
            for (const auto length : {1, 3, 4, 7, 64, 257})
            {
                SCOPED_TRACE (::testing::Message()
                              << name << ", " << smoothMs << " ms, " << length << " samples");
                PeakFollower follower;
                follower.prepare ({sampleRate, 512, 1});
                follower.setAttackTime (smoothMs);
                follower.setReleaseTime (smoothMs);
                const auto c = follower.coefficients();
                ASSERT_EQ (c.attack, c.release);

                std::vector<float> input ((size_t)length), output ((size_t)length);
                for (auto& x : input)
                    x = envelope (random);
                const auto start = envelope (random);

                const auto last = smooth (input.data(), output.data(), length, start, c.attack);

                auto level = start;
                float largest = 0.0f;
                for (int i = 0; i < length; ++i)
                {
                    level = followPeak (level, input[(size_t)i], c.attack, c.release);
                    largest = std::max (largest, std::abs (output[(size_t)i] - level));
                }
                EXPECT_LT (largest, 1.0e-6f);
                EXPECT_EQ (last, output.back());
            }
}
