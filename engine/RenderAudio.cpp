#include "engine/Float4.h"
#include "engine/FollowerLanes.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/ProcessorFeatures.h"
#include "engine/SmoothingScan.h"
#include "engine/TovrinFilter.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
constexpr float crossFadeMsOnLengthChange = 50.0f;
constexpr float crossFadeMsOnTrigger = 5.0f;

// The level view receives a row at most about this many times a second.
constexpr double rowsPerSecond = 30.0;

int samplesIn (double sampleRate, float ms)
{
    const auto samples = sampleRate / 1000.0 * (double)ms;
    if (!(samples > 0.0))
        return 0;
    return samples >= (double)std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : (int)samples;
}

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

// The envelope's value if it is valid, the last valid one otherwise: a half-finished rewrite of the points
// can produce anything, and only valid values may reach the audio.
inline float validEnvelopeValue (float value, float lastValid) noexcept
{
    return ((value >= 0.0f) & (value <= 1.0f)) ? value : lastValid;
}

// amp is the gain where the envelope is 0; ampMod moves it towards 1 (positive) or 0 (negative).
inline float gainAt (float base, float depth, float envelope) noexcept
{
    return juce::jlimit (0.0f, 1.0f, base + depth * envelope * (depth < 0.0f ? base : 1.0f - base));
}

// The wet share of the mix at an envelope value, for a base mix and mixMod as fractions.
inline float wetAt (float base, float depth, float envelope) noexcept
{
    if (depth >= 0.0f)
        return (float)juce::jlimit (0.0, 1.0,
                                    (double)base + (double)envelope * (double)depth * (1.0 - (double)base));
    return juce::jlimit (0.0f, 1.0f, base + envelope * depth * base);
}

// The gain and wet share of each sample of a run from its smoothed envelope, for
// ProcessorFeatures::runWidest.
struct GainPass
{
    static forcedinline void run (float* __restrict gains, const float* __restrict envelope, int length,
                                  float base, float depth) noexcept
    {
        for (int i = 0; i < length; ++i)
            gains[i] = gainAt (base, depth, envelope[i]);
    }
};

struct WetPass
{
    static forcedinline void run (float* __restrict wets, const float* __restrict envelope, int length,
                                  float base, float depth) noexcept
    {
        for (int i = 0; i < length; ++i)
            wets[i] = wetAt (base, depth, envelope[i]);
    }
};

// The phase of each of count samples of a cycle from sample first on.
struct PhasePass
{
    static forcedinline void run (float* __restrict phases, int first, int count, double cycleLength) noexcept
    {
        for (int j = 0; j < count; ++j)
            phases[j] = (float)((double)(first + j) / cycleLength);
    }
};

// What the audio carries from one sample to the next.
template <int NumChannels>
struct AudioRun
{
    static constexpr size_t size = NumChannels > 0 ? (size_t)NumChannels : 1;
    float z1[size] = {}, z2[size] = {}; // filter state per channel
    float lastFiltered[size] = {};      // each channel's last filtered sample
    float outputLevel = 0.0f, inputLevel = 0.0f;
};

// A stretch of samples start .. start + length - 1 of the block: its audio, and where its dry copy and
// its mean levels go, from index `offset` on (no means are taken where they go nowhere).
template <int NumChannels>
struct Stretch
{
    float* const* channels;
    int start, length;
    float* const* dry;
    float* outputMeans;
    float* inputMeans;
    int offset = 0;

    Stretch part (int from, int partLength) const noexcept
    {
        return {channels, start + from, partLength, dry, outputMeans, inputMeans, offset + from};
    }
};

// The stretch through the filter, in place, sample by sample with the denormal guard, with
// besideEachSample (i) called for every sample i: work that runs alongside the filter's chain from one
// sample to the next. The state is held in locals: kept in registers, it is not reloaded after every store
// to the audio, which would lengthen that chain.
template <int NumChannels, typename Work>
void filterGuarded (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                    const TovrinFilter& filter, Work&& besideEachSample)
{
    const auto* g = filter.gains();
    const auto* h = filter.feedbackFactors();
    const auto* gPlusR2 = filter.dampedGains();
    const auto response = filter.getResponse();
    auto state = run;

    for (int i = stretch.start; i < stretch.start + stretch.length; ++i)
    {
        besideEachSample (i);
        for (int channel = 0; channel < NumChannels; ++channel)
            stretch.channels[channel][i] =
                TovrinFilter::processSample (stretch.channels[channel][i], state.z1[channel],
                                             state.z2[channel], g[i], h[i], gPlusR2[i], response);
    }

    for (int channel = 0; channel < NumChannels; ++channel)
        state.lastFiltered[channel] = stretch.channels[channel][stretch.start + stretch.length - 1];
    run = state;
}

