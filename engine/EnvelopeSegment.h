#pragma once

// One segment of the envelope, from its start point to the next point (or to the end of the cycle), ready
// to be evaluated at any x. Everything that depends on the segment alone (the slope of a line, the sampled
// x axis of a curve) is worked out once in prepare, so evaluating a segment many times costs little. Both
// the live evaluator and the audio thread's cursor go through this code, so they agree bit for bit.
struct EnvelopeSegment
{
    enum class Shape
    {
        straight,
        quadratic,
        cubic
    };

    static constexpr int curveSamples = 10;

    // The shape follows the start point's type: 0 or less straight, up to 1 quadratic, above 1 cubic.
    static Shape shapeOf (float type) noexcept
    {
        return type <= 0.0f ? Shape::straight : (type <= 1.0f ? Shape::quadratic : Shape::cubic);
    }

    void prepareStraight (float startX, float startY, float endX, float endY) noexcept;
    void prepareQuadratic (float startX, float startY, float cx, float cy, float endX, float endY) noexcept;
    void prepareCubic (float startX, float startY, float c1x, float c1y, float c2x, float c2y, float endX,
                       float endY) noexcept;

    // Where the last inversion of a curve's x axis stopped. As x only grows between evaluations, the next
    // inversion can start there instead of at the first sample.
    struct Search
    {
        int sample = 0;
        float u = 0.0f;
    };

    float valueAt (float x) const noexcept
    {
        Search search;
        return valueAt (x, search);
    }

    // The same value, resuming the inversion where `search` says; any x may follow any other.
    float valueAt (float x, Search& search) const noexcept
    {
        if (shape == Shape::straight)
            return y0 + (x - x0) * slope;
        return curveValueAt (x, search);
    }

    Shape shape = Shape::straight;
    float x0 = 0.0f, y0 = 0.0f, y1 = 0.0f;
    float slope = 0.0f;           // straight lines
    float width = 1.0f;           // curves: the segment's extent in x
    float c1y = 0.0f, c2y = 0.0f; // curves: the control heights
    float sampledX[curveSamples] = {};

    // For each sample k, the rise of the parameter over the rise of x from the sample before (from (0, 0)
    // for the first): what the inversion interpolates with, worked out once per segment.
    float inverseSlope[curveSamples] = {};

private:
    void prepareInverseSlopes() noexcept;
    float inverseOfSampledX (float u, Search& search) const noexcept;
    float curveValueAt (float x, Search& search) const noexcept;
};

// The envelope at x, walking the points from the start as the evaluator is defined: points are read
// through `points`, which offers nodeX (k), nodeY (k), enabled (k) (true only for exactly 1), count() and
// segment (k, endX, endY), the prepared segment starting at point k.
template <typename PointSource>
float walkEnvelope (const PointSource& points, float x)
{
    const auto n = points.count();
    if (n == 0)
        return 0.0f;

    if (points.nodeX (0) >= x)
        return points.nodeY (0);

    // A flag that is not exactly 1 ends the enabled prefix.
    auto last = n - 1;
    for (decltype (last) k = 1; k < n; ++k)
    {
        if (!points.enabled (k))
        {
            last = k - 1;
            break;
        }

        const auto nodeX = points.nodeX (k);
        if (nodeX == x)
            return points.nodeY (k);

        if (points.nodeX (k - 1) < x && x < nodeX)
            return points.segment (k - 1, nodeX, points.nodeY (k)).valueAt (x);
    }

    // The closing segment runs from the last enabled point to the end of the cycle, where it meets the
    // value the cycle starts with.
    const auto lastX = points.nodeX (last);
    if (lastX == x)
        return points.nodeY (last);

    if (!(x > lastX))
        return 0.0f;

    return points.segment (last, 1.0f, points.nodeY (0)).valueAt (x);
}
