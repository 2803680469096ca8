#include "graph/Graph.h"

#include "engine/ParameterIds.h"

// What the graph does while the user drags one of its handles: the rest of a selection moves with it, and
// the readout beside it says where it is.

void Graph::forEachSelected (const std::function<void (GraphHandle&)>& action)
{
    for (auto* node : selectedPoints)
        action (*node);
    for (auto* curve : selectedCurves)
        action (*curve);
}

void Graph::handleDragStarted (GraphHandle& handle)
{
    wakeFrames();
    // Every selected handle moves from where it was when the drag began.
    if (handle.selected)
    {
        syncSelectionFlags();
        forEachSelected (
            [] (GraphHandle& member)
            {
                member.groupOrigin = member.getPosition();
                member.movedInGroup = false;
                member.setGesture (true);
            });
        handle.movedInGroup = true;
    }
    showReadout (handle);
}

void Graph::handleDragged (GraphHandle& handle)
{
    wakeFrames();
    if (handle.selected && handle.movedInGroup)
        moveSelection (handle);
    showReadout (handle);
}

void Graph::handleDragEnded (GraphHandle& handle)
{
    wakeFrames();
    if (handle.selected)
        forEachSelected ([] (GraphHandle& member) { member.setGesture (false); });
    readout.setVisible (false);
}

void Graph::moveSelection (GraphHandle& dragged)
{
    const auto delta = dragged.groupDelta;
    forEachSelected (
        [&dragged, delta] (GraphHandle& member)
        {
            if (&member == &dragged)
                return;
            auto corner = member.groupOrigin + delta;
            if (auto* node = dynamic_cast<GraphPoint*> (&member); node != nullptr && node->isFirst)
                corner.x = 0;
            member.moveWithin ({corner.x, corner.y, member.getWidth(), member.getHeight()});
            // Written from where the graph let the handle go, so every handle stays inside it.
            member.writeCorner (member.getPosition(), true);
        });
}

void Graph::showReadout (GraphHandle& handle)
{
    const auto value = [this] (const char* parameterId)
    {
        auto* parameter = parameters.getParameter (parameterId);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    };

    PositionReadout::Cycle cycle;
    cycle.synced = value (ParameterIds::syncEnable) != 0.0f;
    cycle.syncIndex = juce::roundToInt (value (ParameterIds::sync));
    cycle.timeMs = value (ParameterIds::time);

    readout.showBeside (PositionReadout::describe (handle.getXValue(), handle.getYValue(), cycle),
                        handle.getBounds(), getLocalBounds());
}
