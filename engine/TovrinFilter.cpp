#include "engine/TovrinFilter.h"

#include "engine/FloatTan.h"
#include "engine/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The main bus has at most two channels; views of more are never handed in.
constexpr int maxChannels = 16;

struct Coefficients
{
    const float *g, *h, *gPlusR2; // one value per sample of the run
};

// The framework's denormal guard on a filter state (a value within 1e-8 of 0, or not a number, becomes 0),
// tested on the magnitude: the framework's test branches on the sign first, which on audio changes
// unpredictably, and a mispredicted branch per state and sample costs more than the filtering. This form
// compiles to a few instructions without a branch.
inline float snappedToZero (float value) noexcept
{
#if JUCE_DSP_ENABLE_SNAP_TO_ZERO && JUCE_INTEL
    if (!(std::abs (value) > 1.0e-8f))
        value = 0.0f;
    return value;
#else
    juce::dsp::util::snapToZero (value);
    return value;
#endif
}

// The coefficients setCutoffAndResonance works out, for a whole run of cutoffs and resonances at once: the
// same expressions and types, in passes with no decision per sample, so the divisions of many samples are
// in flight together. In the rare run with an angle whose tangent the estimate cannot settle, the run's
// tangents are worked out again the slow way.
void coefficientsForRun (const float* cutoffs, const float* resonances, int length, double sampleRate,
                         float* g, float* h, float* gPlusR2) noexcept
{
    bool allCertain = true;
    for (int j = 0; j < length; ++j)
    {
        bool certain = false;
        g[j] = tanAsFloatEstimate (juce::MathConstants<double>::pi * cutoffs[j] / sampleRate, certain);
        allCertain &= certain;
    }

    if (!allCertain)
        for (int j = 0; j < length; ++j)
            g[j] = tanAsFloat (juce::MathConstants<double>::pi * cutoffs[j] / sampleRate);

    for (int j = 0; j < length; ++j)
    {
        const auto r2 = static_cast<float> (1.0 / resonances[j]);
        h[j] = static_cast<float> (1.0 / (1.0 + r2 * g[j] + g[j] * g[j]));
        gPlusR2[j] = g[j] + r2;
    }
}

// One sample through the TPT state-variable filter: the framework's expressions in its order, then its
// denormal guard on the state, as it applies it after every block (here a block of one sample).
inline float filterSample (float input, float& z1, float& z2, float g, float h, float gPlusR2,
                           TovrinFilter::Response response) noexcept
{
    const auto highPass = h * (input - z1 * gPlusR2 - z2);
    const auto bandPass = highPass * g + z1;
    z1 = highPass * g + bandPass;
    const auto lowPass = bandPass * g + z2;
    z2 = bandPass * g + lowPass;

    z1 = snappedToZero (z1);
    z2 = snappedToZero (z2);
    using Response = TovrinFilter::Response;
    return response == Response::lowPass ? lowPass : (response == Response::bandPass ? bandPass : highPass);
}

// The state is held in locals for the run: kept in registers, it is not reloaded after every store to
// the audio, which would lengthen the chain from one sample to the next.
void filterRun (float* samples, float& state1, float& state2, int start, int length, const Coefficients& run,
                TovrinFilter::Response response) noexcept
{
    auto z1 = state1, z2 = state2;
    for (int j = 0; j < length; ++j)
        samples[start + j] =
            filterSample (samples[start + j], z1, z2, run.g[j], run.h[j], run.gPlusR2[j], response);
    state1 = z1;
    state2 = z2;
}

// Both sides of a stereo bus in one loop, so the two channels' chains overlap.
void filterStereoRun (float* const* samples, float* state1, float* state2, int start, int length,
                      const Coefficients& run, TovrinFilter::Response response) noexcept
{
    auto z1Left = state1[0], z2Left = state2[0], z1Right = state1[1], z2Right = state2[1];
    auto* left = samples[0] + start;
    auto* right = samples[1] + start;
    for (int j = 0; j < length; ++j)
    {
        left[j] = filterSample (left[j], z1Left, z2Left, run.g[j], run.h[j], run.gPlusR2[j], response);
        right[j] = filterSample (right[j], z1Right, z2Right, run.g[j], run.h[j], run.gPlusR2[j], response);
    }
    state1[0] = z1Left;
    state2[0] = z2Left;
    state1[1] = z1Right;
    state2[1] = z2Right;
}
} // namespace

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

    // At least one channel of state even for a bus without channels; every channel starts silent.
    s1.assign ((size_t)juce::jmax (1, numChannels), 0.0f);
    s2.assign ((size_t)juce::jmax (1, numChannels), 0.0f);
    response = Response::lowPass;
    appliedCutoff = appliedResonance = std::numeric_limits<float>::quiet_NaN();
}

void TovrinFilter::applyMode (float newModeValue)
{
    // "Off" keeps the last response, so switching back on resumes where it was.
    currentMode = (int)newModeValue;
    if (currentMode == ParameterIds::lowPass)
        response = Response::lowPass;
    else if (currentMode == ParameterIds::bandPass)
        response = Response::bandPass;
    else if (currentMode == ParameterIds::highPass)
        response = Response::highPass;
}

