#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor is laid out on a fixed canvas of 3840 x 1280 design units, shown as the largest centred 3:1
// area of the window; a window of another shape gets bands of plain background beside or above it.
class DesignCanvas
{
public:
    static constexpr float width = 3840.0f;
    static constexpr float height = 1280.0f;
    // The canvas's height in pixels in a window of the default size (1000 x 333), where everything drawn
    // in pixels (fonts, handles, the toolbar, menus) has the size it was designed at.
    static constexpr float defaultContentHeight = 333.0f;

    // The canvas for a window of w x h pixels; both must be positive.
    DesignCanvas (int windowWidth, int windowHeight);

    // The 3:1 area of the window the canvas covers, in pixels (fractional at the edges).
    juce::Rectangle<float> getContentArea() const { return {x0, y0, contentWidth, contentHeight}; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }

    // How much larger than at the default window size everything drawn in pixels is: exactly 1 at
    // 1000 x 333, 1.5 at 1500 x 500, about 0.35 at 350 x 116. The one factor every size is scaled by.
    float getUiScale() const { return contentHeight / defaultContentHeight; }

    // The scale of the plug-in window a component is shown in (the nearest enclosing editor), or 1 for a
    // component in no editor. For drawing code that is handed only the component it draws: the look and
    // feel is shared by every open window, whatever its size.
    static float uiScaleFor (const juce::Component& component);

    // A design rectangle in window pixels, each value truncated toward zero.
    juce::Rectangle<int> map (juce::Rectangle<float> design) const;

    // The same with the y position scaled in double precision, for rows placed on half design units,
    // where single precision can land a pixel off.
    juce::Rectangle<int> mapWithPreciseY (float x, double y, float w, float h) const;

private:
    float contentWidth = 0.0f, contentHeight = 0.0f, x0 = 0.0f, y0 = 0.0f, scaleX = 0.0f, scaleY = 0.0f;
};
