#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

class HalvexAudioProcessor;

// The four tool buttons that both graph toolbars carry. Each shows one tool setting: a processor mirror
// and the settings key behind it. The buttons are only views of those settings; what a click does is up
// to the toolbar's owner.
namespace ToolButtons
{
enum Tool : std::size_t
{
    pencil,
    eraser,
    gridSnap,
    curveSnap,
    toolCount
};

using Buttons = std::array<juce::TextButton*, toolCount>;

// A toolbar's buttons, indexed by Tool.
template <typename Toolbar>
Buttons of (Toolbar& toolbar)
{
    return {&toolbar.pencilButton, &toolbar.eraserButton, &toolbar.gridSnapButton, &toolbar.curveSnapButton};
}

// Makes the buttons visible children of the toolbar that toggle when clicked, named after their tools
// (the look and feel picks each icon by that name), drawn by lookAndFeel and showing the current settings.
void addTo (juce::Component& toolbar, const Buttons& buttons, juce::LookAndFeel& lookAndFeel,
            HalvexAudioProcessor& processor);

// Sets every button from its mirror without notifying anyone, so that showing a setting never writes it.
void showSettings (const Buttons& buttons, HalvexAudioProcessor& processor);

// Whether a tool is on, as its mirror says.
bool isOn (const HalvexAudioProcessor& processor, Tool tool);

// Stores a tool's new state: its mirror first, then its settings key. The pencil and the eraser are one
// choice of what a click does, so switching one on switches the other off.
void storeSetting (HalvexAudioProcessor& processor, Tool tool, bool on);

// Settings stored by an older version may have both drawing tools on; this keeps the pencil.
void settleDrawingTools (HalvexAudioProcessor& processor);

// Both toolbars lie on a translucent version of the menu background.
void fillBackground (juce::Graphics& g, const juce::Component& toolbar);

// The buttons must let go of the look and feel before the toolbar destroys it.
void releaseLookAndFeel (const Buttons& buttons);
} // namespace ToolButtons
