#pragma once

#include "engine/PluginProcessor.h"

// The benchmarks' heaviest envelope: `count` points zig-zagging across the cycle, every segment cubic with
// its control points inside the segment; the other slots off.
inline void drawCubicPoints (HalvexAudioProcessor& processor, int count)
{
    for (int i = 0; i < 100; ++i)
    {
        const auto x = (float)i / (float)count, next = (float)(i + 1) / (float)count;
        const auto set = [&] (const char* field, float value)
        {
            auto* parameter = processor.parameters.getParameter (juce::String (i) + field);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };
        set ("en", i < count ? 1.0f : 0.0f);
        set ("nodeX", x);
        set ("nodeY", i % 2 == 0 ? 0.15f : 0.85f);
        set ("cve1X", x + (next - x) / 3.0f);
        set ("cve1Y", 0.95f);
        set ("cve2X", x + 2.0f * (next - x) / 3.0f);
        set ("cve2Y", 0.05f);
        set ("cType", 2.0f);
    }
}
