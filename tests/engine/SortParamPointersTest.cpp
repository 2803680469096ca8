/*
 * Writes points into the parameter slots, calls sortParamPointers and reads the slots back to see
 * what moved. Passing false runs the full sort, which carries whole points into an enabled prefix
 * ordered by X and clamps their controls; passing true runs the dragging form, which trades
 * positions between slots. The fixture prepares its processor first, since the sort has no slots
 * to work on until then. Point values are listed as en, nodeX, nodeY, cve1X, cve1Y, cve2X, cve2Y,
 * cType.
 */
#include "support/PointEditing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using PointEditing::Point;

namespace
{
class SortParamPointersTest : public ::testing::Test
{
protected:
    // paramPointers is empty until prepareToPlay, so the helpers would have nothing to read
    // without this call.
    void SetUp() override { processor.prepareToPlay (48000.0, 64); }

    Point point (int index) const { return PointEditing::readPoint (processor, index); }

    // Compares exactly, without a tolerance: the sort may move or clamp a value but must not
    // change it through arithmetic.
    void expectPoint (int index, const Point& expected) const
    {
        SCOPED_TRACE ("point " + std::to_string (index));
        const auto actual = point (index);
        EXPECT_EQ (actual.en, expected.en);
        EXPECT_EQ (actual.nodeX, expected.nodeX);
        EXPECT_EQ (actual.nodeY, expected.nodeY);
        EXPECT_EQ (actual.cve1X, expected.cve1X);
        EXPECT_EQ (actual.cve1Y, expected.cve1Y);
        EXPECT_EQ (actual.cve2X, expected.cve2X);
        EXPECT_EQ (actual.cve2Y, expected.cve2Y);
        EXPECT_EQ (actual.cType, expected.cType);
    }

    // Counts enabled slots up to the first disabled one, then requires the rest to be disabled, so
    // a gap in the prefix fails. Neighbours may share an X. The bound of 100 keeps a full graph
    // from reading past the last slot.
    void expectEnabledPrefixInOrder (int expectedCount) const
    {
        int count = 0;
        while (count < 100 && point (count).en != 0.0f)
            ++count;
        EXPECT_EQ (count, expectedCount);
        for (int i = count; i < 100; ++i)
            EXPECT_EQ (point (i).en, 0.0f) << "point " << i;
        for (int i = 1; i < count; ++i)
            EXPECT_LE (point (i - 1).nodeX, point (i).nodeX) << "point " << i;
    }

    HalvexAudioProcessor processor;
};
} // namespace

TEST_F (SortParamPointersTest, MovesAPointIntoAnEmptySlotWithAllItsFields)
{
    const Point start{1, 0.0f, 0.1f, 0.2f, 0.15f, 0.25f, 0.35f, 0};
    const Point empty{0, 1.0f, 0.9f, 1.0f, 0.8f, 1.0f, 0.7f, 1};
    const Point curve{1, 0.3f, 0.7f, 0.4f, 0.45f, 0.5f, 0.55f, 2};
    PointEditing::setPoints (processor, {start, empty, curve});

    processor.sortParamPointers (false);

    // Slots 1 and 2 trade their whole contents, so the disabled point keeps its values too. The
    // controls already lie inside their segments, so clamping changes nothing: the curve's 0.4 and
    // 0.5 fall between 0.3 and 1.
    expectPoint (0, start);
    expectPoint (1, curve);
    expectPoint (2, empty);
    expectEnabledPrefixInOrder (2);
}

TEST_F (SortParamPointersTest, EnablesPointZeroAtTheStartBeforeAnythingElse)
{
    PointEditing::setPoints (
        processor, {{0, 0.4f, 0.25f, 0.5f, 0.5f, 0.6f, 0.6f, 0}, {1, 0.6f, 0.8f, 0.7f, 0.5f, 0.8f, 0.5f, 0}});

    processor.sortParamPointers (false);

    // Had the enabled points been gathered first, the one at 0.6 would have taken slot 0. Only the
    // enable flag and X of point 0 are forced; its height and controls stay.
    expectPoint (0, {1, 0.0f, 0.25f, 0.5f, 0.5f, 0.6f, 0.6f, 0});
    expectPoint (1, {1, 0.6f, 0.8f, 0.7f, 0.5f, 0.8f, 0.5f, 0});
}

TEST_F (SortParamPointersTest, ClampsControlPointsIntoTheirSegment)
{
    PointEditing::setPoints (processor, {
                                            {1, 0.0f, 0.1f, 0.0f, 0.5f, 0.5f, 0.5f, 1},
                                            // a quadratic whose control lies left of its node
                                            {1, 0.2f, 0.2f, 0.1f, 0.5f, 0.3f, 0.5f, 1},
                                            // a straight segment with controls beyond the next node
                                            {1, 0.4f, 0.3f, 0.9f, 0.5f, 0.7f, 0.5f, 0},
                                            // the last point: the empty slot's X is no limit
                                            {1, 0.6f, 0.4f, 0.95f, 0.5f, 1.0f, 0.5f, 2},
                                            {0, 0.7f, 0.4f, 0.7f, 0.5f, 0.7f, 0.5f, 2},
                                        });

    processor.sortParamPointers (false);

    // Each control is held between its own node and the next enabled one, whatever the curve type.
    // Slot 0 spans 0 to 0.2, so 0.5 becomes 0.2; slot 1 starts at 0.2, so 0.1 becomes 0.2; slot 2
    // ends at 0.6, so 0.9 and 0.7 both become 0.6. Slot 3 is the last enabled point and may reach
    // 1, so 0.95 stays.
    EXPECT_EQ (point (0).cve1X, 0.0f);
    EXPECT_EQ (point (0).cve2X, 0.2f);
    EXPECT_EQ (point (1).cve1X, 0.2f);
    EXPECT_EQ (point (1).cve2X, 0.3f);
    EXPECT_EQ (point (2).cve1X, 0.6f);
    EXPECT_EQ (point (2).cve2X, 0.6f);
    EXPECT_EQ (point (3).cve1X, 0.95f);
    EXPECT_EQ (point (3).cve2X, 1.0f);
    EXPECT_EQ (point (4).cve1X, 0.7f);
}

