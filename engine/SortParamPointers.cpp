#include "engine/PluginProcessor.h"

namespace
{
// A point field is written the way the editor writes it: the normalised value, then a notification so
// the tree, the host and the graph learn of the change.
void setField (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    parameter->setValue (normalisedValue);
    parameter->sendValueChangedMessageToListeners (normalisedValue);
}

float typeOf (const PointParams& point)
{
    return point.cType->convertFrom0to1 (point.cType->getValue());
}

void setType (const PointParams& point, float type)
{
    setField (point.cType, type / 2.0f);
}

// Everything read from one pair before it is changed.
struct PointSnapshot
{
    float nodeX, nodeY, cve1X, cve1Y, cve2X, cve2Y, en, type;
};

PointSnapshot snapshotOf (const PointParams& point)
{
    return {point.nodeX->getValue(), point.nodeY->getValue(), point.cve1X->getValue(),
            point.cve1Y->getValue(), point.cve2X->getValue(), point.cve2Y->getValue(),
            point.en->getValue(),    typeOf (point)};
}

void exchangeFully (const PointParams& first, const PointParams& second, const PointSnapshot& a,
                    const PointSnapshot& b)
{
    setField (first.nodeX, b.nodeX);
    setField (second.nodeX, a.nodeX);
    setField (first.nodeY, b.nodeY);
    setField (second.nodeY, a.nodeY);
    setField (first.cve1X, b.cve1X);
    setField (second.cve1X, a.cve1X);
    setField (first.cve1Y, b.cve1Y);
    setField (second.cve1Y, a.cve1Y);
    setField (first.cve2X, b.cve2X);
    setField (second.cve2X, a.cve2X);
    setField (first.cve2Y, b.cve2Y);
    setField (second.cve2Y, a.cve2Y);
    setField (first.en, b.en != 0.0f ? 1.0f : 0.0f);
    setField (second.en, a.en != 0.0f ? 1.0f : 0.0f);
    setType (first, b.type);
    setType (second, a.type);
}

// Pulls the control points of a curved segment back onto its start node when the node has moved past them.
void keepControlsRightOf (const PointParams& point, const PointSnapshot& a)
{
    if (a.nodeX > a.cve1X && a.type > 0.0f)
        setField (point.cve1X, a.nodeX);
    if (a.nodeX > a.cve2X && a.type > 1.0f)
        setField (point.cve2X, a.nodeX);
}

void clampControl (juce::RangedAudioParameter* control, float nodeX, float next)
{
    if (nodeX > control->getValue())
        setField (control, nodeX);
    else if (control->getValue() > next)
        setField (control, next);
}
} // namespace

void HalvexAudioProcessor::sortParamPointers (bool dragging)
{
    const auto& p = sortingPoints;
    if (p.empty() || p[0].en == nullptr)
        return;
    const auto lastPair = (int)p.size() - 1;

    // The cycle always starts with an enabled point at X = 0.
    if (p[0].en->getValue() == 0.0f)
    {
        setField (p[0].en, 1.0f);
        setField (p[0].nodeX, 0.0f);
    }
    if (p[0].nodeX->getValue() != 0.0f)
        setField (p[0].nodeX, 0.0f);

    // Bubble pass, rescanning after every exchange. A rescan resumes at the pair (1, 2): point 0 sits at
    // X = 0 and is enabled, so the pair (0, 1) never needs an exchange again.
    for (int i = 0; i < lastPair; ++i)
    {
        const auto& first = p[(size_t)i];
        const auto& second = p[(size_t)i + 1];
        const auto a = snapshotOf (first);
        const auto b = snapshotOf (second);

        const bool emptySlotBeforePoint = a.en == 0.0f && b.en != 0.0f;
        const bool outOfOrder = a.en != 0.0f && b.en != 0.0f && a.nodeX > b.nodeX;

        if (emptySlotBeforePoint || outOfOrder)
        {
            // While a handle is dragged only the positions swap, so the point under the mouse keeps its
            // slot. An empty slot before a point cannot be repaired by swapping positions alone, so that
            // pair is always exchanged in full; otherwise the rescan would find it again forever.
            if (dragging && outOfOrder)
            {
                setField (first.nodeX, b.nodeX);
                setField (second.nodeX, a.nodeX);
                keepControlsRightOf (first, a);
                if (a.cve1X > b.nodeX && a.type > 0.0f)
                    setField (first.cve1X, b.nodeX);
                if (a.cve2X > b.nodeX && a.type > 1.0f)
                    setField (first.cve2X, b.nodeX);
            }
            else
            {
                exchangeFully (first, second, a, b);
            }

            i = 0;
            continue;
        }

        if (a.en != 0.0f && b.en == 0.0f)
            keepControlsRightOf (first, a);
    }

    // Keep every curve's control points within its own segment (the last one ends at 1).
    for (int i = 0; i < lastPair; ++i)
    {
        const auto& point = p[(size_t)i];
        if (point.en->getValue() == 0.0f)
            continue;

        const auto& following = p[(size_t)i + 1];
        const auto next = following.en->getValue() != 0.0f ? following.nodeX->getValue() : 1.0f;
        const auto nodeX = point.nodeX->getValue();

        clampControl (point.cve1X, nodeX, next);
        clampControl (point.cve2X, nodeX, next);
    }
}
