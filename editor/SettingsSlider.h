#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One row of the settings menu: a control on the right and its label on the left. The row owns neither;
// the owner makes the control a visible child of the row and attaches the label to the control's left
// side, which makes the label a child of the row too. Clicks work the control and never pick a menu item.
class SettingsSlider : public juce::PopupMenu::CustomComponent
{
public:
    SettingsSlider();
    ~SettingsSlider() override = default;

    void setControl (juce::Slider* newControl, juce::Label* newLabel);

    void paint (juce::Graphics&) override {}
    void resized() override;
    void getIdealSize (int&, int&) override {}

private:
    juce::Slider* control = nullptr;
    juce::Label* label = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSlider)
};
