#include "graph/Graph.h"

#include "engine/PluginProcessor.h"
#include "graph/GridSnap.h"

#include <algorithm>

namespace
{
template <typename Handle>
bool isAmong (const std::vector<Handle*>& handles, const Handle* handle)
{
    return std::find (handles.begin(), handles.end(), handle) != handles.end();
}
} // namespace

//==============================================================================
void Graph::update()
{
    // Another rewrite of the points is under way; this frame waits for it.
    if (processor.graphRewrites > 0)
        return;

    syncSelectionFlags();

    // Erasing one selected node erases the whole selection.
    const bool selectionErased =
        std::any_of (selectedPoints.begin(), selectedPoints.end(),
                     [] (const GraphPoint* node) { return node->deleteRequest.load(); });
    if (selectionErased)
    {
        // The start point gets no request from its group, but a request on the start point itself
        // still erases the others selected with it.
        for (auto* node : selectedPoints)
            if (!node->isFirst)
                node->deleteRequest = true;
        clearSelection();
    }

    const bool anyRequest = std::any_of (points.begin(), points.end(),
                                         [] (const auto& state) { return state->node.deleteRequest.load(); });
    if (anyRequest)
        deleteRequestedPoints();

    // The exchange clears the flag as it reads it, so one request rests the curves once and not on
    // each later call.
    if (std::exchange (curvesNeedResting, false))
        setDefaultCurves();
    calculatePath();
}

void Graph::syncSelectionFlags()
{
    // A point that went away (undo, a preset, the host) leaves the selection with it.
    const auto gone = [] (const GraphHandle* handle) { return !handle->isVisible(); };
    // Pruned before the flags are compared, so that no hidden handle is marked as selected again
    // below.
    selectedPoints.erase (std::remove_if (selectedPoints.begin(), selectedPoints.end(), gone),
                          selectedPoints.end());
    selectedCurves.erase (std::remove_if (selectedCurves.begin(), selectedCurves.end(), gone),
                          selectedCurves.end());

    for (auto& state : points)
    {
        if (!state->node.isEnabledPoint())
            continue;

        const auto setFlag = [] (GraphHandle& handle, bool isSelected)
        {
            // An unchanged flag must leave groupOrigin alone: a group drag in progress measures
            // its offset from it, and update() can come by in the middle of that drag.
            if (handle.selected == isSelected)
                return;
            handle.selected = isSelected;
            handle.groupOrigin = handle.getPosition();
            handle.movedInGroup = false;
            handle.repaint();
        };
        setFlag (state->node, isAmong (selectedPoints, &state->node));
        setFlag (state->curve1, isAmong (selectedCurves, &state->curve1));
        setFlag (state->curve2, isAmong (selectedCurves, &state->curve2));
    }
}

void Graph::clearSelection()
{
    selectedPoints.clear();
    selectedCurves.clear();
    // Goes through the disabled slots too, which syncSelectionFlags() skips, so no stale flag
    // waits in a slot that is used again later.
    for (auto& state : points)
        for (GraphHandle* handle :
             {(GraphHandle*)&state->node, (GraphHandle*)&state->curve1, (GraphHandle*)&state->curve2})
        {
            if (handle->selected)
                handle->repaint();
            handle->selected = false;
            handle->movedInGroup = false;
        }
}

void Graph::deleteRequestedPoints()
{
    const ScopedGraphRewrite rewrite (processor);

    // The survivors in their order. The start point is never deleted: the cycle has to start somewhere.
    std::vector<PointValues> survivors;
    for (auto& state : points)
    {
        if (!state->node.isEnabledPoint())
            break;
        if (!state->node.deleteRequest || state->node.isFirst)
            survivors.push_back (state->getValues());
    }
    if (survivors.empty())
    {
        // Only when the start point was switched off from outside: the envelope restarts as a flat line.
        auto start = points.front()->getValues();
        start.x = 0.0f;
        start.enabled = true;
        survivors.push_back (start);
    }

    // Survivors are packed to the front and the slots behind them switched off. With A, B, C, D in
    // slots 0 to 3 and B erased, slots 0 to 2 receive A, C, D and slot 3 is disabled.
    for (size_t slot = 0; slot < points.size(); ++slot)
    {
        auto& state = *points[slot];
        if (slot < survivors.size())
        {
            state.resetParamValues (survivors[slot]);
        }
        else
        {
            if (auto* enabled = state.node.getEnabledBinding())
                enabled->setValueAsCompleteGesture (0.0f);
            // update() looks for requests in every slot, used or not, so one left here would set
            // off another deletion on the next call.
            state.node.deleteRequest = false;
        }
    }

    processor.sortParamPointers (false);
    clearSelection();
}

