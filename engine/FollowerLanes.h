#pragma once

#include "engine/PeakFollower.h"

// Up to four peak followers computed side by side, one in each lane of a vector. Each lane goes through
// exactly the operations of a PeakFollower, so its levels are bit for bit what that follower computes
// alone; four chains from sample to sample then cost the instructions of one.
struct FollowerLanes
{
    using Vector = Float4;

    Vector levels{}, attack{}, release{};

    void setCoefficients (int lane, PeakFollower::Coefficients coefficients) noexcept
    {
        attack[lane] = coefficients.attack;
        release[lane] = coefficients.release;
        attackNoSlower = attackNoSlower && coefficients.attack <= coefficients.release;
    }

    // The levels that follow the current ones for one input per lane.
    Vector next (Vector inputs) noexcept
    {
        if (!attackNoSlower)
            return levels = followPeak (levels, inputs, attack, release);

        // An input above the level makes the difference negative. Then, with an attack coefficient no
        // larger than the release one, the attack's product is the larger of the two, and otherwise the
        // release's is: the larger product is the one the follower chooses (equal products are the same
        // value). Choosing it after the multiplications keeps the comparison off the chain from one
        // sample to the next.
        const auto magnitudes = magnitude (inputs);
        const auto difference = levels - magnitudes;
        const auto attacking = attack * difference, releasing = release * difference;
        return levels = magnitudes + (attacking > releasing ? attacking : releasing);
    }

private:
    bool attackNoSlower = true;
};
