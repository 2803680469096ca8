#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The wedge behind a modulated knob that marks how far the modulation amount can move the knob's value:
// a positive amount reaches towards the range end, a negative one towards the range start. It follows the
// knob as a slider listener and the modulation parameter through a parameter attachment.
class AutomationView : public juce::Component, public juce::Slider::Listener
{
public:
    AutomationView();
    ~AutomationView() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void sliderValueChanged (juce::Slider* changedSlider) override;

    // Recomputes the arc's ends from the knob's value and range and the modulation amount, then repaints.
    void calcValues();

    // The knob whose value and range the arc shows; the view listens to it until it is given another one.
    void setSlider (juce::Slider* knob);

    // Null (a tree without the parameter) leaves the view with neither parameter nor attachment.
    void setModulationParameter (juce::RangedAudioParameter* parameter);

    void setArcColour (juce::Colour newColour) { colour = newColour; }
    void setRadii (float newRadiusScale, float newInnerRadiusProportion);
    void setTextBoxHeight (int height) { textBoxHeight = height; }

    juce::RangedAudioParameter* getModulationParameter() const { return modulationParameter; }
    bool hasParameterAttachment() const { return parameterAttachment != nullptr; }
    float getStartProportion() const { return startProportion; }
    float getEndProportion() const { return endProportion; }

private:
    double angleOf (float proportion) const;

    std::function<void (float)> changeCallback;
    int textBoxHeight = 0;
    float startProportion = 0.0f, endProportion = 0.0f;
    juce::Slider* slider = nullptr;
    juce::RangedAudioParameter* modulationParameter = nullptr;
    float radiusScale = 0.9f;
    float innerRadiusProportion = 0.0f;
    juce::Colour colour;
    std::unique_ptr<juce::ParameterAttachment> parameterAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationView)
};
