#include "engine/PluginProcessor.h"
#include "engine/TovrinFilter.h"

#include <cmath>

namespace
{
// Coefficients are worked out this many samples at a time, between stretches of filtering.
constexpr int coefficientRun = 64;

// The level view receives a row at most about this many times a second.
constexpr double rowsPerSecond = 30.0;

// The rule of the gain and mix stages: exactly 1 leaves the sample alone, exactly 0 silences it (whatever
// it was), anything else scales it.
inline float scaled (float sample, float factor) noexcept
{
    return factor == 1.0f ? sample : (factor == 0.0f ? 0.0f : sample * factor);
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

// What the per-sample loop carries from one sample to the next; held in locals while it runs.
template <int NumChannels>
struct RenderState
{
    static constexpr size_t size = NumChannels > 0 ? (size_t)NumChannels : 1;
    float z1[size] = {}, z2[size] = {}; // filter state per channel
    float lastFiltered[size] = {};      // each channel's last filtered sample
    float outputLevel = 0.0f, inputLevel = 0.0f;
};

struct BlockFactors
{
    float* const* channels;
    const float* gains;
    const float* wets;
    const float *g, *h, *gPlusR2; // filter coefficients per sample
    TovrinFilter::Response response;
    const PeakFollower& outputFollower;
    const PeakFollower& inputFollower;
};

// Samples from..to-1 through filter, gain and mix, and the mean levels of input and output through their
// followers. Everything carried from sample to sample stays in locals.
template <int NumChannels, bool Filtering>
void renderRange (const BlockFactors& block, RenderState<NumChannels>& carried, int from, int to) noexcept
{
    auto state = carried;
    for (int i = from; i < to; ++i)
    {
        const auto gain = block.gains[i];
        const auto wet = block.wets[i];
        const auto dryShare = 1.0f - wet;
        float outputSum = 0.0f, inputSum = 0.0f;

        for (int channel = 0; channel < NumChannels; ++channel)
        {
            const auto input = block.channels[channel][i];
            auto sample = input;
            if constexpr (Filtering)
            {
                sample = TovrinFilter::processSample (input, state.z1[channel], state.z2[channel], block.g[i],
                                                      block.h[i], block.gPlusR2[i], block.response);
                state.lastFiltered[channel] = sample;
            }

            sample = scaled (scaled (sample, gain), wet) + scaled (input, dryShare);
            block.channels[channel][i] = sample;
            outputSum += std::abs (sample);
            inputSum += input;
        }

        // A broken sample must not leave a follower stuck on not-a-number for the rest of the session.
        auto outputMean = NumChannels > 0 ? outputSum / (float)NumChannels : 0.0f;
        if (std::isnan (outputMean))
            outputMean = 0.0f;
        auto inputMean = NumChannels > 0 ? std::abs (inputSum / (float)NumChannels) : 0.0f;
        if (std::isnan (inputMean))
            inputMean = 0.0f;

        state.outputLevel = block.outputFollower.next (state.outputLevel, outputMean);
        state.inputLevel = block.inputFollower.next (state.inputLevel, inputMean);
    }
    carried = state;
}
} // namespace

void HalvexAudioProcessor::processAudio (juce::AudioBuffer<float>& main, int numSamples, int cycleLength)
{
    computeGainAndMix (numSamples);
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

void HalvexAudioProcessor::computeGainAndMix (int numSamples)
{
    const auto* envelope = smoothedEnvelope.data();

    ampSmoother.setTargetValue (ampValue->load() / 100.0f);
    ampModSmoother.setTargetValue (ampModValue->load() / 100.0f);
    auto* gains = gainFactors.data();
    if (ampSmoother.isSmoothing() || ampModSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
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
        for (int i = 0; i < numSamples; ++i)
            gains[i] = gainAt (base, depth, envelope[i]);
    }

    mixSmoother.setTargetValue (mixValue->load() / 100.0f);
    const auto mixDepth = mixModValue->load() / 100.0f;
    auto* wets = wetFactors.data();
    if (mixSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            wets[i] = wetAt (mixSmoother.getNextValue(), mixDepth, envelope[i]);
    }
    else
    {
        const auto base = mixSmoother.getTargetValue();
        for (int i = 0; i < numSamples; ++i)
            wets[i] = wetAt (base, mixDepth, envelope[i]);
    }
}

template <int NumChannels, bool Filtering>
void HalvexAudioProcessor::renderAudio (float* const* channels, int numSamples, int cycleLength)
{
    const BlockFactors block{channels,
                             gainFactors.data(),
                             wetFactors.data(),
                             filter->gains(),
                             filter->feedbackFactors(),
                             filter->dampedGains(),
                             filter->getResponse(),
                             outputFollower,
                             inputFollower};

    RenderState<NumChannels> state;
    for (int channel = 0; channel < NumChannels; ++channel)
    {
        state.z1[channel] = filter->firstStates()[channel];
        state.z2[channel] = filter->secondStates()[channel];
    }
    state.outputLevel = outputFollower.getLevel (0);
    state.inputLevel = inputFollower.getLevel (0);

    // The block is rendered in stretches that end where the coefficients worked out so far end or where
    // the level view takes its next column.
    const auto samplesPerColumn = cycleLength / rowLength;
    int coefficientsEnd = 0;
    for (int start = 0; start < numSamples;)
    {
        if constexpr (Filtering)
        {
            if (start == coefficientsEnd)
            {
                const auto length = juce::jmin (coefficientRun, numSamples - start);
                filter->computeCoefficients (smoothedEnvelope.data(), start, length);
                coefficientsEnd = start + length;
            }
        }

        auto end = juce::jmin (numSamples, start + juce::jmax (1, samplesPerColumn - samplesSinceColumn));
        if constexpr (Filtering)
            end = juce::jmin (end, coefficientsEnd);

        renderRange<NumChannels, Filtering> (block, state, start, end);

        samplesSinceRow += end - start;
        samplesSinceColumn += end - start;
        if (samplesSinceColumn >= samplesPerColumn)
            writeLevelColumn (end - 1, state.outputLevel, state.inputLevel, cycleLength);
        start = end;
    }

    outputFollower.setLevel (0, state.outputLevel);
    inputFollower.setLevel (0, state.inputLevel);

    if constexpr (Filtering)
    {
        for (int channel = 0; channel < NumChannels; ++channel)
        {
            filter->firstStates()[channel] = TovrinFilter::storedState (state.z1[channel]);
            filter->secondStates()[channel] = TovrinFilter::storedState (state.z2[channel]);
        }
        filter->endBlock (state.lastFiltered, NumChannels);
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
