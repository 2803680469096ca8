#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Look and feel of the graph toolbars' tool buttons: each button, recognised by its component name
// ("Pencil", "Eraser", "Grid Snap", "Curve Snap"), shows its icon. A tool that is on sits on a filled tile
// of the envelope's colour with its icon in white; a tool that is off shows only its icon, faded. The
// mouse over a button lays a faint light over it.
class ToolbarUI : public juce::LookAndFeel_V4
{
public:
    ToolbarUI();
    ~ToolbarUI() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // The same focus ring as the rest of the window.
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

    // The window's scale, which the icons' margin and the active tool's tile follow.
    void setUiScale (float scale) { uiScale = scale; }

private:
    struct Icon
    {
        const char* buttonName;
        std::unique_ptr<juce::Drawable> off, on;
    };

    const Icon* iconFor (const juce::String& buttonName) const;

    Icon icons[4];
    float uiScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolbarUI)
};
