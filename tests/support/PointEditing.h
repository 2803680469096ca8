/*
 * Writes points given in plain units into the processor's parameter slots and reads them back.
 * Writing normalises each value through its parameter's own range and notifies the host, so
 * listeners react as they would to automation. Reading hands back the stored normalised values,
 * with cType alone converted to its plain number.
 */
#pragma once

#include "engine/PluginProcessor.h"

// Test helpers that write graph points the way a host or the editor does: through the parameters.
namespace PointEditing
{
// A default point is an empty slot: en is 0 and all coordinates sit at 1.
struct Point
{
    float en = 0.0f;
    float nodeX = 1.0f, nodeY = 1.0f;
    float cve1X = 1.0f, cve1Y = 1.0f;
    float cve2X = 1.0f, cve2Y = 1.0f;
    int cType = 0;
};

inline void setPlain (juce::RangedAudioParameter* parameter, float plainValue)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

inline void setPoint (HalvexAudioProcessor& processor, int index, const Point& point)
{
    const auto& record = processor.paramPointers[(size_t)index];
    setPlain (record.en, point.en);
    setPlain (record.nodeX, point.nodeX);
    setPlain (record.nodeY, point.nodeY);
    setPlain (record.cve1X, point.cve1X);
    setPlain (record.cve1Y, point.cve1Y);
    setPlain (record.cve2X, point.cve2X);
    setPlain (record.cve2Y, point.cve2Y);
    setPlain (record.cType, (float)point.cType);
}

// Writes the given points into slots 0.. and leaves every other slot empty.
inline void setPoints (HalvexAudioProcessor& processor, const std::vector<Point>& points)
{
    // Runs over all slots, so points left by an earlier call are cleared; points beyond the last
    // slot are ignored.
    for (int i = 0; i < (int)processor.paramPointers.size(); ++i)
        setPoint (processor, i, i < (int)points.size() ? points[(size_t)i] : Point{});
}

inline Point readPoint (const HalvexAudioProcessor& processor, int index)
{
    const auto& record = processor.paramPointers[(size_t)index];
    return {record.en->getValue(),
            record.nodeX->getValue(),
            record.nodeY->getValue(),
            record.cve1X->getValue(),
            record.cve1Y->getValue(),
            record.cve2X->getValue(),
            record.cve2Y->getValue(),
            juce::roundToInt (record.cType->convertFrom0to1 (record.cType->getValue()))};
}
} // namespace PointEditing
