#pragma once

#include "engine/Float4.h"
#include "engine/StateSpaceFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

// The state-variable filter whose cutoff and resonance follow the envelope sample by sample. The
// processor replaces it in every prepareToPlay, so it always starts silent and in low-pass.
//
// A block goes through it in three steps, so that the processor can filter inside its own per-sample
// loop: beginBlock reads the controls, computeCoefficients works out the coefficients of each sample from
// the smoothed envelope (run by run, in order), and processSample filters one sample of one channel with
// them; endBlock looks at the block's last filtered samples.
class TovrinFilter
{
public:
    explicit TovrinFilter (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int numChannels, int maxBlockSize);

    // The output the filter hands on; "Off" keeps the last one.
    enum class Response
    {
        lowPass,
        bandPass,
        highPass
    };

    // Reads the controls for the next block; false when the filter is off and the audio passes untouched.
    bool beginBlock() noexcept;

    // The coefficients of samples start .. start + length - 1 of the block, from the smoothed envelope
    // (one value in 0..1 per sample of the block). Runs follow each other without gaps.
    void computeCoefficients (const float* envelope, int start, int length) noexcept;

    // At rates from about 48 kHz up the whole cutoff range stays below 0.46 of the rate, where the filter's
    // arithmetic is well conditioned: a change of the cutoff in its last digit moves the prewarped gain by
    // at most a few times as much. There the coefficients take fast forms and the filter steps in
    // state-space form (stateSpaceCoefficients), within 1e-5 of the exact TPT filter's output. Below, the
    // top of the range comes within a few hertz of half the rate (the cutoff is held 1 Hz below it), where
    // the TPT filter turns the least rounding into audible differences (a last-digit change of the cutoff
    // at 15999 Hz and 32 kHz moves its gain sixteen thousand times as much): there the coefficients are
    // the framework's own, worked out exactly as it does (gains, feedbackFactors, dampedGains).
    bool usesStateSpace() const noexcept { return stateSpace; }
    const StateSpaceFilter::Coefficients& stateSpaceCoefficients() const noexcept { return steps; }

    // The lowest rate at which the state-space form is used: the top of the cutoff range at most 0.46 of it.
    static constexpr double lowestStateSpaceRate = 22000.0 / 0.46;

    const float* gains() const noexcept { return g.data(); }
    const float* feedbackFactors() const noexcept { return h.data(); }
    const float* dampedGains() const noexcept { return gPlusR2.data(); }
    Response getResponse() const noexcept { return response; }

    // Each prepared channel's two state values, which processSample advances.
    float* firstStates() noexcept { return s1.data(); }
    float* secondStates() noexcept { return s2.data(); }

    // After a block the filter ran on: lastOutputs holds each filtered channel's last filtered sample.
    void endBlock (const float* lastOutputs, int numFiltered) noexcept;

    // One sample through the TPT state-variable filter: the framework's expressions in its order, with its
    // denormal guard on the state as it applies it after every block (here a block of one sample). z1 and
    // z2 may be held as computed, before the guard: each use applies it, and storedState gives the value
    // to keep after the last sample.
    static float processSample (float input, float& z1, float& z2, float gain, float feedback,
                                float dampedGain, Response type) noexcept
    {
#if JUCE_DSP_ENABLE_SNAP_TO_ZERO && JUCE_INTEL
        // A guarded state of 0 times the factor (finite and positive) is 0, and subtracting 0 leaves any
        // value as it is, -0 included. So the guards choose between the differences with and without each
        // state instead of choosing the states before they are used: the same values, but the tests run
        // beside the arithmetic, which shortens the chain from one sample to the next.
        const auto keep1 = isAudible (z1), keep2 = isAudible (z2);
        const auto state1 = keep1 ? z1 : 0.0f;
        const auto state2 = keep2 ? z2 : 0.0f;
        const auto withFirst = input - z1 * dampedGain;
        const auto afterFirst = keep1 ? withFirst : input;
        const auto withSecond = afterFirst - z2;
        const auto difference = keep2 ? withSecond : afterFirst;
#else
        const auto state1 = storedState (z1), state2 = storedState (z2);
        const auto difference = input - state1 * dampedGain - state2;
#endif
        const auto highPass = feedback * difference;
        const auto bandPass = highPass * gain + state1;
        z1 = highPass * gain + bandPass;
        const auto lowPass = bandPass * gain + state2;
        z2 = bandPass * gain + lowPass;
        return type == Response::lowPass ? lowPass : (type == Response::bandPass ? bandPass : highPass);
    }

    // processSample without the denormal guard, for one float or lane by lane for Float4. Where every
    // state it reads is left alone by the guard (see isLeftByGuard), this is exactly processSample.
    template <Response type, typename T>
    static T processSampleUnguarded (T input, T& z1, T& z2, T gain, T feedback, T dampedGain) noexcept
    {
        const auto highPass = feedback * (input - z1 * dampedGain - z2);
        const auto bandPass = highPass * gain + z1;
        z1 = highPass * gain + bandPass;
        const auto lowPass = bandPass * gain + z2;
        z2 = bandPass * gain + lowPass;
        if constexpr (type == Response::lowPass)
            return lowPass;
        else if constexpr (type == Response::bandPass)
            return bandPass;
        else
            return highPass;
    }

