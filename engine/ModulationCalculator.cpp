/*
 * Evaluates the envelope by giving walkEnvelope a thin view of the point records, which fetches
 * positions, flags and segments from the parameters on demand. Nothing is cached between calls, so
 * each evaluation builds the segments it needs afresh. The two static curve functions skip the
 * points and evaluate a single segment from the coordinates they are given.
 */
#include "engine/ModulationCalculator.h"

#include "engine/EnvelopeSegment.h"

namespace
{
// The points as the parameters hold them right now.
class LivePoints
{
public:
    explicit LivePoints (const std::vector<PointParams>& pointsToRead) : points (pointsToRead) {}

    size_t count() const { return points.size(); }
    float nodeX (size_t k) const { return points[k].nodeX->getValue(); }
    float nodeY (size_t k) const { return points[k].nodeY->getValue(); }
    // Only exactly 1 counts as enabled; a value in between, such as 0.7, counts as off.
    bool enabled (size_t k) const { return points[k].en->getValue() == 1.0f; }

    // The end is passed in because a point's record holds only its own position and curve handles.
    EnvelopeSegment segment (size_t k, float endX, float endY) const
    {
        const auto& start = points[k];
        const auto startX = start.nodeX->getValue();
        const auto startY = start.nodeY->getValue();

        EnvelopeSegment segment;
        // getValue is normalised: types 0, 1 and 2 read as 0, 0.5 and 1, so the value is converted
        // back before the shape is chosen.
        switch (EnvelopeSegment::shapeOf (start.cType->convertFrom0to1 (start.cType->getValue())))
        {
        case EnvelopeSegment::Shape::straight:
            segment.prepareStraight (startX, startY, endX, endY);
            break;
        case EnvelopeSegment::Shape::quadratic:
            segment.prepareQuadratic (startX, startY, start.cve1X->getValue(), start.cve1Y->getValue(), endX,
                                      endY);
            break;
        case EnvelopeSegment::Shape::cubic:
            segment.prepareCubic (startX, startY, start.cve1X->getValue(), start.cve1Y->getValue(),
                                  start.cve2X->getValue(), start.cve2Y->getValue(), endX, endY);
            break;
        }
        return segment;
    }

private:
    const std::vector<PointParams>& points;
};
} // namespace

// Keeps the vector's address, so the vector may be filled later but must outlive the calculator.
ModulationCalculator::ModulationCalculator (const std::vector<PointParams>& pointsToRead)
    : points (&pointsToRead)
{
}

float ModulationCalculator::getAmp (float x) const
{
    return walkEnvelope (LivePoints (*points), x);
}

float ModulationCalculator::quadraticBezierCurve (float x0, float y0, float cx, float cy, float x1, float y1,
                                                  float x)
{
    EnvelopeSegment segment;
    segment.prepareQuadratic (x0, y0, cx, cy, x1, y1);
    return segment.valueAt (x);
}

float ModulationCalculator::cubicBezierCurve (float x0, float y0, float c1x, float c1y, float c2x, float c2y,
                                              float x1, float y1, float x)
{
    EnvelopeSegment segment;
    segment.prepareCubic (x0, y0, c1x, c1y, c2x, c2y, x1, y1);
    return segment.valueAt (x);
}
