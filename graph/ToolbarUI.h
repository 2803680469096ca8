#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Look and feel of the graph toolbars' tool buttons: each button, recognised by its component name
// ("Pencil", "Eraser", "Grid Snap", "Curve Snap"), shows its icon at full strength when its tool is on and
// faded when off, under a faint light overlay when on or under the mouse.
class ToolbarUI : public juce::LookAndFeel_V4
{
public:
    ToolbarUI();
    ~ToolbarUI() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The window's scale, which the icons' margin follows.
    void setUiScale (float scale) { uiScale = scale; }

    std::unique_ptr<juce::Drawable> pencilIcon, eraserIcon, snapIcon, curveSnapIcon;

private:
    float uiScale = 1.0f;

    juce::Drawable* iconFor (const juce::String& buttonName) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarUI)
};