// Both channels through the filter side by side in the lanes of one vector, without the guard; false when
// the guard would have changed a state the stretch used, so that the result differs from the guarded one.
template <TovrinFilter::Response type, typename Work>
bool filterStereoUnguarded (const Stretch<2>& stretch, AudioRun<2>& run, const TovrinFilter& filter,
                            Work&& besideEachSample)
{
    const auto* g = filter.gains();
    const auto* h = filter.feedbackFactors();
    const auto* gPlusR2 = filter.dampedGains();
    auto* left = stretch.channels[0];
    auto* right = stretch.channels[1];
    Float4 z1{run.z1[0], run.z1[1], 0.0f, 0.0f}, z2{run.z2[0], run.z2[1], 0.0f, 0.0f}, filtered{};
    // The states as they come in may be held before the guard, as processSample leaves them.
    auto leftByGuard = TovrinFilter::isLeftByGuard (z1) & TovrinFilter::isLeftByGuard (z2);

    for (int i = stretch.start; i < stretch.start + stretch.length; ++i)
    {
        besideEachSample (i);
        filtered = TovrinFilter::processSampleUnguarded<type> (Float4{left[i], right[i], 0.0f, 0.0f}, z1, z2,
                                                               Float4{} + g[i], Float4{} + h[i],
                                                               Float4{} + gPlusR2[i]);
        leftByGuard &= TovrinFilter::isLeftByGuard (z1) & TovrinFilter::isLeftByGuard (z2);
        left[i] = filtered[0];
        right[i] = filtered[1];
    }

    if (!allOf (leftByGuard))
        return false;

    for (int channel = 0; channel < 2; ++channel)
    {
        run.z1[channel] = z1[channel];
        run.z2[channel] = z2[channel];
        if (stretch.length > 0)
            run.lastFiltered[channel] = filtered[channel];
    }
    return true;
}

// The stretch through the filter in state-space form, with besideEachSample (i) called for every sample i.
// In the rare stretch that leaves a state not finite (a broken input sample), it is filtered again from
// its dry copy with the guard on every sample, which clears such a state on the sample it appears, as the
// TPT filter does.
template <StateSpaceFilter::Output output, int NumChannels, bool Fused, typename Work>
inline __attribute__ ((always_inline)) void
filterStretchInStateSpace (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                           const StateSpaceFilter::Coefficients& coefficients, Work& besideEachSample)
{
    auto* const* channels = stretch.channels;
    const auto from = stretch.start, to = stretch.start + stretch.length;
    const auto before = run;

    // Work that carries its own state runs on a copy the loop can keep in registers: the samples it stores
    // might otherwise be taken to change it.
    if constexpr (std::is_copy_assignable_v<Work>)
    {
        auto beside = besideEachSample;
        StateSpaceFilter::run<output, false, NumChannels, Fused> (coefficients, channels, from, to, run.z1,
                                                                  run.z2, beside);
        besideEachSample = beside;
    }
    else
    {
        StateSpaceFilter::run<output, false, NumChannels, Fused> (coefficients, channels, from, to, run.z1,
                                                                  run.z2, besideEachSample);
    }

    bool finite = true;
    for (int channel = 0; channel < NumChannels; ++channel)
        finite = finite && std::isfinite (run.z1[channel]) && std::isfinite (run.z2[channel]);

    if (!finite)
    {
        run = before;
        for (int channel = 0; channel < NumChannels; ++channel)
            std::copy_n (stretch.dry[channel] + stretch.offset, stretch.length, channels[channel] + from);
        StateSpaceFilter::run<output, true, NumChannels, Fused> (coefficients, channels, from, to, run.z1,
                                                                 run.z2);
    }

    for (int channel = 0; channel < NumChannels; ++channel)
    {
        run.z1[channel] = StateSpaceFilter::guarded (run.z1[channel]);
        run.z2[channel] = StateSpaceFilter::guarded (run.z2[channel]);
        if (stretch.length > 0)
            run.lastFiltered[channel] = channels[channel][to - 1];
    }
}