    // True in each lane whose state value the denormal guard leaves as it is: audible, or exactly +0.
    static Mask4 isLeftByGuard (Float4 state) noexcept
    {
#if JUCE_DSP_ENABLE_SNAP_TO_ZERO
        return (magnitude (state) > guardThreshold) | ((Mask4)state == 0);
#else
        return (Mask4)state == (Mask4)state;
#endif
    }

    // A state value as processSample computed it, with the denormal guard applied: a value within 1e-8 of
    // 0, or not a number, becomes 0.
    static float storedState (float value) noexcept
    {
#if JUCE_DSP_ENABLE_SNAP_TO_ZERO && JUCE_INTEL
        return isAudible (value) ? value : 0.0f;
#else
        juce::dsp::util::snapToZero (value);
        return value;
#endif
    }

    // The cutoff actually used for a raw cutoff: never below 1 Hz and always below half the sample rate,
    // where the filter stays stable.
    static float limitCutoff (double rawCutoff, double sampleRate) noexcept
    {
        // Written as selections of values computed anyway, so that a pass over many cutoffs has no branch.
        const auto belowTop = 22000.0 < rawCutoff ? 22000.0 : rawCutoff;
        const auto cutoff = rawCutoff < 0.1 ? 0.1 : belowTop;
        const auto nyquistMargin = sampleRate * 0.5 - 1.0;
        const auto aboveOneHertz = cutoff <= 1.0 ? 1.0f : (float)cutoff;
        return cutoff > nyquistMargin ? (float)nyquistMargin : aboveOneHertz;
    }

    // Resonance for a base amount and a modulation depth (both -1..1 scaled as the parameters / 100) at
    // envelope value e: from 0.1 to 10.
    // For one float, or lane by lane for a vector of floats.
    template <typename T>
    static inline __attribute__ ((always_inline)) T resonanceFor (float baseAmount, float modDepth,
                                                                  T envelope) noexcept
    {
        const auto travel = envelope * modDepth;
        const T amount = baseAmount + travel * (modDepth < 0.0f ? baseAmount : 1.0f - baseAmount);
        const T belowOne = 1.0f < amount ? T{} + 1.0f : amount;
        return 0.1f + 9.9f * (amount < 0.0f ? T{} : belowOne);
    }

    // The curve exponent of the cutoff modulation.
    static constexpr float curveExponent = 3.47261f;

private:
    // The framework's denormal guard snaps a state within this distance of 0 to 0.
    static constexpr float guardThreshold = 1.0e-8f;

    // The framework's guard tests the sign first, which on audio changes unpredictably; a mispredicted
    // branch per state and sample costs more than the filtering. A test of the magnitude compiles to a
    // few instructions without a branch.
    static bool isAudible (float value) noexcept
    {
        return std::abs (value) > guardThreshold;
    }

    void applyMode (float modeValue);

    // The coefficients of the state-variable filter for a cutoff and a resonance, worked out exactly as
    // the framework's TPT state-variable filter does when both are set, but only when either changed.
    void setCutoffAndResonance (float cutoff, float resonance) noexcept;

    std::atomic<float>* modeValue = nullptr;
    std::atomic<float>* resValue = nullptr;
    std::atomic<float>* cutValue = nullptr;
    std::atomic<float>* cutModValue = nullptr;
    std::atomic<float>* resModValue = nullptr;
    float cutoffRangeStart = 20.0f, cutoffRangeEnd = 22000.0f;

    // The filter proper: a TPT state-variable filter with two state values per channel.
    Response response = Response::lowPass;
    std::vector<float> s1, s2;
    float currentG = 0.0f, currentH = 0.0f, r2 = 0.0f, currentGPlusR2 = 0.0f;
    float appliedCutoff = 0.0f, appliedResonance = 0.0f; // not a number: none applied yet

    // The block's coefficients, one per sample.
    std::vector<float> g, h, gPlusR2;
    bool stateSpace = false;
    StateSpaceFilter::Coefficients steps;

    void computeStateSpaceCoefficients (const float* envelope, int start, int length) noexcept;

    // The controls as beginBlock read them.
    struct BlockControls
    {
        float cutoff = 1000.0f, res = 0.0f, resMod = 0.0f;
        bool opening = true, cutoffFollowsEnvelope = false;
        float openSpan = 0.0f;
        double closeSpan = 0.0;
    };
    BlockControls block;
    // The controls block's spans were worked out for (not-a-number: none yet).
    float spansCutMod = std::numeric_limits<float>::quiet_NaN(), spansCutoff = spansCutMod;

    // The controls of the last block (not-a-number: none yet).
    std::array<float, 5> lastControls{std::numeric_limits<float>::quiet_NaN()};

    // The last envelope value computeCoefficients saw with these controls (not-a-number: none), the
    // curve's power at it and, in state-space form, its coefficients (keep1, cross, drive2, damping).
    float lastEnvelope = std::numeric_limits<float>::quiet_NaN(), lastPower = 0.0f;
    std::array<float, 4> heldSteps{};

    // The cutoff for the curve's power at an envelope value (x^k opening, (1 - x)^k closing).
    float cutoffFor (float power) const noexcept
    {
        const auto cutoff = (double)block.cutoff;
        const auto opened = (double)(block.cutoff + power * block.openSpan);
        const auto closed = cutoff + (double)(1.0f - power) * block.closeSpan;
        const auto moved = block.opening ? opened : closed;
        return limitCutoff (block.cutoffFollowsEnvelope ? moved : cutoff, sampleRate);
    }

    int currentMode = 0;
    int preparedChannels = 0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovrinFilter)
};
