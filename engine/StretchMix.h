#pragma once

#include "engine/AudioStretch.h"
#include "engine/Float4.h"
#include "engine/ProcessorFeatures.h"

#include <juce_core/juce_core.h>

namespace Rendering
{
// The rule of the gain and mix stages: exactly 1 leaves the sample alone, exactly 0 silences it (whatever
// it was), anything else scales it.
//
// On Intel processors the test for 1 is left out: multiplying by 1 changes nothing but the quiet bit of a
// signalling not-a-number, and the mix's final addition quiets it in exactly the same way. What remains
// compiles to a multiplication and a mask, so the mix pass runs on several samples per instruction.
template <typename T>
T scaled (T sample, T factor) noexcept
{
#if JUCE_INTEL
    const auto product = sample * factor;
    return factor != 0.0f ? product : T{};
#else
    return factor == 1.0f ? sample : (factor == 0.0f ? T{} : sample * factor);
#endif
}

// 0 for not-a-number, the value otherwise.
template <typename T>
T zeroIfNaN (T value) noexcept
{
    return value == value ? value : T{};
}

// Gain and mix of samples j .. j + size - 1 of the stretch (one float or one Float4 of them), and, with
// `Levels`, the mean levels of their input and output. `unity` says that every gain and every wet share is
// exactly 1: each sample then only gains the dry side's zero, which turns -0 into +0 and changes nothing
// else, so without levels to measure, mixSamples and mixStretch leave such samples as they are.
template <typename T, bool Levels, int NumChannels>
forcedinline void mixSamplesMeasured (const Stretch<NumChannels>& stretch, int j, const float* gains,
                                      const float* wets, bool unity)
{
    const auto i = stretch.start + j, k = stretch.offset + j;
    const auto gain = loadSamples<T> (gains + i), wet = loadSamples<T> (wets + i);
    T outputSum{}, inputSum{};
    for (int channel = 0; channel < NumChannels; ++channel)
    {
        auto* out = stretch.channels[channel] + i;
        const auto dry = loadSamples<T> (stretch.dry[channel] + k);
        const auto filtered = loadSamples<T> (out);
        const auto mixed =
            unity ? filtered + 0.0f : scaled (scaled (filtered, gain), wet) + scaled (dry, 1.0f - wet);
        storeSamples (out, mixed);
        if constexpr (Levels)
        {
            outputSum += magnitude (mixed);
            inputSum += dry;
        }
    }

    if constexpr (Levels)
    {
        // A broken sample must not leave a follower stuck on not-a-number for the rest of the session.
        const auto divisor = (float)juce::jmax (1, NumChannels);
        storeSamples (stretch.outputMeans + k, NumChannels > 0 ? zeroIfNaN (outputSum / divisor) : T{});
        storeSamples (stretch.inputMeans + k,
                      NumChannels > 0 ? zeroIfNaN (magnitude (inputSum / divisor)) : T{});
    }
}

template <typename T, int NumChannels>
forcedinline void mixSamples (const Stretch<NumChannels>& stretch, int j, const float* gains,
                              const float* wets, bool unity)
{
    if (stretch.outputMeans != nullptr)
        mixSamplesMeasured<T, true> (stretch, j, gains, wets, unity);
    else if (!unity)
        mixSamplesMeasured<T, false> (stretch, j, gains, wets, unity);
}

// Gain and mix of the stretch and its mean levels, four samples at a time; without a chain from sample to
// sample.
constexpr auto groupLength = float4Lanes;

// mixSamples' rule on one channel's run, for ProcessorFeatures::runWidest.
struct MixPass
{
    static forcedinline void run (float* __restrict samples, const float* __restrict dry,
                                  const float* __restrict gains, const float* __restrict wets,
                                  int length) noexcept
    {
        for (int j = 0; j < length; ++j)
            samples[j] = scaled (scaled (samples[j], gains[j]), wets[j]) + scaled (dry[j], 1.0f - wets[j]);
    }
};

template <int NumChannels>
void mixStretch (const Stretch<NumChannels>& stretch, const float* gains, const float* wets, bool unity)
{
    // With no levels to measure, the channels are mixed one after the other.
    if (stretch.outputMeans == nullptr)
    {
        for (int channel = 0; channel < NumChannels && !unity; ++channel)
            ProcessorFeatures::runWidest<MixPass> (
                stretch.channels[channel] + stretch.start, stretch.dry[channel] + stretch.offset,
                gains + stretch.start, wets + stretch.start, stretch.length);
        return;
    }

    int j = 0;
    for (; j + groupLength <= stretch.length; j += groupLength)
        mixSamples<Float4> (stretch, j, gains, wets, unity);
    for (; j < stretch.length; ++j)
        mixSamples<float> (stretch, j, gains, wets, unity);
}
} // namespace Rendering