template <StateSpaceFilter::Output output, int NumChannels, typename Work>
void filterStretchInStateSpacePlain (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                     const StateSpaceFilter::Coefficients& coefficients,
                                     Work& besideEachSample)
{
    filterStretchInStateSpace<output, NumChannels, false> (stretch, run, coefficients, besideEachSample);
}

#if TOVRIN_CAN_TARGET_AVX2_FMA
template <StateSpaceFilter::Output output, int NumChannels, typename Work>
__attribute__ ((target ("avx2,fma"))) void
filterStretchInStateSpaceFused (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                const StateSpaceFilter::Coefficients& coefficients, Work& besideEachSample)
{
    filterStretchInStateSpace<output, NumChannels, true> (stretch, run, coefficients, besideEachSample);
}
#endif

template <StateSpaceFilter::Output output, int NumChannels, typename Work>
void filterStretchInStateSpace (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                const StateSpaceFilter::Coefficients& coefficients, Work& besideEachSample)
{
#if TOVRIN_CAN_TARGET_AVX2_FMA
    if (ProcessorFeatures::hasAvx2AndFma)
        return filterStretchInStateSpaceFused<output> (stretch, run, coefficients, besideEachSample);
#endif
    filterStretchInStateSpacePlain<output> (stretch, run, coefficients, besideEachSample);
}

template <int NumChannels, typename Work>
void filterStretchInStateSpace (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                const TovrinFilter& filter, Work& besideEachSample)
{
    static_assert (NumChannels == 1 || NumChannels == 2);
    using Output = StateSpaceFilter::Output;
    const auto& coefficients = filter.stateSpaceCoefficients();
    switch (filter.getResponse())
    {
    case TovrinFilter::Response::lowPass:
        return filterStretchInStateSpace<Output::lowPass> (stretch, run, coefficients, besideEachSample);
    case TovrinFilter::Response::bandPass:
        return filterStretchInStateSpace<Output::bandPass> (stretch, run, coefficients, besideEachSample);
    case TovrinFilter::Response::highPass:
        break;
    }
    filterStretchInStateSpace<Output::highPass> (stretch, run, coefficients, besideEachSample);
}

// The envelope's smoothing of the stretch ahead, one step for each sample filtered, beside the filter's
// chains: the envelope's own follower (attack and release the same). Beside the filter compiled for fused
// multiply-adds, the step's multiplication and addition are fused too, which rounds once instead of twice.
struct SmoothingBeside
{
    const float* input;
    float* output;
    int length;
    float level, coefficient;
    int done = 0;

    void operator() (int) noexcept
    {
        if (done < length)
        {
            output[done] = level = followPeak (level, input[done], coefficient, coefficient);
            ++done;
        }
    }
};

// The stretch through the filter, in place, with besideEachSample (i) called for every sample i beside the
// filter's chain. Above the state-space form's lowest rate, see filterStretchInStateSpace. Otherwise a
// stereo stretch is filtered in the lanes of one vector without the guard's test on that chain; in the
// rare stretch where the guard would have acted (the state decaying to silence), it is filtered again from
// its dry copy, sample by sample with the guard.
template <int NumChannels, typename Work>
void filterStretch (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                    const TovrinFilter& filter, Work&& besideEachSample)
{
    if (filter.usesStateSpace())
        filterStretchInStateSpace (stretch, run, filter, besideEachSample);
    else if constexpr (NumChannels == 2)
    {
        using Response = TovrinFilter::Response;
        const auto before = run;
        const auto filtered = [&]
        {
            switch (filter.getResponse())
            {
            case Response::lowPass:
                return filterStereoUnguarded<Response::lowPass> (stretch, run, filter, besideEachSample);
            case Response::bandPass:
                return filterStereoUnguarded<Response::bandPass> (stretch, run, filter, besideEachSample);
            case Response::highPass:
                break;
            }
            return filterStereoUnguarded<Response::highPass> (stretch, run, filter, besideEachSample);
        }();
        if (filtered)
            return;

        run = before;
        for (int channel = 0; channel < NumChannels; ++channel)
            std::copy_n (stretch.dry[channel] + stretch.offset, stretch.length,
                         stretch.channels[channel] + stretch.start);
        filterGuarded (stretch, run, filter, [] (int) {});
    }
    else
    {
        filterGuarded (stretch, run, filter, besideEachSample);
    }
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
} // namespace

