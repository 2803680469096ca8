#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The restarts of the envelope still to come, in time order: the samples (counted since the audio
// started) where a note-on or a detected hit restarts the cycle. With lookahead a restart is due a little
// after the block that found it, so it waits here. Sized once; adding never allocates.
class RestartSchedule
{
public:
    struct Restart
    {
        juce::int64 at = 0;
        bool fromAudio = false;
    };

    // Room for `capacity` restarts at distinct samples; allocates, so only off the audio thread.
    void prepare (int capacity);
    void clear() noexcept { first = count = 0; }

    // Adds a restart in time order. A second one at the same sample is the same restart (a chord, or a
    // note-on on a detected hit); it is marked as from audio when either was. When the schedule is full
    // the restart is dropped, which a capacity for every sample of the window it spans never lets happen.
    void add (juce::int64 at, bool fromAudio) noexcept;

    bool hasRestartBefore (juce::int64 end) const noexcept
    {
        return count > 0 && restarts[(size_t)first].at < end;
    }
    // Takes the earliest restart; only when there is one.
    Restart takeEarliest() noexcept;

private:
    // The restarts to come are restarts[first] to restarts[first + count - 1].
    std::vector<Restart> restarts;
    int first = 0, count = 0;
};
