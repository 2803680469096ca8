#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's tooltips, shown inside the window that owns this: a plug-in's window cannot count on the
// host letting it open windows of its own. A part of a control that has no tip of its own (a knob's value
// box, a combo box's text) shows the tip of the control it belongs to.
class TooltipPopup : public juce::TooltipWindow
{
public:
    explicit TooltipPopup (juce::Component& window);

    juce::String getTipFor (juce::Component& component) override;

    // The component whose tip shows for the mouse over `component`: itself, or the nearest of its parents
    // inside the window that has one; null where none has.
    juce::Component* findTipOwner (juce::Component& component) const;

    // How long the mouse rests on a control before its tip shows.
    static constexpr int delayMs = 700;

private:
    juce::Component& window;
};