//==============================================================================
HalvexAudioProcessor::EnvelopeRun HalvexAudioProcessor::beginEnvelope (int cycleLength)
{
    if (cycleLength != lastCycleLength)
    {
        fadeLength = samplesIn (preparedSampleRate, crossFadeMsOnLengthChange);
        fadeCounter = 0;
        lastCycleLength = cycleLength;
    }

    // Read once for the block: an edit of the points or the mode during the block takes effect with the
    // next one, as it would if it had come a moment later.
    envelopeCursor.refresh();

    const auto smoothMs = smoothValue->load();
    envelopeSmoother.setAttackTime (smoothMs);
    envelopeSmoother.setReleaseTime (smoothMs);

    EnvelopeRun run;
    run.cycleLength = cycleLength;
    run.midiMode = (int)midiModeValue->load();
    run.triggerFadeLength = samplesIn (preparedSampleRate, crossFadeMsOnTrigger);
    run.lastOffset = lastOffset;
    run.fadeLength = fadeLength;
    run.fadeCounter = fadeCounter;
    run.fadeStartValue = fadeStartValue;
    run.lastValidValue = lastValidValue;
    run.smoothed = envelopeSmoother.getLevel (0);
    run.previousPhase = previousPhase;
    run.smoothing = envelopeSmoother.coefficients();
    return run;
}

inline void HalvexAudioProcessor::envelopeAt (EnvelopeRun& run, int i) noexcept
{
    const auto index = (size_t)i;
    if (triggerOffsets[index] != run.lastOffset)
    {
        if (i > 0)
            run.fadeStartValue = envelopeValues[index - 1];
        run.fadeLength = run.triggerFadeLength;
        run.fadeCounter = 0;
        run.lastOffset = triggerOffsets[index];
        run.previousPhase = 0.0;
    }

    if (run.midiMode == ParameterIds::midiOff)
        triggerOffsets[index] = 0;

    const auto offset = triggerOffsets[index];
    if (run.remainderValid && offset == run.remainderOffset)
    {
        if (++run.remainder == run.cycleLength)
            run.remainder = 0;
    }
    else
    {
        const auto dividend = offset + samplePosition + i;
        run.remainder = dividend % run.cycleLength;
        run.remainderValid = dividend >= 0;
        run.remainderOffset = offset;
    }
    auto phase = (double)run.remainder / (double)run.cycleLength;

    // One Shot holds the end of the cycle once it has wrapped, until a trigger resets previousPhase.
    if (run.midiMode == ParameterIds::oneShot)
    {
        if (run.previousPhase > phase)
            phase = 1.0;
        run.previousPhase = phase;
    }

    auto value = envelopeCursor.valueAt ((float)phase);
    if (run.fadeCounter < run.fadeLength)
    {
        const auto amount = (float)run.fadeCounter / (float)run.fadeLength;
        value = value * amount + (1.0f - amount) * run.fadeStartValue;
        ++run.fadeCounter;
    }
    envelopeValues[index] = run.lastValidValue = validEnvelopeValue (value, run.lastValidValue);
    smoothEnvelopeAt (run, i);
}

inline void HalvexAudioProcessor::smoothEnvelopeAt (EnvelopeRun& run, int i) noexcept
{
    const auto index = (size_t)i;
    smoothedEnvelope[index] = run.smoothed = run.smoothing.next (run.smoothed, envelopeValues[index]);
}

