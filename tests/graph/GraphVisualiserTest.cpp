#include "graph/GraphVisualiser.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
const juce::Colour highlight{0xffe9166b};
const juce::Colour pathColour{0xff505050};
const juce::Colour background{0xff101010};
// 400 pixels between the outermost node centres keeps positions along the path easy to work out.
constexpr int handle = 28;
constexpr int width = 400 + handle;
constexpr int height = 200;
constexpr int rowLength = 256;

// The colour a fraction of the way from a to b, channel by channel.
juce::Colour mix (juce::Colour a, juce::Colour b, float amount)
{
    const auto channel = [amount] (int from, int to)
    { return (juce::uint8)std::lround (from + (to - from) * amount); };
    return juce::Colour (channel (a.getRed(), b.getRed()), channel (a.getGreen(), b.getGreen()),
                         channel (a.getBlue(), b.getBlue()));
}

juce::Colour over (juce::Colour below, juce::Colour paint, int alpha)
{
    return mix (below, paint, (float)alpha / 255.0f);
}

void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << where;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << where;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << where;
}

class GraphVisualiserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        visualiser.setColours (highlight, pathColour);
        visualiser.setGeometry (width, height, handle);
        output.setTotalSize();
        input.setTotalSize();
    }

    template <typename Level>
    static void pushRow (LockFreeQueue& queue, Level level)
    {
        std::vector<float> row (rowLength);
        for (int column = 0; column < rowLength; ++column)
            row[(size_t)column] = level (column);
        ASSERT_TRUE (queue.push (row.data(), rowLength));
    }

    void pushConstantRows (float outputLevel, float inputLevel)
    {
        pushRow (output, [outputLevel] (int) { return outputLevel; });
        pushRow (input, [inputLevel] (int) { return inputLevel; });
    }

    template <typename Draw>
    juce::Image paint (Draw draw) const
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Graphics g (image);
        g.fillAll (background);
        draw (g);
        return image;
    }

    juce::Image paintLevels() const
    {
        return paint ([this] (juce::Graphics& g) { visualiser.drawLevels (g); });
    }

    // A horizontal envelope path across the graph, through the node centre line at mid height.
    juce::Image paintFlatEnvelope() const
    {
        juce::Path path;
        path.startNewSubPath ((float)handle / 2.0f, (float)height / 2.0f);
        path.lineTo ((float)(width - handle / 2), (float)height / 2.0f);
        return paint ([this, &path] (juce::Graphics& g) { visualiser.strokePath (g, path); });
    }

    static void expectUntouched (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), background) << "at " << x << ", " << y;
    }

    GraphVisualiser visualiser;
    LockFreeQueue output, input;
};

struct GradientCase
{
    const char* name;
    float position, expectedPlayPosition;
    // Position along the gradient and how far its colour has gone from the path colour to the highlight.
    std::vector<std::pair<double, float>> colours;
};

