#include "engine/EnvelopeSegment.h"

namespace
{
constexpr int curveSamples = EnvelopeSegment::curveSamples;

// The curve parameter at each sample; the walk starts from (0, 0) before the first of them.
constexpr float sampleParameters[curveSamples] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// Quadratic X(s) = 2 s (1 - s) c + s^2 written as p c + q at each sample.
constexpr double quadraticP[curveSamples] = {0.18, 0.32, 0.42, 0.48, 0.5, 0.48, 0.42, 0.32, 0.18, 0.0};
constexpr double quadraticQ[curveSamples] = {0.01, 0.04, 0.09, 0.16, 0.25, 0.36, 0.49, 0.64, 0.81, 1.0};

// Cubic X(s) = 3 s (1 - s)^2 a + 3 s^2 (1 - s) b + s^3 written as p a + q b + r at each sample.
constexpr float cubicP[curveSamples] = {0.243f, 0.384f, 0.441f, 0.432f, 0.375f,
                                        0.288f, 0.189f, 0.096f, 0.027f, 0.0f};
constexpr float cubicQ[curveSamples] = {0.027f, 0.096f, 0.189f, 0.288f, 0.375f,
                                        0.432f, 0.441f, 0.384f, 0.243f, 0.0f};
constexpr float cubicR[curveSamples] = {0.001f, 0.008f, 0.027f, 0.064f, 0.125f,
                                        0.216f, 0.343f, 0.512f, 0.729f, 1.0f};

} // namespace

void EnvelopeSegment::prepareStraight (float startX, float startY, float endX, float endY) noexcept
{
    shape = Shape::straight;
    x0 = startX;
    y0 = startY;
    y1 = endY;
    slope = (endY - startY) / (endX - startX);
}

void EnvelopeSegment::prepareQuadratic (float startX, float startY, float cx, float cy, float endX,
                                        float endY) noexcept
{
    shape = Shape::quadratic;
    x0 = startX;
    y0 = startY;
    y1 = endY;
    c1y = cy;
    width = endX - startX;

    const auto c = (cx - startX) / width;
    for (int k = 0; k < curveSamples; ++k)
        sampledX[k] = (float)(quadraticP[k] * (double)c + quadraticQ[k]);
    prepareInverseSlopes();
}

void EnvelopeSegment::prepareCubic (float startX, float startY, float c1x, float controlY1, float c2x,
                                    float controlY2, float endX, float endY) noexcept
{
    shape = Shape::cubic;
    x0 = startX;
    y0 = startY;
    y1 = endY;
    c1y = controlY1;
    c2y = controlY2;
    width = endX - startX;

    const auto a = (c1x - startX) / width;
    const auto b = (c2x - startX) / width;
    for (int k = 0; k < curveSamples; ++k)
        sampledX[k] = cubicP[k] * a + cubicQ[k] * b + cubicR[k];
    prepareInverseSlopes();
}

void EnvelopeSegment::prepareInverseSlopes() noexcept
{
    auto previousS = 0.0f, previousX = 0.0f;
    for (int k = 0; k < curveSamples; ++k)
    {
        inverseSlope[k] = (sampleParameters[k] - previousS) / (sampledX[k] - previousX);
        previousS = sampleParameters[k];
        previousX = sampledX[k];
    }
}

// Finds the curve parameter whose x is u, given the curve's x at each sample parameter: the first sample
// at or beyond u decides. The first crossing wins, so a curve whose controls leave the segment still yields
// a value. When no sample reaches u (only possible with non-finite values) the end of the curve is used.
//
// No sample before the one that decided for an earlier, smaller u can decide for this one (each of them
// lies below that u), so for a u no smaller than the last the search resumes there.
float EnvelopeSegment::inverseOfSampledX (float u, Search& search) const noexcept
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

float EnvelopeSegment::curveValueAt (float x, Search& search) const noexcept
{
    // The position inside the segment; the x axis is inverted by the sampled table, then the heights are
    // interpolated repeatedly at the parameter found.
    const auto u = (x - x0) / width;
    if (u < 0.0f)
        return y0;
    if (u > 1.0f)
        return y1;

    const auto s = inverseOfSampledX (u, search);

    if (shape == Shape::quadratic)
    {
        const auto a = y0 + s * (c1y - y0);
        const auto b = c1y + s * (y1 - c1y);
        return a + s * (b - a);
    }

    const auto p01 = y0 + s * (c1y - y0);
    const auto p12 = c1y + s * (c2y - c1y);
    const auto p23 = c2y + s * (y1 - c2y);
    const auto q0 = p01 + s * (p12 - p01);
    const auto q1 = p12 + s * (p23 - p12);
    return q0 + s * (q1 - q0);
}