HalvexAudioProcessor::StretchKind HalvexAudioProcessor::prepareEnvelopeStretch (EnvelopeRun& run, int from,
                                                                                int to) noexcept
{
    // Steady: sample by sample, no trigger, fade or One Shot hold would interrupt the phase carried on
    // from the last sample.
    if (run.midiMode == ParameterIds::oneShot || run.fadeCounter < run.fadeLength)
        return StretchKind::general;

    int triggers = 0;
    for (auto i = (size_t)from; i < (size_t)to; ++i)
        triggers += triggerOffsets[i] != run.lastOffset ? 1 : 0;
    if (triggers > 0)
        return StretchKind::general;

    // Where no phase is carried on (at the start of a block, or after the offset changed), the first
    // sample takes its remainder from the position as envelopeAt would, and the rest carry it on.
    const auto offset = run.midiMode == ParameterIds::midiOff ? 0 : run.lastOffset;
    if (!run.remainderValid || offset != run.remainderOffset)
    {
        const auto dividend = offset + samplePosition + from;
        if (dividend < 0)
            return StretchKind::general;
        run.remainder = dividend % run.cycleLength - 1; // each steady sample first moves it on by one
        run.remainderValid = true;
        run.remainderOffset = offset;
    }

    if (run.midiMode == ParameterIds::midiOff)
        std::fill (triggerOffsets.begin() + from, triggerOffsets.begin() + to, 0);

    // Filled: besides, the phase stays inside a level segment without wrapping, and a step of the
    // smoothing leaves it where it is (rounding can hold it a little off the value it approaches, but
    // then it stays there). Every sample then has the same value.
    const auto lastRemainder = run.remainder + (to - from);
    if (lastRemainder >= run.cycleLength)
        return StretchKind::steady;

    const auto cycleLength = (double)run.cycleLength;
    const auto first = (float)((double)(run.remainder + 1) / cycleLength);
    const auto last = (float)((double)lastRemainder / cycleLength);
    float value = 0.0f;
    if (!envelopeCursor.isLevelBetween (first, last, value) || !(value >= 0.0f && value <= 1.0f) ||
        run.smoothing.next (run.smoothed, value) != run.smoothed)
        return StretchKind::steady;

    std::fill (envelopeValues.begin() + from, envelopeValues.begin() + to, value);
    std::fill (smoothedEnvelope.begin() + from, smoothedEnvelope.begin() + to, run.smoothed);
    run.remainder = lastRemainder;
    run.lastValidValue = value;
    return StretchKind::filled;
}

void HalvexAudioProcessor::evaluateSteadyStretch (EnvelopeRun& run, int from, int to) noexcept
{
    static_assert (longestStretch <= EnvelopeSegment::maxRun);
    const auto length = to - from;
    jassert (length <= longestStretch);
    auto* values = envelopeValues.data() + from;

    // The phases only grow, except where the cycle wraps: each rising run of them is evaluated in one go.
    // Each phase's division is independent of the others'.
    float phases[EnvelopeSegment::maxRun];
    const auto cycleLength = (double)run.cycleLength;
    for (int done = 0; done < length;)
    {
        const auto first = run.remainder + 1 == run.cycleLength ? 0 : (int)run.remainder + 1;
        const auto count = (int)std::min<juce::int64> (length - done, run.cycleLength - first);
        ProcessorFeatures::runWidest<PhasePass> (phases, first, count, cycleLength);

        envelopeCursor.valuesAt (phases, values + done, count);
        run.remainder = first + count - 1;
        done += count;
    }

    // Almost always every value is valid, which one pass without a chain from sample to sample shows.
    int invalid = 0;
    for (int j = 0; j < length; ++j)
        invalid += values[j] >= 0.0f && values[j] <= 1.0f ? 0 : 1;
    const auto allValid = invalid == 0;

    auto lastValid = run.lastValidValue;
    for (int j = 0; j < length && !allValid; ++j)
        values[j] = lastValid = validEnvelopeValue (values[j], lastValid);
    run.lastValidValue = allValid && length > 0 ? values[length - 1] : lastValid;
}

void HalvexAudioProcessor::endEnvelope (const EnvelopeRun& run, int numSamples)
{
    envelopeSmoother.setLevel (0, run.smoothed);
    lastOffset = run.lastOffset;
    fadeLength = run.fadeLength;
    fadeCounter = run.fadeCounter;
    fadeStartValue = run.fadeStartValue;
    lastValidValue = run.lastValidValue;
    previousPhase = run.previousPhase;

    if (fadeCounter >= fadeLength && numSamples > 0)
        fadeStartValue = envelopeValues[(size_t)numSamples - 1];
}

//==============================================================================
float HalvexAudioProcessor::beginGainAndMix()
{
    // Read once for the block, like the other controls.
    ampSmoother.setTargetValue (ampValue->load() / 100.0f);
    ampModSmoother.setTargetValue (ampModValue->load() / 100.0f);
    mixSmoother.setTargetValue (mixValue->load() / 100.0f);
    return mixModValue->load() / 100.0f;
}

