#pragma once

#include <juce_core/juce_core.h>

// How long one envelope cycle lasts, from the note value or free time the user picked, the host tempo and
// the sample rate. Kept apart from the processor so the exact rounding can be checked on its own.
namespace CycleTiming
{
inline constexpr int numSyncItems = 21;
inline constexpr int longestSyncItem = 20; // "32 Bars"

// The tempo used for note values: the host's, in single precision, or 120 bpm when the host reports no
// usable tempo (zero, negative or not a number), as if it had left the field unset.
float usableTempo (double hostBpm);

// Length in ms of the note value at syncIndex (0 "1/32 T" .. 20 "32 Bars"); any other index counts as 0.
float syncedLengthMs (float syncIndex, double hostBpm);

// Whole samples in a length given in ms, held between 1 and the largest int so that it can always be used
// as a divisor.
int lengthInSamples (float lengthMs, double sampleRate);

// lengthInSamples of the note value or the free time, worked out again only when something it depends on
// changes: in blocks as short as 32 samples, its divisions are a noticeable part of a block's own work.
class CycleLength
{
public:
    int inSamples (bool synced, float syncIndex, float freeMs, double hostBpm, double sampleRate) noexcept
    {
        // What does not count is left out of the key, so that changing it costs nothing. A not-a-number
        // never compares equal: the length is then worked out every time, as it must be.
        const Key key{synced, synced ? syncIndex : 0.0f, synced ? hostBpm : 0.0, synced ? 0.0f : freeMs,
                      sampleRate};
        if (!known || !(key == last))
        {
            last = key;
            known = true;
            length = lengthInSamples (synced ? syncedLengthMs (syncIndex, hostBpm) : freeMs, sampleRate);
        }
        return length;
    }

private:
    struct Key
    {
        bool synced;
        float syncIndex;
        double hostBpm;
        float freeMs;
        double sampleRate;

        bool operator== (const Key& other) const noexcept
        {
            return synced == other.synced && syncIndex == other.syncIndex && hostBpm == other.hostBpm &&
                   freeMs == other.freeMs && sampleRate == other.sampleRate;
        }
    };

    Key last{};
    bool known = false;
    int length = 1;
};

// The window a stopped transport's free-running position wraps in: 50 cycles of "32 Bars". 0 when that is
// less than one sample (an absurd tempo): the position then runs on unwrapped.
juce::int64 stoppedWrapWindow (double hostBpm, double sampleRate);

// The position after subtracting window while it is greater than window; unchanged for a window below 1.
juce::int64 wrapPosition (juce::int64 position, juce::int64 window);
} // namespace CycleTiming
