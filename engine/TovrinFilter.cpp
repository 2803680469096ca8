#include "engine/TovrinFilter.h"

#include "engine/ParameterIds.h"

#include <cmath>

TovrinFilter::TovrinFilter (juce::AudioProcessorValueTreeState& parameters)
{
    namespace id = ParameterIds;
    modeValue = parameters.getRawParameterValue (id::mode);
    resValue = parameters.getRawParameterValue (id::res);
    cutValue = parameters.getRawParameterValue (id::cut);
    cutModValue = parameters.getRawParameterValue (id::cutMod);
    resModValue = parameters.getRawParameterValue (id::resMod);

    // The range never changes, so it is read here rather than looked up by name on the audio thread.
    const auto cutoffRange = parameters.getParameterRange (id::cut);
    cutoffRangeStart = cutoffRange.start;
    cutoffRangeEnd = cutoffRange.end;
}

void TovrinFilter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    currentMode = 0;
    preparedChannels = juce::jmax (0, numChannels);

    // The filter needs at least one channel of state even for a bus without channels.
    filter.prepare ({newSampleRate, 1, (juce::uint32)juce::jmax (1, numChannels)});
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
}

void TovrinFilter::applyMode (float newModeValue)
{
    // "Off" keeps the last response, so switching back on resumes where it was.
    using Type = juce::dsp::StateVariableTPTFilterType;
    currentMode = (int)newModeValue;
    if (currentMode == ParameterIds::lowPass)
        filter.setType (Type::lowpass);
    else if (currentMode == ParameterIds::bandPass)
        filter.setType (Type::bandpass);
    else if (currentMode == ParameterIds::highPass)
        filter.setType (Type::highpass);
}

float TovrinFilter::limitCutoff (double rawCutoff, double rate)
{
    auto cutoff = rawCutoff < 0.1 ? 0.1 : juce::jmin (rawCutoff, 22000.0);
    const auto nyquistMargin = rate * 0.5 - 1.0;
    if (cutoff > nyquistMargin)
        return (float)nyquistMargin;
    if (cutoff <= 1.0)
        return 1.0f;
    return (float)cutoff;
}

float TovrinFilter::resonanceFor (float baseAmount, float modDepth, float envelope)
{
    const auto travel = envelope * modDepth;
    const auto amount =
        juce::jlimit (0.0f, 1.0f, baseAmount + travel * (modDepth < 0.0f ? baseAmount : 1.0f - baseAmount));
    return 0.1f + 9.9f * amount;
}

void TovrinFilter::process (juce::AudioBuffer<float>& main, const float* envelope, int numSamples)
{
    const auto mode = modeValue->load();
    if ((float)currentMode != mode)
        applyMode (mode);

    const auto cutMod = cutModValue->load() / 100.0f;
    const auto res = resValue->load() / 100.0f;
    const auto resMod = resModValue->load() / 100.0f;
    const auto cutoff = cutValue->load();

    const auto activeMode = (int)mode;
    if (activeMode < ParameterIds::lowPass || activeMode > ParameterIds::highPass || numSamples <= 0)
        return;

    const auto numChannels = juce::jmin (main.getNumChannels(), preparedChannels);
    auto* const* channels = main.getArrayOfWritePointers();

    // Opening towards the top of the range and closing towards its start follow the same curve x^k.
    const auto k = curveExponent;
    const auto opening = cutMod >= 0.0f;
    const float openSpan = opening ? std::pow (cutMod, k) * (cutoffRangeEnd - cutoff) : 0.0f;
    const double closeSpan = opening ? 0.0
                                     : -(1.0 - std::pow (1.0 - (double)std::abs (cutMod), (double)k)) *
                                           ((double)cutoff - (double)cutoffRangeStart);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto e = envelope[i];
        const double rawCutoff = opening
                                     ? (double)(cutoff + std::pow (e, k) * openSpan)
                                     : (double)cutoff + (double)(1.0f - std::pow (1.0f - e, k)) * closeSpan;

        filter.setCutoffFrequency (limitCutoff (rawCutoff, sampleRate));
        filter.setResonance (resonanceFor (res, resMod, e));

        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] = filter.processSample (channel, channels[channel][i]);

#if JUCE_DSP_ENABLE_SNAP_TO_ZERO
        // What the filter's own block processing does after every block, here a block of one sample.
        filter.snapToZero();
#endif
    }

    // A non-finite input sample leaves the filter's state non-finite for good, so every later output of
    // that channel is too; starting from silence again lets the audio recover at the next block.
    for (int channel = 0; channel < numChannels; ++channel)
        if (!std::isfinite (channels[channel][numSamples - 1]))
            filter.reset();
}
