#include "graph/GraphFixture.h"

// While a handle is dragged the graph paints only the strips its frames report, from pictures kept
// between frames. What the window then shows must be, pixel for pixel, what a graph drawn from scratch
// with the same envelope shows.

namespace
{
const juce::Colour highlight (0xffe9166b);
constexpr int levelRow = 256;

// `count` points across the cycle, zig-zagging, every segment of the given type with its control points
// inside the segment.
std::vector<PointEditing::Point> zigZag (int count, int type)
{
    std::vector<PointEditing::Point> points;
    for (int i = 0; i < count; ++i)
    {
        const auto x = (float)i / (float)count, next = (float)(i + 1) / (float)count;
        points.push_back ({1.0f, x, i % 2 == 0 ? 0.15f : 0.85f, x + (next - x) / 3.0f, 0.95f,
                           x + 2.0f * (next - x) / 3.0f, 0.05f, type});
    }
    return points;
}
} // namespace

class GraphDragPictureTest : public GraphTest
{
protected:
    // The graph as a window shows it: the playhead, the levels of a cycle, the highlight colour.
    void showPlayback (Graph& target)
    {
        target.setHighlightColour (highlight);
        target.updateHistory (&processor->outputLevelQueue, &processor->inputLevelQueue, true);
        pushRows();
        target.updateHistory (&processor->outputLevelQueue, &processor->inputLevelQueue, true);
        target.setPlayPos (playPosition);
        target.update();
    }

    // The rows of levels as the audio thread hands them over.
    void pushRows()
    {
        processor->outputLevelQueue.push (outputRow.data(), levelRow);
        processor->inputLevelQueue.push (inputRow.data(), levelRow);
    }

    void startScreen()
    {
        showPlayback (*graph);
        graph->takeRepaintArea();
        screen = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (screen);
        graph->paint (g);
    }

    // One frame as the window runs it: the graph's step, then a paint of what it reports, over what the
    // screen showed before. The handles are components of their own, repainted by the framework.
    juce::RectangleList<int> frame()
    {
        graph->update();
        const auto area = graph->takeRepaintArea();
        juce::Graphics g (screen);
        g.reduceClipRegion (area);
        graph->paint (g);
        return area;
    }

    // The graph drawn from scratch by a new graph on the same parameters, every layer drawn over the one
    // below it by the framework.
    juce::Image fromScratch()
    {
        Graph fresh (*processor, processor->parameters);
        fresh.setKeepsComposedPicture (false);
        fresh.setSize (width, height);
        fresh.setVisible (true);
        showPlayback (fresh);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        fresh.paint (g);
        return image;
    }

    void expectScreenDrawnFromScratch (const std::string& step)
    {
        const auto expected = fromScratch();
        int differences = 0;
        juce::Rectangle<int> where;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (screen.getPixelAt (x, y) != expected.getPixelAt (x, y))
                {
                    ++differences;
                    where = where.getUnion ({x, y, 1, 1});
                }
        EXPECT_EQ (differences, 0) << step << ": differences within " << where.toString();
    }

    // Drags a handle by `offset` graph pixels in `steps` frames, comparing the screen at each.
    void dragAndCompare (GraphHandle& dragged, juce::Point<float> offset, int steps, const std::string& name)
    {
        const auto downAt = dragged.getLocalBounds().getCentre().toFloat();
        const auto start = dragged.getPosition().toFloat() + downAt;
        dragged.mouseDown (mouseAt (dragged, downAt, downAt));
        for (int step = 1; step <= steps; ++step)
        {
            const auto inGraph = start + offset * ((float)step / (float)steps);
            dragged.mouseDrag (mouseAt (dragged, inGraph - dragged.getPosition().toFloat(), downAt));
            frame();
            expectScreenDrawnFromScratch (name + ", step " + std::to_string (step));
        }
        dragged.mouseUp (mouseAt (dragged, start + offset - dragged.getPosition().toFloat(), downAt));
        frame();
        expectScreenDrawnFromScratch (name + ", released");
    }

    juce::Image screen;
    float playPosition = 0.4f;
    std::vector<float> outputRow = sineRow (0.4f), inputRow = sineRow (0.2f);

