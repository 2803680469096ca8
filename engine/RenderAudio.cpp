#include "engine/Float4.h"
#include "engine/FollowerLanes.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/ProcessorFeatures.h"
#include "engine/SmoothingScan.h"
#include "engine/StretchFilter.h"
#include "engine/StretchMix.h"
#include "engine/TovrinFilter.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
using namespace Rendering;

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

    // A new lookahead moved the timeline: the envelope goes to its new phase as it would on a restart.
    if (timelineShifted)
    {
        fadeLength = samplesIn (preparedSampleRate, crossFadeMsOnTrigger);
        fadeCounter = 0;
        fadeStartValue = lastValidValue;
        timelineShifted = false;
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
        // Only the smoothing carries a chain, with nothing beside it. The filter's exact form, near the
        // top of its range, turns a level's last bit into an audible difference: it is given the levels
        // the follower's own step gives. Any other filter takes the chain in its shortest form, which
        // matters most in short blocks, whose only stretch is this one.
        evaluateSteadyStretch (envelope, 0, firstEnd);
        if (Filtering && !filter->usesStateSpace())
        {
            SmoothingBeside smoothing{envelopeValues.data(), smoothedEnvelope.data(), firstEnd,
                                      envelope.smoothed, envelope.smoothing.attack};
            for (int i = 0; i < firstEnd; ++i)
                smoothing (i);
            envelope.smoothed = smoothing.level;
        }
        else
        {
            envelope.smoothed = smoothStepwise (envelopeValues.data(), smoothedEnvelope.data(), firstEnd,
                                                envelope.smoothed, envelope.smoothing.attack);
        }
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
