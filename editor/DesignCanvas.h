#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor is laid out on a fixed canvas of 3840 x 1280 design units, shown as the largest centred 3:1
// area of the window; a window of another shape gets bands of plain background beside or above it.
class DesignCanvas
{
public:
    static constexpr float width = 3840.0f;
    static constexpr float height = 1280.0f;

    // The canvas for a window of w x h pixels; both must be positive.
    DesignCanvas (int windowWidth, int windowHeight);

    // The 3:1 area of the window the canvas covers, in pixels (fractional at the edges).
    juce::Rectangle<float> getContentArea() const { return {x0, y0, contentWidth, contentHeight}; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }

    // A design rectangle in window pixels, each value truncated toward zero.
    juce::Rectangle<int> map (juce::Rectangle<float> design) const;

    // The same with the y position scaled in double precision, for rows placed on half design units,
    // where single precision can land a pixel off.
    juce::Rectangle<int> mapWithPreciseY (float x, double y, float w, float h) const;

private:
    float contentWidth = 0.0f, contentHeight = 0.0f, x0 = 0.0f, y0 = 0.0f, scaleX = 0.0f, scaleY = 0.0f;
};
