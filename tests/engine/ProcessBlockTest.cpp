#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace EngineHarness;

namespace
{
constexpr int cycle = 4800; // 100 ms at 48 kHz

juce::MidiBuffer noteOnAt (int sample, juce::uint8 velocity = 100, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (channel, 60, velocity), sample);
    return midi;
}

// Runs blocks of DC 1 starting at the next timeline sample and checks every output sample against
// expected(j), j counted from firstSampleOffset samples before the block's start.
void expectEnvelope (Host& host, int numBlocks, const std::function<float (int)>& expected,
                     const std::vector<std::pair<int, juce::MidiBuffer>>& notes = {}, int origin = 0)
{
    for (int block = 0; block < numBlocks; ++block)
    {
        auto buffer = host.dcBlock (host.blockSize, {1.0f, 1.0f});
        juce::MidiBuffer midi;
        for (const auto& [index, events] : notes)
            if (index == block)
                midi = events;
        host.process (buffer, midi);

        for (int i = 0; i < host.blockSize; ++i)
        {
            const auto j = block * host.blockSize + i - origin;
            ASSERT_EQ (buffer.getSample (0, i), expected (j)) << "block " << block << ", sample " << i;
            ASSERT_EQ (buffer.getSample (1, i), expected (j)) << "block " << block << ", sample " << i;
        }
    }
}
} // namespace

TEST (ProcessBlock, EnvelopeScalesTheInputSampleBySample)
{
    Host host (48000.0, 512);
    useEnvelopeAsGain (host);
    host.useTriangleEnvelope();
    host.settle();

    const auto start = host.samplesProcessed;
    for (int block = 0; block < 20; ++block)
    {
        // The sidechain carries something else entirely; with "chain" off it is never heard.
        auto buffer = host.dcBlock (512, {0.5f, -0.25f, 0.9f, -0.9f});
        host.process (buffer);
        for (int i = 0; i < 512; ++i)
        {
            const auto e = triangleAt (phaseOf (start + block * 512 + i, cycle));
            ASSERT_EQ (buffer.getSample (0, i), 0.5f * e) << block << ", " << i;
            ASSERT_EQ (buffer.getSample (1, i), -0.25f * e) << block << ", " << i;
        }
    }
}

