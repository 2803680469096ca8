#pragma once

#include "engine/PointParams.h"

#include <vector>

// Turns the drawn points into the envelope value at any position of the cycle. It reads the point
// parameters live (no copy), so it always sees what the editor wrote last; the points are expected in
// the order the processor's sorting keeps them: enabled points first, ordered by X.
class ModulationCalculator
{
public:
    explicit ModulationCalculator (const std::vector<PointParams>& points);

    // The envelope at cycle position x (0 <= x < 1, or exactly 1 at the end of a one-shot cycle).
    // Returns 0 while the points are not bound yet.
    float getAmp (float x) const;

    // Curves from (x0, y0) to (x1, y1); the x axis is inverted by sampling the curve ten times and
    // interpolating linearly, then the y curve is evaluated at the parameter found.
    static float quadraticBezierCurve (float x0, float y0, float cx, float cy, float x1, float y1, float x);
    static float cubicBezierCurve (float x0, float y0, float c1x, float c1y, float c2x, float c2y, float x1,
                                   float y1, float x);

private:
    const std::vector<PointParams>* points;
};
