#include "graph/GridSnap.h"

#include <cmath>

namespace GridSnap
{
float snapped (double fraction, int divisions)
{
    if (divisions <= 0)
        return (float)juce::jlimit (0.0, 1.0, fraction);
    return (float)juce::jlimit (0.0, 1.0, std::round (fraction * divisions) / divisions);
}

juce::Point<float> valuesOfCorner (juce::Point<int> corner, juce::Point<int> area)
{
    if (area.x <= 0 || area.y <= 0)
        return {};
    return {juce::jlimit (0.0f, 1.0f, (float)corner.x / (float)area.x),
            juce::jlimit (0.0f, 1.0f, 1.0f - (float)corner.y / (float)area.y)};
}

juce::Point<float> snappedValuesOfCorner (juce::Point<int> corner, juce::Point<int> area, int divisionsX,
                                          int divisionsY)
{
    if (area.x <= 0 || area.y <= 0)
        return {};
    // The level is snapped from the bottom, as the grid's lines count, so that it is the float nearest to
    // m / divisionsY rather than 1 less the nearest float to a step from the top.
    return {snapped ((double)corner.x / area.x, divisionsX),
            snapped (1.0 - (double)corner.y / area.y, divisionsY)};
}
} // namespace GridSnap