TEST_F (SortParamPointersTest, FullSortOrdersAShuffledGraphAndKeepsEachPointWhole)
{
    // A fixed seed, so a failure can be repeated.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // Forty points in shuffled slots, a third of them disabled; heights identify the points.
    std::vector<Point> points;
    // Every i with i % 3 == 1 is disabled, 13 of the 40. The type uses i / 3 so that it varies
    // independently of that pattern; with i % 3 alone, all points of type 1 would be disabled.
    for (int i = 0; i < 40; ++i)
        points.push_back ({i % 3 == 1 ? 0.0f : 1.0f, unit (random), (float)i / 40.0f, unit (random),
                           unit (random), unit (random), unit (random), (i / 3) % 3});
    // Slot 0 is left out of the shuffle and pinned to X 0 below, because the sort forces that slot
    // to the start anyway and the expected list must agree with it.
    std::shuffle (points.begin() + 1, points.end(), random);
    points[0].en = 1.0f;
    points[0].nodeX = 0.0f;
    PointEditing::setPoints (processor, points);

    // An independent model of the result: drop the disabled points, then order the rest by X.
    std::vector<Point> expected;
    for (const auto& p : points)
        if (p.en != 0.0f)
            expected.push_back (p);
    std::stable_sort (expected.begin(), expected.end(),
                      [] (const Point& a, const Point& b) { return a.nodeX < b.nodeX; });

    processor.sortParamPointers (false);

    expectEnabledPrefixInOrder ((int)expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto actual = point ((int)i);
        // The last enabled point has no right neighbour, so its controls are limited by 1.
        const auto next = i + 1 < expected.size() ? expected[i + 1].nodeX : 1.0f;
        EXPECT_EQ (actual.nodeX, expected[i].nodeX) << "point " << i;
        EXPECT_EQ (actual.nodeY, expected[i].nodeY) << "point " << i;
        EXPECT_EQ (actual.cve1Y, expected[i].cve1Y) << "point " << i;
        EXPECT_EQ (actual.cType, expected[i].cType) << "point " << i;
        EXPECT_EQ (actual.cve1X, std::clamp (expected[i].cve1X, expected[i].nodeX, next)) << "point " << i;
        EXPECT_EQ (actual.cve2X, std::clamp (expected[i].cve2X, expected[i].nodeX, next)) << "point " << i;
    }
}

TEST_F (SortParamPointersTest, DraggingSwapsOnlyPositionsAndPullsTheControlsAlong)
{
    PointEditing::setPoints (processor, {{1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0},
                                         {1, 0.6f, 0.9f, 0.7f, 0.8f, 0.9f, 0.1f, 2},
                                         {1, 0.4f, 0.2f, 0.5f, 0.3f, 0.5f, 0.3f, 0}});

    // A full sort would have carried the point at 0.4 into slot 1 along with its height of 0.2.
    // Here only the X values 0.6 and 0.4 change places.
    processor.sortParamPointers (true);

    // The dragged point keeps its slot, height and type; its controls, which lay beyond the new
    // neighbour, are pulled onto the X it was swapped with.
    expectPoint (1, {1, 0.4f, 0.9f, 0.4f, 0.8f, 0.4f, 0.1f, 2});
    // The neighbour's controls at 0.5 lie left of its new X, so they move up to 0.6.
    expectPoint (2, {1, 0.6f, 0.2f, 0.6f, 0.3f, 0.6f, 0.3f, 0});
}

TEST_F (SortParamPointersTest, DraggingEndsOnABrokenPrefix)
{
    PointEditing::setPoints (processor, {{1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0},
                                         {0, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0},
                                         {1, 0.3f, 0.5f, 0.3f, 0.5f, 0.3f, 0.5f, 0},
                                         {1, 0.2f, 0.6f, 0.2f, 0.6f, 0.2f, 0.6f, 0}});

    processor.sortParamPointers (true);

    // Enabled slots 0, 2 and 3 must close up into 0, 1 and 2, with the pair at 0.3 and 0.2 put in
    // order. Only the X values are checked, not which height ends up where.
    expectEnabledPrefixInOrder (3);
    EXPECT_EQ (point (1).nodeX, 0.2f);
    EXPECT_EQ (point (2).nodeX, 0.3f);
}

// Uses no fixture, because SetUp would prepare the processor and bind the points.
TEST (SortParamPointers, DoesNothingBeforeThePointsAreBound)
{
    HalvexAudioProcessor processor;
    processor.sortParamPointers (false);
    processor.sortParamPointers (true);
    // Neither form may index into the empty list, nor fill it.
    EXPECT_TRUE (processor.paramPointers.empty());
}