TEST (ProcessBlock, MonoInputFeedsBothSidesAndTheSidechainReplacesOnlyTheChannelsItHas)
{
    struct Case
    {
        const char* name;
        Layout layout;
        float chain;
        std::initializer_list<float> inputs; // main input channels, then sidechain channels
        std::vector<float> expected;         // the source of each output channel
    };
    const auto mono = Set::mono(), stereo = Set::stereo(), off = Set::disabled();
    const Case cases[] = {
        {"mono in, stereo sidechain, chain off",
         {mono, stereo, stereo},
         0,
         {0.5f, 0.9f, -0.9f},
         {0.5f, 0.5f}},
        {"mono in, stereo sidechain, chain on",
         {mono, stereo, stereo},
         1,
         {0.5f, 0.9f, -0.9f},
         {0.9f, -0.9f}},
        {"mono in, mono sidechain, chain off", {mono, stereo, mono}, 0, {0.5f, 0.9f}, {0.5f, 0.5f}},
        {"mono in, mono sidechain, chain on", {mono, stereo, mono}, 1, {0.5f, 0.9f}, {0.9f, 0.5f}},
        {"mono in, no sidechain, chain on", {mono, stereo, off}, 1, {0.5f}, {0.5f, 0.5f}},
        {"stereo in, mono sidechain, chain on",
         {stereo, stereo, mono},
         1,
         {0.5f, -0.25f, 0.9f},
         {0.9f, -0.25f}},
        {"stereo in, stereo sidechain, chain on",
         {stereo, stereo, stereo},
         1,
         {0.5f, -0.25f, 0.9f, -0.9f},
         {0.9f, -0.9f}},
        {"mono to mono, chain on", {mono, mono, stereo}, 1, {0.5f, 0.9f, -0.9f}, {0.9f}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host (48000.0, 256, c.layout);
        useEnvelopeAsGain (host);
        host.set ("chain", c.chain);
        host.useTriangleEnvelope();
        host.settle();

        const auto start = host.samplesProcessed;
        for (int block = 0; block < 4; ++block)
        {
            auto buffer = host.dcBlock (256, c.inputs);
            host.process (buffer);
            for (int channel = 0; channel < (int)c.expected.size(); ++channel)
                for (int i = 0; i < 256; ++i)
                {
                    const auto e = triangleAt (phaseOf (start + block * 256 + i, cycle));
                    ASSERT_EQ (buffer.getSample (channel, i), c.expected[(size_t)channel] * e)
                        << "channel " << channel << ", sample " << i;
                }
        }
    }
}

TEST (ProcessBlock, PlayingTransportIgnoresJitterUpTo29SamplesAndFollowsLargerJumps)
{
    Host host (48000.0, 512);
    useEnvelopeAsGain (host);
    host.playHead.playing = true;

    struct Step
    {
        bool playing;
        juce::int64 hostTime, expectedPosition;
    };
    const Step steps[] = {
        {true, 1000, 1000},            // first playing block: taken as it is
        {true, 1000 + 512 + 10, 1512}, // 10 late: jitter
        {true, 1512 + 512 - 10, 2024}, // 10 early: jitter
        {true, 2024 + 512 + 30, 2566}, // 30 late: a jump, followed
        {true, 2566 + 512 + 29, 3078}, // 29 late: still jitter
        {false, 99999, 3590},          // stopped: runs on by the previous block's length
        {true, 3590 + 512 + 5, 4107},  // playing again: taken as it is
        {true, 4107 + 512 - 30, 4589}, // 30 early: a jump, followed
    };

    for (const auto& step : steps)
    {
        host.playHead.playing = step.playing;
        host.playHead.timeInSamples = step.hostTime;
        auto buffer = host.dcBlock (512, {});
        host.process (buffer);

        const auto lastSample = (step.expectedPosition + 511) % cycle;
        EXPECT_EQ (host.processor.playPosition.load(), (float)lastSample / (float)cycle) << step.hostTime;
    }
}

TEST (ProcessBlock, StoppedTransportAdvancesOneBlockPerBlockWithOrWithoutAPlayHead)
{
    for (const auto withPlayHead : {true, false})
    {
        Host host (48000.0, 300);
        useEnvelopeAsGain (host);
        if (!withPlayHead)
            host.processor.setPlayHead (nullptr);
        host.playHead.timeInSamples = 777; // ignored while stopped

        for (int block = 0; block < 40; ++block)
        {
            auto buffer = host.dcBlock (300, {});
            host.process (buffer);
            const auto lastSample = (block * 300 + 299) % cycle;
            ASSERT_EQ (host.processor.playPosition.load(), (float)lastSample / (float)cycle) << block;
        }
    }
}

TEST (ProcessBlock, NoteOnsRestartTheCycleWithAFiveMillisecondCrossFade)
{
    constexpr int fade = 240; // 5 ms at 48 kHz

    struct Case
    {
        const char* name;
        float midiMode;
        juce::uint8 velocity;
        bool restarts, fades;
    };
    const Case cases[] = {
        {"Retrigger", 2, 100, true, true},
        {"Off: the phase stays, the fade still runs", 0, 100, false, true},
        {"velocity 0 is no note-on", 2, 0, false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host (48000.0, 512);
        useEnvelopeAsGain (host);
        host.set ("midi", c.midiMode);
        host.useTriangleEnvelope();
        host.settle();

        // Sample j counts from the note-on at sample 100 of the first block.
        const auto noteAt = host.samplesProcessed + 100;
        const auto unshifted = [&] (int j) { return triangleAt (phaseOf (noteAt + j, cycle)); };
        const auto fadeStart = unshifted (-1);

        expectEnvelope (
            host, 4,
            [&] (int j)
            {
                if (j < 0)
                    return unshifted (j);
                const auto value = c.restarts ? triangleAt (phaseOf (j, cycle)) : unshifted (j);
                if (!c.fades || j >= fade)
                    return value;
                const auto amount = (float)j / (float)fade;
                return value * amount + (1.0f - amount) * fadeStart;
            },
            {{0, noteOnAt (100, c.velocity, 7)}}, 100);
    }
}

TEST (ProcessBlock, OneShotPlaysOneCycleThenHoldsItsEndUntilARealRestart)
{
    constexpr int shortCycle = 480; // 10 ms
    constexpr float startY = 0.25f; // the held end of the cycle is point 0's height

    Host host (48000.0, 512);
    useEnvelopeAsGain (host, 10.0f);
    host.set ("midi", 1);
    host.useTriangleEnvelope (startY);
    host.settle(); // no note yet: the cycle has long wrapped and holds
    ASSERT_NE ((host.samplesProcessed + 100) % shortCycle, 0) << "the note-on must change the offset";

    const auto held = triangleAt (1.0f, startY);
    ASSERT_EQ (held, startY);

    // A second note-on two whole cycles after the first yields the same offset: no restart, no fade.
    juce::MidiBuffer second = noteOnAt (100 + 2 * shortCycle - 1024);
    expectEnvelope (
        host, 4,
        [&] (int j)
        {
            if (j < 0 || j >= shortCycle)
                return held;
            const auto value = triangleAt (phaseOf (j, shortCycle), startY);
            if (j >= 240)
                return value;
            const auto amount = (float)j / 240.0f;
            return value * amount + (1.0f - amount) * held;
        },
        {{0, noteOnAt (100)}, {2, second}}, 100);
}

TEST (ProcessBlock, NoteOnsWholeCyclesApartKeepRetriggerRunningWithoutAFade)
{
    Host host (48000.0, 512);
    useEnvelopeAsGain (host);
    host.set ("midi", 2);
    host.useTriangleEnvelope();
    host.settle();

    const auto noteAt = host.samplesProcessed + 100;
    const auto fadeStart = triangleAt (phaseOf (noteAt - 1, cycle));
    const auto secondBlock = (100 + cycle) / 512; // 9
    const auto secondSample = (100 + cycle) % 512;

    expectEnvelope (
        host, 12,
        [&] (int j)
        {
            if (j < 0)
                return triangleAt (phaseOf (noteAt + j, cycle));
            const auto value = triangleAt (phaseOf (j, cycle));
            if (j >= 240)
                return value;
            const auto amount = (float)j / 240.0f;
            return value * amount + (1.0f - amount) * fadeStart;
        },
        {{0, noteOnAt (100)}, {secondBlock, noteOnAt (secondSample, 90, 16)}}, 100);
}

TEST (ProcessBlock, SendsTheEnvelopeAsControllerMessagesWhenItsValueChanges)
{
    constexpr int shortCycle = 480;
    for (const auto channel : {1, 16})
    {
        Host host (48000.0, 512);
        useEnvelopeAsGain (host, 10.0f);
        host.set ({{"mE", 1}, {"mCC", 20}, {"mCh", (float)channel}});
        host.useTriangleEnvelope();
        host.settle();

        const auto start = host.samplesProcessed;
        auto buffer = host.dcBlock (512, {});
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8)0), 5); // passed on untouched
        host.process (buffer, midi);

        std::vector<std::vector<int>> expected;
        int last = -1;
        for (int i = 0; i < 512; ++i)
        {
            const auto value = (int)(triangleAt (phaseOf (start + i, shortCycle)) * 127.0f);
            if (i == 5)
                expected.push_back ({5, 0x92, 64, 0});
            if (i == 0 || value != last)
                expected.push_back ({i, 0xB0 + channel - 1, 0x14, value});
            last = value;
        }

        std::vector<std::vector<int>> actual;
        for (const auto event : midi)
            actual.push_back ({event.samplePosition, event.data[0], event.data[1], event.data[2]});

        // A rising and falling cycle passes all 128 values twice within the block.
        EXPECT_GT (expected.size(), 200u);
        EXPECT_EQ (actual, expected) << "channel " << channel;
    }
}

