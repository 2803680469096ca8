#pragma once

#include "graph/CurvePoint.h"
#include "graph/GraphPoint.h"
#include "graph/PointValues.h"

// The three handles of one graph point: its node and the two control points of the segment leaving it.
struct GraphState
{
    GraphState (HalvexAudioProcessor& processor, HandleDragListener& dragListener, int handleSize,
                bool isFirstPoint);

    // The point's values as its parameters hold them; a missing parameter reads as 1.
    PointValues getValues() const;
    // Rewrites the whole point, each value as a complete host gesture.
    void resetParamValues (const PointValues& values);
    // Sizes all three handles for the window's scale.
    void setUiScale (float scale);

    GraphPoint node;
    CurvePoint curve1, curve2;
};
