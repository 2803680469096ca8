// Float8 values pass only between functions inlined into the one compiled for 256-bit vectors, so the
// compiler's notice that a call passing one from code compiled otherwise would pass it differently does
// not apply here.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/TriggerDetector.h"

#include "engine/Float4.h"
#include "engine/ParameterIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The rise that makes a hit: its level must at least double (6 dB) within riseMs. A sustained tone, a
// slow fade-in or a hit's own decay never rises that fast; a drum hit rises further within a millisecond.
constexpr double riseMs = 5.0;
constexpr float riseRatio = 2.0f;

// How far before the chunk that shows the rise the onset is looked for: a kick's fundamental can take
// longer than riseMs to lift the low band's level over the threshold.
constexpr double searchMs = 10.0;

// The detection level holds each peak this long before it falls: longer than half a period of any tone
// down to 20 Hz, so that a sustained bass gives a steady level rather than one that swells on every
// half-cycle and looks like a rise.
constexpr double levelHoldMs = 26.0;
constexpr double levelReleaseMs = 15.0;

// The onset is the earliest sample of the rise after the last stretch of quietMs that stayed at the level
// of what was there before. Longer than the quiet part of a low drum's zero crossing, shorter than any
// gap before a hit.
constexpr double quietMs = 1.0;
// What was there before is the peak over backgroundMs before the rise (half a period of a 25 Hz bass): a
// hit's level must double over it, and its onset must stand out of the search signal's peak over it,
// raised by a margin so that the peaks of noise and bass under the hit stay below. A hit's first samples
// count only from this fraction of the hit's own level on, so that over digital silence the onset is where
// the hit becomes audible, not the first sample of its dither.
constexpr double backgroundMs = 20.0;
constexpr float backgroundMargin = 1.5f;
constexpr float hitFraction = 0.03f;     // -30 dB
constexpr float quietestOnset = 1.0e-4f; // -80 dBFS

// Samples of the mono mix beyond +60 dBFS, infinities and NaNs carry no hit: they count as silence, so a
// hit right after a stretch of them is still found and every level stays finite. The mix is half the sum
// of the channels: where the sum overflows, the channels are far beyond this and count as silence anyway.
constexpr float largestSample = 1000.0f;

constexpr float lowestLevelDb = -100.0f;
constexpr float lowestLevel = 1.0e-5f; // lowestLevelDb as a gain

constexpr double lowBandHz = 150.0;
// The low band's onset is searched below this: a kick's attack passes, the hats and the snare's wires over
// it do not.
constexpr double lowSearchHz = 1000.0;
// The search filter's run-in before the stretch it filters.
constexpr double warmUpMs = 2.0;
constexpr double highBandHz = 2500.0;

int samplesFor (double ms, double sampleRate)
{
    return std::max (1, (int)std::lround (ms * sampleRate / 1000.0));
}

std::int64_t ringMaskFor (int length)
{
    std::int64_t size = 1;
    while (size < length)
        size *= 2;
    return size - 1;
}

float sanitised (float sample) noexcept
{
    return std::abs (sample) <= largestSample ? sample : 0.0f;
}

template <typename V>
inline __attribute__ ((always_inline)) V largerOf (V a, V b) noexcept
{
    return a > b ? a : b;
}

// Of the run of samples in a and then b: the samples at even positions (every other sample), and those at
// odd ones, in order, as one vector as wide as each of the two.
inline __attribute__ ((always_inline)) Float4 evenLanes (Float4 a, Float4 b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 2, 4, 6);
}
inline __attribute__ ((always_inline)) Float8 evenLanes (Float8 a, Float8 b) noexcept
{
    return __builtin_shufflevector (a, b, 0, 2, 4, 6, 8, 10, 12, 14);
}
inline __attribute__ ((always_inline)) Float4 oddLanes (Float4 a, Float4 b) noexcept
{
    return __builtin_shufflevector (a, b, 1, 3, 5, 7);
}
inline __attribute__ ((always_inline)) Float8 oddLanes (Float8 a, Float8 b) noexcept
{
    return __builtin_shufflevector (a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}

// The sum of each pair of consecutive samples in the run a then b: applied twice, the sums of each four,
// the same sums in the same order at either width.
template <typename V>
inline __attribute__ ((always_inline)) V sumsOfPairs (V a, V b) noexcept
{
    return evenLanes (a, b) + oddLanes (a, b);
}
} // namespace