    static std::vector<float> sineRow (float depth)
    {
        std::vector<float> row (levelRow);
        for (int i = 0; i < levelRow; ++i)
            row[(size_t)i] = 0.5f + depth * std::sin ((float)i * 0.1f);
        return row;
    }
};

TEST_F (GraphDragPictureTest, MidDragPicturesAreThoseDrawnFromScratch)
{
    struct Case
    {
        const char* name;
        std::vector<PointEditing::Point> points;
        int slot;
        int handle; // 0 node, 1 and 2 the curve handles
        juce::Point<float> offset;
    };
    auto mixed = zigZag (30, 0);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i].cType = (int)(i % 3);
    // Two points on one spot: a segment of no length.
    mixed[11].nodeX = mixed[10].nodeX;
    mixed[11].nodeY = mixed[10].nodeY;

    const Case cases[] = {
        {"a point among 100 cubic ones, up and down", zigZag (100, 2), 50, 0, {0.0f, -120.0f}},
        {"a point among 100 cubic ones, sideways past its neighbours",
         zigZag (100, 2),
         40,
         0,
         {25.0f, 30.0f}},
        {"the start point", zigZag (100, 2), 0, 0, {0.0f, 90.0f}},
        {"the last point, whose segment runs to the cycle's end", zigZag (100, 2), 99, 0, {-3.0f, -80.0f}},
        {"a cubic curve handle", zigZag (100, 2), 70, 2, {4.0f, 150.0f}},
        {"a point between long straight segments", zigZag (12, 0), 6, 0, {20.0f, -60.0f}},
        {"a point between straight, quadratic and cubic segments", mixed, 10, 0, {8.0f, 60.0f}},
        {"a quadratic curve handle", mixed, 13, 1, {-5.0f, -100.0f}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPoints (c.points);
        graph->update();
        startScreen();
        auto& state = graph->getPoint (c.slot);
        GraphHandle* handles[] = {&state.node, &state.curve1, &state.curve2};
        dragAndCompare (*handles[c.handle], c.offset, 4, c.name);
    }
}

TEST_F (GraphDragPictureTest, DraggingASelectionOfDistantPointsRepaintsAroundEachOfThem)
{
    // Two points far apart on the middle line, every other one above or below it: a thin band from one to
    // the other selects just those two.
    auto points = zigZag (100, 2);
    points[20].nodeY = points[80].nodeY = 0.5f;
    setPoints (points);
    graph->update();
    const auto centre = [this] (int slot)
    { return graph->getPoint (slot).node.getBounds().toFloat().getCentre(); };
    dragOnGraph (centre (20) - juce::Point<float> (3.0f, 3.0f),
                 centre (80) + juce::Point<float> (3.0f, 3.0f));
    graph->update();
    ASSERT_EQ (graph->getSelectedPoints().size(), 2u);

    startScreen();
    dragAndCompare (graph->getPoint (80).node, {6.0f, 70.0f}, 3, "two selected points");
    EXPECT_NEAR (centre (20).y, centre (80).y, 1.0f);
}

