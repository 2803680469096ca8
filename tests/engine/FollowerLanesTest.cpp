#include "engine/FollowerLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
bool sameFloat (float a, float b)
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y || (std::isnan (a) && std::isnan (b));
}

// Inputs a follower meets: audio-like values of both signs, zeros of both signs, values equal to the
// level it has just reached, silence, and the smallest normal value.
std::vector<float> inputSequence()
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> audio (-1.0f, 1.0f);
    std::vector<float> inputs;
    for (int i = 0; i < 3000; ++i)
        inputs.push_back (i % 97 < 20 ? 0.0f : audio (random));
    for (const auto special : {-0.0f, 0.0f, 1.0f, 1.0f, 1.0f, std::numeric_limits<float>::min(), 0.5f})
        inputs.push_back (special);
    return inputs;
}
} // namespace

TEST (FollowerLanes, LanesAndSingleFollowersMatchTheBallisticsBitForBit)
{
    // Attack faster than release (the level followers), equal (the envelope's smoothing), an instant
    // attack, and attack slower than release.
    const PeakFollower::Coefficients lanes[][4] = {
        {{0.979f, 0.9998f}, {0.5f, 0.5f}, {0.0f, 0.9f}, {0.3f, 0.3f}},
        {{0.979f, 0.9998f}, {0.99f, 0.2f}, {0.0f, 0.0f}, {0.7f, 0.7f}},
    };

    const auto inputs = inputSequence();
    for (const auto& coefficients : lanes)
    {
        FollowerLanes followers;
        float expected[4] = {};
        for (int lane = 0; lane < 4; ++lane)
            followers.setCoefficients (lane, coefficients[lane]);

        for (size_t i = 0; i < inputs.size(); ++i)
        {
            // Each lane reads the sequence from a different place, so the lanes disagree on direction.
            float laneInputs[4];
            for (int lane = 0; lane < 4; ++lane)
                laneInputs[lane] = inputs[(i + (size_t)lane * 389) % inputs.size()];

            const auto levels = followers.next (loadSamples<Float4> (laneInputs));
            for (int lane = 0; lane < 4; ++lane)
            {
                const auto& c = coefficients[lane];
                const auto scalar = c.next (expected[lane], laneInputs[lane]);
                expected[lane] = followPeak (expected[lane], laneInputs[lane], c.attack, c.release);
                ASSERT_TRUE (sameFloat (levels[lane], expected[lane]) && sameFloat (scalar, expected[lane]))
                    << "lane " << lane << ", input " << i << ": " << levels[lane] << " in the lanes, "
                    << scalar << " alone, " << expected[lane] << " as the framework's ballistics compute it";
            }
        }
    }
}
