#pragma once

#include "engine/Float4.h"
#include "engine/ProcessorFeatures.h"

#include <cmath>

// The envelope's smoothing over a run of samples when nothing else shares its chain from sample to sample:
// a peak follower whose attack and release are the same, y = |x| + c (y' - |x|), which is the one-pole
// y = (1 - c) |x| + c y'. Four samples are worked out at a time from the level before them, so the chain
// from one sample to the next becomes one step per four samples.
//
// Reassociated, each level may differ from the step-by-step chain by some units in the last place (the
// tests bound it: below 1e-6 for levels within 0..1), far inside what the output may differ from the
// exact formulas. Returns the level after the last sample.
inline float smoothRun (const float* input, float* output, int length, float level,
                        float coefficient) noexcept
{
    const auto c = coefficient, a = 1.0f - coefficient;
    const auto c2 = c * c, c3 = c2 * c, c4 = c3 * c;
    // Output lane i takes input j <= i with weight a c^(i - j), and the level before with c^(i + 1).
    const Float4 fromFirst{a, a * c, a * c2, a * c3}, fromSecond{0.0f, a, a * c, a * c2},
        fromThird{0.0f, 0.0f, a, a * c}, fromFourth{0.0f, 0.0f, 0.0f, a}, fromBefore{c, c2, c3, c4};

    int j = 0;
    for (; j + float4Lanes <= length; j += float4Lanes)
    {
        const auto x = magnitude (loadSamples<Float4> (input + j));
        const auto inputs = fromFirst * x[0] + fromSecond * x[1] + (fromThird * x[2] + fromFourth * x[3]);
        const auto levels = inputs + fromBefore * level;
        storeSamples (output + j, levels);
        level = levels[3];
    }
    for (; j < length; ++j)
    {
        level = a * std::abs (input[j]) + c * level;
        output[j] = level;
    }
    return level;
}

// The same smoothing one step per sample, y = c y' + (1 - c) |x|, for a run whose levels feed the
// state-space filter: each step rounds about as the follower's own step does, without the four-wide
// form's reassociation, whose roundings a resonant filter swept by the envelope magnifies beyond what the
// output may differ. (The exact filter below 48 kHz needs the follower's own step, to the bit.) The
// input's share is worked out off the chain from one sample to the next, which is then a multiplication
// and an addition, or one fused multiply-add where the processor has them. Returns the level after the
// last sample.
namespace SmoothingSteps
{
template <bool Fused>
[[gnu::always_inline]] inline float run (const float* input, float* output, int length, float level,
                                         float coefficient) noexcept
{
    const auto c = coefficient, a = 1.0f - coefficient;
    for (int j = 0; j < length; ++j)
    {
        const auto share = a * std::abs (input[j]);
        if constexpr (Fused)
            level = std::fma (c, level, share);
        else
            level = share + c * level;
        output[j] = level;
    }
    return level;
}

#if TOVRIN_CAN_TARGET_AVX2_FMA
__attribute__ ((target ("avx2,fma"))) inline float runFused (const float* input, float* output, int length,
                                                             float level, float coefficient) noexcept
{
    return run<true> (input, output, length, level, coefficient);
}
#endif
} // namespace SmoothingSteps

inline float smoothStepwise (const float* input, float* output, int length, float level,
                             float coefficient) noexcept
{
#if TOVRIN_CAN_TARGET_AVX2_FMA
    if (ProcessorFeatures::hasAvx2AndFma)
        return SmoothingSteps::runFused (input, output, length, level, coefficient);
#endif
    return SmoothingSteps::run<false> (input, output, length, level, coefficient);
}
