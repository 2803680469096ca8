#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace
{
// Two seconds of a rising sine in stereo: every filter, gain and mix setting leaves its mark on it.
void writeSweep (const juce::File& file)
{
    constexpr double rate = 48000.0;
    constexpr int length = 96000;
    Channels sweep (2, std::vector<float> (length));
    double phase = 0.0;
    for (int n = 0; n < length; ++n)
    {
        // The phase is summed up step by step, so the frequency can climb from 50 Hz to almost
        // 8050 Hz without a jump in the wave. Halfway through it is 4050 Hz.
        phase += juce::MathConstants<double>::twoPi * (50.0 + 8000.0 * n / length) / rate;
        sweep[0][(size_t)n] = (float)(0.5 * std::sin (phase));
        // A different level, shape and speed keep the right channel distinct from the left, so
        // swapped or merged channels would change the result.
        sweep[1][(size_t)n] = (float)(0.4 * std::cos (phase * 1.01));
    }
    writeWav (file, sweep, rate);
}

// Expects sweep.wav in the folder already, so writeSweep has to run first.
ToolResult render (const ScratchFolder& folder, const juce::String& output, const juce::StringArray& options)
{
    juce::StringArray arguments{folder.path ("sweep.wav"), folder.path (output)};
    arguments.addArray (options);
    return runTool (arguments);
}
} // namespace

TEST (RenderState, SavedStateRestoredIntoAFreshRunRendersTheSame)
{
    ScratchFolder folder;
    writeSweep (folder.file ("sweep.wav"));

    const auto first = render (folder, "first.wav",
                               {"--preset", "Laser Shots", "--set", "cut=300", "--set", "1nodeY=0.7", "--set",
                                "resMod=-40", "--state-out", folder.path ("state.bin")});
    ASSERT_EQ (first.exitCode, 0) << first.output;

    const auto restored = render (folder, "restored.wav", {"--state-in", folder.path ("state.bin")});
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    const auto fresh = render (folder, "fresh.wav", {});
    ASSERT_EQ (fresh.exitCode, 0) << fresh.output;

    const auto expected = readWav (folder.file ("first.wav"));
    EXPECT_EQ (readWav (folder.file ("restored.wav")), expected);
    EXPECT_NE (readWav (folder.file ("fresh.wav")), expected);

    // The blob is the plug-in's own: magic number, length of the text, the XML of the parameters, a zero.
    juce::MemoryBlock blob;
    ASSERT_TRUE (folder.file ("state.bin").loadFileAsData (blob));
    // Eight bytes of header and the closing zero make nine. With fewer, the unsigned subtractions
    // below would wrap around to a huge length.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (blob.getBitRange (0, 32), 0x21324356u);
    // The stored length leaves out the header and the final zero: a blob of 1000 bytes must say
    // 991.
    EXPECT_EQ (blob.getBitRange (32, 32), blob.getSize() - 9);
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int)blob.getSize() - 9);
    EXPECT_TRUE (text.contains ("<Tovrin2")) << text.substring (0, 200);
    EXPECT_TRUE (text.contains ("<PARAM id=\"cut\" value=\"300.0\"/>"));
}

TEST (RenderState, SavedPresetLoadsBackToTheSameSound)
{
    ScratchFolder folder;
    writeSweep (folder.file ("sweep.wav"));
    // Shared by the saving run and the direct render, so both start from exactly the same
    // settings.
    const juce::StringArray changes{"--preset", "Laser Shots", "--set", "res=80", "--set", "0nodeY=0.25"};

    // Saving a preset needs no audio.
    auto saveArguments = changes;
    saveArguments.addArray ({"--save-preset", folder.path ("Mine.tvrn2preset")});
    const auto saved = runTool (saveArguments);
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    EXPECT_EQ (folder.contents().size(), 2) << "only the input and the preset";

    const auto text = folder.file ("Mine.tvrn2preset").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"res\" value=\"80.0\"/>"));
    EXPECT_TRUE (text.contains ("<PARAM id=\"0nodeY\" value=\"0.25\"/>"));

    ASSERT_EQ (render (folder, "from-file.wav", {"--preset", folder.path ("Mine.tvrn2preset")}).exitCode, 0);
    ASSERT_EQ (render (folder, "direct.wav", changes).exitCode, 0);
    // The factory preset without the changes. If its output equalled the direct render, a preset
    // file that had lost both changes would go unnoticed.
    ASSERT_EQ (render (folder, "factory.wav", {"--preset", "Laser Shots"}).exitCode, 0);

    const auto expected = readWav (folder.file ("direct.wav"));
    EXPECT_EQ (readWav (folder.file ("from-file.wav")), expected);
    EXPECT_NE (readWav (folder.file ("factory.wav")), expected);
}

TEST (RenderState, ChoicesAreSetByTheirNamesAsTheValueBoxesReadThem)
{
    ScratchFolder folder;
    // Index 3 "HPF", index 8 "1/4 T", index 2 "Retrigger": written as a person might, in any case and
    // spacing.
    const auto result = runTool ({"--save-preset", folder.path ("p.tvrn2preset"), "--set", "mode=hpf",
                                  "--set", "sync=1/4t", "--set", "midi=retrigger"});
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto preset = folder.file ("p.tvrn2preset").loadFileAsString();
    EXPECT_TRUE (preset.contains ("<PARAM id=\"mode\" value=\"3.0\"/>")) << preset;
    EXPECT_TRUE (preset.contains ("<PARAM id=\"sync\" value=\"8.0\"/>")) << preset;
    EXPECT_TRUE (preset.contains ("<PARAM id=\"midi\" value=\"2.0\"/>")) << preset;

    // A name that is no choice is still a mistake on the command line.
    const auto wrong = runTool ({"--save-preset", folder.path ("q.tvrn2preset"), "--set", "sync=1/3"});
    EXPECT_EQ (wrong.exitCode, 2) << wrong.output;
    EXPECT_TRUE (wrong.output.contains ("'1/3' is not a number or one of 1/32 T")) << wrong.output;
    EXPECT_FALSE (folder.file ("q.tvrn2preset").exists());
}
