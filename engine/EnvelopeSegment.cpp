#include "engine/EnvelopeSegment.h"

namespace
{
constexpr int curveSamples = EnvelopeSegment::curveSamples;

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
