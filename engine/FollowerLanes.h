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
        return levels = attackNoSlower ? followPeakAttackNoSlower (levels, inputs, attack, release)
                                       : followPeak (levels, inputs, attack, release);
    }

private:
    bool attackNoSlower = true;
};