//==============================================================================
int Graph::createPoint (juce::Point<int> position)
{
    const auto enabledCount = std::count_if (points.begin(), points.end(),
                                             [] (const auto& state) { return state->node.isEnabledPoint(); });
    // Every slot is taken: there is no room to move the last point up, and nothing is overwritten.
    if (enabledCount >= (long)points.size() || points.empty())
        return -1;

    const auto width = getWidth() - handleSize, height = getHeight() - handleSize;
    if (width <= 0 || height <= 0)
        return -1;

    const ScopedGraphRewrite rewrite (processor);
    processor.beginEditTransaction ("Point Created");

    // Placed as a drag would place the new node there, on the same grid crossings. Clamped before the
    // search, so that a click at the very left goes after the start point.
    const auto corner = position - juce::Point<int> (handleSize / 2, handleSize / 2);
    const auto values = gridSnap ? GridSnap::snappedValuesOfCorner (corner, {width, height}, gridX, gridY)
                                 : GridSnap::valuesOfCorner (corner, {width, height});
    const auto newX = values.x, newY = values.y;

    std::vector<PointValues> records{{newX, newY, newX, newY, newX, newY, true, 0}};
    int insertion = 0;
    for (int slot = 0; slot < (int)points.size(); ++slot)
    {
        const auto& state = *points[(size_t)slot];
        if (!state.node.isEnabledPoint())
            break;
        if (state.node.getXValue() > newX)
            records.push_back (state.getValues());
        else
            insertion = slot + 1;
    }

    for (size_t i = 0; i < records.size(); ++i)
        points[(size_t)insertion + i]->resetParamValues (records[i]);

    processor.sortParamPointers (false);
    clearSelection();
    calculatePath();
    return insertion;
}

//==============================================================================
void Graph::mouseDown (const juce::MouseEvent& e)
{
    wakeFrames();
    if (pencilMode)
    {
        newPointIndex = createPoint (e.getPosition());
        draggingNewPoint = newPointIndex >= 0;
        if (draggingNewPoint)
        {
            auto& node = points[(size_t)newPointIndex]->node;
            node.beginExternalDrag();
            showReadout (node);
        }
        return;
    }

    mouseDownPosition = e.position;
    selectionRectangle = {};
}

void Graph::mouseDrag (const juce::MouseEvent& e)
{
    wakeFrames();
    if (draggingNewPoint)
    {
        auto& node = points[(size_t)newPointIndex]->node;
        node.externalDrag (e);
        showReadout (node);
        return;
    }
    if (pencilMode)
        return;

    showSelection = true;
    selectionRectangle = juce::Rectangle<float> (mouseDownPosition, e.position);
    selectWithin (selectionRectangle);
    repaint();
}

void Graph::mouseUp (const juce::MouseEvent&)
{
    wakeFrames();
    if (draggingNewPoint)
        points[(size_t)newPointIndex]->node.endExternalDrag();

    showSelection = false;
    draggingNewPoint = false;
    readout.setVisible (false);
    repaint();
}

void Graph::mouseDoubleClick (const juce::MouseEvent& e)
{
    wakeFrames();
    // With the pencil on, the first click of the pair has created the point already.
    if (!pencilMode)
        createPoint (e.getPosition());
}

// Rebuilds both lists from nothing on each drag step, so handles the rectangle has left drop out.
// Only the lists change here; the handles' selected flags follow in syncSelectionFlags().
void Graph::selectWithin (juce::Rectangle<float> area)
{
    selectedPoints.clear();
    selectedCurves.clear();
    // A drag that is exactly horizontal or vertical has no area and so selects nothing.
    if (area.isEmpty())
        return;

    for (auto& state : points)
    {
        if (!state->node.isEnabledPoint())
            continue;
        const auto overlaps = [area] (const juce::Component& handle)
        { return handle.getBounds().toFloat().intersects (area); };

        if (overlaps (state->node))
            selectedPoints.push_back (&state->node);
        for (auto* curve : {&state->curve1, &state->curve2})
            if (curve->isActive() && overlaps (*curve))
                selectedCurves.push_back (curve);
    }
}