// A second-order Butterworth low- or high-pass (bilinear transform, prewarped).
TriggerDetector::Biquad TriggerDetector::butterworth (double cutoffHz, double sampleRate, bool highPass)
{
    const auto k =
        std::tan (juce::MathConstants<double>::pi * std::min (cutoffHz, 0.45 * sampleRate) / sampleRate);
    const auto root2 = juce::MathConstants<double>::sqrt2;
    const auto norm = 1.0 / (1.0 + root2 * k + k * k);
    Biquad filter;
    filter.b0 = (float)(highPass ? norm : k * k * norm);
    filter.b1 = (float)(highPass ? -2.0 * norm : 2.0 * k * k * norm);
    filter.b2 = filter.b0;
    filter.a1 = (float)(2.0 * (k * k - 1.0) * norm);
    filter.a2 = (float)((1.0 - root2 * k + k * k) * norm);
    return filter;
}

// The biquad in the four-sample block form: the response of y[0..3] to each of the values it depends on,
// run through the recursion in double.
TriggerDetector::BlockBiquad TriggerDetector::blockFormOf (const Biquad& biquad)
{
    // basis 0 and 1: the outputs y[-1] and y[-2]; from 2 on: the inputs x[-2] to x[blockOutputs - 1].
    BlockBiquad filter;
    for (int basis = 0; basis < 2 + blockInputs; ++basis)
    {
        double x[blockInputs] = {}, y[blockInputs] = {}; // index n + 2 holds sample n
        if (basis == 0)
            y[1] = 1.0;
        else if (basis == 1)
            y[0] = 1.0;
        else
            x[basis - 2] = 1.0;
        for (int n = 2; n < blockInputs; ++n)
            y[n] = biquad.b0 * x[n] + biquad.b1 * x[n - 1] + biquad.b2 * x[n - 2] - biquad.a1 * y[n - 1] -
                   biquad.a2 * y[n - 2];
        for (int j = 0; j < blockOutputs; ++j)
            (basis < 2 ? filter.fromOutput[basis][j] : filter.fromInput[basis - 2][j]) = (float)y[j + 2];
    }
    return filter;
}

void TriggerDetector::prepare (double sampleRate, int maximumBlockSize)
{
    juce::ignoreUnused (maximumBlockSize); // what is kept depends on the rate alone
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;

    riseSamples = samplesFor (riseMs, rate);
    riseChunks = (riseSamples + chunkSize - 1) / chunkSize;
    searchSamples = samplesFor (searchMs, rate);
    quietSamples = samplesFor (quietMs, rate);
    backgroundSamples = samplesFor (backgroundMs, rate);
    levelHoldChunks = (samplesFor (levelHoldMs, rate) + chunkSize - 1) / chunkSize;
    levelRelease = (float)std::exp (-1000.0 * chunkSize / (levelReleaseMs * rate));

    bands[ParameterIds::lowBand] = blockFormOf (butterworth (lowBandHz, rate / lowBandStep, false));
    bands[ParameterIds::highBand] = blockFormOf (butterworth (highBandHz, rate / highBandStep, true));

    warmUpSamples = samplesFor (warmUpMs, rate);
    inputMask = ringMaskFor (longestLookBack() + backgroundSamples + warmUpSamples + chunkSize + 2);
    inputHistory.assign ((size_t)(inputMask + 1), 0.0f);
    searchSignal.assign ((size_t)(longestLookBack() + backgroundSamples + 1), 0.0f);

    searchFilters[ParameterIds::fullBand] = Biquad{};
    searchFilters[ParameterIds::lowBand] = butterworth (lowSearchHz, rate, false);
    searchFilters[ParameterIds::highBand] = butterworth (highBandHz, rate, true);
    backgroundChunks = (backgroundSamples + chunkSize - 1) / chunkSize;
    levelMask = ringMaskFor (riseChunks + backgroundChunks + 1);
    levelHistory.assign ((size_t)(levelMask + 1), 0.0f);

    reset();
}

