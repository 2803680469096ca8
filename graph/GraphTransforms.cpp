#include "graph/Graph.h"

#include "engine/PluginProcessor.h"

#include <algorithm>

// The whole-envelope rewrites of the transform buttons. Each is one named undo step and holds the audio off
// the points while it writes them.

namespace
{
// What an unused slot holds.
constexpr PointValues emptySlot{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, false, 0};

float doubled (float x)
{
    return (float)juce::jlimit (0.0, 1.0, (double)x * 2.0);
}
} // namespace

void Graph::writeAllSlots (const std::vector<PointValues>& records)
{
    for (size_t slot = 0; slot < points.size(); ++slot)
        points[slot]->resetParamValues (slot < records.size() ? records[slot] : emptySlot);
    clearSelection();
}

void Graph::halveGraph()
{
    const auto enabledCount = std::count_if (points.begin(), points.end(),
                                             [] (const auto& state) { return state->node.isEnabledPoint(); });
    // Both copies whole or nothing: a second copy cut short would end in one straight ramp to the cycle's
    // end, an envelope the user never drew.
    if (2 * enabledCount > (long)points.size())
    {
        if (showMessage != nullptr)
            showMessage ("Envelope Too Long",
                         "Repeating this envelope twice would take " + juce::String (2 * enabledCount) +
                             " points; an envelope holds at most " + juce::String (points.size()) +
                             ". Delete points until at most " + juce::String (points.size() / 2) +
                             " are left, then try again.");
        return;
    }

    const ScopedGraphRewrite rewrite (processor);
    processor.beginEditTransaction ("Graph Halved");

    // The envelope twice in one cycle: every point at half its time, then again half a cycle later.
    std::vector<PointValues> first, second;
    for (const auto& state : points)
    {
        if (!state->node.isEnabledPoint())
            continue;

        auto values = state->getValues();
        values.x *= 0.5f;
        values.curve1X *= 0.5f;
        values.curve2X *= 0.5f;
        first.push_back (values);

        values.x += 0.5f;
        values.curve1X += 0.5f;
        values.curve2X += 0.5f;
        second.push_back (values);
    }
    first.insert (first.end(), second.begin(), second.end());
    writeAllSlots (first);
}

void Graph::doubleGraph()
{
    const ScopedGraphRewrite rewrite (processor);
    processor.beginEditTransaction ("Graph Doubled");

    // The first half stretched over the whole cycle; the second half is dropped.
    std::vector<PointValues> records;
    for (const auto& state : points)
    {
        auto values = state->getValues();
        if (!((double)values.x * 2.0 <= 1.0) || !values.enabled)
            continue;

        values.x = doubled (values.x);
        values.curve1X = doubled (values.curve1X);
        values.curve2X = doubled (values.curve2X);
        // A point at the very end starts the closing segment, which is straight.
        if (values.x >= 1.0f)
            values.curveType = 0;
        records.push_back (values);
    }
    writeAllSlots (records);
}

void Graph::clearGraph()
{
    const ScopedGraphRewrite rewrite (processor);
    processor.beginEditTransaction ("Graph Cleared");

    // One point at half height: a flat envelope.
    writeAllSlots ({{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, true, 0}});
    processor.sortParamPointers (false);
}