TEST (ProcessBlock, GainAndMixFollowTheEnvelopeByTheirDepths)
{
    struct Case
    {
        float amp, ampMod, mix, mixMod;
    };
    const Case cases[] = {
        {100, 0, 100, 0},  // untouched
        {50, 100, 100, 0}, // gain 0.5 + 0.5 e
        {50, -100, 100, 0}, {100, 0, 0, 0}, {30, 0, 0, 100},
        {30, 0, 100, -100}, {0, 0, 50, 50}, {20, 60, 40, -30},
    };

    const auto scaled = [] (float sample, float factor)
    { return factor == 1.0f ? sample : (factor == 0.0f ? 0.0f : sample * factor); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.amp << " " << c.ampMod << " " << c.mix << " " << c.mixMod);
        Host host (48000.0, 512);
        useEnvelopeAsGain (host);
        host.set ({{"amp", c.amp}, {"ampMod", c.ampMod}, {"mix", c.mix}, {"mixMod", c.mixMod}});
        host.useTriangleEnvelope();
        host.settle();

        const float a = c.amp / 100.0f, mg = c.ampMod / 100.0f, w = c.mix / 100.0f, mm = c.mixMod / 100.0f;
        const auto start = host.samplesProcessed;
        for (int block = 0; block < 10; ++block)
        {
            auto buffer = host.dcBlock (512, {0.5f, -0.75f});
            host.process (buffer);
            for (int i = 0; i < 512; ++i)
            {
                const auto e = triangleAt (phaseOf (start + block * 512 + i, cycle));
                const auto gain = juce::jlimit (0.0f, 1.0f, a + mg * e * (mg < 0 ? a : 1.0f - a));
                const auto wet = mm >= 0 ? (float)juce::jlimit (0.0, 1.0, w + (double)e * mm * (1.0 - w))
                                         : juce::jlimit (0.0f, 1.0f, w + e * mm * w);
                for (const auto& [channel, input] : {std::pair{0, 0.5f}, std::pair{1, -0.75f}})
                {
                    const auto expected = scaled (scaled (input, gain), wet) + scaled (input, 1.0f - wet);
                    ASSERT_EQ (buffer.getSample (channel, i), expected) << "sample " << i << ", e " << e;
                }
            }
        }
    }
}