void TriggerDetector::reset() noexcept
{
    std::fill (inputHistory.begin(), inputHistory.end(), 0.0f);
    std::fill (levelHistory.begin(), levelHistory.end(), 0.0f);
    pendingCount = 0;
    gatheredPeak = 0.0f;
    outputBefore[0] = outputBefore[1] = 0.0f;
    inputBefore[0] = inputBefore[1] = 0.0f;
    level = 0.0f;
    levelHoldLeft = 0;
    armed = true;
    position = 0;
    chunkNumber = 0;
    lastOnset = std::numeric_limits<std::int64_t>::min() / 2;
    currentBand = -1;
    reportedLevelDb = lowestLevelDb;
    thresholdDbInUse = std::numeric_limits<float>::quiet_NaN(); // matches no threshold
}

int TriggerDetector::longestLookBack() const noexcept
{
    return searchSamples + chunkSize;
}

float TriggerDetector::levelDb() const noexcept
{
    return reportedLevelDb;
}

int TriggerDetector::process (const float* const* channels, int numChannels, int numSamples,
                              const Settings& settings, int* onsets, int maxOnsets) noexcept
{
    if (inputHistory.empty() || numSamples <= 0)
        return 0;

    const juce::ScopedNoDenormals noDenormals;

    const auto band = juce::jlimit (0, numBands - 1, settings.band);
    if (band != currentBand)
    {
        // A new filter starts from rest: its old outputs would ring through the new weights.
        outputBefore[0] = outputBefore[1] = 0.0f;
        inputBefore[0] = inputBefore[1] = 0.0f;
        currentBand = band;
    }

    const auto thresholdDb = std::isfinite (settings.thresholdDb)
                                 ? juce::jlimit (-100.0f, 20.0f, settings.thresholdDb)
                                 : Settings{}.thresholdDb;
    // The threshold comes as a parameter that rarely moves: its gain is worked out again only when it does.
    if (thresholdDb != thresholdDbInUse)
    {
        thresholdDbInUse = thresholdDb;
        thresholdGain = juce::Decibels::decibelsToGain (thresholdDb, -1000.0f);
    }
    const auto threshold = thresholdGain;
    const auto holdMs =
        std::isfinite (settings.holdMs) ? juce::jlimit (0.0f, 60000.0f, settings.holdMs) : Settings{}.holdMs;
    const auto holdSamples = std::max<std::int64_t> (1, (std::int64_t) (holdMs * rate / 1000.0));

    const auto* left = numChannels > 0 && channels != nullptr ? channels[0] : nullptr;
    const auto* right = numChannels > 1 && channels != nullptr ? channels[1] : nullptr;
    int found = 0;
#if TOVRIN_CAN_TARGET_AVX2_FMA
    if (widestVectors && ProcessorFeatures::hasAvx2AndFma)
        found = processWithEightLanes (left, right, numSamples, threshold, holdSamples, onsets, maxOnsets);
    else
#endif
        found = processWith<Float4> (left, right, numSamples, threshold, holdSamples, onsets, maxOnsets);

    reportedLevelDb = juce::Decibels::gainToDecibels (std::max (level, lowestLevel), lowestLevelDb);
    return found;
}

#if TOVRIN_CAN_TARGET_AVX2_FMA
// The same work eight lanes wide. Where the compiler fuses a multiplication and an addition, the band
// filter's levels may differ from the four-lane form's in their last bits; the tests bound it.
int TriggerDetector::processWithEightLanes (const float* left, const float* right, int numSamples,
                                            float threshold, std::int64_t holdSamples, int* onsets,
                                            int maxOnsets) noexcept
{
    return processWith<Float8> (left, right, numSamples, threshold, holdSamples, onsets, maxOnsets);
}
#endif

