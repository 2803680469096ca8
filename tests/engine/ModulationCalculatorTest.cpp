/*
 * Checks the height an envelope of nodes gives at a position x, through a prepared processor whose
 * points are set by PointEditing, and through direct calls to the two static Bezier functions. The
 * expected curve values come from separate double-precision formulas, so the calculator is not
 * compared with itself. Several cases depend on how the position is turned into the curve
 * parameter s: X(s) is sampled in steps of 0.1 and s is interpolated linearly between the two
 * samples around the target.
 */
#include "engine/ModulationCalculator.h"
#include "support/PointEditing.h"

#include <gtest/gtest.h>

using PointEditing::Point;

namespace
{
// Prepares the processor before each test, because getAmp on an unprepared one gives 0 at whatever
// position the tests would ask for.
class ModulationCalculatorTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 64); }

    float ampAt (float x) const { return processor.modulationCalculator->getAmp (x); }

    HalvexAudioProcessor processor;
};

// A Bezier curve in the ordinary parametric form, evaluated in double precision.
double quadraticAt (double s, double p0, double p1, double p2)
{
    return (1 - s) * (1 - s) * p0 + 2 * s * (1 - s) * p1 + s * s * p2;
}

double cubicAt (double s, double p0, double p1, double p2, double p3)
{
    return (1 - s) * (1 - s) * (1 - s) * p0 + 3 * s * (1 - s) * (1 - s) * p1 + 3 * s * s * (1 - s) * p2 +
           s * s * s * p3;
}
} // namespace

TEST (ModulationCalculator, IsHarmlessBeforeThePointsAreBound)
{
    const std::vector<PointParams> none;
    EXPECT_EQ (ModulationCalculator (none).getAmp (0.5f), 0.0f);

    HalvexAudioProcessor unprepared;
    // Fatal on purpose: the next line dereferences the pointer.
    ASSERT_NE (unprepared.modulationCalculator, nullptr);
    EXPECT_EQ (unprepared.modulationCalculator->getAmp (0.25f), 0.0f);
}