void PrintTo (const GradientCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlayheadGradient : public GraphVisualiserTest, public ::testing::WithParamInterface<GradientCase>
{
};

// Tail 0.2 behind the playhead, lead 0.01 ahead of it, wrapping round the ends. At 0.1 the wrapped tail
// reaches the right end half way up (1 - 0.1 / 0.2), and carries on from there at the left end.
TEST_P (PlayheadGradient, ShowsTheHighlightAtThePlayPositionAndFadesOverTheTail)
{
    const auto& c = GetParam();
    visualiser.setPlayPos (c.position);

    EXPECT_EQ (visualiser.getPlayPosition(), c.expectedPlayPosition);
    for (const auto& [position, amount] : c.colours)
        expectColourNear (visualiser.getPlayheadGradient().getColourAtPosition (position),
                          mix (pathColour, highlight, amount), 2, "at " + std::to_string (position));
}

INSTANTIATE_TEST_SUITE_P (
    GraphVisualiser, PlayheadGradient,
    ::testing::Values (
        GradientCase{"TenthOfTheCycle",
                     0.1f,
                     0.1f,
                     {{0.0, 0.5f},
                      {0.05, 0.75f},
                      {0.1, 1.0f},
                      {0.105, 0.5f},
                      {0.11, 0.0f},
                      {0.5, 0.0f},
                      {0.9, 0.0f},
                      {0.95, 0.25f},
                      {1.0, 0.5f}}},
        GradientCase{"BeyondTheEnd", 1.5f, 1.0f, {{0.0, 0.0f}, {0.5, 0.0f}, {1.0, 1.0f}}},
        GradientCase{
            "Negative",
            -1.0f,
            0.0f,
            {{0.0, 1.0f}, {0.005, 0.5f}, {0.01, 0.0f}, {0.5, 0.0f}, {0.8, 0.0f}, {0.9, 0.5f}, {1.0, 1.0f}}},
        GradientCase{"NotANumber",
                     std::numeric_limits<float>::quiet_NaN(),
                     0.0f,
                     {{0.0, 1.0f}, {0.01, 0.0f}, {0.9, 0.5f}, {1.0, 1.0f}}}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// A stopped host sends the same position every frame; only a real change may ask for a repaint.
TEST_F (GraphVisualiserTest, SetPlayPosReportsOnlyPositionsThatChangeTheGradient)
{
    const std::vector<std::pair<float, bool>> steps{
        {0.0f, false},  {std::numeric_limits<float>::quiet_NaN(), false},
        {-1.0f, false}, {0.25f, true},
        {0.25f, false}, {1.5f, true},
        {1.0f, false},  {0.0f, true}};
    for (const auto& [position, changed] : steps)
        EXPECT_EQ (visualiser.setPlayPos (position), changed) << "position " << position;
}

// Rows of 256 values arrive in column order; a burst of more than the 1024-value ring keeps the newest
// values, and the drawn cycle is the newest row, column 0 at the left, wherever the ring has wrapped to.
TEST_F (GraphVisualiserTest, ABurstOfRowsDrawsTheNewestRow)
{
    // Every value of the burst differs, so any column taken from the wrong row or place shows.
    const auto level = [] (int row, int column) { return (float)(row * rowLength + column) / 2048.0f; };
    const auto pushRows = [&] (int first, int last)
    {
        for (int row = first; row <= last; ++row)
        {
            pushRow (output, [&] (int column) { return level (row, column); });
            pushRow (input, [&] (int column) { return 1.0f - level (row, column); });
        }
    };

    pushRows (0, 0);
    ASSERT_TRUE (visualiser.updateHistory (&output, &input, true));
    pushRows (1, 5);
    ASSERT_TRUE (visualiser.updateHistory (&output, &input, true));

    EXPECT_EQ (output.getNumReady(), 0);
    EXPECT_EQ (input.getNumReady(), 0);
    for (int column = 0; column < rowLength; ++column)
    {
        ASSERT_EQ (visualiser.getDrawnOutputLevel (column), level (5, column)) << "column " << column;
        ASSERT_EQ (visualiser.getDrawnInputLevel (column), 1.0f - level (5, column)) << "column " << column;
    }
}

// With the visualiser off the queues fill up untouched, no levels are drawn and the path keeps its plain
// colour wherever the playhead is; switching it on lights the playhead and fades the tail.
TEST_F (GraphVisualiserTest, VisualiserOffReadsNothingAndDrawsThePlainPath)
{
    pushConstantRows (1.0f, 1.0f);
    visualiser.setPlayPos (0.5f);

    EXPECT_TRUE (visualiser.updateHistory (&output, &input, false));
    EXPECT_FALSE (visualiser.updateHistory (&output, &input, false));
    EXPECT_EQ (output.getNumReady(), rowLength);
    EXPECT_EQ (input.getNumReady(), rowLength);
    expectUntouched (paintLevels());

    // Gradient positions run from the left node centre (x 14) over 400 pixels; pixel x covers x + 0.5.
    const auto middle = height / 2;
    const auto playheadX = 213, tailMiddleX = 174, aheadX = 300;
    const auto off = paintFlatEnvelope();
    for (const auto x : {playheadX, tailMiddleX, aheadX})
        expectColourNear (off.getPixelAt (x, middle), pathColour, 0, "off, x " + std::to_string (x));

    EXPECT_TRUE (visualiser.updateHistory (&output, &input, true));
    const auto on = paintFlatEnvelope();
    expectColourNear (on.getPixelAt (playheadX, middle), highlight, 3, "playhead");
    expectColourNear (on.getPixelAt (tailMiddleX, middle), mix (pathColour, highlight, 0.5f), 3, "tail");
    expectColourNear (on.getPixelAt (aheadX, middle), pathColour, 0, "ahead");
}

// Silence lies 2 pixels below the lowest node centre line, inside the strip that is clipped away.
TEST_F (GraphVisualiserTest, SilenceIsClippedAway)
{
    EXPECT_TRUE (visualiser.updateHistory (&output, &input, true));
    EXPECT_FALSE (visualiser.updateHistory (&output, &input, true));

    const auto bounds = visualiser.getOutputLine().getBounds();
    EXPECT_FLOAT_EQ (bounds.getY(), (float)(height - handle / 2 + 2));
    EXPECT_FLOAT_EQ (bounds.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (bounds.getX(), (float)handle / 2.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), (float)(width - handle / 2));
    expectUntouched (paintLevels());
}

struct LevelCase
{
    const char* name;
    float output, input;
    juce::Colour expected;
};

void PrintTo (const LevelCase& c, std::ostream* out)
{
    *out << c.name;
}

class LevelFill : public GraphVisualiserTest, public ::testing::WithParamInterface<LevelCase>
{
};

// Full level reaches one pixel above the highest node centre line; the input is filled in faint white, the
// output over it in the highlight colour. The levels arrive before a resize, so the paths must follow it.
TEST_P (LevelFill, FullLevelsFillUpToTheTopInTheirColours)
{
    const auto& c = GetParam();
    visualiser.setGeometry (width / 2, height / 2, handle);
    // The first frame starts the reading; the rows come after it.
    ASSERT_TRUE (visualiser.updateHistory (&output, &input, true));
    pushConstantRows (c.output, c.input);
    ASSERT_TRUE (visualiser.updateHistory (&output, &input, true));
    visualiser.setGeometry (width, height, handle);

    const auto image = paintLevels();
    const auto x = width / 2;
    expectColourNear (image.getPixelAt (x, handle / 2 + 10), c.expected, 2, "near the top");
    expectColourNear (image.getPixelAt (x, height - handle / 2 - 1), c.expected, 2, "above the strip");
    expectColourNear (image.getPixelAt (x, handle / 2 - 5), background, 0, "above full level");
}

const auto whiteOverBackground = over (background, juce::Colours::white, 0x13);

INSTANTIATE_TEST_SUITE_P (
    GraphVisualiser, LevelFill,
    ::testing::Values (LevelCase{"Output", 1.0f, 0.0f, over (background, highlight, 0x26)},
                       LevelCase{"Input", 0.0f, 1.0f, whiteOverBackground},
                       LevelCase{"Both", 1.0f, 1.0f, over (whiteOverBackground, highlight, 0x26)}),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