template <typename V>
int TriggerDetector::processWith (const float* left, const float* right, int numSamples, float threshold,
                                  std::int64_t holdSamples, int* onsets, int maxOnsets) noexcept
{
    const auto callStart = position;
    int found = 0;
    for (int i = 0; i < numSamples;)
    {
        const auto take = std::min (chunkSize - pendingCount, numSamples - i);
        V peaks{};
        if (take == chunkSize)
            peaks =
                gatherChunk<V> (left != nullptr ? left + i : nullptr, right != nullptr ? right + i : nullptr);
        else
            gatherPart (left != nullptr ? left + i : nullptr, right != nullptr ? right + i : nullptr, take);

        i += take;
        pendingCount += take;
        position += take;
        if (pendingCount == chunkSize)
            processChunk (bandPeak (peaks), threshold, holdSamples, onsets, maxOnsets, found, callStart);
    }
    return found;
}

// Most of the detector's cost is in touching every sample, so a whole chunk is taken in one pass: the mono
// mix goes into the history, where the band filter reads the chunk back, and its peak (the full band's
// level) is kept on the way, lane by lane.
template <typename V>
V TriggerDetector::gatherChunk (const float* left, const float* right) noexcept
{
    constexpr int lanes = (int)(sizeof (V) / sizeof (float));
    // Chunks start at multiples of chunkSize, so each lies in one piece of the ring.
    auto* history = inputHistory.data() + (position & inputMask);
    V peaks{};
    for (int j = 0; j < chunkSize; j += lanes)
    {
        V mono{};
        if (left != nullptr && right != nullptr)
            mono = 0.5f * (loadSamples<V> (left + j) + loadSamples<V> (right + j));
        else if (left != nullptr)
            mono = loadSamples<V> (left + j);
        const auto size = magnitude (mono);
        const auto inRange = size <= largestSample;
        mono = inRange ? mono : V{};
        storeSamples (history + j, mono);
        peaks = largerOf (peaks, inRange ? size : V{});
    }
    return peaks;
}

void TriggerDetector::gatherPart (const float* left, const float* right, int take) noexcept
{
    auto peak = gatheredPeak;
    for (int j = 0; j < take; ++j)
    {
        const auto mono = sanitised (left != nullptr && right != nullptr ? 0.5f * (left[j] + right[j])
                                     : left != nullptr                   ? left[j]
                                                                         : 0.0f);
        inputHistory[(size_t)((position + j) & inputMask)] = mono;
        peak = std::max (peak, magnitude (mono));
    }
    gatheredPeak = peak;
}