TEST (ProcessBlock, AnOverlongBlockSoundsLikeThePreparedSizeBlocksItContains)
{
    // Everything on: filter sweeping both ways, smoothing, triggers, MIDI out, a moving transport.
    const auto configure = [] (Host& host)
    {
        host.set ({{"mode", 1},
                   {"cutMod", 60},
                   {"resMod", -40},
                   {"smooth", 5},
                   {"midi", 2},
                   {"mE", 1},
                   {"amp", 70},
                   {"ampMod", 30},
                   {"mix", 80},
                   {"mixMod", 20},
                   {"syncEn", 0},
                   {"time", 37}});
        host.useTriangleEnvelope();
        host.playHead.playing = true;
        host.playHead.timeInSamples = 12345;
    };
    Host whole (44100.0, 256), pieces (44100.0, 256);
    configure (whole);
    configure (pieces);

    juce::Random random (7);
    for (int block = 0; block < 6; ++block)
    {
        juce::AudioBuffer<float> input (4, 1024);
        for (int channel = 0; channel < 4; ++channel)
            for (int i = 0; i < 1024; ++i)
                input.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        auto longBuffer = input;
        juce::MidiBuffer longMidi;
        longMidi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 700);
        whole.process (longBuffer, longMidi);

        std::vector<std::vector<int>> pieceEvents;
        for (int piece = 0; piece < 4; ++piece)
        {
            juce::AudioBuffer<float> part (4, 256);
            for (int channel = 0; channel < 4; ++channel)
                part.copyFrom (channel, 0, input, channel, piece * 256, 256);
            juce::MidiBuffer midi;
            if (piece == 2)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 700 - 512);
            pieces.process (part, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (longBuffer.getSample (channel, piece * 256 + i), part.getSample (channel, i))
                        << "block " << block << ", channel " << channel << ", sample " << piece * 256 + i;
            for (const auto event : midi)
                if (event.data[0] == 0xB0)
                    pieceEvents.push_back ({event.samplePosition + piece * 256, event.data[2]});
        }

        // The same controller values at the same samples; a long block just doesn't repeat an unchanged
        // value where a new host block would have started.
        std::vector<std::vector<int>> longEvents;
        for (const auto event : longMidi)
            if (event.data[0] == 0xB0)
                longEvents.push_back ({event.samplePosition, event.data[2]});
        int last = -1;
        std::vector<std::vector<int>> pieceChanges;
        for (const auto& event : pieceEvents)
            if (event[1] != last || event[0] == 0)
                pieceChanges.push_back (event), last = event[1];
        EXPECT_EQ (longEvents, pieceChanges) << "block " << block;
    }
}

