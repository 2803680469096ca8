#pragma once

#include "engine/Float4.h"
#include "engine/ProcessorFeatures.h"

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

    // Where the processor has 256-bit vectors and fused multiply-adds, the per-sample work runs eight
    // lanes wide; otherwise, or once this is set false (the tests compare the two), four lanes wide.
    void useWidestVectors (bool allowed) noexcept { widestVectors = allowed; }

private:
    // The signal is taken a chunk at a time: the mono mix, the history and the peak of the chunk in one
    // pass over its samples, then the band filter over the chunk, both in vectors; the level, the rise and
    // the threshold are checked once per chunk. A hit is then seen at most a chunk later, inside the time
    // allowed; with twice the chunk, hits are seen too late for their restarts to be placed on time.
    static constexpr int chunkSize = 32;
    static constexpr int numBands = 3;

    // A biquad in direct form I worked out eight samples at a time: each output of a group of eight is a
    // sum of products of the two outputs before the group and of the two inputs before it and its own
    // eight, with weights found once from the recursion. A group then waits for the one before it once,
    // not once per sample, and its eight outputs fill one vector of eight lanes or two of four.
    static constexpr int blockOutputs = 8;
    static constexpr int blockInputs = blockOutputs + 2;
    // The band filters run on fewer samples than the chunk has (see bandPeak): the low band on the mean
    // of each four, the high band on every other sample.
    static constexpr int lowBandStep = 4, highBandStep = 2;
    static_assert (chunkSize == lowBandStep * blockOutputs && chunkSize % (highBandStep * blockOutputs) == 0,
                   "each band's inputs fill whole groups a chunk");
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
    // The work on every sample, for vectors V of four or eight floats; always inlined into the one
    // function compiled for each width.
    template <typename V>
    [[gnu::always_inline]] inline int processWith (const float* left, const float* right, int numSamples,
                                                   float threshold, std::int64_t holdSamples, int* onsets,
                                                   int maxOnsets) noexcept;
#if TOVRIN_CAN_TARGET_AVX2_FMA
    __attribute__ ((target ("avx2,fma"))) int processWithEightLanes (const float* left, const float* right,
                                                                     int numSamples, float threshold,
                                                                     std::int64_t holdSamples, int* onsets,
                                                                     int maxOnsets) noexcept;
#endif
    template <typename V>
    [[gnu::always_inline]] inline V gatherChunk (const float* left, const float* right) noexcept;
    void gatherPart (const float* left, const float* right, int take) noexcept;
    template <typename V>
    [[gnu::always_inline]] inline float bandPeak (V gatheredPeaks) noexcept;
    template <typename V>
    [[gnu::always_inline]] inline float filterPeak (const BlockBiquad& filter, const float* x,
                                                    int numGroups) noexcept;
    // The level, the rise and the threshold once a chunk. Inlined into the per-sample loop: as a call, it
    // cost about 25 ns in a 512-sample block.
    [[gnu::always_inline]] inline void processChunk (float peak, float threshold, std::int64_t holdSamples,
                                                     int* onsets, int maxOnsets, int& found,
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
    bool widestVectors = true;

    // How much of the chunk being gathered has come in.
    int pendingCount = 0;
    float gatheredPeak = 0.0f;  // the peak of the chunk's samples so far
    float outputBefore[2] = {}; // the band filter's last two outputs
    float inputBefore[2] = {};  // and its last two inputs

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