bool HalvexAudioProcessor::computeGainAndMix (int start, int length, float mixDepth)
{
    const auto* envelope = smoothedEnvelope.data() + start;

    // Without a ramp, a depth of 0 makes the envelope (finite, never negative) add a zero to the base:
    // the factor holds for every sample.
    auto* gains = gainFactors.data() + start;
    auto steadyGain = -1.0f;
    if (ampSmoother.isSmoothing() || ampModSmoother.isSmoothing())
    {
        for (int i = 0; i < length; ++i)
        {
            const auto base = ampSmoother.getNextValue();
            gains[i] = gainAt (base, ampModSmoother.getNextValue(), envelope[i]);
        }
    }
    else
    {
        // Neither ramps, so both give their target on every sample.
        const auto base = ampSmoother.getTargetValue();
        const auto depth = ampModSmoother.getTargetValue();
        if (depth == 0.0f)
        {
            steadyGain = gainAt (base, depth, 0.0f);
            std::fill_n (gains, length, steadyGain);
        }
        else
        {
            ProcessorFeatures::runWidest<GainPass> (gains, envelope, length, base, depth);
        }
    }

    auto* wets = wetFactors.data() + start;
    auto steadyWet = -1.0f;
    if (mixSmoother.isSmoothing())
    {
        for (int i = 0; i < length; ++i)
            wets[i] = wetAt (mixSmoother.getNextValue(), mixDepth, envelope[i]);
    }
    else
    {
        const auto base = mixSmoother.getTargetValue();
        if (mixDepth == 0.0f)
        {
            steadyWet = wetAt (base, mixDepth, 0.0f);
            std::fill_n (wets, length, steadyWet);
        }
        else
        {
            ProcessorFeatures::runWidest<WetPass> (wets, envelope, length, base, mixDepth);
        }
    }

    return steadyGain == 1.0f && steadyWet == 1.0f;
}

//==============================================================================
void HalvexAudioProcessor::processAudio (juce::AudioBuffer<float>& main, int numSamples, int cycleLength)
{
    const auto levelsWanted = levelViewOpen.load (std::memory_order_relaxed);
    if (levelsWanted && !followingLevels)
    {
        // With an attack time of 0 a follower starting from 0 takes the level of its first sample at once.
        outputFollower.reset();
        inputFollower.reset();
        levelRows.clear();
        samplesSinceColumn = 0;
        samplesSinceRow = 0;
    }
    followingLevels = levelsWanted;

    const auto filtering = filter->beginBlock() && numSamples > 0;
    auto* const* channels = main.getArrayOfWritePointers();

    switch (main.getNumChannels())
    {
    case 0:
        renderAudio<0, false> (channels, numSamples, cycleLength);
        if (filtering)
            filter->endBlock (nullptr, 0);
        break;
    case 1:
        if (filtering)
            renderAudio<1, true> (channels, numSamples, cycleLength);
        else
            renderAudio<1, false> (channels, numSamples, cycleLength);
        break;
    default:
        if (filtering)
            renderAudio<2, true> (channels, numSamples, cycleLength);
        else
            renderAudio<2, false> (channels, numSamples, cycleLength);
        break;
    }
}

