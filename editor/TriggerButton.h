#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The header's button that opens and closes the audio trigger panel, beside the restart mode box. It shows a
// drum hit (a sharp rise and its decay), in the envelope's colour while audio can trigger the envelope and
// in grey while only MIDI can; its toggle state is whether the panel is open.
class TriggerButton : public juce::Button
{
public:
    TriggerButton();

    // Whether audio triggering is on, which the icon's colour shows.
    void setAudioTriggering (bool audioCanTrigger);
    bool isAudioTriggering() const { return audioTriggering; }

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    bool audioTriggering = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerButton)
};
