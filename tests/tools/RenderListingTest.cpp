#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

TEST (RenderListing, ListsFactoryPresetsInProgramOrder)
{
    const auto result = runTool ({"--list-presets"});
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto names = juce::StringArray::fromLines (result.output.trimEnd());
    ASSERT_EQ (names.size(), 22);
    EXPECT_EQ (names[0], "Init");
    EXPECT_EQ (names[13], "Laser Shots");
    EXPECT_EQ (names[20], "Wuw Cha Chaa");
    EXPECT_EQ (names[21], "Wuw Cha Chaa 2");
}

TEST (RenderListing, PrintsTheBuildsVersion)
{
    // Alone, or beside a render's options: the version is printed and nothing is rendered.
    const juce::StringArray cases[] = {{"--version"}, {"in.wav", "out.wav", "--version", "--bpm", "90"}};
    for (const auto& arguments : cases)
    {
        const auto result = runTool (arguments);
        EXPECT_EQ (result.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_EQ (result.output, juce::String ("tovrin2-render ") + TOVRIN_VERSION + "\n")
            << arguments.joinIntoString (" ");
    }
}

TEST (RenderListing, ListsEveryParameterWithRangeDefaultAndAutomation)
{
    const auto result = runTool ({"--list-parameters"});
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    // The 818 parameters of the first release, then the six of audio triggering.
    ASSERT_EQ (lines.size(), 818 + 6);
    EXPECT_EQ (lines[0], "0\tmode\tFilter Mode\t0\t3\t1\t1");
    EXPECT_EQ (lines[1], "1\tcut\tFilter Cutoff\t20\t22000\t15000\t1");
    EXPECT_EQ (lines[16], "16\ttime\tTime\t0.1\t10000\t100\t1");
    // Point 10 starts after 18 globals and 10 points of 8; its control X is the fourth field.
    EXPECT_EQ (lines[18 + 80 + 3], "101\t10cve1X\t Curve 1 X 10\t0\t1\t1\t0");
    EXPECT_EQ (lines[817], "817\t99cType\tType 99\t0\t2\t0\t1");
    EXPECT_EQ (lines[818], "818\ttrig\tTrigger\t0\t2\t0\t1");
    EXPECT_EQ (lines[820], "820\ttrigThr\tTrigger Threshold\t-60\t0\t-24\t1");
    EXPECT_EQ (lines[823], "823\tlook\tLookahead\t0\t10\t0\t1");
}

TEST (RenderListing, EnvelopePictureShowsOneCycleAtTheRequestedSize)
{
    ScratchFolder folder;
    // Rises in a straight line to its peak at half the cycle and falls back: the highest point of the
    // drawn curve is in the middle of the picture, far above its start.
    const auto result = runTool ({"--set", "1cType=0", "--set", "1nodeX=0.5", "--set", "1nodeY=1",
                                  "--envelope-png", folder.path ("envelope.png"), "--png-size", "600x200"});
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto image = juce::ImageFileFormat::loadFrom (folder.file ("envelope.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 600);
    EXPECT_EQ (image.getHeight(), 200);

    // The curve is drawn in the accent colour: find its topmost pixel in each column.
    const juce::Colour accent (0xFFE9166B);
    auto topOfCurve = [&image, accent] (int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (std::abs (pixel.getRed() - accent.getRed()) < 24 &&
                std::abs (pixel.getGreen() - accent.getGreen()) < 24 &&
                std::abs (pixel.getBlue() - accent.getBlue()) < 24)
                return y;
        }
        return image.getHeight();
    };

    int highestColumn = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        if (topOfCurve (x) < topOfCurve (highestColumn))
            highestColumn = x;

    EXPECT_NEAR (highestColumn, 300, 30);
    EXPECT_GT (topOfCurve (60) - topOfCurve (highestColumn), 40);
}

TEST (RenderListing, WindowPictureShowsTheWindowWithTheChosenSettings)
{
    ScratchFolder folder;
    // A full positive cutoff depth fills the cutoff knob's wedge in the accent colour; none leaves it dark.
    for (const auto depth : {0, 100})
    {
        SCOPED_TRACE (depth);
        const auto name = "window" + juce::String (depth) + ".png";
        const auto result = runTool ({"--preset", "Init", "--set", "cut=20", "--set",
                                      "cutMod=" + juce::String (depth), "--window-png", folder.path (name)});
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto image = juce::ImageFileFormat::loadFrom (folder.file (name));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1000);
        EXPECT_EQ (image.getHeight(), 333);

        // The cutoff knob's area is (30, 101, 62, 75) at this size: count accent pixels in it.
        const juce::Colour accent (0xffe9166b);
        int accentPixels = 0;
        for (int y = 101; y < 176; ++y)
            for (int x = 30; x < 92; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                accentPixels += std::abs (pixel.getRed() - accent.getRed()) < 24 &&
                                        std::abs (pixel.getGreen() - accent.getGreen()) < 24 &&
                                        std::abs (pixel.getBlue() - accent.getBlue()) < 24
                                    ? 1
                                    : 0;
            }
        if (depth == 0)
            EXPECT_EQ (accentPixels, 0);
        else
            EXPECT_GT (accentPixels, 100);
    }

    // A folder that does not exist is an error, and nothing is written.
    const auto missing = folder.file ("no such folder").getChildFile ("window.png");
    const auto result = runTool ({"--window-png", missing.getFullPathName()});
    EXPECT_EQ (result.exitCode, 4) << result.output;
    EXPECT_FALSE (missing.exists());
}
