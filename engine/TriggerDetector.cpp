#include "engine/TriggerDetector.h"

#include "engine/ParameterIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The rise that makes a hit: its level must at least double (6 dB) within riseMs. A sustained tone, a
// slow fade-in or a hit's own decay never rises that fast; a drum hit rises further in a millisecond. The
// same time bounds how far back the onset is looked for, so it is also the longest look-back.
constexpr double riseMs = 5.0;
constexpr float riseRatio = 2.0f;

// The detection level holds each peak this long before it falls: longer than half a period of any tone
// down to 20 Hz, so that a sustained bass gives a steady level rather than one that swells on every
// half-cycle and looks like a rise.
constexpr double levelHoldMs = 26.0;
constexpr double levelReleaseMs = 15.0;

// Walking back from where the level crossed the threshold, the onset is the earliest sample of the rise
// after the last stretch this long that stayed at the level of what was there before. Longer than the
// quiet part of a low tom's or a kick's zero crossing, shorter than the gap before a hit.
constexpr double quietMs = 1.0;
// What "the level of what was there before" is: the held level riseMs before the crossing, raised by this
// margin (so the peaks of noise and of a bass under the hit stay below it), and no lower than a small
// fraction of the level at the crossing (so that over digital silence the first sample of the hit that
// matters is the onset, not a dither-level sample before it).
constexpr float backgroundMargin = 1.5f;
constexpr float crossingFraction = 1.0f / 16.0f;
constexpr float quietestOnset = 1.0e-4f; // -80 dBFS

// Samples beyond +60 dBFS, infinities and NaNs carry no hit: they count as silence, so a hit right after
// a stretch of them is still found and the levels stay finite.
constexpr float largestSample = 1000.0f;

constexpr float lowestLevelDb = -100.0f;
constexpr float lowestLevel = 1.0e-5f; // lowestLevelDb as a gain

constexpr double lowBandHz = 150.0;
constexpr double highBandHz = 2500.0;

float sanitise (float sample) noexcept
{
    return std::abs (sample) <= largestSample ? sample : 0.0f;
}

} // namespace

// A second-order Butterworth low- or high-pass (bilinear transform, prewarped).
TriggerDetector::Biquad TriggerDetector::butterworth (double cutoffHz, double sampleRate,
                                                      bool highPass) noexcept
{
    const auto k =
        std::tan (juce::MathConstants<double>::pi * std::min (cutoffHz, 0.45 * sampleRate) / sampleRate);
    const auto root2 = juce::MathConstants<double>::sqrt2;
    const auto norm = 1.0 / (1.0 + root2 * k + k * k);
    TriggerDetector::Biquad filter;
    if (highPass)
    {
        filter.b0 = (float)norm;
        filter.b1 = (float)(-2.0 * norm);
    }
    else
    {
        filter.b0 = (float)(k * k * norm);
        filter.b1 = (float)(2.0 * k * k * norm);
    }
    filter.b2 = filter.b0;
    filter.a1 = (float)(2.0 * (k * k - 1.0) * norm);
    filter.a2 = (float)((1.0 - root2 * k + k * k) * norm);
    return filter;
}

void TriggerDetector::prepare (double sampleRate, int maximumBlockSize)
{
    juce::ignoreUnused (maximumBlockSize); // the history depends on the rate alone
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;

    riseSamples = std::max (1, (int)std::lround (riseMs * rate / 1000.0));
    quietSamples = std::max (1, (int)std::lround (quietMs * rate / 1000.0));
    levelHoldSamples = std::max (1, (int)std::lround (levelHoldMs * rate / 1000.0));
    levelRelease = (float)std::exp (-1000.0 / (levelReleaseMs * rate));

    bands[ParameterIds::fullBand] = Biquad{};
    bands[ParameterIds::lowBand] = butterworth (lowBandHz, rate, false);
    bands[ParameterIds::highBand] = butterworth (highBandHz, rate, true);

    int size = 1;
    while (size < riseSamples + 2)
        size *= 2;
    historyMask = size - 1;
    bandHistory.assign ((size_t)size, 0.0f);
    levelHistory.assign ((size_t)size, 0.0f);

    reset();
}

