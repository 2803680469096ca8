#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pictures of live components for the manual, and the few helpers that set a scene up the way a user
// would: components found by their accessible title or name, synthetic mouse events, a message loop.
namespace docs
{
// `area` of `root` (in root's coordinates) painted with every child on top, as the screen shows it.
juce::Image snapshot (juce::Component& root, juce::Rectangle<int> area);

// Writes the picture as a PNG through a temporary file beside `target`, so a failed run leaves no half
// picture. Throws std::runtime_error when it cannot.
void writePng (const juce::Image& image, const juce::File& target);

// The first component under `root` (root included, depth first) whose title, name or button text is
// `text`. Throws std::runtime_error naming what is missing, so a renamed control stops the script.
juce::Component& find (juce::Component& root, const juce::String& text);

// The area of `component` in the coordinates of its ancestor `root`.
juce::Rectangle<int> areaIn (juce::Component& root, juce::Component& component);

// A left-button event on `component` in its own coordinates, pressed at `downAt` and now at `position`,
// as the mouse source delivers it.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt);

// Lets X errors about window-manager properties pass: a window shown on a bare X server (the virtual
// display the script starts, with no window manager) makes Xlib report them, and without a handler Xlib
// ends the process. Hosts install such a handler; here the tool is the host.
void ignoreXErrors();

// Delivers posted messages (clicks, async updates, timers) for the given time.
void runMessageLoop (int milliseconds);

// Delivers the next posted message, or waits a millisecond when there is none.
void dispatchOneMessage();
} // namespace docs