TEST (ProcessBlock, MoreChannelsThanPreparedPassTheExtraChannelsThrough)
{
    Host host (48000.0, 128, {Set::mono(), Set::mono(), Set::disabled()});
    useEnvelopeAsGain (host);
    host.useTriangleEnvelope();

    // The host switches to stereo without preparing again.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (Set::stereo());
    stereo.inputBuses.add (Set::disabled());
    stereo.outputBuses.add (Set::stereo());
    ASSERT_TRUE (host.processor.setBusesLayout (stereo));

    auto buffer = host.dcBlock (128 * 3, {0.5f, -0.5f});
    host.process (buffer);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
        ASSERT_EQ (buffer.getSample (1, i), -0.5f);
    }
}

// Within the block: the filter's guard clears a broken state on the sample after it, with the exact filter
// (44.1 kHz) and the fast one (48 kHz) alike.
TEST (ProcessBlock, RecoversFromANotANumberInputSample)
{
    for (const auto rate : {44100.0, 48000.0})
    {
        Host host (rate, 256);
        host.set ({{"mode", 1}, {"cutMod", 50}, {"smooth", 0}});
        host.useTriangleEnvelope();

        auto broken = host.dcBlock (256, {0.5f, 0.5f});
        broken.setSample (0, 40, std::numeric_limits<float>::quiet_NaN());
        broken.setSample (1, 41, std::numeric_limits<float>::infinity());
        host.process (broken);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 43; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (broken.getSample (channel, i)))
                    << rate << ", " << channel << ", " << i;

        for (int block = 0; block < 3; ++block)
        {
            auto buffer = host.dcBlock (256, {0.5f, 0.5f});
            host.process (buffer);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)))
                        << rate << ", " << block << ", " << channel << ", " << i;
        }
    }
}

TEST (ProcessBlock, LevelRowsLeaveAtTheFifthColumnAndAtColumn89)
{
    // "1 Bar" at 120 bpm, 48 kHz: 96000 samples a cycle, a column every 375, a row after more than 1600.
    constexpr int samplesPerColumn = 375;
    const auto setUp = [] (Host& host)
    {
        useEnvelopeAsGain (host);
        host.set ({{"syncEn", 1}, {"sync", 15}, {"amp", 0}, {"ampMod", 0}}); // output silent
        host.settle();
    };
    const auto readyRows = [] (Host& host) { return host.processor.inputLevelQueue.getNumReady() / 256; };
    const auto process = [] (Host& host, int numSamples)
    {
        auto buffer = host.dcBlock (numSamples, {0.5f, 0.5f});
        host.process (buffer);
    };

    {
        Host host (48000.0, 4096);
        setUp (host);
        const auto firstColumn = (int)((host.samplesProcessed + samplesPerColumn - 1) / samplesPerColumn);
        process (host, 5 * samplesPerColumn - 1);
        EXPECT_EQ (readyRows (host), 0);
        process (host, 1);
        ASSERT_EQ (readyRows (host), 1);

        // A silent output with a loud input: the input row holds the root of its level in the five
        // columns written so far, the output row zeros.
        std::vector<float> outputRow (256), inputRow (256);
        ASSERT_EQ (host.processor.outputLevelQueue.readFrom (outputRow.data(), 256), 256);
        ASSERT_EQ (host.processor.inputLevelQueue.readFrom (inputRow.data(), 256), 256);
        for (int column = 0; column < 256; ++column)
        {
            const auto written = column >= firstColumn && column < firstColumn + 5;
            EXPECT_EQ (outputRow[(size_t)column], 0.0f) << column;
            EXPECT_EQ (inputRow[(size_t)column], written ? std::sqrt (0.5f) : 0.0f) << column;
        }
    }
    {
        // Starting at column 86, column 89 is the fourth written and sends a row before the count does.
        Host host (48000.0, 4096);
        setUp (host);
        host.playHead.playing = true;
        host.playHead.timeInSamples = 86 * samplesPerColumn;
        process (host, 4 * samplesPerColumn - 1);
        EXPECT_EQ (readyRows (host), 0);
        process (host, 1);
        EXPECT_EQ (readyRows (host), 1);
        process (host, 5 * samplesPerColumn - 1);
        EXPECT_EQ (readyRows (host), 1);
        process (host, 1);
        EXPECT_EQ (readyRows (host), 2);
    }
}

