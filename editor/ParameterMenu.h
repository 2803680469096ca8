#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// What a right-click on a knob or a depth bar opens for its parameter. Where the host offers a menu for the
// parameter (automation, MIDI learn; VST3 hosts do), that is the host's own, shown by the host at the mouse.
// Elsewhere (the Standalone, LV2 hosts) a small menu of our own: "Reset to default" and, for a control with
// a value box, "Type a value...".
namespace ParameterMenu
{
void show (juce::Slider& slider, juce::RangedAudioParameter& parameter, const juce::MouseEvent& click);

// The menu shown where the host offers none.
juce::PopupMenu makeOwnMenu (juce::Slider& slider, juce::RangedAudioParameter& parameter);
} // namespace ParameterMenu
