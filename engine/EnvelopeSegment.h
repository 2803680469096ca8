#pragma once

#include "engine/ProcessorFeatures.h"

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

    // The curve parameter at each sample; the walk starts from (0, 0) before the first of them.
    static constexpr float sampleParameters[curveSamples] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
                                                             0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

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

    // valueAt (x[j], search) for j = 0 .. n - 1, in that order, into values[j], for positions that never
    // decrease (n at most maxRun). The work runs in passes over the whole run: as the positions only grow,
    // the inversion's search finds the same sample for a whole stretch of them at once.
    static constexpr int maxRun = 64;
    void valuesAt (const float* x, float* values, int n, Search& search) const noexcept;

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
    // valuesAt's passes, run through ProcessorFeatures::runWidest, which gives the same values to the bit
    // on every processor: the MIDI controllers sent from the envelope must not depend on it.
    struct Passes;
    void valuesInPasses (const float* x, float* values, int n, Search& search) const noexcept;

    void prepareInverseSlopes() noexcept;
    float inverseOfSampledX (float u, Search& search) const noexcept;
    float curveValueAt (float x, Search& search) const noexcept;
    // The curve's height at parameter s, interpolated repeatedly between its heights.
    float quadraticHeightAt (float s) const noexcept;
    float cubicHeightAt (float s) const noexcept;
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

// Finds the curve parameter whose x is u, given the curve's x at each sample parameter: the first sample
// at or beyond u decides. The first crossing wins, so a curve whose controls leave the segment still yields
// a value. When no sample reaches u (only possible with non-finite values) the end of the curve is used.
//
// No sample before the one that decided for an earlier, smaller u can decide for this one (each of them
// lies below that u), so for a u no smaller than the last the search resumes there.
inline float EnvelopeSegment::inverseOfSampledX (float u, Search& search) const noexcept
{
    auto k = u >= search.u ? search.sample : 0;
    search.u = u;

    for (; k < curveSamples; ++k)
    {
        const auto sampleX = sampledX[k];
        if (sampleX >= u)
        {
            search.sample = k;
            if (sampleX == u)
                return sampleParameters[k];

            const auto previousS = k > 0 ? sampleParameters[k - 1] : 0.0f;
            const auto previousX = k > 0 ? sampledX[k - 1] : 0.0f;
            return previousS + (u - previousX) * inverseSlope[k];
        }
    }

    search.sample = curveSamples;
    return 1.0f;
}

inline float EnvelopeSegment::curveValueAt (float x, Search& search) const noexcept
{
    // The position inside the segment; the x axis is inverted by the sampled table, then the heights are
    // interpolated repeatedly at the parameter found.
    const auto u = (x - x0) / width;
    if (u < 0.0f)
        return y0;
    if (u > 1.0f)
        return y1;

    const auto s = inverseOfSampledX (u, search);

    return shape == Shape::quadratic ? quadraticHeightAt (s) : cubicHeightAt (s);
}

inline float EnvelopeSegment::quadraticHeightAt (float s) const noexcept
{
    const auto a = y0 + s * (c1y - y0);
    const auto b = c1y + s * (y1 - c1y);
    return a + s * (b - a);
}

inline float EnvelopeSegment::cubicHeightAt (float s) const noexcept
{
    const auto p01 = y0 + s * (c1y - y0);
    const auto p12 = c1y + s * (c2y - c1y);
    const auto p23 = c2y + s * (y1 - c2y);
    const auto q0 = p01 + s * (p12 - p01);
    const auto q1 = p12 + s * (p23 - p12);
    return q0 + s * (q1 - q0);
}