TEST_F (GraphDragPictureTest, NewRowsOfLevelsRepaintTheColumnsTheyRenewAsDrawnFromScratch)
{
    setPoints (zigZag (100, 2));
    graph->update();
    startScreen();

    // Each row renews the columns played since the one before; the cycle wraps round, and the last column
    // runs on to the right end. Levels that move a little change a few rows only, down to the stroke's
    // edges; levels anywhere may change every row.
    enum class Levels
    {
        anywhere,
        flat,
        movedALittle
    };
    struct Renewal
    {
        int from, to;
        Levels levels = Levels::anywhere;
    };
    const Renewal renewals[] = {{0, 30},
                                {30, 64},
                                {64, 100},
                                {200, 256},
                                {250, 256},
                                {0, 12},
                                {128, 129},
                                {90, 200, Levels::flat},
                                {100, 140, Levels::movedALittle},
                                {140, 141, Levels::movedALittle},
                                {160, 190, Levels::movedALittle},
                                {190, 200}};
    juce::Random random (5);
    for (const auto& renewal : renewals)
    {
        for (auto column = renewal.from; column < renewal.to; ++column)
        {
            auto& output = outputRow[(size_t)column];
            auto& input = inputRow[(size_t)column];
            if (renewal.levels == Levels::flat)
            {
                output = 0.5f;
                input = 0.3f;
            }
            else if (renewal.levels == Levels::movedALittle)
            {
                output += 0.02f * (random.nextFloat() - 0.5f);
                input += 0.02f * (random.nextFloat() - 0.5f);
            }
            else
            {
                output = random.nextFloat();
                input = random.nextFloat();
            }
        }
        pushRows();
        graph->updateHistory (&processor->outputLevelQueue, &processor->inputLevelQueue, true);
        graph->update();
        const auto area = graph->takeRepaintArea();
        EXPECT_FALSE (area.containsRectangle (graph->getLocalBounds())) << renewal.from;
        if (renewal.levels == Levels::movedALittle)
        {
            const auto x = graph->getWidth() * (renewal.from + renewal.to) / 2 / 256;
            EXPECT_FALSE (area.containsRectangle ({x, 0, 1, graph->getHeight()})) << renewal.from;
        }
        juce::Graphics g (screen);
        g.reduceClipRegion (area);
        graph->paint (g);
        expectScreenDrawnFromScratch ("columns " + std::to_string (renewal.from) + " to " +
                                      std::to_string (renewal.to));
    }
}

TEST_F (GraphDragPictureTest, PlayingFramesPaintedWhereTheyReportAreThoseDrawnFromScratch)
{
    // A steep envelope, whose outline reaches every row of the playhead's strips, and a gentle one, which
    // passes through a few of them: only those are repainted.
    std::vector<PointEditing::Point> gentle;
    for (int i = 0; i < 12; ++i)
    {
        const auto x = (float)i / 12.0f, next = (float)(i + 1) / 12.0f;
        const auto y = 0.5f + 0.08f * std::sin ((float)i);
        gentle.push_back ({1.0f, x, y, x + (next - x) / 3.0f, y + 0.03f, x + 2.0f * (next - x) / 3.0f, y, 2});
    }
    const struct
    {
        const char* name;
        std::vector<PointEditing::Point> points;
        bool fewRows;
    } cases[] = {{"steep", zigZag (100, 2), false}, {"gentle", gentle, true}};

    for (const auto& c : cases)
    {
        setPoints (c.points);
        graph->update();
        startScreen();

        // A playhead moving on by a frame's step at a fast tempo, wrapping round the cycle with its tail and
        // its lead, a row of levels every other frame, and a stop.
        const float positions[] = {0.45f, 0.58f, 0.71f, 0.84f, 0.97f, 0.995f,
                                   0.1f,  0.23f, 0.36f, 0.36f, 0.0f,  0.13f};
        juce::Random random (9);
        int step = 0;
        for (const auto position : positions)
        {
            const auto before = graph->getVisualiser().getHighlightArea();
            playPosition = position;
            const auto levelsMove = ++step % 2 == 0;
            if (levelsMove)
            {
                for (auto column = random.nextInt (200), end = column + 40; column < end; ++column)
                {
                    outputRow[(size_t)column] = random.nextFloat();
                    inputRow[(size_t)column] = random.nextFloat();
                }
                pushRows();
            }
            graph->setPlayPos (position);
            graph->updateHistory (&processor->outputLevelQueue, &processor->inputLevelQueue, true);
            const auto area = frame();
            const auto name = std::string (c.name) + ", frame " + std::to_string (step) + " at " +
                              std::to_string (position);
            expectScreenDrawnFromScratch (name);

            if (c.fewRows && !levelsMove)
            {
                auto swept = graph->getVisualiser().getHighlightArea();
                swept.add (before);
                const auto pixels = [] (const juce::RectangleList<int>& list)
                {
                    juce::int64 sum = 0;
                    for (const auto& r : list)
                        sum += (juce::int64)r.getWidth() * r.getHeight();
                    return sum;
                };
                EXPECT_LT (pixels (area), pixels (swept) / 2) << name;
            }
        }
    }
}