TEST_F (ModulationCalculatorTest, EvaluatesStraightSegmentsAndTheClosingSegment)
{
    struct Case
    {
        const char* what;
        std::vector<Point> points;
        float x;
        float expected;
        float tolerance;
    };

    // The fields are enable flag, node x and y, first control x and y, second control x and y,
    // then curve type: 0 straight, 1 quadratic, 2 cubic. A quadratic uses the first control alone.
    const Point rampStart{1, 0.0f, 0.0f, 0.25f, 0.25f, 1, 1, 0};
    const Point rampTop{1, 0.5f, 1.0f, 0.75f, 0.5f, 1, 1, 0};
    const Point flat{1, 0.0f, 0.3f};
    const Point high{1, 0.4f, 0.8f};
    const Point halfEnabled{0.5f, 0.4f, 0.8f};

    // The last enabled point joins point 0's height at x = 1. For flat and high at 0.7, that is
    // halfway from 0.4 to 1, so the height is halfway from 0.8 to 0.3, or 0.55. With halfEnabled
    // the second node does not count and 0.3 holds throughout.
    const Case cases[] = {
        {"ramp, rising", {rampStart, rampTop}, 0.25f, 0.5f, 0},
        {"ramp, on the top node", {rampStart, rampTop}, 0.5f, 1.0f, 0},
        {"ramp, closing back to the start value", {rampStart, rampTop}, 0.75f, 0.5f, 0},
        {"ramp, at the start", {rampStart, rampTop}, 0.0f, 0.0f, 0},
        {"ramp, before the start", {rampStart, rampTop}, -0.25f, 0.0f, 0},
        {"single point, start", {flat}, 0.0f, 0.3f, 0},
        {"single point, middle", {flat}, 0.6f, 0.3f, 0},
        {"single point, end", {flat}, 1.0f, 0.3f, 0},
        {"two points, closing segment", {flat, high}, 0.7f, 0.55f, 1.0e-6f},
        {"a flag of 0.5 ends the points", {flat, halfEnabled}, 0.7f, 0.3f, 0},
        {"a flag of 0.5 hides its node", {flat, halfEnabled}, 0.4f, 0.3f, 0},
        {"the end of the cycle meets the start", {flat, high}, 1.0f, 0.3f, 1.0e-6f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PointEditing::setPoints (processor, c.points);
        // A tolerance of 0 demands the exact float; the others allow for rounding in the
        // interpolation.
        if (c.tolerance == 0)
            EXPECT_EQ (ampAt (c.x), c.expected);
        else
            EXPECT_NEAR (ampAt (c.x), c.expected, c.tolerance);
    }
}

TEST_F (ModulationCalculatorTest, ANodeHitExactlyGivesItsHeightWhateverTheCurvesAround)
{
    // The controls sit at the extremes 0 and 1, so a node evaluated through a neighbouring curve
    // with any rounding would miss these exact comparisons.
    PointEditing::setPoints (processor, {
                                            {1, 0.0f, 0.1f, 0.2f, 1.0f, 0.4f, 0.0f, 1},
                                            {1, 0.5f, 0.9f, 0.6f, 0.0f, 0.7f, 1.0f, 2},
                                            {1, 0.75f, 0.35f, 0.9f, 1.0f, 1.0f, 0.0f, 2},
                                        });
    EXPECT_EQ (ampAt (0.5f), 0.9f);
    EXPECT_EQ (ampAt (0.75f), 0.35f);
    EXPECT_EQ (ampAt (0.0f), 0.1f);
}

TEST_F (ModulationCalculatorTest, CurvedSegmentsUseTheControlPointsOfTheirStartPoint)
{
    // Quadratic from (0, 0) to (0.5, 0.6), control (0.125, 0.8): normalised control x 0.25. At x = 0.15
    // (u = 0.3) the samples at s = 0.4 and 0.5 have X = 0.28 and 0.375, so s = 0.4 + 0.02 * 0.1 / 0.095.
    // Cubic from (0.5, 0.6) closing to (1, 0) with both control x on its start: X(s) = s^3; x = 0.5625
    // gives u = 0.125 = X(0.5), an exact sample hit.
    PointEditing::setPoints (processor, {
                                            {1, 0.0f, 0.0f, 0.125f, 0.8f, 1.0f, 1.0f, 1},
                                            {1, 0.5f, 0.6f, 0.5f, 1.0f, 0.5f, 0.0f, 2},
                                        });

    // This is about 0.42105. The test expects the curve's height at this interpolated s, not at
    // the true solution of X(s) = 0.3, so a finer sampling step in the calculator would change the
    // expected value.
    const double s = 0.4 + 0.02 * (0.1 / 0.095);
    EXPECT_NEAR (ampAt (0.15f), quadraticAt (s, 0.0, 0.8, 0.6), 1.0e-5);
    // By hand: 0.125 * 0.6 + 0.375 * 1.0 = 0.45, the other two heights being 0.
    EXPECT_NEAR (ampAt (0.5625f), cubicAt (0.5, 0.6, 1.0, 0.0, 0.0), 1.0e-6);
}

TEST_F (ModulationCalculatorTest, WithAllPointsEnabledTheClosingSegmentStartsAtTheLastPoint)
{
    std::vector<Point> points;
    // All 100 slots are in use, so no disabled point marks the end of the list. Point 0 alone has
    // height 0.2, which tells a closing segment that returns to it from one that picks up another
    // even point at 0.6.
    for (int i = 0; i < 100; ++i)
        points.push_back ({1, (float)i / 100.0f, i == 0 ? 0.2f : (i % 2 == 0 ? 0.6f : 0.1f)});
    PointEditing::setPoints (processor, points);

    // Point 99 sits at 0.99 with height 0.1; the cycle closes to point 0's 0.2.
    EXPECT_NEAR (ampAt (0.995f), 0.15f, 1.0e-4f);
    // Halfway between point 98 at 0.6 and point 99 at 0.1, the last ordinary segment before the
    // closing one.
    EXPECT_NEAR (ampAt (0.985f), 0.35f, 1.0e-4f);
}

TEST (BezierCurves, QuadraticWithLinearXHitsTheMiddleSampleExactly)
{
    // Control (0.5, 0.5) makes X(s) = s, so u = 0.5 is the fifth sample itself.
    EXPECT_EQ (ModulationCalculator::quadraticBezierCurve (0, 0, 0.5f, 0.5f, 1, 1, 0.5f), 0.5f);
    // At s = 0.5 the control has weight 0.5 and both ends have height 0, hence 0.5 * 0.9 = 0.45.
    EXPECT_EQ (ModulationCalculator::quadraticBezierCurve (0, 0, 0.5f, 0.9f, 1, 0, 0.5f), 0.45f);
}

TEST (BezierCurves, CubicWithBothControlsAtTheStartInterpolatesTheFirstBracket)
{
    // X(s) = s^3: u = 0.0005 lies between X(0) = 0 and X(0.1) = 0.001, so s = 0.05.
    const auto value = ModulationCalculator::cubicBezierCurve (0, 0, 0, 0.6f, 0, 0.2f, 1, 1, 0.0005f);
    // Interpolating heights instead of s would fail: the samples at s = 0 and 0.1 have heights 0
    // and 0.1522, whose midpoint is 0.0761, while the curve at s = 0.05 gives about 0.0828.
    EXPECT_NEAR (value, cubicAt (0.05, 0.0, 0.6, 0.2, 1.0), 1.0e-6);
}

TEST (BezierCurves, PositionsOutsideTheSegmentGiveItsEnds)
{
    // The segment spans x from 0.2 to 0.6, so 0.1 lies before it and 0.9 after it; the result is
    // the height of the nearer end.
    EXPECT_EQ (ModulationCalculator::quadraticBezierCurve (0.2f, 0.3f, 0.4f, 1, 0.6f, 0.7f, 0.1f), 0.3f);
    EXPECT_EQ (ModulationCalculator::quadraticBezierCurve (0.2f, 0.3f, 0.4f, 1, 0.6f, 0.7f, 0.9f), 0.7f);
    EXPECT_EQ (ModulationCalculator::cubicBezierCurve (0.2f, 0.3f, 0.3f, 1, 0.5f, 0, 0.6f, 0.7f, 0.1f), 0.3f);
    EXPECT_EQ (ModulationCalculator::cubicBezierCurve (0.2f, 0.3f, 0.3f, 1, 0.5f, 0, 0.6f, 0.7f, 0.9f), 0.7f);
}

TEST (BezierCurves, ControlsOutsideTheSegmentStillGiveAFiniteValue)
{
    // X(s) overshoots 1 before s = 1; the first crossing of u is used and the result stays finite.
    const auto value = ModulationCalculator::quadraticBezierCurve (0, 0, 3.0f, 1.0f, 1, 0, 0.9f);
    EXPECT_TRUE (std::isfinite (value));
    // NaN compares false with every number, so no bracket can match it; the result must still be
    // the end height, 1.
    EXPECT_EQ (ModulationCalculator::cubicBezierCurve (0, 0, 0, 0, 0, 0, 1, 1, std::nanf ("")), 1.0f);
}
