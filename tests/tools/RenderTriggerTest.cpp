#include "HandBuiltEnvelope.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cmath>

// The renderer sets the triggering parameters like any other and compensates the lookahead's latency as
// a host does: the hits of a sidechain file restart the envelope exactly where note-ons at their onsets
// would, and the output lines up with the input.
namespace
{
constexpr double rate = 48000.0;
constexpr int length = 96000;
// At 120 bpm and 960 ticks per quarter note a tick is 25 samples: these onsets are whole ticks.
const std::vector<int> onsets{30000, 52500, 80000};
// The gain and mix ramps to the values set and the first cycle's cross-fade run in the plug-in's own
// time, which the lookahead moves against the compensated output: they are over after 110 ms.
constexpr size_t settled = 5280;

Channels kickTrack()
{
    Channels kick (1, std::vector<float> ((size_t)length, 0.0f));
    for (auto onset : onsets)
        for (int i = 0; i < 4800 && onset + i < length; ++i)
        {
            const auto t = (double)i / rate;
            kick[0][(size_t)(onset + i)] +=
                (float)(0.9 * std::exp (-t * 40.0) *
                        std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t + 1.3));
        }
    return kick;
}

Channels tone()
{
    Channels input (2, std::vector<float> ((size_t)length));
    for (size_t i = 0; i < (size_t)length; ++i)
    {
        input[0][i] =
            0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * (double)i / rate);
        input[1][i] = 0.25f;
    }
    return input;
}

void writeNotes (const juce::File& file)
{
    juce::MidiMessageSequence notes;
    for (auto onset : onsets)
        notes.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100).withTimeStamp (onset / 25));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (notes);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (midi.writeTo (stream));
}

void expectSame (const Channels& actual, const Channels& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t channel = 0; channel < actual.size(); ++channel)
    {
        ASSERT_EQ (actual[channel].size(), expected[channel].size());
        for (size_t i = settled; i < actual[channel].size(); ++i)
            ASSERT_NEAR (actual[channel][i], expected[channel][i], 1.0e-6f)
                << "channel " << channel << ", sample " << i;
    }
}
} // namespace

TEST (RenderTrigger, SidechainHitsWithLookaheadRestartAsNoteOnsAtTheirOnsetsAndTheOutputLinesUp)
{
    ScratchFolder folder;
    writeWav (folder.file ("in.wav"), tone(), rate);
    writeWav (folder.file ("kick.wav"), kickTrack(), rate);
    writeNotes (folder.file ("kick.mid"));

    auto byHits = juce::StringArray{folder.path ("in.wav"),
                                    folder.path ("hits.wav"),
                                    "--sidechain",
                                    folder.path ("kick.wav"),
                                    "--set",
                                    "trig=Audio",
                                    "--set",
                                    "trigIn=Sidechain",
                                    "--set",
                                    "look=5",
                                    "--set",
                                    "midi=Retrigger"};
    byHits.addArray (handBuiltEnvelope);
    const auto hits = runTool (byHits);
    ASSERT_EQ (hits.exitCode, 0) << hits.output;

    auto byNotes = juce::StringArray{
        folder.path ("in.wav"), folder.path ("notes.wav"), "--midi-in", folder.path ("kick.mid"), "--set",
        "midi=Retrigger"};
    byNotes.addArray (handBuiltEnvelope);
    const auto notes = runTool (byNotes);
    ASSERT_EQ (notes.exitCode, 0) << notes.output;

    expectSame (readWav (folder.file ("hits.wav")), readWav (folder.file ("notes.wav")));

    // All dry, the compensated output is the input itself.
    const auto dry =
        runTool ({folder.path ("in.wav"), folder.path ("dry.wav"), "--set", "look=5", "--set", "mix=0"});
    ASSERT_EQ (dry.exitCode, 0) << dry.output;
    expectSame (readWav (folder.file ("dry.wav")), tone());
}
