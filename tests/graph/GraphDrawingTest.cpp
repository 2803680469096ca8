#include "graph/GraphFixture.h"

// The path the graph draws through its handles, and what reaches the pixels.

TEST_F (GraphTest, PathOfTheStartPointAloneRunsToTheWrapPoint)
{
    setPoints ({{1, 0.0f, 0.25f}});
    graph->update();

    const auto start = pixelOf (0.0f, 0.25f);
    // The wrap point is the centre of a handle pushed against the right edge, at the height of the
    // start point, so that the end of one cycle meets the start of the next. With a single point
    // this leaves a level line, whose bounds have no height.
    const juce::Point<float> wrap ((float)(width - handle + handle / 2), start.y);
    EXPECT_EQ (graph->getPath().getBounds(), juce::Rectangle<float> (start, wrap));
    EXPECT_EQ (graph->getPath().getCurrentPosition(), wrap);
}

TEST_F (GraphTest, PathOfAFullGraphClosesFromTheLastPoint)
{
    // Neighbouring points alternate between 0.2 and 0.9, so a skipped or swapped point would
    // change the path.
    std::vector<PointEditing::Point> full;
    for (int i = 0; i < ParameterIds::numPoints; ++i)
        full.push_back ({1, (float)i / 101.0f, i % 2 == 0 ? 0.2f : 0.9f});
    setPoints (full);
    graph->update();

    juce::Path expected;
    expected.startNewSubPath (pixelOf (0.0f, 0.2f));
    for (int i = 1; i < ParameterIds::numPoints; ++i)
        expected.lineTo (pixelOf ((float)i / 101.0f, i % 2 == 0 ? 0.2f : 0.9f));
    // The closing segment returns to the height of point 0, whatever the height of the last point.
    expected.lineTo ((float)(width - handle + handle / 2), pixelOf (0.0f, 0.2f).y);
    EXPECT_TRUE (graph->getPath() == expected);
}

TEST_F (GraphTest, CurvedSegmentsFollowTheirHandlesAndRepaintTheSame)
{
    // After x and y come the two curve handles and then the type: 2 draws a cubic with both
    // handles, 1 a quadratic with the first handle alone.
    setPoints ({{1, 0.0f, 0.2f, 0.1f, 0.9f, 0.4f, 0.9f, 2}, {1, 0.5f, 0.8f, 0.6f, 0.1f, 0.6f, 0.1f, 1}});
    graph->update();

    juce::Path expected;
    expected.startNewSubPath (pixelOf (0.0f, 0.2f));
    expected.cubicTo (pixelOf (0.1f, 0.9f), pixelOf (0.4f, 0.9f), pixelOf (0.5f, 0.8f));
    expected.quadraticTo (pixelOf (0.6f, 0.1f), {(float)(width - handle / 2), pixelOf (0.0f, 0.2f).y});
    EXPECT_TRUE (graph->getPath() == expected);

    // The dashed handle lines are drawn the same on every paint.
    const auto first = paintGraph();
    graph->update();
    const auto second = paintGraph();
    int differences = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differences += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differences, 0);

    // Dashes lie along the line from curve handle 1 to the start node.
    const auto from = pixelOf (0.0f, 0.2f), to = pixelOf (0.1f, 0.9f);
    int dashPixels = 0;
    // Sampling from 0.1 to 0.9 of the line keeps clear of the handles at its ends. Of about eighty
    // samples four bluish ones are enough, since some fall in the gaps between dashes or are
    // rounded to a neighbouring pixel.
    for (float t = 0.1f; t < 0.9f; t += 0.01f)
    {
        const auto p = from + (to - from) * t;
        const auto colour = first.getPixelAt ((int)p.x, (int)p.y);
        dashPixels += colour.getBlue() > colour.getGreen() + 40 ? 1 : 0;
    }
    EXPECT_GT (dashPixels, 3);
}

TEST_F (GraphTest, PathIsDrawnInTheHighlightAtThePlayheadAndPlainWithoutTheVisualiser)
{
    const juce::Colour highlight (0xffe9166b);
    graph->setHighlightColour (highlight);
    setPoints ({{1, 0.0f, 0.5f}});
    graph->update();
    // The last argument switches the visualiser on; with false, the same pixel is plain grey at
    // the end of the test.
    graph->updateHistory (nullptr, nullptr, true);
    graph->setPlayPos (0.25f);

    const auto y = (int)pixelOf (0.0f, 0.5f).y;
    // Just behind the playhead, where the tail has barely faded (and clear of the resting curve handle).
    const auto atPlayhead = (int)(handle / 2 + 0.25f * (width - handle)) - 1;
    // A difference of up to 7 steps per channel is accepted, which leaves room for the slight fade
    // of the tail. Alpha is not compared.
    const auto near = [] (juce::Colour actual, juce::Colour expected)
    {
        return std::abs (actual.getRed() - expected.getRed()) < 8 &&
               std::abs (actual.getGreen() - expected.getGreen()) < 8 &&
               std::abs (actual.getBlue() - expected.getBlue()) < 8;
    };
    EXPECT_TRUE (near (paintGraph().getPixelAt (atPlayhead, y), highlight))
        << paintGraph().getPixelAt (atPlayhead, y).toDisplayString (true).toStdString();

    graph->updateHistory (nullptr, nullptr, false);
    EXPECT_TRUE (near (paintGraph().getPixelAt (atPlayhead, y), juce::Colour (0xff505050)));
}

//==============================================================================
// The readout beside a dragged handle

