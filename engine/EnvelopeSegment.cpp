#include "engine/EnvelopeSegment.h"

#include <juce_core/juce_core.h>

#include <algorithm>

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

inline __attribute__ ((always_inline)) void
EnvelopeSegment::valuesInPasses (const float* x, float* values, int n, Search& search) const noexcept
{
    jassert (n <= maxRun);
    if (shape == Shape::straight)
    {
        for (int j = 0; j < n; ++j)
            values[j] = y0 + (x[j] - x0) * slope;
        return;
    }

    float u[maxRun], s[maxRun];
    for (int j = 0; j < n; ++j)
        u[j] = (x[j] - x0) / width;

    // Positions outside 0..1 take the end heights and leave the search alone, as in curveValueAt; their
    // interpolation below runs on a parameter of 0 and is discarded.
    for (int j = 0; j < n;)
    {
        const auto first = u[j];
        if (!(first >= 0.0f && first <= 1.0f))
        {
            s[j++] = 0.0f;
            continue;
        }

        // The sample that decides for the first position, found as inverseOfSampledX finds it.
        auto k = first >= search.u ? search.sample : 0;
        while (k < curveSamples && !(sampledX[k] >= first))
            ++k;
        search.u = first;
        search.sample = k;
        if (k == curveSamples)
        {
            s[j++] = 1.0f;
            continue;
        }

        // The positions after it that reach no further than that sample (nor beyond 1) resume the search
        // there and find the same sample: a run, as the positions never decrease.
        const auto reach = std::min (sampledX[k], 1.0f);
        auto end = j + 1;
        for (int m = j + 1; m < n; ++m)
            end += u[m] <= reach ? 1 : 0;

        const auto sampleX = sampledX[k], sampleS = sampleParameters[k], slopeK = inverseSlope[k];
        const auto previousS = k > 0 ? sampleParameters[k - 1] : 0.0f;
        const auto previousX = k > 0 ? sampledX[k - 1] : 0.0f;
        for (int m = j; m < end; ++m)
            s[m] = u[m] == sampleX ? sampleS : previousS + (u[m] - previousX) * slopeK;

        search.u = u[end - 1];
        j = end;
    }

    // On a copy, which the stores to values cannot change: the passes then run on whole vectors.
    const auto segment = *this;
    const auto start = y0, end = y1;
    if (shape == Shape::quadratic)
        for (int j = 0; j < n; ++j)
            values[j] = u[j] < 0.0f ? start : (u[j] > 1.0f ? end : segment.quadraticHeightAt (s[j]));
    else
        for (int j = 0; j < n; ++j)
            values[j] = u[j] < 0.0f ? start : (u[j] > 1.0f ? end : segment.cubicHeightAt (s[j]));
}

struct EnvelopeSegment::Passes
{
    static inline __attribute__ ((always_inline)) void run (const EnvelopeSegment* segment, const float* x,
                                                            float* values, int n, Search* search) noexcept
    {
        segment->valuesInPasses (x, values, n, *search);
    }
};

void EnvelopeSegment::valuesAt (const float* x, float* values, int n, Search& search) const noexcept
{
    ProcessorFeatures::runWidest<Passes> (this, x, values, n, &search);
}
