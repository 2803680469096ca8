#include "engine/CycleTiming.h"

#include <gtest/gtest.h>

#include <limits>

TEST (CycleTiming, NoteValuesGiveWholeSampleCycleLengths)
{
    struct Case
    {
        float syncIndex;
        double bpm, sampleRate;
        int expected;
    };
    // Worked by hand: a quarter at 120 bpm is 500 ms, 24000 samples at 48 kHz.
    const Case cases[] = {
        {10, 120, 48000, 24000},   // "1/4"
        {15, 120, 48000, 96000},   // "1 Bar"
        {5, 120, 48000, 8000},     // "1/8 T": 166.6667 ms x 48
        {7, 120, 48000, 12000},    // "1/8"
        {1, 120, 48000, 3000},     // "1/32"
        {0, 120, 48000, 2000},     // "1/32 T": 62.5 ms / 3 x 2 = 41.6667 ms
        {3, 120, 48000, 4500},     // "1/32 D"
        {14, 120, 48000, 72000},   // "1/2 D"
        {20, 120, 48000, 3072000}, // "32 Bars": 64 s
        {12, 90, 44100, 44100},    // "1/4 D" at 90 bpm: 1 s
        {11, 120, 44100, 29400},   // "1/2 T": 666.667 ms
        {21, 120, 48000, 2000},    // not an item: as "1/32 T"
        {-1, 120, 48000, 2000},    // not an item: as "1/32 T"
        {7.5f, 120, 48000, 2000},  // not an item: as "1/32 T"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "sync " << c.syncIndex << " at " << c.bpm << " bpm");
        EXPECT_EQ (
            CycleTiming::lengthInSamples (CycleTiming::syncedLengthMs (c.syncIndex, c.bpm), c.sampleRate),
            c.expected);
    }
}

TEST (CycleTiming, FreeTimeAndUnusableValuesStillGiveAtLeastOneSample)
{
    constexpr auto largest = std::numeric_limits<int>::max();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    EXPECT_EQ (CycleTiming::lengthInSamples (100.0f, 44100.0), 4410);
    EXPECT_EQ (CycleTiming::lengthInSamples (0.1f, 8000.0), 1); // 0.8 samples
    EXPECT_EQ (CycleTiming::lengthInSamples (0.0f, 48000.0), 1);
    EXPECT_EQ (CycleTiming::lengthInSamples (-5.0f, 48000.0), 1);
    EXPECT_EQ (CycleTiming::lengthInSamples (nan, 48000.0), 1);
    EXPECT_EQ (CycleTiming::lengthInSamples (100.0f, 0.0), 1);
    EXPECT_EQ (CycleTiming::lengthInSamples (100.0f, (double)nan), 1);
    EXPECT_EQ (CycleTiming::lengthInSamples (infinity, 48000.0), largest);
    EXPECT_EQ (CycleTiming::lengthInSamples (10000.0f, 1.0e12), largest);

    // A tempo the host cannot mean counts as 120 bpm; a tiny one makes a very long, still valid, cycle.
    for (auto bpm : {0.0, -60.0, (double)nan, (double)infinity})
        EXPECT_EQ (CycleTiming::lengthInSamples (CycleTiming::syncedLengthMs (10, bpm), 48000.0), 24000)
            << bpm;
    EXPECT_EQ (CycleTiming::lengthInSamples (CycleTiming::syncedLengthMs (20, 1.0e-30), 48000.0), largest);
}

TEST (CycleTiming, StoppedTransportWrapsAfterFiftyLongestCycles)
{
    EXPECT_EQ (CycleTiming::stoppedWrapWindow (120.0, 48000.0), 153600000);
    EXPECT_EQ (CycleTiming::stoppedWrapWindow (0.0, 48000.0), 153600000);
    EXPECT_EQ (CycleTiming::stoppedWrapWindow (60.0, 44100.0), 282240000); // 128 s x 50 x 44100

    const juce::int64 window = 153600000;
    EXPECT_EQ (CycleTiming::wrapPosition (window, window), window);
    EXPECT_EQ (CycleTiming::wrapPosition (window + 1, window), 1);
    EXPECT_EQ (CycleTiming::wrapPosition (3 * window + 7, window), 7);
    EXPECT_EQ (CycleTiming::wrapPosition (2 * window, window), window);
    EXPECT_EQ (CycleTiming::wrapPosition (-5, window), -5);
    EXPECT_EQ (CycleTiming::wrapPosition (12345, 0), 12345); // no window: runs on
}

// The remembered length follows every change of what it depends on, one after another as a session makes
// them, and ignores the settings that do not count (the free time while synced, sync and tempo while free).
TEST (CycleTiming, RememberedLengthFollowsEachChange)
{
    struct Step
    {
        bool synced;
        float syncIndex, freeMs;
        double bpm, sampleRate;
        int expected;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const Step steps[] = {
        {true, 10, 100, 120, 48000, 24000}, // "1/4"
        {true, 10, 250, 120, 48000, 24000}, // free time changed: no effect while synced
        {true, 15, 250, 120, 48000, 96000}, // "1 Bar"
        {true, 15, 250, 60, 48000, 192000}, // tempo halved
        {true, 15, 250, 60, 96000, 384000}, // rate doubled
        {false, 15, 250, 60, 96000, 24000}, // free: 250 ms
        {false, 3, 250, 90, 96000, 24000},  // sync and tempo changed: no effect while free
        {false, 3, 100, 90, 96000, 9600},   // free time changed
        {true, 10, 100, nan, 48000, 24000}, // no usable tempo: 120 bpm
        {true, 10, 100, nan, 48000, 24000}, // ... again (never taken as remembered)
        {true, 10, 100, 240, 48000, 12000}, // a usable tempo after it
    };

    CycleTiming::CycleLength length;
    for (const auto& s : steps)
    {
        SCOPED_TRACE (testing::Message() << (s.synced ? "sync " : "free ") << s.syncIndex << ", " << s.freeMs
                                         << " ms, " << s.bpm << " bpm, " << s.sampleRate << " Hz");
        EXPECT_EQ (length.inSamples (s.synced, s.syncIndex, s.freeMs, s.bpm, s.sampleRate), s.expected);
    }
}