void TovrinFilter::setCutoffAndResonance (float cutoff, float resonance) noexcept
{
    // The same expressions, types and rounding as the framework's filter, which recomputes all three
    // coefficients on each of its setters; with both values set, only the last computation counts.
    if (cutoff == appliedCutoff && resonance == appliedResonance)
        return;

    if (cutoff != appliedCutoff)
        g = tanAsFloat (juce::MathConstants<double>::pi * cutoff / sampleRate);
    r2 = static_cast<float> (1.0 / resonance);
    h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
    gPlusR2 = g + r2;
    appliedCutoff = cutoff;
    appliedResonance = resonance;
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

    // A cutoff span of 0 leaves the cutoff at `cut` whatever the envelope: no power to compute.
    const auto cutoffFollowsEnvelope = opening ? openSpan != 0.0f : closeSpan != 0.0;

    float* samples[maxChannels];
    const auto processed = juce::jmin (numChannels, maxChannels);
    for (int channel = 0; channel < processed; ++channel)
        samples[channel] = channels[channel];

    const auto numStates = (int)s1.size();
    auto* state1 = s1.data();
    auto* state2 = s2.data();
    auto lastEnvelope = std::numeric_limits<float>::quiet_NaN();

    // The coefficients of a run of samples are worked out first and the run filtered after, so the
    // calculations of one sample overlap with the filtering of others.
    constexpr int runLength = 64;
    float runG[runLength], runH[runLength], runGPlusR2[runLength];
    float runCutoff[runLength], runResonance[runLength];
    auto currentCutoff = appliedCutoff, currentResonance = appliedResonance;

    for (int runStart = 0; runStart < numSamples; runStart += runLength)
    {
        const auto length = juce::jmin (runLength, numSamples - runStart);

        // Cutoff and resonance depend on the envelope alone within a block, so an unchanged envelope
        // leaves them as they are.
        int changes = 0;
        for (int j = 0; j < length; ++j)
        {
            const auto e = envelope[runStart + j];
            if (!(e == lastEnvelope))
            {
                lastEnvelope = e;
                double rawCutoff = (double)cutoff;
                if (cutoffFollowsEnvelope)
                    rawCutoff = opening
                                    ? (double)(cutoff + std::pow (e, k) * openSpan)
                                    : (double)cutoff + (double)(1.0f - std::pow (1.0f - e, k)) * closeSpan;

                currentCutoff = limitCutoff (rawCutoff, sampleRate);
                currentResonance = resonanceFor (res, resMod, e);
                ++changes;
            }
            runCutoff[j] = currentCutoff;
            runResonance[j] = currentResonance;
        }

        // The coefficients are a function of cutoff and resonance alone: a run where they hold keeps the
        // last ones, a run where they move on most samples has them worked out for every sample in one
        // pass, and any other only where they change.
        if (changes == 0)
        {
            std::fill (runG, runG + length, g);
            std::fill (runH, runH + length, h);
            std::fill (runGPlusR2, runGPlusR2 + length, gPlusR2);
        }
        else if (changes > length / 2)
        {
            coefficientsForRun (runCutoff, runResonance, length, sampleRate, runG, runH, runGPlusR2);
            const auto last = length - 1;
            g = runG[last];
            h = runH[last];
            gPlusR2 = runGPlusR2[last];
            r2 = static_cast<float> (1.0 / runResonance[last]);
            appliedCutoff = runCutoff[last];
            appliedResonance = runResonance[last];
        }
        else
        {
            for (int j = 0; j < length; ++j)
            {
                setCutoffAndResonance (runCutoff[j], runResonance[j]);
                runG[j] = g;
                runH[j] = h;
                runGPlusR2[j] = gPlusR2;
            }
        }

        const Coefficients run{runG, runH, runGPlusR2};
        if (processed == 2)
            filterStereoRun (samples, state1, state2, runStart, length, run, response);
        else
            for (int channel = 0; channel < processed; ++channel)
                filterRun (samples[channel], state1[channel], state2[channel], runStart, length, run,
                           response);
    }

#if JUCE_DSP_ENABLE_SNAP_TO_ZERO
    // States of channels this block did not process are untouched by it, so snapping them once is the
    // same as snapping them after every sample.
    for (int channel = processed; channel < numStates; ++channel)
    {
        juce::dsp::util::snapToZero (state1[channel]);
        juce::dsp::util::snapToZero (state2[channel]);
    }
#else
    juce::ignoreUnused (numStates);
#endif

    // A non-finite input sample leaves the filter's state non-finite for good, so every later output of
    // that channel is too; starting from silence again lets the audio recover at the next block.
    for (int channel = 0; channel < numChannels; ++channel)
        if (!std::isfinite (channels[channel][numSamples - 1]))
        {
            std::fill (s1.begin(), s1.end(), 0.0f);
            std::fill (s2.begin(), s2.end(), 0.0f);
        }
}
