#pragma once

#include "engine/Float4.h"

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
    // The signal is taken a chunk at a time: the band filter, the history and the peak of the chunk run
    // over its samples in one pass the compiler vectorises, and the level, the rise and the threshold are
    // checked once per chunk. A hit is then seen at most a chunk later, well inside the time allowed.
    static constexpr int chunkSize = 32;
    static constexpr int numBands = 3;

    // A biquad in direct form I worked out eight samples at a time: each output of a group of eight is a
    // sum of products of the two outputs before the group and of the two inputs before it and its own
    // eight, with weights found once from the recursion. A group then waits for the one before it once,
    // not once per sample.
    static constexpr int blockOutputs = 8;
    static constexpr int blockInputs = blockOutputs + 2;
    static_assert (chunkSize % blockOutputs == 0 && chunkSize == 4 * blockOutputs,
                   "the low band's four-sample means fill one group a chunk");
    struct BlockBiquad
    {
        float fromOutput[2][blockOutputs] = {};
        float fromInput[blockInputs][blockOutputs] = {};
    };

    struct Biquad // transposed direct form II; the default passes the signal unchanged
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    static Biquad butterworth (double cutoffHz, double sampleRate, bool highPass);
    static BlockBiquad blockFormOf (const Biquad& biquad);
    void gatherChunk (const float* left, const float* right) noexcept;
    void gatherPart (const float* left, const float* right, int take) noexcept;
    Float4 filterPeaks (const BlockBiquad& filter, const float* x, int numGroups) noexcept;
    void processChunk (float threshold, std::int64_t holdSamples, int* onsets, int maxOnsets, int& found,
                       std::int64_t callStart) noexcept;
    float levelBefore (std::int64_t chunk) const noexcept;
    std::int64_t findOnset (std::int64_t end) noexcept;

    double rate = 44100.0;
    int riseSamples = 1, riseChunks = 1, searchSamples = 1, quietSamples = 1, backgroundSamples = 1,
        backgroundChunks = 1, levelHoldChunks = 1;
    float levelRelease = 0.0f;
    BlockBiquad bands[numBands];
    Biquad searchFilters[numBands];
    int warmUpSamples = 1;

    // The chunk being gathered: the mono input, after the two inputs before it.
    float pending[chunkSize + 2] = {};
    int pendingCount = 0;
    Float4 gatheredPeaks{};     // the peak of the chunk's samples so far, lane by lane
    float outputBefore[2] = {}; // the band filter's last two outputs
    float meansBefore[2] = {};  // the low band's last two four-sample means

    // The mono input by absolute sample position, long enough for the rise, the background before it and
    // the search filter's warm-up; and the search filter's output over one such stretch.
    std::vector<float> inputHistory;
    std::int64_t inputMask = 0;
    std::vector<float> searchSignal;
    // The held level at the end of each chunk, by chunk number.
    std::vector<float> levelHistory;
    std::int64_t levelMask = 0;

    int currentBand = -1;
    float level = 0.0f;
    int levelHoldLeft = 0;
    bool armed = true;
    std::int64_t position = 0; // samples gathered since the last reset
    std::int64_t chunkNumber = 0;
    std::int64_t lastOnset = 0; // the last onset reported, by position
    float reportedLevelDb = -100.0f;
    float thresholdDbInUse = 0.0f, thresholdGain = 1.0f; // the last threshold given, and its gain
};
