#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The ring that shows which control has the keyboard focus: a rounded outline in the accent colour around
// the control, drawn by the framework's focus outline above the control while it has the focus. Both
// look-and-feel classes hand it out, so the window's controls and the graph toolbars' buttons show the same
// ring.
namespace FocusRing
{
// How far the ring stands off the control, and how thick it is. Where the control's parent leaves no
// room, the ring moves inside the control's edge rather than being cut off.
constexpr int gap = 2;
constexpr float thickness = 2.0f;

// The outline for a control that has just taken the focus; none when a mouse press gave it the focus,
// since the user knows what they clicked.
std::unique_ptr<juce::FocusOutline> create (juce::Component& control);

// The area the ring takes around a control, in its parent's coordinates.
juce::Rectangle<int> areaAround (const juce::Component& control);

// Asks for the ring on every control under `root` that can take the keyboard focus.
void enableWithin (juce::Component& root);
} // namespace FocusRing
