#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "engine/TovrinFilter.h"

#include <cmath>
#include <limits>

#if JUCE_USE_SSE_INTRINSICS
#include <xmmintrin.h>
#endif

namespace
{
constexpr float crossFadeMsOnLengthChange = 50.0f;
constexpr float crossFadeMsOnTrigger = 5.0f;

// The envelope is worked out this many samples ahead of the audio; gain, mix and filter coefficients are
// prepared for this many samples at a time.
constexpr int stretchLength = 64;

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
// With SSE the test for 1 is left out: multiplying by 1 changes nothing but the quiet bit of a signalling
// not-a-number, and the mix's final addition quiets it in exactly the same way. Without a branch, the
// rest is three instructions.
#if JUCE_USE_SSE_INTRINSICS
inline float scaled (float sample, float factor) noexcept
{
    const auto f = _mm_set_ss (factor);
    const auto product = _mm_mul_ss (_mm_set_ss (sample), f);
    return _mm_cvtss_f32 (_mm_andnot_ps (_mm_cmpeq_ss (f, _mm_setzero_ps()), product));
}

// 0 for not-a-number, the value otherwise.
inline float zeroIfNaN (float value) noexcept
{
    const auto v = _mm_set_ss (value);
    return _mm_cvtss_f32 (_mm_and_ps (_mm_cmpord_ss (v, v), v));
}
#else
inline float scaled (float sample, float factor) noexcept
{
    return factor == 1.0f ? sample : (factor == 0.0f ? 0.0f : sample * factor);
}

inline float zeroIfNaN (float value) noexcept
{
    return std::isnan (value) ? 0.0f : value;
}
#endif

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

// What the audio carries from one sample to the next; held in locals while a stretch is rendered.
template <int NumChannels>
struct AudioRun
{
    static constexpr size_t size = NumChannels > 0 ? (size_t)NumChannels : 1;
    float z1[size] = {}, z2[size] = {}; // filter state per channel
    float lastFiltered[size] = {};      // each channel's last filtered sample
    float outputLevel = 0.0f, inputLevel = 0.0f;
};

// Everything the per-sample loop reads or carries.
template <int NumChannels, typename EnvelopeRun>
struct RenderContext
{
    int numSamples;
    float* const* channels;
    const float* gains;
    const float* wets;
    const float *g, *h, *gPlusR2; // filter coefficients per sample
    TovrinFilter::Response response;
    PeakFollower::Coefficients outputFollower, inputFollower;
    AudioRun<NumChannels> audio;
    EnvelopeRun envelope;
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

    // A half-finished rewrite of the points can produce anything; only valid values reach the audio.
    if (value < 0.0f || value > 1.0f || std::isnan (value))
        value = run.lastValidValue;
    else
        run.lastValidValue = value;

    envelopeValues[index] = value;
    smoothedEnvelope[index] = run.smoothed = run.smoothing.next (run.smoothed, value);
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
void HalvexAudioProcessor::computeGainAndMix (int start, int length)
{
    const auto* envelope = smoothedEnvelope.data() + start;

    ampSmoother.setTargetValue (ampValue->load() / 100.0f);
    ampModSmoother.setTargetValue (ampModValue->load() / 100.0f);
    auto* gains = gainFactors.data() + start;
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
        for (int i = 0; i < length; ++i)
            gains[i] = gainAt (base, depth, envelope[i]);
    }

