#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Finds the hits of a drum part in audio, once per hit and at the sample where each rises out of what was
// there before, for the envelope to restart on. Runs on the audio thread: prepare allocates, nothing else
// does, and nothing takes a lock or waits.
class TriggerDetector
{
public:
    struct Settings
    {
        float thresholdDb = -24.0f; // a hit's level must reach this, in decibels of full scale
        float holdMs = 50.0f;       // the shortest time between two triggers
        int band = 0;               // ParameterIds::TriggerBand: full, low or high
    };

    // Sizes what the detector keeps for the rate and the longest block it will be given.
    void prepare (double sampleRate, int maximumBlockSize);
    // Forgets every level and every hit: the next hit is found as if the audio started there.
    void reset() noexcept;

    // Looks for hits in the next numSamples samples of the signal (one or two channels, of at most the
    // prepared block size). Writes the onset of each hit found, as a sample position relative to the
    // first sample of this call, into `onsets`, in increasing order, and returns how many it wrote (at
    // most maxOnsets). An onset found by looking back may lie before this call's first sample, by at most
    // longestLookBack() samples, but never at or before an onset already reported.
    int process (const float* const* channels, int numChannels, int numSamples, const Settings& settings,
                 int* onsets, int maxOnsets) noexcept;

    // How far before the current call an onset may lie, in samples, at the prepared rate.
    int longestLookBack() const noexcept;

    // The level of the detection signal after the last call, in decibels of full scale (no lower than
    // -100), for a meter to show against the threshold.
    float levelDb() const noexcept;

private:
    // A biquad's coefficients (transposed direct form II); the default passes the signal unchanged.
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    static constexpr int numBands = 3;

    static Biquad butterworth (double cutoffHz, double sampleRate, bool highPass) noexcept;
    std::int64_t findOnset (float levelBefore) const noexcept;

    double rate = 44100.0;
    int riseSamples = 1, quietSamples = 1, levelHoldSamples = 1;
    float levelRelease = 0.0f;
    Biquad bands[numBands];

    // The band signal and its held level over the last riseSamples and more, by absolute sample position.
    std::vector<float> bandHistory, levelHistory;
    std::int64_t historyMask = 0;

    int currentBand = -1;
    float state1 = 0.0f, state2 = 0.0f;
    float level = 0.0f;
    int levelHoldLeft = 0;
    std::int64_t position = 0;  // samples since the last reset
    std::int64_t lastOnset = 0; // the last onset reported, by position
    float reportedLevelDb = -100.0f;
};
