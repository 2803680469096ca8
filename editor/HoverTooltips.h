#pragma once

#include "editor/TooltipPopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The window's tooltips, there only while the mouse is over the window. The framework's tooltip window
// looks for the mouse eight times a second, and while one exists the desktop asks the display where the
// mouse is ten times a second: each look wakes the host's message thread and timer thread, with the mouse
// over the window or not. Made when the mouse comes in (a tip still needs the mouse to rest on a control
// first) and gone once it has left.
class HoverTooltips : private juce::MouseListener, private juce::AsyncUpdater
{
public:
    explicit HoverTooltips (juce::Component& window);
    ~HoverTooltips() override;

    // The tooltip window, while the mouse is over the window; otherwise null.
    TooltipPopup* getPopup() const { return popup.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override { show(); }
    void mouseMove (const juce::MouseEvent&) override { show(); }
    // Moving from one control to the next leaves one before it enters the other: whether the mouse left
    // the window is decided once both have been told.
    void mouseExit (const juce::MouseEvent&) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;
    void show();

    juce::Component& window;
    std::unique_ptr<TooltipPopup> popup;
};