    mixSmoother.setTargetValue (mixValue->load() / 100.0f);
    const auto mixDepth = mixModValue->load() / 100.0f;
    auto* wets = wetFactors.data() + start;
    if (mixSmoother.isSmoothing())
    {
        for (int i = 0; i < length; ++i)
            wets[i] = wetAt (mixSmoother.getNextValue(), mixDepth, envelope[i]);
    }
    else
    {
        const auto base = mixSmoother.getTargetValue();
        for (int i = 0; i < length; ++i)
            wets[i] = wetAt (base, mixDepth, envelope[i]);
    }
}

//==============================================================================
void HalvexAudioProcessor::processAudio (juce::AudioBuffer<float>& main, int numSamples, int cycleLength)
{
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
    RenderContext<NumChannels, EnvelopeRun> context{numSamples,
                                                    channels,
                                                    gainFactors.data(),
                                                    wetFactors.data(),
                                                    filter->gains(),
                                                    filter->feedbackFactors(),
                                                    filter->dampedGains(),
                                                    filter->getResponse(),
                                                    outputFollower.coefficients(),
                                                    inputFollower.coefficients(),
                                                    {},
                                                    beginEnvelope (cycleLength)};

    for (int channel = 0; channel < NumChannels; ++channel)
    {
        context.audio.z1[channel] = filter->firstStates()[channel];
        context.audio.z2[channel] = filter->secondStates()[channel];
    }
    context.audio.outputLevel = outputFollower.getLevel (0);
    context.audio.inputLevel = inputFollower.getLevel (0);

    // The first stretch of the envelope; every later one is worked out while the audio before it is.
    for (int i = 0; i < juce::jmin (stretchLength, numSamples); ++i)
        envelopeAt (context.envelope, i);

    // The block is rendered in stretches that end where the prepared samples end or where the level view
    // takes its next column.
    const auto samplesPerColumn = cycleLength / rowLength;
    int prepared = 0;
    for (int start = 0; start < numSamples;)
    {
        if (start == prepared)
        {
            const auto length = juce::jmin (stretchLength, numSamples - start);
            computeGainAndMix (start, length);
            if constexpr (Filtering)
                filter->computeCoefficients (smoothedEnvelope.data(), start, length);
            prepared = start + length;
        }

        const auto end = juce::jmin (prepared, start + juce::jmax (1, samplesPerColumn - samplesSinceColumn));
        renderRange<NumChannels, Filtering> (context, start, end);

        samplesSinceRow += end - start;
        samplesSinceColumn += end - start;
        if (samplesSinceColumn >= samplesPerColumn)
            writeLevelColumn (end - 1, context.audio.outputLevel, context.audio.inputLevel, cycleLength);
        start = end;
    }

    endEnvelope (context.envelope, numSamples);
    outputFollower.setLevel (0, context.audio.outputLevel);
    inputFollower.setLevel (0, context.audio.inputLevel);

    if constexpr (Filtering)
    {
        for (int channel = 0; channel < NumChannels; ++channel)
        {
            filter->firstStates()[channel] = TovrinFilter::storedState (context.audio.z1[channel]);
            filter->secondStates()[channel] = TovrinFilter::storedState (context.audio.z2[channel]);
        }
        filter->endBlock (context.audio.lastFiltered, NumChannels);
    }
}

// Samples from..to-1 through filter, gain and mix, the mean levels of input and output through their
// followers, and the envelope a stretch ahead. Everything carried from sample to sample stays in locals.
template <int NumChannels, bool Filtering, typename Context>
void HalvexAudioProcessor::renderRange (Context& context, int from, int to) noexcept
{
    auto audio = context.audio;
    auto envelope = context.envelope;
    const auto outputFollowerCoefficients = context.outputFollower;
    const auto inputFollowerCoefficients = context.inputFollower;

    for (int i = from; i < to; ++i)
    {
        if (i + stretchLength < context.numSamples)
            envelopeAt (envelope, i + stretchLength);

        const auto gain = context.gains[i];
        const auto wet = context.wets[i];
        const auto dryShare = 1.0f - wet;
        float outputSum = 0.0f, inputSum = 0.0f;

        for (int channel = 0; channel < NumChannels; ++channel)
        {
            const auto input = context.channels[channel][i];
            auto sample = input;
            if constexpr (Filtering)
            {
                sample =
                    TovrinFilter::processSample (input, audio.z1[channel], audio.z2[channel], context.g[i],
                                                 context.h[i], context.gPlusR2[i], context.response);
                audio.lastFiltered[channel] = sample;
            }

            sample = scaled (scaled (sample, gain), wet) + scaled (input, dryShare);
            context.channels[channel][i] = sample;
            outputSum += std::abs (sample);
            inputSum += input;
        }

        // A broken sample must not leave a follower stuck on not-a-number for the rest of the session.
        const auto outputMean = NumChannels > 0 ? zeroIfNaN (outputSum / (float)NumChannels) : 0.0f;
        const auto inputMean = NumChannels > 0 ? zeroIfNaN (std::abs (inputSum / (float)NumChannels)) : 0.0f;

        audio.outputLevel = outputFollowerCoefficients.next (audio.outputLevel, outputMean);
        audio.inputLevel = inputFollowerCoefficients.next (audio.inputLevel, inputMean);
    }

    context.audio = audio;
    context.envelope = envelope;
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
