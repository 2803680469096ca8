#include "engine/EnvelopeCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Whether the segment's evaluation gives its start height + 0 at every x strictly inside it (where the
// position u within it lies in 0..1). That holds when all its heights are equal and the parameter s it
// finds can only be finite and non-negative: every interpolation step then adds s * 0 = +0. The curve
// search interpolates only between samples that rise past u, so each rise must be finite and large
// enough for the step's division to stay finite.
bool isLevel (const EnvelopeSegment& segment) noexcept
{
    const auto y = segment.y0;
    if (!std::isfinite (y))
        return false;

    if (segment.shape == EnvelopeSegment::Shape::straight)
        return segment.slope == 0.0f && !std::signbit (segment.slope);

    if (segment.c1y != y || segment.y1 != y ||
        (segment.shape == EnvelopeSegment::Shape::cubic && segment.c2y != y))
        return false;

    auto previous = 0.0f;
    for (const auto sampleX : segment.sampledX)
    {
        if (!std::isfinite (sampleX) ||
            (sampleX > previous && !(sampleX - previous >= std::numeric_limits<float>::min())))
            return false;
        previous = sampleX;
    }
    return true;
}
} // namespace

EnvelopeCursor::~EnvelopeCursor()
{
    unbind();
}

void EnvelopeCursor::unbind()
{
    for (const auto& point : bound)
        for (auto* parameter : {point.nodeX, point.nodeY, point.cve1X, point.cve1Y, point.cve2X, point.cve2Y,
                                point.en, point.cType})
            if (parameter != nullptr)
                parameter->removeListener (this);
    bound.clear();
}

void EnvelopeCursor::bind (const std::vector<PointParams>& points)
{
    unbind();
    bound = points;
    for (const auto& point : bound)
        for (auto* parameter : {point.nodeX, point.nodeY, point.cve1X, point.cve1Y, point.cve2X, point.cve2Y,
                                point.en, point.cType})
            if (parameter != nullptr)
                parameter->addListener (this);

    edited = true;
}

void EnvelopeCursor::parameterValueChanged (int, float)
{
    // Every writer of a parameter (editor, host, preset loading) stores the value before it notifies, so
    // a refresh that sees this flag also sees the new value.
    edited.store (true, std::memory_order_release);
}

void EnvelopeCursor::refresh() noexcept
{
    if (!edited.exchange (false, std::memory_order_acq_rel))
        return;

    // Only what the walk can reach: every point up to the first one that is not exactly enabled.
    const auto n = std::min (bound.size(), (size_t)maxPoints);
    values.size = n;
    lastEnabled = n > 0 ? n - 1 : 0;

    for (size_t k = 0; k < n; ++k)
    {
        const auto& point = bound[k];
        if (k > 0)
        {
            values.on[k] = point.en->getValue() == 1.0f;
            if (!values.on[k])
            {
                lastEnabled = k - 1;
                break;
            }
        }

        values.x[k] = point.nodeX->getValue();
        values.y[k] = point.nodeY->getValue();
        values.c1x[k] = point.cve1X->getValue();
        values.c1y[k] = point.cve1Y->getValue();
        values.c2x[k] = point.cve2X->getValue();
        values.c2y[k] = point.cve2Y->getValue();
        values.type[k] = point.cType->convertFrom0to1 (point.cType->getValue());
    }

    // A half-finished sort on the message thread can leave the nodes out of order (or not a number): the
    // walk alone then decides.
    ordered = n > 0 && !std::isnan (values.x[0]);
    for (size_t k = 1; ordered && k <= lastEnabled; ++k)
        ordered = values.x[k - 1] <= values.x[k];

    segmentStart = 1.0f;
    segmentEnd = 0.0f;
}

float EnvelopeCursor::locate (float x) noexcept
{
    if (!ordered || !(x > values.x[0]))
        return walkEnvelope (values, x);

    // The segment whose start is the last node before x; with the nodes in order that is the segment the
    // walk would reach first.
    const auto* nodes = values.x.data();
    const auto next = (size_t)(std::lower_bound (nodes + 1, nodes + lastEnabled + 1, x) - nodes);
    if (next <= lastEnabled && nodes[next] == x)
        return walkEnvelope (values, x); // exactly on a node: its own height, as the walk finds it

    const auto start = next - 1;
    if (start < lastEnabled)
    {
        segment = values.segment (start, nodes[next], values.y[next]);
        segmentEnd = nodes[next];
    }
    else
    {
        segment = values.segment (start, 1.0f, values.y[0]);
        segmentEnd = std::numeric_limits<float>::infinity();
    }
    segmentStart = nodes[start];
    segmentIsLevel = isLevel (segment);
    levelValue = segment.y0 + 0.0f;
    search = {};
    return segment.valueAt (x, search);
}

void EnvelopeCursor::valuesAt (const float* x, float* out, int n) noexcept
{
    for (int j = 0; j < n;)
    {
        if (!(x[j] > segmentStart && x[j] < segmentEnd))
        {
            out[j] = locate (x[j]);
            ++j;
            continue;
        }

        // The positions from here on only grow: those still before the segment's end are a run inside it.
        auto end = j;
        for (int k = j; k < n; ++k)
            end += x[k] < segmentEnd ? 1 : 0;

        if (segmentIsLevel)
            std::fill (out + j, out + end, levelValue);
        else
            segment.valuesAt (x + j, out + j, end - j, search);
        j = end;
    }
}

EnvelopeSegment EnvelopeCursor::Values::segment (size_t k, float endX, float endY) const noexcept
{
    EnvelopeSegment result;
    switch (EnvelopeSegment::shapeOf (type[k]))
    {
    case EnvelopeSegment::Shape::straight:
        result.prepareStraight (x[k], y[k], endX, endY);
        break;
    case EnvelopeSegment::Shape::quadratic:
        result.prepareQuadratic (x[k], y[k], c1x[k], c1y[k], endX, endY);
        break;
    case EnvelopeSegment::Shape::cubic:
        result.prepareCubic (x[k], y[k], c1x[k], c1y[k], c2x[k], c2y[k], endX, endY);
        break;
    }
    return result;
}
