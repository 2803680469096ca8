#include "graph/GraphFixture.h"

// The transform buttons' rewrites of the whole envelope.

namespace
{
using PointEditing::Point;
} // namespace

TEST_F (GraphTest, HalvingRepeatsTheEnvelopeTwicePerCycle)
{
    setPoints ({{1, 0.0f, 0.0f}, {1, 0.5f, 1.0f, 0.6f, 0.9f, 0.8f, 0.9f, 2}});
    graph->halveGraph();

    ASSERT_EQ (enabledCount(), 4);
    const float xs[] = {0.0f, 0.25f, 0.5f, 0.75f}, ys[] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_FLOAT_EQ (point (slot).nodeX, xs[slot]);
        EXPECT_FLOAT_EQ (point (slot).nodeY, ys[slot]);
    }
    EXPECT_EQ (point (3).cType, 2);
    // Handles are squeezed along with their nodes: 0.6 / 2 + 0.5 = 0.8 in the second copy, 0.8 / 2
    // = 0.4 in the first.
    EXPECT_FLOAT_EQ (point (3).cve1X, 0.8f);
    EXPECT_FLOAT_EQ (point (1).cve2X, 0.4f);
}

TEST_F (GraphTest, HalvingRepeatsBothCopiesWholeOrChangesNothingAndSaysWhy)
{
    std::vector<std::pair<juce::String, juce::String>> messages;
    graph->setMessageHandler ([&messages] (const juce::String& title, const juce::String& message)
                              { messages.emplace_back (title, message); });

    // 100 points hold two copies of 50; one more and the second copy would be cut short.
    for (const int count : {50, 51, 61})
    {
        SCOPED_TRACE (count);
        messages.clear();
        std::vector<Point> envelope;
        for (int i = 0; i < count; ++i)
            envelope.push_back ({1, (float)i / (float)count, (float)(i % 7) / 7.0f});
        setPoints (envelope);
        processor->undoManager.clearUndoHistory();
        const auto before = allValues (*processor);

        graph->halveGraph();
        flushUndo();

        if (count <= 50)
        {
            ASSERT_EQ (enabledCount(), 2 * count);
            EXPECT_TRUE (messages.empty());
            EXPECT_EQ (processor->undoManager.getUndoDescription(), "Graph Halved");
            // Each copy ends with the original's last point, at half its time: nothing is cut.
            const auto last = count - 1;
            EXPECT_FLOAT_EQ (point (last).nodeX, (float)last / (float)count * 0.5f);
            EXPECT_FLOAT_EQ (point (count).nodeX, 0.5f);
            EXPECT_FLOAT_EQ (point (2 * count - 1).nodeX, (float)last / (float)count * 0.5f + 0.5f);
            EXPECT_FLOAT_EQ (point (2 * count - 1).nodeY, (float)(last % 7) / 7.0f);
        }
        else
        {
            EXPECT_EQ (allValues (*processor), before);
            EXPECT_FALSE (processor->undoManager.canUndo());
            ASSERT_EQ (messages.size(), 1u);
            EXPECT_EQ (messages[0].first, "Envelope Too Long");
            EXPECT_TRUE (messages[0].second.contains (juce::String (2 * count) + " points"));
        }
    }
}

TEST_F (GraphTest, DoublingStretchesTheFirstHalfOverTheCycle)
{
    setPoints ({{1, 0.0f, 0.2f, 0.1f, 0.3f, 0.2f, 0.3f, 1}, {1, 0.5f, 0.9f, 0.7f, 0.1f, 0.8f, 0.1f, 2}});
    graph->doubleGraph();

    ASSERT_EQ (enabledCount(), 2);
    // Every x doubles: the handle goes from 0.1 to 0.2 and the node at 0.5 lands exactly on 1.0,
    // which still counts as inside.
    EXPECT_FLOAT_EQ (point (0).cve1X, 0.2f);
    EXPECT_EQ (point (0).cType, 1);
    EXPECT_FLOAT_EQ (point (1).nodeX, 1.0f);
    EXPECT_FLOAT_EQ (point (1).nodeY, 0.9f);
    EXPECT_EQ (point (1).cType, 0); // the point at the end starts the straight closing segment

    // Only the start point in the first half: it stays as it was, alone.
    setPoints ({{1, 0.0f, 0.4f}, {1, 0.6f, 0.9f}, {1, 0.8f, 0.1f}});
    graph->doubleGraph();
    ASSERT_EQ (enabledCount(), 1);
    EXPECT_FLOAT_EQ (point (0).nodeY, 0.4f);
}

TEST_F (GraphTest, ClearingLeavesOneFlatPoint)
{
    setPoints ({{1, 0.0f, 0.2f, 0.1f, 0.3f, 0.2f, 0.3f, 2}, {1, 0.5f, 0.9f}, {1, 0.7f, 0.1f}});
    graph->clearGraph();

    ASSERT_EQ (enabledCount(), 1);
    EXPECT_FLOAT_EQ (point (0).nodeX, 0.0f);
    EXPECT_FLOAT_EQ (point (0).nodeY, 0.5f);
    EXPECT_EQ (point (0).cType, 0);
    // Slot 1 lies past the only enabled point, and its type must be 0 too.
    EXPECT_EQ (point (1).cType, 0);
}

TEST_F (GraphTest, EachTransformIsOneUndoStepThatRestoresTheEnvelopeExactly)
{
    const std::pair<const char*, void (Graph::*)()> transforms[] = {
        {"Graph Halved", &Graph::halveGraph},
        {"Graph Doubled", &Graph::doubleGraph},
        {"Graph Cleared", &Graph::clearGraph},
    };
    for (const auto& [name, transform] : transforms)
    {
        SCOPED_TRACE (name);
        setPoints ({{1, 0.0f, 0.2f, 0.1f, 0.3f, 0.2f, 0.3f, 2},
                    {1, 0.3f, 0.9f},
                    {1, 0.7f, 0.1f, 0.8f, 0.5f, 1, 1, 1}});
        processor->undoManager.clearUndoHistory();

        // An edit just before, whose step must survive the transform's undo.
        dragHandle (graph->getPoint (1).node, {20.0f, -10.0f});
        // Taken after the drag: had the transform joined the drag's step, undoing would go back
        // past this state and the last comparison would fail.
        const auto before = allValues (*processor);

        (graph.get()->*transform)();
        EXPECT_TRUE (processor->graphReady);
        // Without a visible change, the comparison after the undo would prove nothing.
        EXPECT_NE (allValues (*processor), before);
        flushUndo();
        EXPECT_EQ (processor->undoManager.getUndoDescription(), name);

        processor->undoEdit (false);
        EXPECT_EQ (allValues (*processor), before);
    }
}
