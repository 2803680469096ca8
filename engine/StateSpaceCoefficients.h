#pragma once

#include "engine/StateSpaceFilter.h"

// The state-space filter's coefficients for a run of samples, straight from the smoothed envelope: the
// cutoff curve's power, the cutoff and the resonance, then the step's coefficients (see StateSpaceFilter).
// Worked out on eight samples at a time with fused multiply-adds where the processor has them (nearly
// every one made since 2013), four at a time otherwise; the two round differently, within the same bounds.
namespace StateSpaceCoefficients
{
// What a block's coefficients are worked out from: the cutoff is start + x^k span, clamped to 1 Hz ..
// top, with x = offset + sign * envelope; the resonance follows res and resMod (as fractions).
struct Curve
{
    float start, span, sign, offset, top, res, resMod;
    double sampleRate;
    StateSpaceFilter::Output output;
};

constexpr int maxRunLength = 64;

// The coefficients of samples start .. start + length - 1 (length at most maxRunLength).
void computeRun (const float* envelope, int start, int length, const Curve& curve,
                 StateSpaceFilter::Coefficients& steps) noexcept;

// The same on four samples at a time, whatever the processor, and on eight where it can (false if it
// cannot): for the tests, which hold both to the same bounds.
void computeRunWithFloat4 (const float* envelope, int start, int length, const Curve& curve,
                           StateSpaceFilter::Coefficients& steps) noexcept;
bool computeRunWithFloat8 (const float* envelope, int start, int length, const Curve& curve,
                           StateSpaceFilter::Coefficients& steps) noexcept;
} // namespace StateSpaceCoefficients