// The band's level over the chunk just gathered: the peak of its samples for the full band, of the band
// filter's outputs for the others. The level needs the band's peak, not a clean signal (each hit's onset
// is searched afterwards with its own filter at the full rate), so the band filters run on fewer samples:
// - Below 150 Hz a quarter of the rate is plenty: the mean of each four samples (whose response is nil at
//   a quarter and at half the rate, where anything would fold down into the band) through the low-pass
//   worked out at that rate.
// - The high band takes every other sample through the high-pass worked out at half the rate: content
//   above a quarter of the rate folds into 2.5 kHz and up at its own amplitude, and what would fold below
//   2.5 kHz is the inaudible top few kilohertz, which the high-pass rejects. This halves the band's cost.
template <typename V>
float TriggerDetector::bandPeak (V gatheredPeaks) noexcept
{
    // The chunk just gathered, in one piece of the history (see gatherChunk).
    const auto* input = inputHistory.data() + ((position - chunkSize) & inputMask);
    auto peak = std::max (gatheredPeak, largestLane (gatheredPeaks));
    gatheredPeak = 0.0f;

    // The filter's inputs, after the two before them; the inputs start at a multiple of 32 bytes, so that
    // the vectors stored there need not straddle two cache lines.
    constexpr int inputsAt = 8;
    alignas (32) float stored[inputsAt + chunkSize / highBandStep];
    auto* x = stored + inputsAt - 2;
    x[0] = inputBefore[0];
    x[1] = inputBefore[1];
    const auto keepLastTwo = [&] (int count)
    {
        inputBefore[0] = x[count];
        inputBefore[1] = x[count + 1];
    };
    constexpr int lanes = (int)(sizeof (V) / sizeof (float));
    if (currentBand == ParameterIds::lowBand)
    {
        constexpr int count = chunkSize / lowBandStep;
        for (int j = 0; j < chunkSize; j += lowBandStep * lanes)
        {
            const auto* from = input + j;
            const auto pairs = sumsOfPairs (loadSamples<V> (from), loadSamples<V> (from + lanes)),
                       laterPairs =
                           sumsOfPairs (loadSamples<V> (from + 2 * lanes), loadSamples<V> (from + 3 * lanes));
            storeSamples (stored + inputsAt + j / lowBandStep, 0.25f * sumsOfPairs (pairs, laterPairs));
        }
        peak = filterPeak<V> (bands[ParameterIds::lowBand], x, count / blockOutputs);
        keepLastTwo (count);
    }
    else if (currentBand == ParameterIds::highBand)
    {
        constexpr int count = chunkSize / highBandStep;
        for (int j = 0; j < chunkSize; j += highBandStep * lanes)
            storeSamples (stored + inputsAt + j / highBandStep,
                          evenLanes (loadSamples<V> (input + j), loadSamples<V> (input + j + lanes)));
        peak = filterPeak<V> (bands[ParameterIds::highBand], x, count / blockOutputs);
        keepLastTwo (count);
    }

    pendingCount = 0;
    return peak;
}

// The band filter over groups of blockOutputs inputs, each group after the two inputs before it (x[0] and
// x[1] of the first group): the peak of the outputs. A group's outputs fill blockOutputs / lanes vectors,
// and the output in lane i of part p depends on the inputs up to x[2 + lanes * p + i] only. The weights and
// the last outputs stay in locals for the run: written back through `this` on every group they would be
// read from memory again.
template <typename V>
float TriggerDetector::filterPeak (const BlockBiquad& filter, const float* x, int numGroups) noexcept
{
    constexpr int lanes = (int)(sizeof (V) / sizeof (float));
    constexpr int parts = blockOutputs / lanes;
    V fromInput[blockInputs][(std::size_t)parts], fromLast[(std::size_t)parts],
        fromSecondLast[(std::size_t)parts];
    for (int p = 0; p < parts; ++p)
    {
        for (int k = 0; k < blockInputs; ++k)
            fromInput[k][p] = loadSamples<V> (filter.fromInput[k] + lanes * p);
        fromLast[p] = loadSamples<V> (filter.fromOutput[0] + lanes * p);
        fromSecondLast[p] = loadSamples<V> (filter.fromOutput[1] + lanes * p);
    }
    auto last = outputBefore[0], secondLast = outputBefore[1];

    V peaks{};
    for (int group = 0; group < numGroups; ++group, x += blockOutputs)
    {
        // The inputs' share first: it does not wait for the group before.
        V y[(std::size_t)parts];
        for (int p = 0; p < parts; ++p)
        {
            y[p] = fromInput[0][p] * x[0];
            for (int k = 1; k < std::min (blockInputs, 2 + lanes * (p + 1)); ++k)
                y[p] += fromInput[k][p] * x[k];
        }
        for (int p = 0; p < parts; ++p)
        {
            y[p] += fromLast[p] * last + fromSecondLast[p] * secondLast;
            peaks = largerOf (peaks, magnitude (y[p]));
        }
        last = y[parts - 1][lanes - 1];
        secondLast = y[parts - 1][lanes - 2];
    }
    outputBefore[0] = last;
    outputBefore[1] = secondLast;
    return largestLane (peaks);
}

