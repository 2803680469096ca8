#include "graph/EnvelopeDocument.h"
#include "graph/GraphFixture.h"

// Envelopes dropped onto the graph: the region under the mouse, the merge, the mirrors, and documents that
// must leave the graph alone.

namespace
{
using PointEditing::Point;

// A drag source as another component of the window would offer it.
struct Source : juce::Component
{
    Source (const juce::var& binary, const juce::String& filePath, bool invertX = false, bool invertY = false)
    {
        getProperties().set ("Binary", binary);
        getProperties().set ("FilePath", filePath);
        getProperties().set ("InvertX", invertX);
        getProperties().set ("InvertY", invertY);
    }
};

juce::var binaryOf (const juce::String& text)
{
    return juce::var (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

const std::vector<PointValues> rising{{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, 0},
                                      {0.5f, 0.6f, 0.7f, 0.9f, 0.8f, 0.9f, true, 2}};
} // namespace

class GraphDropTest : public GraphTest
{
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        graph->setGrid (4, 4);
    }

    // The mouse over column `column`, high enough for `length` columns.
    juce::Point<int> mouseFor (int column, int length) const
    {
        const auto stepX = (width - handle) / 4.0, stepY = (height - handle) / 4.0;
        return {(int)(handle / 2 + column * stepX + 5),
                (int)(height - (handle / 2 + (length - 1) * stepY + 5))};
    }

    void drop (juce::Component& source, juce::Point<int> at)
    {
        graph->itemDragMove ({"Draggable", &source, at});
        graph->itemDropped ({"Draggable", &source, at});
    }

    void expectValues (int slot, float x, float y)
    {
        EXPECT_FLOAT_EQ (point (slot).nodeX, x) << "slot " << slot;
        EXPECT_FLOAT_EQ (point (slot).nodeY, y) << "slot " << slot;
    }
};

TEST_F (GraphDropTest, RegionFollowsTheMouseAndIsNeverEmpty)
{
    const std::tuple<juce::Point<int>, int, int> cases[] = {
        {mouseFor (1, 1), 1, 1},
        {mouseFor (2, 3), 2, 3},
        {{2, 2}, 0, 4},            // left edge, top: from column 0, four columns
        {{300, height - 1}, 1, 1}, // below the lowest grid line: still one column
        {{width - 1, 1}, 3, 4},    // cut at the right edge when dropped
    };
    for (const auto& [mouse, column, length] : cases)
    {
        graph->updateDropRegion (mouse);
        EXPECT_EQ (graph->getDropStartColumn(), column);
        EXPECT_EQ (graph->getDropLength(), length);
        EXPECT_GT (graph->getDropRectangle().getWidth(), 0);
    }
}

TEST_F (GraphDropTest, DroppedEnvelopeFillsItsRegionAndTheRestMoves)
{
    setPoints ({{1, 0.0f, 0.1f}, {1, 0.3f, 0.3f}, {1, 0.6f, 0.4f}, {1, 0.9f, 0.5f}});
    processor->undoManager.clearUndoHistory();
    const auto before = allValues (*processor);

    // Columns 1 and 2 of 4: from 0.25 to 0.75.
    Source source (binaryOf (EnvelopeDocument::write (rising)), "binary");
    drop (source, mouseFor (1, 2));

    ASSERT_EQ (enabledCount(), 5);
    expectValues (0, 0.0f, 0.1f);  // before the region: kept
    expectValues (1, 0.25f, 0.0f); // the dropped envelope, scaled into the region
    expectValues (2, 0.5f, 0.6f);
    EXPECT_FLOAT_EQ (point (2).cve1X, 0.7f * 0.5f + 0.25f);
    EXPECT_EQ (point (2).cType, 2);
    expectValues (3, 0.75f, 0.0f); // back to its start level at the region's end
    expectValues (4, 0.9f, 0.5f);  // after the region: follows
    EXPECT_TRUE (processor->graphReady);
    EXPECT_EQ (graph->getDropRectangle().getWidth(), 0);

    // One step undoes the whole drop.
    flushUndo();
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Graph Dropped");
    processor->undoEdit (false);
    EXPECT_EQ (allValues (*processor), before);
}

TEST_F (GraphDropTest, MirroredDropsStartAtTheLastLevelAndTurnLevelsOver)
{
    Source mirrored (binaryOf (EnvelopeDocument::write (rising)), "binary", true, true);
    drop (mirrored, mouseFor (0, 4));

    // Mirrored in time: (0, last level), then point 1 at 1 - 0.5, then point 0 at 1 - 0; then turned over.
    ASSERT_EQ (enabledCount(), 3);
    expectValues (0, 0.0f, 1.0f - 0.6f);
    expectValues (1, 0.5f, 1.0f - 0.6f);
    expectValues (2, 1.0f, 1.0f - 0.0f);
    // The segment leaving the opening record mirrors the cubic one, control points in place and turned over.
    EXPECT_EQ (point (0).cType, 2);
    EXPECT_FLOAT_EQ (point (0).cve1Y, 1.0f - 0.9f);
}

TEST_F (GraphDropTest, PointsThatDoNotFitAreLeftOut)
{
    std::vector<Point> many;
    for (int i = 0; i < 99; ++i)
        many.push_back ({1, (float)i / 99.0f * 0.2f, 0.5f});
    many.push_back ({1, 0.9f, 0.5f});
    setPoints (many);

    Source source (binaryOf (EnvelopeDocument::write (rising)), "binary");
    drop (source, mouseFor (1, 1));
    EXPECT_EQ (enabledCount(), 100);
    expectValues (99, 0.25f, 0.0f); // the first dropped point fits; the rest and the point at 0.9 do not
}

TEST_F (GraphDropTest, UnreadableDropsLeaveTheGraphAsItWas)
{
    setPoints ({{1, 0.0f, 0.1f}, {1, 0.3f, 0.3f}});
    processor->undoManager.clearUndoHistory();
    const StateSnapshot before (*processor);

    const auto missing =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such.tvrn2env");
    const std::pair<const char*, std::unique_ptr<Source>> sources[] = {
        {"binary that is not a block", std::make_unique<Source> (juce::var ("text"), "binary")},
        {"empty path", std::make_unique<Source> (juce::var(), "")},
        {"relative path", std::make_unique<Source> (juce::var(), "envelope.tvrn2env")},
        {"missing file", std::make_unique<Source> (juce::var(), missing.getFullPathName())},
        {"not XML", std::make_unique<Source> (binaryOf ("<Envelope 0enabled="), "binary")},
        {"a number that is not one",
         std::make_unique<Source> (binaryOf (R"(<E 0enabled="1" 0nodeY="nan"/>)"), "binary")},
        {"no enabled point, mirrored", std::make_unique<Source> (binaryOf ("<E/>"), "binary", true)},
    };
    for (const auto& [name, source] : sources)
    {
        SCOPED_TRACE (name);
        drop (*source, mouseFor (0, 4));
        flushUndo();
        EXPECT_TRUE (StateSnapshot (*processor) == before);
        EXPECT_TRUE (processor->graphReady);
        EXPECT_FALSE (processor->undoManager.canUndo());
    }

    // No source at all.
    graph->itemDropped ({"Draggable", nullptr, mouseFor (0, 4)});
    EXPECT_TRUE (StateSnapshot (*processor) == before);
    EXPECT_FALSE (graph->isInterestedInDragSource ({"draggable", nullptr, {}}));
}

TEST_F (GraphDropTest, DesktopFilesDropAsEnvelopesOrLoadAsPresets)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto envelopeFile = folder.getChildFile ("Rising.tvrn2env");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (EnvelopeDocument::writeToFile (rising, envelopeFile));

    const juce::StringArray envelope{envelopeFile.getFullPathName()};
    ASSERT_TRUE (graph->isInterestedInFileDrag (envelope));
    graph->fileDragMove (envelope, mouseFor (0, 4).x, mouseFor (0, 4).y);
    graph->filesDropped (envelope, mouseFor (0, 4).x, mouseFor (0, 4).y);
    ASSERT_EQ (enabledCount(), 3);
    expectValues (1, 0.5f, 0.6f);

    // A preset file loads as a preset.
    processor->presetManager->loadPreset ("Laser Shots", false);
    const auto presetFile = folder.getChildFile ("Mine.tvrn2preset");
    processor->presetManager->saveChosenFile (presetFile);
    processor->presetManager->loadPreset ("Init", false);
    graph->filesDropped ({presetFile.getFullPathName()}, 10, 10);
    EXPECT_EQ (processor->presetManager->getPresetName(), "Mine");

    EXPECT_FALSE (graph->isInterestedInFileDrag ({folder.getChildFile ("song.wav").getFullPathName()}));
}
