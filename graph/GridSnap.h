#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a handle's top-left corner puts its point. A handle moves in an area one handle smaller than the
// graph, so that it shows whole at either edge; across that area a corner maps to 0..1, time to the right
// and level upwards. Dragging a point and creating one go through the same mapping, so both land on the
// same grid crossings.
namespace GridSnap
{
// The nearest of `divisions` equal steps to a fraction, clamped to 0..1: the float nearest k / divisions,
// the value a grid line stands for. No divisions: the fraction itself, clamped.
float snapped (double fraction, int divisions);

// The normalised position of a corner in an area of the given size, clamped to 0..1.
juce::Point<float> valuesOfCorner (juce::Point<int> corner, juce::Point<int> area);

// The same position on the nearest crossing of a grid of the given divisions.
juce::Point<float> snappedValuesOfCorner (juce::Point<int> corner, juce::Point<int> area, int divisionsX,
                                          int divisionsY);
} // namespace GridSnap
