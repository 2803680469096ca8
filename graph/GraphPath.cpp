#include "graph/Graph.h"

#include "graph/UiScale.h"

namespace
{
// Where the last segment's control points rest, measured from the right edge (not from the handle size).
constexpr int restingRightInset = 26;
// The dashed lines from the cubic segments' control points to their ends.
constexpr float dashLength = 1.0f, dashGap = 8.0f, handleLineThickness = 1.0f;
} // namespace

juce::Point<float> Graph::centreOf (const juce::Component& component) const
{
    return component.getBounds().toFloat().getCentre();
}

juce::Point<float> Graph::wrapPoint() const
{
    const auto& first = points.front()->node;
    return {(float)(getWidth() - handleSize) + (float)first.getWidth() / 2.0f,
            (float)first.getY() + (float)first.getWidth() / 2.0f};
}

void Graph::setDefaultCurves()
{
    curvesNeedResting = false;
    if (points.empty())
        return;

    const auto count = (int)points.size();
    for (int slot = 0; slot < count; ++slot)
    {
        auto& state = *points[(size_t)slot];
        const auto corner = state.node.getPosition();
        const auto next = slot + 1 < count && points[(size_t)slot + 1]->node.isEnabledPoint()
                              ? points[(size_t)slot + 1]->node.getPosition()
                              : juce::Point<int> (getWidth() - UiScale::pixels (restingRightInset, uiScale),
                                                  points.front()->node.getY());

        const auto top = juce::jmin (corner.y, next.y), bottom = juce::jmax (corner.y, next.y);
        const juce::Point<int> resting (corner.x + (next.x - corner.x) / 2, top + (bottom - top) / 2);

        for (auto* curve : {&state.curve1, &state.curve2})
        {
            curve->restingPlace = resting;
            if (!curve->isActive())
                curve->repositionComponent();
        }
    }
}

void Graph::addSegment (juce::Path& target, int slot, juce::Point<float> to)
{
    const auto& state = *points[(size_t)slot];
    const auto type = state.curve1.getCurveType();
    if (type == 1)
    {
        target.quadraticTo (centreOf (state.curve1), to);
    }
    else if (type == 2)
    {
        const auto control1 = centreOf (state.curve1), control2 = centreOf (state.curve2);
        nextHandleLines.emplace_back (control1, target.getCurrentPosition());
        nextHandleLines.emplace_back (control2, to);
        target.cubicTo (control1, control2, to);
    }
    else
    {
        target.lineTo (to);
    }
}

void Graph::calculatePath()
{
    // Built beside the current path and lines, whose storage is reused from frame to frame, so that an
    // unchanged envelope costs no drawing.
    nextPath.clear();
    nextHandleLines.clear();

    if (!points.empty())
    {
        nextPath.startNewSubPath (centreOf (points.front()->node));
        const auto count = (int)points.size();
        bool closed = false;
        for (int slot = 1; slot < count && !closed; ++slot)
        {
            const auto& previous = points[(size_t)slot - 1]->node;
            if (points[(size_t)slot]->node.isEnabledPoint() && previous.isEnabledPoint())
            {
                addSegment (nextPath, slot - 1, centreOf (points[(size_t)slot]->node));
            }
            else
            {
                if (previous.isEnabledPoint())
                    addSegment (nextPath, slot - 1, wrapPoint());
                closed = true;
            }
        }

        if (!closed && points.back()->node.isEnabledPoint())
            addSegment (nextPath, count - 1, wrapPoint());
    }

    if (nextPath != path)
    {
        path.swapWithPath (nextPath);
        pathMaskDirty = true;
        repaintNeeded = true;
    }

    if (nextHandleLines != handleLines)
    {
        handleLines.swap (nextHandleLines);
        dashHandleLines();
        layerDirty = linesDirty = true;
        repaintNeeded = true;
    }
}

void Graph::dashHandleLines()
{
    // Each line is dashed from its own start, from a copy: the lines stay plain for the next comparison.
    const float dashes[] = {dashLength * uiScale, dashGap * uiScale};
    const juce::PathStrokeType dashStroke (handleLineThickness * uiScale, juce::PathStrokeType::mitered,
                                           juce::PathStrokeType::butt);
    dashedHandleLines.clear();
    for (const auto& line : handleLines)
    {
        juce::Path single, dashed;
        single.startNewSubPath (line.getStart());
        single.lineTo (line.getEnd());
        dashStroke.createDashedStroke (dashed, single, dashes, 2);
        dashedHandleLines.addPath (dashed);
    }
}
