#include "graph/GraphFixture.h"

// Points made, moved, bent and deleted with the mouse, checked in the parameters afterwards.

namespace
{
using PointEditing::Point;

// Compares the enable flag, the node and the segment type, but not the four curve handle
// coordinates. Callers can leave those at 0 in the expected point, as in {1, 0.75f, 0.8f, 0, 0, 0,
// 0, 2}, whose real handles lie at 0.8 and 0.9. A test that cares about handles must check them
// itself.
void expectPoint (const Point& actual, const Point& expected)
{
    EXPECT_EQ (actual.en, expected.en);
    EXPECT_FLOAT_EQ (actual.nodeX, expected.nodeX);
    EXPECT_FLOAT_EQ (actual.nodeY, expected.nodeY);
    EXPECT_EQ (actual.cType, expected.cType);
}
} // namespace

//==============================================================================
// Creating points

struct Creation
{
    const char* name;
    bool pencil, eraser, useDoubleClick;
};

class PointCreation : public GraphTest, public ::testing::WithParamInterface<Creation>
{
};

TEST_P (PointCreation, TakesTheSlotOfItsPlaceInTimeAndShiftsTheLaterPoints)
{
    const auto& mode = GetParam();
    graph->setPencilMode (mode.pencil);
    graph->setEraserMode (mode.eraser);

    const auto create = [&] (juce::Point<float> at)
    {
        // With the pencil on, the first press of a double click already makes the point and the
        // second can land on its new handle. The counts below allow one new point per call, so the
        // second press must neither add another nor delete the first.
        if (mode.useDoubleClick)
            doubleClick (*graph, at);
        else
            click (*graph, at);
        graph->update();
    };

    // Right of the last point: the next free slot, centred under the mouse, straight, its curve handles on
    // it.
    create ({500.0f, 100.0f});
    ASSERT_EQ (enabledCount(), 3);
    // The corner is (486, 86), so x = 486 / 635 = 0.765 and y = 1 - 86 / 259 = 0.668. That is
    // later than the second point at 0.5, hence slot 2.
    const auto right = Point{1, xOfCorner (500 - handle / 2), yOfCorner (100 - handle / 2)};
    expectPoint (point (2), right);
    EXPECT_FLOAT_EQ (point (2).cve1X, right.nodeX);
    EXPECT_FLOAT_EQ (point (2).cve2Y, right.nodeY);

    // Between the first two: the second's slot; every later point moves up one slot unchanged.
    const auto secondBefore = point (1);
    create ({100.0f, 200.0f});
    ASSERT_EQ (enabledCount(), 4);
    expectPoint (point (1), {1, xOfCorner (100 - handle / 2), yOfCorner (200 - handle / 2)});
    expectPoint (point (2), secondBefore);
    expectPoint (point (3), right);

    // The only undo step is the creation, whatever clicks led to it.
    flushUndo();
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Point Created");
}