void TriggerDetector::processChunk (float peak, float threshold, std::int64_t holdSamples, int* onsets,
                                    int maxOnsets, int& found, std::int64_t callStart) noexcept
{
    if (peak >= level)
    {
        level = peak;
        levelHoldLeft = levelHoldChunks;
    }
    else if (levelHoldLeft > 0)
        --levelHoldLeft;
    else
        level *= levelRelease;

    levelHistory[(size_t)(chunkNumber & levelMask)] = level;
    const auto risen = level >= threshold && level >= riseRatio * levelBefore (chunkNumber);
    ++chunkNumber;

    // One rise, one trigger: the next waits until the level has stopped rising, whatever the hold.
    const auto fires = risen && armed;
    armed = !risen;
    if (fires && position - lastOnset >= holdSamples && found < maxOnsets && onsets != nullptr)
    {
        const auto onset = findOnset (position);
        if (onset - lastOnset >= holdSamples)
        {
            onsets[found++] = (int)(onset - callStart);
            lastOnset = onset;
        }
    }
}

float TriggerDetector::levelBefore (std::int64_t chunk) const noexcept
{
    // Most chunks are decided by the level riseMs ago alone; only a rise past it looks at the whole
    // stretch before, where a beating bass or the end of a decay may have stood higher.
    const auto at = [this] (std::int64_t c) { return levelHistory[(size_t)(c & levelMask)]; };
    auto before = at (chunk - riseChunks);
    if (level < riseRatio * before)
        return before;
    for (auto c = chunk - riseChunks - backgroundChunks; c < chunk - riseChunks; ++c)
        before = std::max (before, at (c));
    return before;
}

std::int64_t TriggerDetector::findOnset (std::int64_t end) noexcept
{
    // The stretch searched, filtered now from rest after a short warm-up: this runs once per hit, so the
    // search filter costs nothing on the samples in between.
    const auto windowStart = std::max<std::int64_t> (0, end - longestLookBack() - backgroundSamples - 1);
    const auto& filter = searchFilters[currentBand];
    float state1 = 0.0f, state2 = 0.0f;
    if (currentBand == ParameterIds::fullBand) // the search signal is the input itself
        for (auto k = windowStart; k < end; ++k)
            searchSignal[(size_t)(k - windowStart)] = inputHistory[(size_t)(k & inputMask)];
    else
        for (auto k = std::max<std::int64_t> (0, windowStart - warmUpSamples); k < end; ++k)
        {
            const auto x = inputHistory[(size_t)(k & inputMask)];
            const auto y = filter.b0 * x + state1;
            state1 = filter.b1 * x - filter.a1 * y + state2;
            state2 = filter.b2 * x - filter.a2 * y;
            if (k >= windowStart)
                searchSignal[(size_t)(k - windowStart)] = y;
        }

    // The search reads the signal's change from one sample to the next: a bass or the slow tail of an
    // earlier hit changes little per sample even where it is loud, while a hit's attack changes it at once,
    // so the rise stands out of what was there before from its first samples.
    const auto slope = [&] (std::int64_t k)
    {
        const auto i = (size_t)(k - windowStart);
        return std::abs (searchSignal[i] - searchSignal[i - 1]);
    };

    const auto riseStart = std::max (windowStart + 1, end - longestLookBack());
    float background = 0.0f, hit = 0.0f;
    for (auto k = std::max (windowStart + 1, riseStart - backgroundSamples); k < riseStart; ++k)
        background = std::max (background, slope (k));
    for (auto k = riseStart; k < end; ++k)
        hit = std::max (hit, slope (k));
    const auto floor = std::max ({backgroundMargin * background, hitFraction * hit, quietestOnset});

    const auto earliest = std::max (riseStart, lastOnset + 1);
    auto onset = end - 1;
    int quiet = 0;
    for (auto k = end - 1; k >= earliest; --k)
    {
        if (slope (k) >= floor)
        {
            onset = k;
            quiet = 0;
        }
        else if (++quiet >= quietSamples)
            break;
    }
    return onset;
}
