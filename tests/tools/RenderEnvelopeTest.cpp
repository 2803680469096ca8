#include "EngineModel.h"
#include "HandBuiltEnvelope.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

namespace
{
using EngineModel::Point;

// Compares two signals sample by sample. Channel count and lengths are asserted first, because the
// loops index both signals by the size of the expected one.
void expectSamples (const Channels& actual, const Channels& expected, float tolerance)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c)
    {
        ASSERT_EQ (actual[c].size(), expected[c].size());
        // Counted anew for each channel: after five reports the rest of that channel is skipped,
        // so a wrong curve does not flood the log with thousands of lines.
        int mismatches = 0;
        for (size_t n = 0; n < expected[c].size() && mismatches < 5; ++n)
            if (std::abs (actual[c][n] - expected[c][n]) > tolerance)
            {
                ADD_FAILURE() << "channel " << c << " sample " << n << ": " << actual[c][n] << " instead of "
                              << expected[c][n];
                ++mismatches;
            }
    }
}
} // namespace

TEST (RenderEnvelope, HandBuiltEnvelopeShapesAConstantInputSampleBySample)
{
    ScratchFolder folder;
    constexpr double rate = 48000.0;
    constexpr int length = 59999; // 117 blocks of 512 and a last one of 95
    const std::vector<float> levels{0.5f, -0.25f};
    writeWav (folder.file ("dc.wav"), constantSignal (levels, length), rate);

    auto arguments = juce::StringArray{folder.path ("dc.wav"), folder.path ("out.wav")};
    arguments.addArray (handBuiltEnvelope);
    const auto result = runTool (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // A quarter note at 120 bpm lasts 500 ms: 24000 samples.
    const auto envelope = EngineModel::envelope (handBuiltPoints, 24000, rate, length);
    // The last three numbers repeat the amp, amp mod and mix of the hand-built settings, so a
    // change to those settings has to be made here as well.
    const auto factors = EngineModel::outputFactors (envelope, rate, 0, 100, 100);
    Channels expected (levels.size(), std::vector<float> (length));
    for (size_t n = 0; n < (size_t)length; ++n)
        for (size_t c = 0; c < levels.size(); ++c)
            expected[c][n] = (float)(levels[c] * factors[n]);

    // Spot checks of the model itself: mid-rise of the second cycle and the peak of the first.
    EXPECT_NEAR (envelope[24000 + 6000], 0.2 + 0.25 / 0.5 * 0.8, 1e-6);
    // Sample 12000 is 0.5 of the 24000-sample cycle, exactly where point 1 sits with its level of
    // 1.
    EXPECT_NEAR (envelope[12000], 1.0, 1e-6);

    double outputRate = 0.0;
    const auto output = readWav (folder.file ("out.wav"), &outputRate);
    EXPECT_EQ (outputRate, rate);
    expectSamples (output, expected, 4.0e-6f);
}

TEST (RenderEnvelope, EnvelopeDocumentReplacesTheWholeDrawingAfterTheSettings)
{
    ScratchFolder folder;
    constexpr double rate = 48000.0;
    constexpr int length = 30000;
    writeWav (folder.file ("dc.wav"), constantSignal ({0.5f}, length), rate);

    const auto envelope = EngineModel::envelope (handBuiltPoints, 24000, rate, length);
    const auto factors = EngineModel::outputFactors (envelope, rate, 0, 100, 100);
    Channels expected (1, std::vector<float> (length));
    for (size_t n = 0; n < (size_t)length; ++n)
        expected[0][n] = (float)(0.5 * factors[n]);

    // The hand-built points again, as a document of either form; curve handles left at their defaults.
    const std::pair<const char*, const char*> documents[] = {
        {"an element per point", "<Shape><Point index=\"0\" enabled=\"1\" x=\"0\" y=\"0.2\"/>"
                                 "<Point index=\"1\" enabled=\"1\" x=\"0.5\" y=\"1\"/>"
                                 "<Point index=\"2\" enabled=\"1\" x=\"0.75\" y=\"0.4\"/></Shape>"},
        {"the first form", "<Shape 0enabled=\"1\" 0nodeX=\"0\" 0nodeY=\"0.2\""
                           " 1enabled=\"1\" 1nodeX=\"0.5\" 1nodeY=\"1\""
                           " 2enabled=\"1\" 2nodeX=\"0.75\" 2nodeY=\"0.4\"/>"},
    };
    for (const auto& [form, document] : documents)
    {
        SCOPED_TRACE (form);
        folder.file ("shape.xml").replaceWithText (document);

        // The settings move point 1 and add a fourth point; the document, applied after them, replaces both.
        auto arguments = juce::StringArray{folder.path ("dc.wav"), folder.path ("out.wav")};
        arguments.addArray (handBuiltEnvelope);
        arguments.addArray ({"--set", "1nodeY=0.3", "--set", "3en=1", "--set", "3nodeX=0.9", "--set",
                             "3nodeY=0", "--envelope-in", folder.path ("shape.xml"), "--save-preset",
                             folder.path ("saved.tvrn2preset")});
        const auto result = runTool (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        expectSamples (readWav (folder.file ("out.wav")), expected, 4.0e-6f);

        const auto preset = folder.file ("saved.tvrn2preset").loadFileAsString();
        EXPECT_TRUE (preset.contains ("<PARAM id=\"1nodeY\" value=\"1.0\"/>")) << preset;
        EXPECT_TRUE (preset.contains ("<PARAM id=\"2nodeX\" value=\"0.75\"/>")) << preset;
        EXPECT_TRUE (preset.contains ("<PARAM id=\"3en\" value=\"0.0\"/>")) << preset;
    }
}

TEST (RenderEnvelope, FactoryPresetShapesAConstantMonoInputSampleBySample)
{
    ScratchFolder folder;
    constexpr double rate = 44100.0;
    constexpr int length = 100000;
    writeWav (folder.file ("dc.wav"), constantSignal ({0.8f}, length), rate, 24);

    const auto result =
        runTool ({folder.path ("dc.wav"), folder.path ("out.wav"), "--preset", "Let's Dance"});
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // "Let's Dance": straight segments only, one cycle per half note (44100 samples at 120 bpm), filter off,
    // amp 0 with amp mod 100, mix at its default 100 and 5 ms of graph smoothing.
    const std::vector<Point> points{{0.0, 0.0},   {0.1874015778303146f, 0.3125},
                                    {0.25, 1.0},  {0.5, 1.0},
                                    {0.625, 0.0}, {0.625, 1.0},
                                    {0.75, 0.0},  {0.75, 1.0},
                                    {0.875, 0.0}, {0.875, 1.0}};
    // Two points at the same position make a vertical step: at 0.75 of the cycle, sample 33075,
    // the level reaches 0 and jumps to 1. Smoothing works on the finished curve, so it has to come
    // after envelope and before outputFactors. The 100000 samples cover two full cycles and 11800
    // samples of a third.
    const auto envelope =
        EngineModel::smooth (EngineModel::envelope (points, 44100, rate, length), 5.0, rate);

    const auto factors = EngineModel::outputFactors (envelope, rate, 0, 100, 100);
    Channels expected (1, std::vector<float> (length));
    for (size_t n = 0; n < (size_t)length; ++n)
        expected[0][n] = (float)(0.8 * factors[n]);

    expectSamples (readWav (folder.file ("out.wav")), expected, 4.0e-6f);
}

TEST (RenderEnvelope, SidechainReplacesTheChannelsItHasAndIsPaddedWithSilence)
{
    ScratchFolder folder;
    constexpr double rate = 48000.0;
    // The sidechain ends inside the first cycle, so the switch to silence falls where the envelope
    // is well above zero and a wrong signal would show.
    constexpr int length = 30000, sidechainLength = 20000;
    writeWav (folder.file ("main.wav"), constantSignal ({0.5f, -0.25f}, length), rate);
    writeWav (folder.file ("side.wav"), constantSignal ({0.3f}, sidechainLength), rate);

    auto arguments = juce::StringArray{folder.path ("main.wav"),
                                       folder.path ("out.wav"),
                                       "--sidechain",
                                       folder.path ("side.wav"),
                                       "--set",
                                       "chain=1"};
    // The hand-built list does not mention "chain", so the setting made above stays in force.
    arguments.addArray (handBuiltEnvelope);
    const auto result = runTool (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // A mono sidechain stands in for the left channel only; past its end it is silence.
    const auto envelope = EngineModel::envelope (handBuiltPoints, 24000, rate, length);
    const auto factors = EngineModel::outputFactors (envelope, rate, 0, 100, 100);
    Channels expected (2, std::vector<float> (length));
    for (size_t n = 0; n < (size_t)length; ++n)
    {
        // Sample 19999 still carries 0.3 times the gain and sample 20000 is 0. The main input's
        // 0.5 must not come back there, and the envelope runs on regardless, as the right channel
        // shows.
        expected[0][n] = (float)((n < (size_t)sidechainLength ? 0.3 : 0.0) * factors[n]);
        expected[1][n] = (float)(-0.25 * factors[n]);
    }
    expectSamples (readWav (folder.file ("out.wav")), expected, 4.0e-6f);
}

TEST (RenderEnvelope, ReadsWavAiffAndFlacAlike)
{
    ScratchFolder folder;
    // 0.25 and -0.5 are exact at 16 bits, so every format carries the same samples.
    const auto signal = constantSignal ({0.25f, -0.5f}, 20000);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeAudio (wav, folder.file ("in.wav"), signal, 44100.0, 16);
    writeAudio (aiff, folder.file ("in.aiff"), signal, 44100.0, 16);
    writeAudio (flac, folder.file ("in.flac"), signal, 44100.0, 16);

    for (const auto* name : {"in.wav", "in.aiff", "in.flac"})
    {
        // Each format gets an output of its own, for example in.aiff.out.wav, so that all three
        // are still there to be compared after the loop.
        auto arguments =
            juce::StringArray{folder.path (name), folder.path (juce::String (name) + ".out.wav")};
        arguments.addArray (handBuiltEnvelope);
        const auto result = runTool (arguments);
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.output;
    }

    const auto fromWav = readWav (folder.file ("in.wav.out.wav"));
    // Without this check, three outputs that could not be read might compare as equal. The
    // comparisons below allow no tolerance, because identical input samples must give identical
    // output.
    ASSERT_EQ (fromWav.size(), 2u);
    EXPECT_EQ (readWav (folder.file ("in.aiff.out.wav")), fromWav);
    EXPECT_EQ (readWav (folder.file ("in.flac.out.wav")), fromWav);
}
