#include "graph/Graph.h"

#include "graph/UiScale.h"

#include <cmath>

namespace
{
// Where the last segment's control points rest, measured from the right edge (not from the handle size).
constexpr int restingRightInset = 26;
// The dashed lines from the cubic segments' control points to their ends.
constexpr float dashLength = 1.0f, dashGap = 8.0f;
} // namespace

juce::Point<float> Graph::centreOf (const juce::Component& component) const
{
    return component.getBounds().toFloat().getCentre();
}

// The end of the cycle, at the first node's height so that the envelope finishes at the level
// where it starts. With a graph 600 wide, a handle size of 28 and a first node 28 wide at y 100,
// this is (586, 114).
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
    KeptStroke::Piece segment;
    segment.start = target.getCurrentPosition();
    segment.end = to;
    const auto type = state.curve1.getCurveType();
    segment.type = type == 1 || type == 2 ? type : 0;
    if (segment.type >= 1)
        segment.control1 = centreOf (state.curve1);
    if (segment.type == 2)
    {
        segment.control2 = centreOf (state.curve2);
        nextHandleLines.push_back ({segment.control1, {}, {}, segment.start, 0});
        nextHandleLines.push_back ({segment.control2, {}, {}, segment.end, 0});
    }
    segment.appendTo (target);
    nextSegments.push_back (segment);
}

void Graph::calculatePath()
{
    // Built beside the current path and lines, whose storage is reused from frame to frame, so that an
    // unchanged envelope costs no drawing.
    nextPath.clear();
    nextSegments.clear();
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

    // Only the strips round what moved are painted again: while a point is dragged, its two segments.
    if (nextSegments != segments || nextPath.isEmpty() != path.isEmpty())
    {
        editedSinceFrame = true;
        repaintSpans (KeptStroke::changedSpans (segments, nextSegments, KeptStroke::Kind::joined,
                                                outline.reachOf (visualiser.pathStroke())));
        segments.swap (nextSegments);
        path.swapWithPath (nextPath);
    }

    if (nextHandleLines != handleLines)
    {
        editedSinceFrame = true;
        repaintSpans (KeptStroke::changedSpans (handleLines, nextHandleLines, KeptStroke::Kind::separate,
                                                handleLinePicture.reachOf (handleLineStroke())));
        handleLines.swap (nextHandleLines);
    }
}

void Graph::repaintSpans (const std::optional<std::vector<juce::Range<float>>>& spans)
{
    if (!spans.has_value())
    {
        repaintNeeded = true;
        return;
    }

    for (const auto& span : *spans)
    {
        const auto left = (int)std::floor (span.getStart()), right = (int)std::ceil (span.getEnd());
        repaintArea.add (
            juce::Rectangle<int> (left, 0, right - left, getHeight()).getIntersection (getLocalBounds()));
    }
}

juce::PathStrokeType Graph::handleLineStroke() const
{
    return juce::PathStrokeType (dashedLineWidth * uiScale);
}

void Graph::dashHandleLine (juce::Path& target, const KeptStroke::Piece& line) const
{
    // Each line is dashed from its own start.
    const float dashes[] = {dashLength * uiScale, dashGap * uiScale};
    const juce::PathStrokeType dashStroke (dashedLineWidth * uiScale, juce::PathStrokeType::mitered,
                                           juce::PathStrokeType::butt);
    juce::Path single, dashed;
    single.startNewSubPath (line.start);
    single.lineTo (line.end);
    dashStroke.createDashedStroke (dashed, single, dashes, 2);
    target.addPath (dashed);
}