void TriggerDetector::reset() noexcept
{
    std::fill (bandHistory.begin(), bandHistory.end(), 0.0f);
    std::fill (levelHistory.begin(), levelHistory.end(), 0.0f);
    state1 = state2 = 0.0f;
    level = 0.0f;
    levelHoldLeft = 0;
    position = 0;
    lastOnset = std::numeric_limits<std::int64_t>::min() / 2;
    currentBand = -1;
    reportedLevelDb = lowestLevelDb;
}

int TriggerDetector::longestLookBack() const noexcept
{
    return riseSamples;
}

float TriggerDetector::levelDb() const noexcept
{
    return reportedLevelDb;
}

int TriggerDetector::process (const float* const* channels, int numChannels, int numSamples,
                              const Settings& settings, int* onsets, int maxOnsets) noexcept
{
    if (bandHistory.empty() || numSamples <= 0)
        return 0;

    const juce::ScopedNoDenormals noDenormals;

    const auto band = juce::jlimit (0, numBands - 1, settings.band);
    if (band != currentBand)
    {
        // A new filter starts from rest; its old state would ring through the new coefficients.
        state1 = state2 = 0.0f;
        currentBand = band;
    }
    const auto filter = bands[band];

    const auto thresholdDb = std::isfinite (settings.thresholdDb)
                                 ? juce::jlimit (-100.0f, 20.0f, settings.thresholdDb)
                                 : Settings{}.thresholdDb;
    const auto threshold = juce::Decibels::decibelsToGain (thresholdDb, -1000.0f);
    const auto holdMs =
        std::isfinite (settings.holdMs) ? juce::jlimit (0.0f, 60000.0f, settings.holdMs) : Settings{}.holdMs;
    const auto holdSamples = std::max<std::int64_t> (1, (std::int64_t) (holdMs * rate / 1000.0));

    const auto* left = numChannels > 0 && channels != nullptr ? channels[0] : nullptr;
    const auto* right = numChannels > 1 && channels != nullptr ? channels[1] : nullptr;
    const auto callStart = position;
    int found = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        float x = 0.0f;
        if (right != nullptr)
            x = 0.5f * (sanitise (left[i]) + sanitise (right[i]));
        else if (left != nullptr)
            x = sanitise (left[i]);

        const auto y = filter.b0 * x + state1;
        state1 = filter.b1 * x - filter.a1 * y + state2;
        state2 = filter.b2 * x - filter.a2 * y;

        const auto magnitude = std::abs (y);
        if (magnitude >= level)
        {
            level = magnitude;
            levelHoldLeft = levelHoldSamples;
        }
        else if (levelHoldLeft > 0)
            --levelHoldLeft;
        else
            level *= levelRelease;

        const auto slot = (int)(position & historyMask);
        bandHistory[(size_t)slot] = y;
        levelHistory[(size_t)slot] = level;
        const auto levelBefore = levelHistory[(size_t)((position - riseSamples) & historyMask)];

        if (level >= threshold && level >= riseRatio * levelBefore && position - lastOnset >= holdSamples &&
            found < maxOnsets)
        {
            const auto onset = findOnset (levelBefore);
            if (onset - lastOnset >= holdSamples)
            {
                onsets[found++] = (int)(onset - callStart);
                lastOnset = onset;
            }
        }
        ++position;
    }

    reportedLevelDb = juce::Decibels::gainToDecibels (std::max (level, lowestLevel), lowestLevelDb);
    return found;
}

std::int64_t TriggerDetector::findOnset (float levelBefore) const noexcept
{
    const auto floor = std::max ({backgroundMargin * levelBefore, crossingFraction * level, quietestOnset});
    const auto earliest = std::max (position - riseSamples + 1, lastOnset + 1);

    auto onset = position;
    int quiet = 0;
    for (auto k = position; k >= earliest; --k)
    {
        if (std::abs (bandHistory[(size_t)(k & historyMask)]) >= floor)
        {
            onset = k;
            quiet = 0;
        }
        else if (++quiet >= quietSamples)
            break;
    }
    return onset;
}
