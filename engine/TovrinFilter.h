#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

// The state-variable filter whose cutoff and resonance follow the envelope sample by sample. The
// processor replaces it in every prepareToPlay, so it always starts silent and in low-pass.
class TovrinFilter
{
public:
    explicit TovrinFilter (juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int numChannels);

    // Filters the first channels of main in place (as many as were prepared); envelope holds one value
    // in 0..1 per sample.
    void process (juce::AudioBuffer<float>& main, const float* envelope, int numSamples);

    // The cutoff actually used for a raw cutoff: never below 1 Hz and always below half the sample rate,
    // where the filter stays stable.
    static float limitCutoff (double rawCutoff, double sampleRate);

    // Resonance for a base amount and a modulation depth (both -1..1 scaled as the parameters / 100) at
    // envelope value e: from 0.1 to 10.
    static float resonanceFor (float baseAmount, float modDepth, float envelope);

    // The curve exponent of the cutoff modulation.
    static constexpr float curveExponent = 3.47261f;

    // The output the filter hands on; "Off" keeps the last one.
    enum class Response
    {
        lowPass,
        bandPass,
        highPass
    };

private:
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
    float g = 0.0f, h = 0.0f, r2 = 0.0f, gPlusR2 = 0.0f;
    float appliedCutoff = 0.0f, appliedResonance = 0.0f; // not a number: none applied yet

    int currentMode = 0;
    int preparedChannels = 0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovrinFilter)
};