namespace
{
// The levels are followed and rows made only while a window shows them. Reopened, the view starts from
// the levels of now: the followers from the current sample, the row from empty. Here the input is loud
// until the view closes and silent when it opens again; a follower that went on from where it stopped
// would still show the loud input decaying (by a release of 15 ms, to over half within a column), and a
// row kept from before would still hold the loud columns.
void checkLevelFeedFollowsTheWindow (float filterMode)
{
    constexpr int samplesPerColumn = 375, rowLength = 256; // "1 Bar" at 120 bpm, 48 kHz
    Host host (48000.0, 4096);
    useEnvelopeAsGain (host);
    host.set ({{"syncEn", 1}, {"sync", 15}, {"mode", filterMode}});
    host.settle();
    const auto process = [&host] (int numSamples, float level)
    {
        auto buffer = host.dcBlock (numSamples, {level, level});
        host.process (buffer);
    };
    // Every value the queue holds.
    const auto drain = [] (LockFreeQueue& queue)
    {
        std::vector<float> values ((size_t)queue.getNumReady());
        queue.readFrom (values.data(), (int)values.size());
        return values;
    };
    auto& processor = host.processor;
    for (auto* queue : {&processor.outputLevelQueue, &processor.inputLevelQueue})
        queue->discardReady();

    processor.levelViewOpen = false;
    process (20 * samplesPerColumn, 0.5f);
    EXPECT_EQ (processor.inputLevelQueue.getNumReady(), 0);
    EXPECT_EQ (processor.outputLevelQueue.getNumReady(), 0);

    processor.levelViewOpen = true;
    process (6 * samplesPerColumn, 0.5f);
    const auto loud = drain (processor.inputLevelQueue);
    ASSERT_GE (loud.size(), (size_t)rowLength);
    EXPECT_GE (std::count (loud.end() - rowLength, loud.end(), std::sqrt (0.5f)), 5);
    processor.outputLevelQueue.discardReady();

    processor.levelViewOpen = false;
    process (samplesPerColumn, 0.5f);
    process (3 * samplesPerColumn, 0.0f);
    processor.levelViewOpen = true;
    process (6 * samplesPerColumn, 0.0f);
    // The input is silent; the output may still carry what a filter rings out, far below the loud levels.
    const auto input = drain (processor.inputLevelQueue), output = drain (processor.outputLevelQueue);
    ASSERT_GE (input.size(), (size_t)rowLength);
    ASSERT_EQ (output.size(), input.size());
    EXPECT_EQ (std::count (input.begin(), input.end(), 0.0f), (long)input.size()) << "stale input levels";
    EXPECT_LT (*std::max_element (output.begin(), output.end()), 0.01f) << "stale output levels";
}
} // namespace

// With the filter off and on: the two ways the block is rendered.
TEST (ProcessBlock, LevelFeedRunsOnlyWhileAWindowShowsIt)
{
    for (const auto filterMode : {0.0f, 1.0f})
    {
        SCOPED_TRACE (filterMode == 0.0f ? "filter off" : "low-pass");
        checkLevelFeedFollowsTheWindow (filterMode);
    }
}