template <int NumChannels, bool Filtering>
void HalvexAudioProcessor::renderAudio (float* const* channels, int numSamples, int cycleLength)
{
    AudioRun<NumChannels> audio;
    for (int channel = 0; channel < NumChannels; ++channel)
    {
        audio.z1[channel] = filter->firstStates()[channel];
        audio.z2[channel] = filter->secondStates()[channel];
    }
    audio.outputLevel = outputFollower.getLevel (0);
    audio.inputLevel = inputFollower.getLevel (0);

    const auto stretchLength = juce::jlimit (shortestStretch, longestStretch, numSamples / 4 / 4 * 4);
    const auto mixDepth = beginGainAndMix();

    // The first stretch of the envelope. Every later one is worked out while the stretch before it is
    // rendered, and its smoothing runs in the followers' lanes beside that stretch's chains. The loops work
    // on a copy of the envelope's state that no call outside them sees, so that it stays in registers.
    auto envelope = beginEnvelope (cycleLength);
    const auto firstEnd = juce::jmin (stretchLength, numSamples);
    const auto firstKind = prepareEnvelopeStretch (envelope, 0, firstEnd);
    if (firstKind == StretchKind::steady)
    {
        // Only the smoothing carries a chain: the same one as SmoothingBeside's, stepped on its own.
        evaluateSteadyStretch (envelope, 0, firstEnd);
        SmoothingBeside smoothing{envelopeValues.data(), smoothedEnvelope.data(), firstEnd, envelope.smoothed,
                                  envelope.smoothing.attack};
        for (int i = 0; i < firstEnd; ++i)
            smoothing (i);
        envelope.smoothed = smoothing.level;
    }
    else if (firstKind == StretchKind::general)
    {
        auto running = envelope;
        for (int i = 0; i < firstEnd; ++i)
            envelopeAt (running, i);
        envelope = running;
    }

    // The envelope's smoothing and the two level followers carry a chain from sample to sample; they run
    // side by side in the lanes of one vector. The smoothing runs a stretch ahead of the audio. Every
    // step's levels are kept, so that the level view's columns and the smoothed envelope can be taken from
    // them after the loop.
    constexpr int smoothingLane = 0, outputLane = 1, inputLane = 2;
    FollowerLanes lanes;
    lanes.setCoefficients (smoothingLane, envelope.smoothing);
    lanes.setCoefficients (outputLane, outputFollower.coefficients());
    lanes.setCoefficients (inputLane, inputFollower.coefficients());
    auto outputLevel = audio.outputLevel, inputLevel = audio.inputLevel;
    FollowerLanes::Vector steps[longestStretch];

    // A lane whose input has run out computes on whatever it reads; its levels are not taken. Without the
    // level followers and the filter the smoothing has its chain to itself and is worked out on its own,
    // four samples at a time, after the stretch. That reassociates it, which moves each level by some
    // units in the last place; the filter, resonant and swept by the envelope, would magnify that beyond
    // what the output may differ from the exact formulas, so with the filter on it stays a chain: in the
    // lanes beside the TPT filter or the level followers, or on its own beside the state-space filter.
    const auto laned = followingLevels || (Filtering && !filter->usesStateSpace());
    const float* aheadInput = nullptr;
    const auto step = [&] (int j)
    {
        if (laned)
            steps[j] = lanes.next (
                FollowerLanes::Vector{aheadInput[j], outputMeans[(size_t)j], inputMeans[(size_t)j], 0.0f});
    };
    const auto startLanes = [&] (float smoothed) {
        lanes.levels = FollowerLanes::Vector{smoothed, outputLevel, inputLevel, 0.0f};
    };

    for (int start = 0; start < numSamples; start += stretchLength)
    {
        const Stretch<NumChannels> stretch{channels,
                                           start,
                                           juce::jmin (stretchLength, numSamples - start),
                                           dryBuffer.getArrayOfWritePointers(),
                                           followingLevels ? outputMeans.data() : nullptr,
                                           followingLevels ? inputMeans.data() : nullptr};

        const auto unity = computeGainAndMix (stretch.start, stretch.length, mixDepth);

        // The envelope of the next stretch: in passes before the loop, or sample by sample when it is not
        // steady; either way its smoothing is left to the lanes only when it is steady.
        const auto nextStart = start + stretch.length;
        const auto nextEnd = juce::jmin (numSamples, nextStart + stretchLength);
        const auto aheadKind =
            nextStart < nextEnd ? prepareEnvelopeStretch (envelope, nextStart, nextEnd) : StretchKind::filled;
        if (aheadKind == StretchKind::steady)
            evaluateSteadyStretch (envelope, nextStart, nextEnd);
        if (aheadKind == StretchKind::general)
        {
            auto running = envelope;
            for (int i = nextStart; i < nextEnd; ++i)
                envelopeAt (running, i);
            envelope = running;
        }
        aheadInput =
            aheadKind == StretchKind::steady ? envelopeValues.data() + nextStart : outputMeans.data();

        for (int channel = 0; channel < NumChannels; ++channel)
            std::copy_n (channels[channel] + start, stretch.length, stretch.dry[channel]);

        // Four samples at a time: through the filter, gain and mix, and the followers' steps. The chains of
        // the filter and of the followers run on while the passes without one work on other samples; with
        // the filter running, the followers step through the samples mixed before, beside its chain.
        if constexpr (Filtering)
            filter->computeCoefficients (smoothedEnvelope.data(), stretch.start, stretch.length);
        startLanes (envelope.smoothed);
        int stepped = 0, rendered = 0;
        if constexpr (Filtering)
        {
            if (!laned)
            {
                // The filter in state-space form with no level followers: the whole stretch through the
                // filter with the next stretch's smoothing beside it, then its gain and mix in one pass.
                const auto steady = aheadKind == StretchKind::steady;
                SmoothingBeside smoothing{
                    envelopeValues.data() + nextStart, smoothedEnvelope.data() + nextStart,
                    steady ? nextEnd - nextStart : 0, envelope.smoothed, envelope.smoothing.attack};
                filterStretchInStateSpace (stretch, audio, *filter, smoothing);
                while (smoothing.done < smoothing.length)
                    smoothing (0);
                if (steady)
                    envelope.smoothed = smoothing.level;
                mixStretch (stretch, gainFactors.data(), wetFactors.data(), unity);
                rendered = stepped = stretch.length;
            }
        }
        for (int group = rendered; group < stretch.length; group += groupLength)
        {
            const auto part = stretch.part (group, juce::jmin (groupLength, stretch.length - group));
            if constexpr (Filtering)
            {
                filterStretch (part, audio, *filter,
                               [&] (int)
                               {
                                   if (stepped < group)
                                       step (stepped++);
                               });
            }
            if (part.length == groupLength)
                mixSamples<Float4> (part, 0, gainFactors.data(), wetFactors.data(), unity);
            else
                mixStretch (part, gainFactors.data(), wetFactors.data(), unity);
            if constexpr (!Filtering)
            {
                while (stepped < group + part.length)
                    step (stepped++);
            }
        }
        while (stepped < stretch.length)
            step (stepped++);

        if (aheadKind == StretchKind::steady)
        {
            const auto aheadLength = nextEnd - nextStart;
            if (laned)
            {
                for (int j = 0; j < aheadLength; ++j)
                    smoothedEnvelope[(size_t)(nextStart + j)] = steps[j][smoothingLane];
                envelope.smoothed = steps[aheadLength - 1][smoothingLane];
            }
            else if (!Filtering)
            {
                // Attack and release of the smoothing are the same time.
                envelope.smoothed =
                    smoothRun (envelopeValues.data() + nextStart, smoothedEnvelope.data() + nextStart,
                               aheadLength, envelope.smoothed, envelope.smoothing.attack);
            }
        }

        if (followingLevels)
        {
            followLevels (steps, outputLane, inputLane, start, stretch.length, cycleLength);
            outputLevel = steps[stretch.length - 1][outputLane];
            inputLevel = steps[stretch.length - 1][inputLane];
        }
    }

    audio.outputLevel = outputLevel;
    audio.inputLevel = inputLevel;

    endEnvelope (envelope, numSamples);
    outputFollower.setLevel (0, audio.outputLevel);
    inputFollower.setLevel (0, audio.inputLevel);

    if constexpr (Filtering)
    {
        for (int channel = 0; channel < NumChannels; ++channel)
        {
            filter->firstStates()[channel] = TovrinFilter::storedState (audio.z1[channel]);
            filter->secondStates()[channel] = TovrinFilter::storedState (audio.z2[channel]);
        }
        filter->endBlock (audio.lastFiltered, NumChannels);
    }
}

