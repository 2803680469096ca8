#pragma once

#include "editor/AutomationView.h"
#include "editor/ValueSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// One labelled rotary knob bound to an audio parameter. A modulated control also shows, below the knob, a
// small slider for the parameter's modulation depth (the parameter whose ID is the value parameter's ID
// followed by "Mod") and, behind the knob, the wedge of values that depth can reach.
class SliderAutomation : public juce::Component
{
public:
    SliderAutomation (juce::AudioProcessorValueTreeState& parameterTree, juce::String controlName,
                      juce::String valueParameterId, juce::String valueSuffix, bool isModulatedControl);
    ~SliderAutomation() override = default;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Points the control at a (possibly different) parameter and re-binds it.
    void setEffect (juce::String newName, juce::String newParameterId, juce::String newSuffix);

    // Re-binds the modulation slider (modulated) or the knob (not modulated) to the current parameter ID.
    void resetAttachments();

    // The window's scale, which the title is drawn at (the knob's value and the depth bar's text follow
    // the window they are shown in by themselves).
    void setUiScale (float scale);

    juce::Slider& getKnob() { return mainKnob; }
    juce::Slider& getModulationSlider() { return modulationSlider; }
    juce::Label& getLabel() { return label; }
    AutomationView& getView() { return view; }
    const juce::String& getParameterId() const { return parameterId; }
    bool isModulated() const { return modulated; }

private:
    juce::String modulationParameterId() const;
    // Typed values are read by one parser for every knob; text that is no value leaves the value as it was.
    double valueFromTypedText (const juce::String& text);
    void showParameterMenu (juce::Slider& slider, const juce::String& id, const juce::MouseEvent& click);
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attach (const juce::String& id,
                                                                                  juce::Slider& slider);

    juce::String name;
    juce::String parameterId;
    juce::String suffix;
    juce::AudioProcessorValueTreeState& tree;
    ValueSlider mainKnob;
    ValueSlider modulationSlider;
    const bool modulated;
    juce::Label label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> valueAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> secondAttachment;
    AutomationView view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAutomation)
};