INSTANTIATE_TEST_SUITE_P (EveryToolMode, PointCreation,
                          ::testing::Values (Creation{"PencilClick", true, false, false},
                                             Creation{"PencilAndEraserClick", true, true, false},
                                             Creation{"DoubleClick", false, false, true},
                                             Creation{"DoubleClickWithEraser", false, true, true},
                                             Creation{"DoubleClickWithPencil", true, false, true}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (GraphTest, ClickWithoutPencilCreatesNothing)
{
    click (*graph, {500.0f, 100.0f});
    graph->update();
    EXPECT_EQ (enabledCount(), 2);
}

TEST_F (GraphTest, PointAtTheLeftEdgeGoesAfterTheStartPoint)
{
    // Within half a handle of the left edge the corner lies left of the graph.
    graph->setPencilMode (true);
    // The corner is 3 - 14 = -11 px, which clamps to x = 0 and ties with the start point. The
    // start point must win the tie and keep slot 0, with the new point behind it in slot 1.
    click (*graph, {3.0f, 100.0f});
    graph->update();

    ASSERT_EQ (enabledCount(), 3);
    EXPECT_FLOAT_EQ (point (0).nodeX, 0.0f);
    EXPECT_FLOAT_EQ (point (0).nodeY, 0.2f);
    expectPoint (point (1), {1, 0.0f, yOfCorner (100 - handle / 2)});
}

//==============================================================================
// Creating points with Grid Snap on

struct Crossing
{
    int gridX, gridY;
    int k, m; // the crossing at k / gridX across and m / gridY up
};

struct SnappedCreation
{
    const char* gesture;
    Crossing crossing;
};

void PrintTo (const SnappedCreation& c, std::ostream* out)
{
    *out << c.gesture << " at " << c.crossing.k << "/" << c.crossing.gridX << ", " << c.crossing.m << "/"
         << c.crossing.gridY;
}

class SnappedPointCreation : public GraphTest, public ::testing::WithParamInterface<SnappedCreation>
{
};

// A point created anywhere near a crossing stands for exactly that crossing's time and level, as a dragged
// one does: on a 4-bar cycle a thousandth of the cycle is several milliseconds.
TEST_P (SnappedPointCreation, LandsExactlyOnTheCrossing)
{
    const auto& [gesture, crossing] = GetParam();
    graph->setGrid (crossing.gridX, crossing.gridY);
    graph->setGridSnapping (true, false);

    // The crossing's pixel, from the handle area (the graph less one handle) and the grid's steps, then a
    // few pixels off it, well within half a step. No gesture passes the point at half the cycle: a dragged
    // point pushes the points it meets along.
    const auto stepX = (double)(width - handle) / crossing.gridX,
               stepY = (double)(height - handle) / crossing.gridY;
    const juce::Point<float> onCrossing ((float)(handle / 2 + crossing.k * stepX),
                                         (float)(handle / 2 + (crossing.gridY - crossing.m) * stepY));
    const auto near = onCrossing + juce::Point<float> (3.0f, -2.0f);

    const juce::String name (gesture);
    if (name == "double-click")
    {
        doubleClick (*graph, near);
    }
    else
    {
        graph->setPencilMode (true);
        if (name == "pencil click")
            click (*graph, near);
        else // a pencil drag from a little way off, let go near the crossing
            dragOnGraph (near + juce::Point<float> (crossing.k * 2 < crossing.gridX ? -20.0f : 20.0f, 20.0f),
                         near);
    }
    graph->update();

    ASSERT_EQ (enabledCount(), 3);
    const auto created = point (1).nodeX == 0.5f ? point (2) : point (1);
    EXPECT_EQ (created.nodeX, (float)crossing.k / (float)crossing.gridX);
    EXPECT_EQ (created.nodeY, (float)crossing.m / (float)crossing.gridY);
}

const Crossing crossings[] = {
    {16, 16, 5, 12}, // (5/16, 0.75): a double-click there used to save 0.31181, 0.75290
    {16, 16, 12, 6}, // (0.75, 0.375): 0.74961, 0.37838
    {8, 4, 3, 1},    {3, 7, 2, 5}, {32, 32, 29, 3}, {5, 9, 1, 8},
};

std::vector<SnappedCreation> everyGestureAtEveryCrossing()
{
    std::vector<SnappedCreation> cases;
    for (const auto* gesture : {"double-click", "pencil click", "pencil drag"})
        for (const auto& crossing : crossings)
            cases.push_back ({gesture, crossing});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EveryGesture, SnappedPointCreation,
                          ::testing::ValuesIn (everyGestureAtEveryCrossing()));

TEST_F (GraphTest, NoPointIsCreatedWhenEverySlotIsTaken)
{
    std::vector<Point> full;
    for (int i = 0; i < ParameterIds::numPoints; ++i)
        full.push_back ({1, (float)i / 100.0f, 0.5f});
    setPoints (full);
    // Setting the points can leave steps of its own in the undo history. Without clearing it,
    // canUndo() at the end would not tell what the graph did.
    processor->undoManager.clearUndoHistory();
    const StateSnapshot before (*processor);

    EXPECT_EQ (graph->createPoint ({300, 100}), -1);
    doubleClick (*graph, {300.0f, 100.0f});
    flushUndo();

    EXPECT_TRUE (StateSnapshot (*processor) == before);
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (GraphTest, PencilDragMovesTheNewPointAndEndsInOrderAndOutsideAGesture)
{
    graph->setPencilMode (true);
    int gestures = 0;
    // Holds the number of parameter gestures begun and not yet ended. It counts over all
    // parameters together, so 0 after the release means that begins and ends balance.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        int& open;
        explicit GestureCounter (int& counter) : open (counter) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { open += starting ? 1 : -1; }
    } counter (gestures);
    for (auto* parameter : processor->getParameters())
        parameter->addListener (&counter);

    const juce::Point<float> from (600.0f, 100.0f), to (450.0f, 250.0f);
    // All three events go to the graph itself, even if a new handle now lies under the mouse,
    // because JUCE keeps sending a drag to the component that took the press.
    graph->mouseDown (mouseAt (*graph, from, from));
    EXPECT_GT (gestures, 0);
    graph->mouseDrag (mouseAt (*graph, to, from));
    graph->mouseUp (mouseAt (*graph, to, from));

    for (auto* parameter : processor->getParameters())
        parameter->removeListener (&counter);

    EXPECT_EQ (gestures, 0);
    ASSERT_EQ (enabledCount(), 3);
    EXPECT_FLOAT_EQ (point (2).nodeX, xOfCorner ((int)to.x - handle / 2));
    EXPECT_FLOAT_EQ (point (2).nodeY, yOfCorner ((int)to.y - handle / 2));
}

//==============================================================================
// Moving nodes and curve handles

TEST_F (GraphTest, StartPointMovesOnlyUpAndDownAndCannotBeDeleted)
{
    auto& start = graph->getPoint (0).node;
    // The handle starts at corner (0, 207). The 200 px sideways are ignored, and the 50 px upward
    // raise the value from 0.2 to 1 - 157 / 259 = 0.394.
    dragHandle (start, {200.0f, -50.0f});
    EXPECT_FLOAT_EQ (point (0).nodeX, 0.0f);
    EXPECT_FLOAT_EQ (point (0).nodeY, yOfCorner (start.getY()));
    EXPECT_GT (point (0).nodeY, 0.2f);

    doubleClick (start, {14.0f, 14.0f});
    graph->setEraserMode (true);
    click (start, {14.0f, 14.0f});
    graph->update();
    EXPECT_EQ (enabledCount(), 2);
    EXPECT_TRUE (start.isVisible());
}

TEST_F (GraphTest, NodeDragWithGridSnapLandsOnIntersectionsInsideTheGraph)
{
    graph->setGrid (8, 4);
    graph->setGridSnapping (true, false);
    auto& node = graph->getPoint (1).node;

    for (const auto offset : {juce::Point<float> (37.0f, 41.0f), {-95.0f, 12.0f}, {900.0f, -400.0f}})
    {
        dragHandle (node, offset);
        const auto x = point (1).nodeX * 8.0f, y = point (1).nodeY * 4.0f;
        // The drag has to store the grid fraction itself. A value taken from a whole pixel would
        // fail: 317 / 635 * 8 = 3.994, not 4.
        EXPECT_FLOAT_EQ (x, std::round (x));
        EXPECT_FLOAT_EQ (y, std::round (y));
        EXPECT_TRUE (graph->getLocalBounds().contains (node.getBounds()));
    }
    EXPECT_FLOAT_EQ (point (1).nodeX, 1.0f);
    EXPECT_FLOAT_EQ (point (1).nodeY, 1.0f);
}

TEST_F (GraphTest, CurveHandlesSnapOnlyWithGridSnapAndCurveSnap)
{
    graph->setGrid (8, 4);
    auto& curve = graph->getPoint (0).curve1;
    // Multiplying a float by 8 is exact, so the == holds only when cve1X is an exact eighth.
    const auto onGrid = [this] { return point (0).cve1X * 8.0f == std::round (point (0).cve1X * 8.0f); };

    graph->setGridSnapping (false, true);
    dragHandle (curve, {31.0f, 0.0f});
    EXPECT_FALSE (onGrid());

    graph->setGridSnapping (true, true);
    dragHandle (curve, {13.0f, 0.0f});
    EXPECT_TRUE (onGrid());
}

TEST_F (GraphTest, CurveHandlesBendTheSegmentAndDoubleClicksStraightenItStepByStep)
{
    auto& state = graph->getPoint (0);
    // A straight segment: handle 1 rests halfway to the next node, handle 2 is not drawn.
    const auto next = graph->getPoint (1).node.getPosition();
    // The start node's corner is at x = 0, so half of next.x is the midpoint. In y the start
    // node's own position has to be added.
    EXPECT_EQ (state.curve1.getPosition(),
               juce::Point<int> (next.x / 2, state.node.getY() + (next.y - state.node.getY()) / 2));

    // Grabbed where it rests: the segment bends from there.
    const auto resting = state.curve2.getPosition();
    // Handle 2 is hidden at rest, but dragHandle calls it directly, and the place where it rests
    // is still where the bend begins. Moving it turns the segment type from 0 to 2.
    dragHandle (state.curve2, {10.0f, -20.0f});
    flushUndo();
    EXPECT_EQ (point (0).cType, 2);
    EXPECT_FLOAT_EQ (point (0).cve2X, xOfCorner (resting.x + 10));
    EXPECT_FLOAT_EQ (point (0).cve2Y, yOfCorner (resting.y - 20));
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Point Moved");

    doubleClick (state.curve1, {14.0f, 14.0f});
    flushUndo();
    EXPECT_EQ (point (0).cType, 1);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Curve Deleted");
    doubleClick (state.curve2, {14.0f, 14.0f});
    EXPECT_EQ (point (0).cType, 0);
    doubleClick (state.curve2, {14.0f, 14.0f});
    EXPECT_EQ (point (0).cType, 0);
}

TEST_F (GraphTest, DisablingAPointHidesItsHandlesAndStraightensIt)
{
    setPoints ({{1, 0.0f, 0.2f}, {1, 0.5f, 0.8f, 0.6f, 0.9f, 0.7f, 0.9f, 2}});
    auto& state = graph->getPoint (1);
    ASSERT_TRUE (state.curve2.isVisible());

    // Written straight to the parameter. No update() follows, so the handles have to react to the
    // parameter change itself.
    PointEditing::setPlain (processor->paramPointers[1].en, 0.0f);
    EXPECT_FALSE (state.node.isVisible());
    EXPECT_FALSE (state.curve1.isVisible());
    EXPECT_FALSE (state.curve2.isVisible());
    EXPECT_EQ (point (1).cType, 0);
}

//==============================================================================
// Deleting

TEST_F (GraphTest, DoubleClickOrEraserDeletesANodeAndPacksTheRest)
{
    setPoints (
        {{1, 0.0f, 0.2f}, {1, 0.25f, 0.4f}, {1, 0.5f, 0.6f}, {1, 0.75f, 0.8f, 0.8f, 0.9f, 0.9f, 0.9f, 2}});

    doubleClick (graph->getPoint (1).node, {14.0f, 14.0f});
    graph->update();
    ASSERT_EQ (enabledCount(), 3);
    expectPoint (point (1), {1, 0.5f, 0.6f});
    expectPoint (point (2), {1, 0.75f, 0.8f, 0, 0, 0, 0, 2});
    // The expected position is read from the slot itself, so this checks only that the freed slot
    // is disabled and straight.
    expectPoint (point (3), {0, point (3).nodeX, point (3).nodeY});
    EXPECT_FALSE (graph->getPoint (3).node.isVisible());

    graph->setEraserMode (true);
    click (graph->getPoint (2).node, {14.0f, 14.0f});
    graph->update();
    flushUndo();
    EXPECT_EQ (enabledCount(), 2);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Point Deleted");
}

TEST_F (GraphTest, ErasingOneSelectedNodeDeletesTheSelectionButKeepsTheStart)
{
    setPoints ({{1, 0.0f, 0.2f}, {1, 0.25f, 0.4f}, {1, 0.5f, 0.6f}, {1, 0.75f, 0.8f}});

    // Everything, the start point included.
    dragOnGraph ({1.0f, 1.0f}, {(float)width - 1.0f, (float)height - 1.0f});
    graph->update();
    ASSERT_EQ (graph->getSelectedPoints().size(), 4u);

    graph->setEraserMode (true);
    // The click is on one selected node, yet slots 1, 2 and 3 all go. Slot 0 is selected as well
    // and must be skipped, or the envelope would lose its start.
    click (graph->getPoint (2).node, {14.0f, 14.0f});
    graph->update();

    ASSERT_EQ (enabledCount(), 1);
    expectPoint (point (0), {1, 0.0f, 0.2f});
    EXPECT_TRUE (graph->getSelectedPoints().empty());
    EXPECT_TRUE (graph->getPoint (0).node.isVisible());
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ (point (slot).cType, 0);
}

TEST_F (GraphTest, RubberBandSelectsOnlyActiveCurveHandles)
{
    // Type 1 makes only handle 1 active. Handle 2 at (0.2, 0.5) also lies inside the band, so only
    // its inactive state keeps it out.
    setPoints ({{1, 0.0f, 0.2f, 0.1f, 0.5f, 0.2f, 0.5f, 1}, {1, 0.5f, 0.8f}});
    dragOnGraph ({1.0f, 1.0f}, {(float)width - 1.0f, (float)height - 1.0f});
    graph->update();

    EXPECT_EQ (graph->getSelectedPoints().size(), 2u);
    ASSERT_EQ (graph->getSelectedCurves().size(), 1u);
    EXPECT_EQ (graph->getSelectedCurves()[0], &graph->getPoint (0).curve1);
    EXPECT_TRUE (graph->getPoint (1).node.selected);
}

TEST_F (GraphTest, SelectionIsForgottenWhenPointsChangeSlots)
{
    setPoints ({{1, 0.0f, 0.2f}, {1, 0.25f, 0.4f}, {1, 0.5f, 0.6f}, {1, 0.75f, 0.8f}});
    // Selects the last two.
    dragOnGraph (pixelOf (0.45f, 1.0f), pixelOf (1.0f, 0.0f));
    graph->update();
    ASSERT_EQ (graph->getSelectedPoints().size(), 2u);

    // A new point moves them up a slot; erasing must not hit what now sits in their old slots.
    graph->createPoint (pixelOf (0.1f, 0.5f).toInt());
    // The new point takes slot 1, so the selected points have gone from slots 2 and 3 to 3 and 4.
    // A selection kept by slot would now name the points at 0.25 and 0.5.
    EXPECT_TRUE (graph->getSelectedPoints().empty());
    graph->setEraserMode (true);
    click (graph->getPoint (1).node, {14.0f, 14.0f});
    graph->update();
    EXPECT_EQ (enabledCount(), 4);
}

//==============================================================================
// Group moves

TEST_F (GraphTest, EverySelectedHandleMovesByTheDraggedOffsetAndStaysInside)
{
    setPoints (
        {{1, 0.0f, 0.2f}, {1, 0.3f, 0.4f, 0.35f, 0.5f, 0.4f, 0.5f, 2}, {1, 0.6f, 0.6f}, {1, 0.8f, 0.8f}});
    dragOnGraph (pixelOf (0.25f, 1.0f), pixelOf (0.65f, 0.0f));
    graph->update();
    ASSERT_EQ (graph->getSelectedPoints().size(), 2u);
    ASSERT_EQ (graph->getSelectedCurves().size(), 2u);

    auto& dragged = graph->getPoint (1).node;
    std::vector<std::pair<GraphHandle*, juce::Point<int>>> before;
    for (auto* member :
         {(GraphHandle*)&dragged, (GraphHandle*)&graph->getPoint (2).node,
          (GraphHandle*)&graph->getPoint (1).curve1, (GraphHandle*)&graph->getPoint (1).curve2})
        before.emplace_back (member, member->getPosition());

    // Two events only: the press and one move.
    dragHandle (dragged, {30.0f, -20.0f}, 1);
    // Each member is measured from its own position before the press. The dragged node goes from
    // corner x = 190 to 220, which stores 220 / 635 = 0.346.
    for (const auto& [moved, position] : before)
    {
        EXPECT_FLOAT_EQ (moved->getXValue(), xOfCorner (position.x + 30));
        EXPECT_FLOAT_EQ (moved->getYValue(), yOfCorner (position.y - 20));
    }

    // Far past the top right: every handle ends inside the graph.
    dragHandle (dragged, {2000.0f, -2000.0f});
    for (const auto& [moved, position] : before)
    {
        EXPECT_TRUE (graph->getLocalBounds().contains (moved->getBounds()));
        EXPECT_LE (moved->getXValue(), 1.0f);
        EXPECT_LE (moved->getYValue(), 1.0f);
    }
    EXPECT_FLOAT_EQ (point (0).nodeX, 0.0f);
}

//==============================================================================
// Undo

TEST_F (GraphTest, UndoAfterEachGestureRestoresEveryParameterExactly)
{
    setPoints (
        {{1, 0.0f, 0.2f}, {1, 0.25f, 0.4f}, {1, 0.5f, 0.6f, 0.55f, 0.7f, 0.6f, 0.7f, 2}, {1, 0.75f, 0.8f}});
    processor->undoManager.clearUndoHistory();

    // Each gesture starts from the same four points, because each round below ends with an undo.
    // The slot numbers in these lambdas depend on that. The name only labels a failure.
    const std::pair<const char*, std::function<void()>> gestures[] = {
        {"Point Created",
         [&] {
             doubleClick (*graph, {400.0f, 50.0f});
         }},
        {"Point Moved",
         [&] {
             // From corner x = 158 to 408 the node passes its neighbour at 317, so more than one
             // slot changes and the undo has to restore them all.
             dragHandle (graph->getPoint (1).node, {250.0f, 40.0f});
         }},
        {"Point Moved",
         [&] {
             dragHandle (graph->getPoint (1).curve1, {20.0f, 40.0f});
         }},
        {"Curve Deleted",
         [&] {
             doubleClick (graph->getPoint (2).curve2, {14.0f, 14.0f});
         }},
        {"Point Deleted",
         [&]
         {
             doubleClick (graph->getPoint (3).node, {14.0f, 14.0f});
             graph->update();
         }},
        {"Point Created",
         [&]
         {
             graph->setPencilMode (true);
             dragOnGraph ({600.0f, 100.0f}, {100.0f, 150.0f});
             graph->setPencilMode (false);
         }},
    };

    for (const auto& [name, gesture] : gestures)
    {
        SCOPED_TRACE (name);
        const auto before = allValues (*processor);
        gesture();
        // The next gesture starts at once: its step must not take in the end of this one.
        processor->beginEditTransaction ("Next");
        // A gesture that changed nothing would pass the undo check without proving anything.
        EXPECT_NE (allValues (*processor), before);
        processor->undoEdit (false);
        EXPECT_EQ (allValues (*processor), before);
        processor->undoEdit (true);
        processor->undoEdit (false);
        EXPECT_EQ (allValues (*processor), before);
    }
}
