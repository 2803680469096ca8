#include "engine/CycleTiming.h"

#include <cmath>
#include <limits>

namespace CycleTiming
{
float usableTempo (double hostBpm)
{
    const auto tempo = (float)hostBpm;
    return std::isfinite (tempo) && tempo > 0.0f ? tempo : 120.0f;
}

namespace
{
// Each note value as a number of quarter notes (always a power of two, so the scaling is exact), made a
// triplet (divided by 3, then doubled) or dotted (times 1.5). A bar is always four quarters.
struct NoteValue
{
    double quarters;
    bool triplet, dotted;
};

constexpr NoteValue noteValues[numSyncItems] = {
    {0.125, true, false},  {0.125, false, false}, {0.25, true, false},  {0.125, false, true},
    {0.25, false, false},  {0.5, true, false},    {0.25, false, true},  {0.5, false, false},
    {1.0, true, false},    {0.5, false, true},    {1.0, false, false},  {2.0, true, false},
    {1.0, false, true},    {2.0, false, false},   {2.0, false, true},   {4.0, false, false},
    {8.0, false, false},   {16.0, false, false},  {32.0, false, false}, {64.0, false, false},
    {128.0, false, false},
};
} // namespace

float syncedLengthMs (float syncIndex, double hostBpm)
{
    const double quarterMs = 60000.0 / (double)usableTempo (hostBpm);

    const auto isItem =
        syncIndex == std::floor (syncIndex) && syncIndex >= 1.0f && syncIndex <= (float)longestSyncItem;
    const auto& note = noteValues[isItem ? (int)syncIndex : 0];

    auto length = quarterMs * note.quarters;
    if (note.triplet)
        length = length / 3.0 * 2.0;
    if (note.dotted)
        length = length * 1.5;
    return (float)length;
}

int lengthInSamples (float lengthMs, double sampleRate)
{
    const auto samples = (double)(lengthMs / 1000.0f) * sampleRate;
    constexpr auto largest = (double)std::numeric_limits<int>::max();

    // Also catches not-a-number, which fails every comparison.
    if (!(samples >= 1.0))
        return 1;
    return samples >= largest ? std::numeric_limits<int>::max() : (int)samples;
}

juce::int64 stoppedWrapWindow (double hostBpm, double sampleRate)
{
    const auto longestMs = (double)syncedLengthMs ((float)longestSyncItem, hostBpm);
    const auto window = 50.0 * sampleRate * longestMs / 1000.0;
    constexpr auto largest = (double)(std::numeric_limits<juce::int64>::max() / 4);

    if (!(window >= 1.0))
        return 0;
    return window >= largest ? (juce::int64)largest : (juce::int64)window;
}

juce::int64 wrapPosition (juce::int64 position, juce::int64 window)
{
    // Same result as subtracting window until the position is no longer above it, without the loop.
    return window >= 1 && position > window ? (position - 1) % window + 1 : position;
}
} // namespace CycleTiming
