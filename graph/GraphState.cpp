#include "graph/GraphState.h"

GraphState::GraphState (HalvexAudioProcessor& processor, HandleDragListener& dragListener, int handleSize,
                        bool isFirstPoint)
    : node (processor, dragListener, handleSize, isFirstPoint),
      curve1 (processor, dragListener, handleSize, 1), curve2 (processor, dragListener, handleSize, 2)
{
}

void GraphState::setUiScale (float scale)
{
    node.setUiScale (scale);
    curve1.setUiScale (scale);
    curve2.setUiScale (scale);
}

PointValues GraphState::getValues() const
{
    // Positional, so the order must match the fields of PointValues.
    return {node.getXValue(),   node.getYValue(),   curve1.getXValue(),    curve1.getYValue(),
            curve2.getXValue(), curve2.getYValue(), node.isEnabledPoint(), curve1.getCurveType()};
}

void GraphState::resetParamValues (const PointValues& values)
{
    node.writeValuesAsCompleteGesture (values.x, values.y, values.enabled);
    curve1.writeValuesAsCompleteGesture (values.curve1X, values.curve1Y);
    curve2.writeValuesAsCompleteGesture (values.curve2X, values.curve2Y);
    // The type last, once both control points are where the segment needs them.
    curve2.setCurveTypeAsCompleteGesture (values.curveType);
    // Both control points are placed again, since their earlier writes ran under the old curve
    // type.
    curve2.repositionComponent();
    curve1.repositionComponent();
}
