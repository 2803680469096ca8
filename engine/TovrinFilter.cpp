#include "engine/TovrinFilter.h"

#include "engine/FloatTan.h"
#include "engine/ParameterIds.h"
#include "engine/StateSpaceCoefficients.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The coefficients setCutoffAndResonance works out, for a whole run of cutoffs and resonances at once: the
// same expressions and types, in passes with no decision per sample, so the divisions of many samples are
// in flight together. In the rare run with an angle whose tangent the estimate cannot settle, the run's
// tangents are worked out again the slow way.
void coefficientsForRun (const float* cutoffs, const float* resonances, int length, double sampleRate,
                         float* g, float* h, float* gPlusR2) noexcept
{
    int uncertain = 0;
    for (int j = 0; j < length; ++j)
    {
        bool certain = false;
        const auto angle = juce::MathConstants<double>::pi * (double)cutoffs[j] / sampleRate;
        g[j] = tanAsFloatEstimate (angle, certain);
        uncertain |= certain ? 0 : 1;
    }

    if (uncertain != 0)
        for (int j = 0; j < length; ++j)
            g[j] = tanAsFloat (juce::MathConstants<double>::pi * cutoffs[j] / sampleRate);

    for (int j = 0; j < length; ++j)
    {
        const auto r2 = static_cast<float> (1.0 / resonances[j]);
        h[j] = static_cast<float> (1.0 / (1.0 + r2 * g[j] + g[j] * g[j]));
        gPlusR2[j] = g[j] + r2;
    }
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

void TovrinFilter::prepare (double newSampleRate, int numChannels, int maxBlockSize)
{
    sampleRate = newSampleRate;
    currentMode = 0;
    preparedChannels = juce::jmax (0, numChannels);

    // At least one channel of state even for a bus without channels; every channel starts silent.
    s1.assign ((size_t)juce::jmax (1, numChannels), 0.0f);
    s2.assign ((size_t)juce::jmax (1, numChannels), 0.0f);
    response = Response::lowPass;
    appliedCutoff = appliedResonance = std::numeric_limits<float>::quiet_NaN();

    stateSpace = sampleRate >= lowestStateSpaceRate;
    for (auto* coefficients : {&g, &h, &gPlusR2})
        coefficients->assign (stateSpace ? 0 : (size_t)juce::jmax (1, maxBlockSize), 0.0f);
    steps.resize (stateSpace ? juce::jmax (1, maxBlockSize) : 0);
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
        currentG = tanAsFloat (juce::MathConstants<double>::pi * cutoff / sampleRate);
    r2 = static_cast<float> (1.0 / resonance);
    currentH = static_cast<float> (1.0 / (1.0 + r2 * currentG + currentG * currentG));
    currentGPlusR2 = currentG + r2;
    appliedCutoff = cutoff;
    appliedResonance = resonance;
}

bool TovrinFilter::beginBlock() noexcept
{
    const auto mode = modeValue->load();
    if ((float)currentMode != mode)
        applyMode (mode);

    const auto cutMod = cutModValue->load() / 100.0f;
    block.res = resValue->load() / 100.0f;
    block.resMod = resModValue->load() / 100.0f;
    block.cutoff = cutValue->load();

    // Coefficients are a function of the envelope's value and these controls: while the controls hold, an
    // envelope that stays where the last block left it (a level stretch) keeps the last coefficients.
    const std::array<float, 5> controls{mode, cutMod, block.res, block.resMod, block.cutoff};
    if (controls != lastControls)
    {
        lastControls = controls;
        lastEnvelope = std::numeric_limits<float>::quiet_NaN();
    }

    const auto activeMode = (int)mode;
    if (activeMode < ParameterIds::lowPass || activeMode > ParameterIds::highPass)
        return false;

    // Opening towards the top of the range and closing towards its start follow the same curve x^k. The
    // powers are worked out again only when the controls change: with short blocks they would be a
    // noticeable part of a block's own work.
    if (!(cutMod == spansCutMod && block.cutoff == spansCutoff))
    {
        const auto k = curveExponent;
        spansCutMod = cutMod;
        spansCutoff = block.cutoff;
        block.opening = cutMod >= 0.0f;
        block.openSpan = block.opening ? std::pow (cutMod, k) * (cutoffRangeEnd - block.cutoff) : 0.0f;
        block.closeSpan = block.opening ? 0.0
                                        : -(1.0 - std::pow (1.0 - (double)std::abs (cutMod), (double)k)) *
                                              ((double)block.cutoff - (double)cutoffRangeStart);
    }

    // A cutoff span of 0 leaves the cutoff at `cut` whatever the envelope: no power to compute.
    block.cutoffFollowsEnvelope = block.opening ? block.openSpan != 0.0f : block.closeSpan != 0.0;
    return true;
}

void TovrinFilter::computeCoefficients (const float* envelope, int start, int length) noexcept
{
    if (stateSpace)
    {
        computeStateSpaceCoefficients (envelope, start, length);
        return;
    }

    // Worked out in runs: the cutoffs and resonances of a run first, then its coefficients, each in a pass
    // without a decision per sample, which the compiler runs on several samples at once.
    constexpr int runLength = 64;
    float runEnvelope[runLength], runPower[runLength], runCutoff[runLength], runResonance[runLength];

    for (int runStart = start; runStart < start + length; runStart += runLength)
    {
        const auto runSize = juce::jmin (runLength, start + length - runStart);
        auto* runG = g.data() + runStart;
        auto* runH = h.data() + runStart;
        auto* runGPlusR2 = gPlusR2.data() + runStart;

        // Cutoff and resonance depend on the envelope alone within a block, so an unchanged envelope
        // leaves them as they are. The curve's power, a library call, is only taken where it moved.
        int changes = 0;
        for (int j = 0; j < runSize; ++j)
            changes += envelope[runStart + j] == lastEnvelope ? 0 : 1;

        if (changes == 0)
        {
            std::fill (runG, runG + runSize, currentG);
            std::fill (runH, runH + runSize, currentH);
            std::fill (runGPlusR2, runGPlusR2 + runSize, currentGPlusR2);
            continue;
        }

        changes = 0;
        for (int j = 0; j < runSize; ++j)
        {
            const auto e = envelope[runStart + j];
            if (!(e == lastEnvelope))
            {
                lastEnvelope = e;
                lastPower = block.cutoffFollowsEnvelope
                                ? std::pow (block.opening ? e : 1.0f - e, curveExponent)
                                : 0.0f;
                ++changes;
            }
            runEnvelope[j] = lastEnvelope;
            runPower[j] = lastPower;
        }

        for (int j = 0; j < runSize; ++j)
        {
            runCutoff[j] = cutoffFor (runPower[j]);
            runResonance[j] = resonanceFor (block.res, block.resMod, runEnvelope[j]);
        }

        // The coefficients are a function of cutoff and resonance alone: a run where they move on most
        // samples has them worked out for every sample in one pass, any other only where they change.
        if (changes > runSize / 2)
        {
            coefficientsForRun (runCutoff, runResonance, runSize, sampleRate, runG, runH, runGPlusR2);
            const auto last = runSize - 1;
            currentG = runG[last];
            currentH = runH[last];
            currentGPlusR2 = runGPlusR2[last];
            r2 = static_cast<float> (1.0 / runResonance[last]);
            appliedCutoff = runCutoff[last];
            appliedResonance = runResonance[last];
        }
        else
        {
            for (int j = 0; j < runSize; ++j)
            {
                setCutoffAndResonance (runCutoff[j], runResonance[j]);
                runG[j] = currentG;
                runH[j] = currentH;
                runGPlusR2[j] = currentGPlusR2;
            }
        }
    }
}

void TovrinFilter::computeStateSpaceCoefficients (const float* envelope, int start, int length) noexcept
{
    // Both directions as start + x^k * span with a span of at least 0: closing, the cutoff falls from `cut`
    // to `cut` + closeSpan as x = 1 - e falls from 1 to 0. Written so, the cutoff is a sum of two values of
    // the same sign, with none of the cancellation of `cut` + (1 - x^k) * closeSpan near the bottom. A span
    // of 0 (the cutoff not following the envelope) makes every power's share 0.
    const StateSpaceCoefficients::Curve curve{
        block.opening ? block.cutoff : (float)((double)block.cutoff + block.closeSpan),
        block.opening ? block.openSpan : (float)-block.closeSpan,
        block.opening ? 1.0f : -1.0f,
        block.opening ? 0.0f : 1.0f,
        juce::jmin (22000.0f, (float)(sampleRate * 0.5 - 1.0)),
        block.res,
        block.resMod,
        sampleRate,
        response == Response::lowPass    ? StateSpaceFilter::Output::lowPass
        : response == Response::bandPass ? StateSpaceFilter::Output::bandPass
                                         : StateSpaceFilter::Output::highPass};

    for (int runStart = start; runStart < start + length; runStart += StateSpaceCoefficients::maxRunLength)
    {
        const auto runSize = juce::jmin (StateSpaceCoefficients::maxRunLength, start + length - runStart);

        // An unchanged envelope leaves the coefficients as they are.
        int changes = 0;
        for (int j = 0; j < runSize; ++j)
            changes += envelope[runStart + j] == lastEnvelope ? 0 : 1;
        lastEnvelope = envelope[runStart + runSize - 1];

        const std::array<std::vector<float>*, 4> arrays{&steps.keep1, &steps.cross, &steps.drive2,
                                                        &steps.damping};
        if (changes == 0)
        {
            for (size_t k = 0; k < arrays.size(); ++k)
                std::fill_n (arrays[k]->begin() + runStart, runSize, heldSteps[k]);
            continue;
        }

        StateSpaceCoefficients::computeRun (envelope, runStart, runSize, curve, steps);
        const auto last = (size_t)(runStart + runSize - 1);
        for (size_t k = 0; k < arrays.size(); ++k)
            heldSteps[k] = (*arrays[k])[last];
    }
}

void TovrinFilter::endBlock (const float* lastOutputs, int numFiltered) noexcept
{
#if JUCE_DSP_ENABLE_SNAP_TO_ZERO
    // States of channels this block did not filter are untouched by it, so snapping them once is the
    // same as snapping them after every sample.
    for (auto channel = (size_t)juce::jmax (0, numFiltered); channel < s1.size(); ++channel)
    {
        juce::dsp::util::snapToZero (s1[channel]);
        juce::dsp::util::snapToZero (s2[channel]);
    }
#endif

    // A non-finite input sample leaves the filter's state non-finite for good, so every later output of
    // that channel is too; starting from silence again lets the audio recover at the next block.
    for (int channel = 0; channel < numFiltered; ++channel)
        if (!std::isfinite (lastOutputs[channel]))
        {
            std::fill (s1.begin(), s1.end(), 0.0f);
            std::fill (s2.begin(), s2.end(), 0.0f);
        }
}
