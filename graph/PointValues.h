#pragma once

// One point's values as its parameters hold them (normalised 0..1), used when points move between slots.
struct PointValues
{
    float x = 1.0f, y = 1.0f;
    float curve1X = 1.0f, curve1Y = 1.0f;
    float curve2X = 1.0f, curve2Y = 1.0f;
    bool enabled = false;
    int curveType = 0; // 0 straight, 1 quadratic, 2 cubic
};