TEST (PositionReadout, DescribesTimeAndLevelInTheUsersTerms)
{
    using Cycle = PositionReadout::Cycle;
    // x is a share of the cycle: half of a quarter note is 0.50 beats, and a quarter of a half
    // note, which is 2 beats, is 0.50 as well. With the first field false the length is the third
    // field in milliseconds, so 0.1 of 250 ms is 25.0 ms. The bytes c2 b7 are the middle dot in
    // UTF-8.
    const std::tuple<float, float, Cycle, const char*> cases[] = {
        {0.5f, 0.75f, {true, 10, 0.0f}, "0.50 beats \xc2\xb7 75 %"}, // 1/4
        {0.25f, 0.0f, {true, 13, 0.0f}, "0.50 beats \xc2\xb7 0 %"},  // 1/2
        {0.25f, 1.0f, {true, 15, 0.0f}, "0.25 bars \xc2\xb7 100 %"}, // 1 Bar
        {0.5f, 0.5f, {true, 17, 0.0f}, "2.00 bars \xc2\xb7 50 %"},   // 4 Bars
        {0.5f, 0.333f, {false, 7, 250.0f}, "125 ms \xc2\xb7 33 %"},
        {0.1f, 0.5f, {false, 7, 250.0f}, "25.0 ms \xc2\xb7 50 %"},
    };
    // The UTF-8 wrapper is needed because juce::String expects ASCII from a plain char pointer.
    for (const auto& [x, y, cycle, text] : cases)
        EXPECT_EQ (PositionReadout::describe (x, y, cycle), juce::String (juce::CharPointer_UTF8 (text)));
}

TEST_F (GraphTest, ReadoutShowsWhileAHandleIsDragged)
{
    auto& node = graph->getPoint (1).node;
    const auto downAt = node.getLocalBounds().getCentre().toFloat();
    node.mouseDown (mouseAt (node, downAt, downAt));
    node.mouseDrag (mouseAt (node, downAt + juce::Point<float> (20.0f, 0.0f), downAt));

    const auto& readout = graph->getReadout();
    EXPECT_TRUE (readout.isVisible());
    EXPECT_TRUE (readout.getText().contains ("beats"));
    // Outside the graph the readout would be clipped, and over the node it would cover what is
    // being dragged.
    EXPECT_TRUE (graph->getLocalBounds().contains (readout.getBounds()));
    EXPECT_FALSE (readout.getBounds().intersects (node.getBounds()));

    node.mouseUp (mouseAt (node, downAt, downAt));
    EXPECT_FALSE (readout.isVisible());
}

TEST_F (GraphTest, FramesRepaintOnlyWhatChanged)
{
    graph->updateHistory (nullptr, nullptr, true);
    graph->update();
    graph->takeRepaintArea();

    // Stopped and unchanged: nothing to repaint.
    graph->setPlayPos (0.0f);
    graph->update();
    EXPECT_TRUE (graph->takeRepaintArea().isEmpty());

    // A moving playhead: the strips around the old and the new position, not the whole graph.
    graph->setPlayPos (0.5f);
    graph->update();
    graph->takeRepaintArea();
    graph->setPlayPos (0.52f);
    graph->update();
    const auto area = graph->takeRepaintArea();
    const auto playheadX = handle / 2 + 0.52f * (width - handle);
    EXPECT_TRUE (area.containsPoint (juce::Point<int> ((int)playheadX, 10)));
    EXPECT_TRUE (area.containsPoint (juce::Point<int> ((int)(playheadX - 0.19f * (width - handle)), 10)));
    EXPECT_FALSE (area.containsPoint (juce::Point<int> ((int)(playheadX + 0.05f * (width - handle)), 10)));
    EXPECT_FALSE (area.containsPoint (juce::Point<int> (5, 10)));

    // A moved point: the full height of the columns its segments and their joints span, not the rest.
    std::vector<PointEditing::Point> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back ({1, (float)i / 9.0f, i % 2 == 0 ? 0.2f : 0.7f});
    setPoints (nine);
    graph->update();
    graph->takeRepaintArea();
    PointEditing::setPlain (processor->paramPointers[4].nodeY, 0.9f);
    graph->update();
    const auto moved = graph->takeRepaintArea();
    for (const auto x : {3.5f / 9.0f, 4.0f / 9.0f, 4.5f / 9.0f})
        for (const auto y : {0, height / 2, height - 1})
            EXPECT_TRUE (moved.containsPoint (juce::Point<int> ((int)pixelOf (x, 0.0f).x, y)))
                << x << ", " << y;
    for (const auto x : {0.5f / 9.0f, 7.5f / 9.0f, 8.5f / 9.0f})
        EXPECT_FALSE (moved.containsPoint (juce::Point<int> ((int)pixelOf (x, 0.0f).x, height / 2))) << x;
}

TEST_F (GraphTest, PathPassesThroughTheNodesRightAfterAResize)
{
    // The expected path is built from the nodes' own bounds after the resize, because the nodes
    // sit on whole pixels and the path has to meet them there.
    graph->setSize (width / 2, height / 2);
    // No frame has run yet: the first paint after a resize already shows the path through the nodes.
    const auto& path = graph->getPath();
    juce::Path expected;
    expected.startNewSubPath (graph->getPoint (0).node.getBounds().toFloat().getCentre());
    expected.lineTo (graph->getPoint (1).node.getBounds().toFloat().getCentre());
    expected.lineTo ((float)(width / 2 - handle + handle / 2),
                     graph->getPoint (0).node.getBounds().toFloat().getCentreY());
    EXPECT_TRUE (path == expected);
    // getX is the left edge of the handle and not its centre, so handle / 2 is not added; the cast
    // drops the fraction.
    EXPECT_EQ (graph->getPoint (1).node.getX(), (int)(0.5f * (width / 2 - handle)));
}
