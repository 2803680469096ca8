/*
 * Checks both directions in which the tool handles MIDI files. In the first test a file with notes
 * goes in, and the rendered audio must show the envelope starting over at each real note-on. In
 * the second the envelope comes out as controller messages, which are compared one by one with a
 * list worked out here. Both take the curve from EngineModel::envelope, which counts in samples,
 * so the tests convert between ticks and samples by the tempo.
 */
#include "EngineModel.h"
#include "HandBuiltEnvelope.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace
{
void writeMidiFile (const juce::File& file, const juce::MidiFile& midi)
{
    // A FileOutputStream appends to a file that already exists, so an old one has to go first. The
    // stream is flushed and closed when the function returns, before the tool reads the file.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (midi.writeTo (stream));
}
} // namespace

TEST (RenderMidi, NoteOnsRestartTheCycleInRetriggerModeAtTheirTempoMappedTimes)
{
    ScratchFolder folder;
    constexpr double rate = 48000.0;
    constexpr int length = 72000;
    writeWav (folder.file ("dc.wav"), constantSignal ({0.5f}, length), rate);

    // 960 ticks per quarter: one beat at 120 bpm (0.5 s), then 100 bpm (0.625 ms per tick). Note-ons at
    // tick 1440 (0.8 s) and, on channel 10, tick 2080 (1.2 s); the one at tick 1760 has velocity 0.
    juce::MidiMessageSequence tempoTrack, noteTrack;
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (500000).withTimeStamp (0));
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (600000).withTimeStamp (960));
    // The cast picks the overload that takes the velocity as a byte; there is another that takes
    // it as a float.
    noteTrack.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100).withTimeStamp (1440));
    noteTrack.addEvent (juce::MidiMessage::noteOff (1, 60).withTimeStamp (1600));
    // In MIDI a note-on with velocity 0 means note-off. This one falls at 1.0 s, so if it were
    // taken for a note the cycle would wrongly restart at sample 48000.
    noteTrack.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8)0).withTimeStamp (1760));
    noteTrack.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8)90).withTimeStamp (2080));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    // The tempo changes are in a track of their own, so they have to be applied to the notes of
    // the other track.
    midi.addTrack (tempoTrack);
    midi.addTrack (noteTrack);
    writeMidiFile (folder.file ("notes.mid"), midi);

    auto arguments = juce::StringArray{folder.path ("dc.wav"),
                                       folder.path ("out.wav"),
                                       "--midi-in",
                                       folder.path ("notes.mid"),
                                       "--set",
                                       "midi=2"};
    arguments.addArray (handBuiltEnvelope);
    const auto result = runTool (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // The restarts in samples: tick 1440 is 0.5 s + 480 * 0.625 ms = 0.8 s, or sample 38400, and
    // tick 2080 is 1.2 s, or sample 57600. Without the tempo change tick 1440 would come at 0.75
    // s, sample 36000.
    const auto envelope = EngineModel::envelope (handBuiltPoints, 24000, rate, length, {38400, 57600});
    const auto output = readWav (folder.file ("out.wav"));
    ASSERT_EQ (output.size(), 1u);
    ASSERT_EQ (output[0].size(), (size_t)length);

    // Right after each note-on the cycle starts again from point 0 (a 5 ms fade leads into it).
    EXPECT_NEAR (envelope[38400 + 240], 0.2 + 240.0 / 24000 * 1.6, 1e-9);
    // 240 samples are 5 ms, or 0.01 of the cycle. The first segment climbs 0.8 in half a cycle, a
    // slope of 1.6, so the level is 0.2 + 0.016 = 0.216.
    EXPECT_NEAR (envelope[57600 + 240], 0.2 + 240.0 / 24000 * 1.6, 1e-9);

    const auto factors = EngineModel::outputFactors (envelope, rate, 0, 100, 100);
    int mismatches = 0;
    for (size_t n = 0; n < (size_t)length && mismatches < 5; ++n)
        if (std::abs (output[0][n] - 0.5 * factors[n]) > 4.0e-6)
        {
            ADD_FAILURE() << "sample " << n << ": " << output[0][n] << " instead of " << 0.5 * factors[n];
            ++mismatches;
        }
}

TEST (RenderMidi, EnvelopeIsWrittenAsControllerMessagesAtTheGivenTempo)
{
    ScratchFolder folder;
    constexpr double rate = 48000.0;
    // The run passes no --block, so this number has to equal the tool's default block size. The
    // length makes 23 full blocks and a last one of 224 samples.
    constexpr int length = 12000, block = 512;
    writeWav (folder.file ("dc.wav"), constantSignal ({0.5f, 0.5f}, length), rate);

    auto arguments = juce::StringArray{folder.path ("dc.wav"),
                                       folder.path ("out.wav"),
                                       "--midi-out",
                                       folder.path ("cc.mid"),
                                       "--bpm",
                                       "150",
                                       "--set",
                                       "mE=1",
                                       "--set",
                                       "mCC=21",
                                       "--set",
                                       "mCh=3"};
    arguments.addArray (handBuiltEnvelope);
    const auto result = runTool (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // At 150 bpm a quarter note is 400 ms (19200 samples) and a tick 20 samples. Every block starts with
    // a message; within a block one follows each change of trunc(envelope * 127).
    const auto envelope = EngineModel::envelope (handBuiltPoints, 19200, rate, length);
    std::vector<std::pair<double, int>> expected; // tick, value
    for (int start = 0; start < length; start += block)
    {
        int last = -1;
        for (int n = start; n < std::min (length, start + block); ++n)
        {
            // The cast cuts the fraction off: the starting level of 0.2 gives 25.4 and is sent as
            // 25, and only a level of 1 reaches 127.
            const auto value = (int)(envelope[(size_t)n] * 127.0);
            // Ticks are rounded to the nearest whole one: the second block starts at sample 512,
            // which is 25.6 ticks, so its message is expected at tick 26.
            if (n == start || value != last)
                expected.emplace_back (std::round (n / 20.0), value);
            last = value;
        }
    }

    juce::FileInputStream stream (folder.file ("cc.mid"));
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (stream));
    EXPECT_EQ (midi.getTimeFormat(), 960);

    std::vector<std::pair<double, int>> actual;
    int tempoMicroseconds = 0;
    // Every track is searched, so the test does not depend on which one holds the tempo and which
    // the controllers.
    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* event : *midi.getTrack (track))
        {
            const auto& message = event->message;
            if (message.isTempoMetaEvent())
                tempoMicroseconds = juce::roundToInt (message.getTempoSecondsPerQuarterNote() * 1.0e6);
            if (!message.isController())
                continue;
            // The upper half of the status byte, B, marks a controller message. The lower half
            // counts channels from zero, so channel 3 appears as 2.
            EXPECT_EQ (message.getRawData()[0], 0xB2);
            EXPECT_EQ (message.getControllerNumber(), 21);
            // Time stamps stay in ticks after readFrom, so they compare directly with the expected
            // ones.
            actual.emplace_back (message.getTimeStamp(), message.getControllerValue());
        }

    EXPECT_EQ (tempoMicroseconds, 400000);
    // Guards against a nearly empty list that would match too easily. The rise from 25 to 127
    // alone brings 102 changes, on top of the messages at the block starts.
    EXPECT_GT (expected.size(), (size_t)length / block + 100);
    EXPECT_EQ (actual, expected);
}