void HalvexAudioProcessor::followLevels (const FollowerLanes::Vector* steps, int outputLane, int inputLane,
                                         int firstSample, int length, int cycleLength)
{
    // The level view takes a column wherever one is due, with the levels after that sample.
    const auto samplesPerColumn = cycleLength / rowLength;
    for (int j = 0; j < length;)
    {
        const auto toColumn = juce::jmax (1, samplesPerColumn - samplesSinceColumn);
        if (toColumn > length - j)
        {
            samplesSinceRow += length - j;
            samplesSinceColumn += length - j;
            return;
        }

        j += toColumn;
        samplesSinceRow += toColumn;
        samplesSinceColumn += toColumn;
        const auto& levels = steps[j - 1];
        writeLevelColumn (firstSample + j - 1, levels[outputLane], levels[inputLane], cycleLength);
    }
}

void HalvexAudioProcessor::writeLevelColumn (int sample, float outputLevel, float inputLevel, int cycleLength)
{
    const auto cyclePosition = (samplePosition + sample + triggerOffsets[(size_t)sample]) % cycleLength;
    const auto column = (int)((float)cyclePosition / (float)cycleLength * (float)rowLength);
    auto* outputRow = levelRows.getWritePointer (0);
    auto* inputRow = levelRows.getWritePointer (1);
    if (column >= 0 && column < rowLength)
    {
        outputRow[column] = std::sqrt (juce::jmin (outputLevel, 1.0f));
        inputRow[column] = std::sqrt (juce::jmin (inputLevel, 1.0f));
    }

    // Column 89 always hands over a row, so a slow cycle still shows progress once per cycle.
    if (column == 89 || samplesSinceRow > preparedSampleRate / rowsPerSecond)
    {
        outputLevelQueue.push (outputRow, rowLength);
        inputLevelQueue.push (inputRow, rowLength);
        samplesSinceRow = 0;
    }
    samplesSinceColumn = 0;
}
