#pragma once

#include "editor/TriggerMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The audio trigger panel, opened from the header beside the restart mode box: what triggers the envelope
// (MIDI, audio or both), which signal is listened to and in which band, the threshold with a meter of the
// signal under it, the hold and the lookahead. Every control is bound to its parameter, so the host sees
// each change as a gesture. While only MIDI triggers, the audio controls are dimmed but still work, so
// they can be set up before audio is switched on.
class TriggerPanel : public juce::Component
{
public:
    explicit TriggerPanel (juce::AudioProcessorValueTreeState& tree);
    ~TriggerPanel() override;

    // The window's scale, which every font and length in the panel is drawn at.
    void setUiScale (float scale);

    // Asked for by the close button and by Escape.
    std::function<void()> onClose;
    // Told whenever the trigger source changes, with whether audio can now trigger.
    std::function<void (bool)> onAudioTriggeringChanged;

    bool isAudioTriggering() const;
    TriggerMeter& getMeter() { return meter; }
    // The row labels and the title, for the layout tests.
    const std::array<juce::Label, 7>& getLabels() const { return labels; }

    juce::ComboBox sourceBox, inputBox, bandBox;
    juce::Slider thresholdSlider, holdSlider, lookaheadSlider;
    juce::TextButton closeButton{"x"};

    // How quiet the audio controls are drawn while only MIDI triggers.
    static constexpr float dimmedAlpha = 0.45f;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void setUpBox (juce::ComboBox& box, const char* parameterId,
                   std::unique_ptr<ComboBoxAttachment>& attachment);
    void setUpSlider (juce::Slider& slider, const char* parameterId, const juce::String& unit,
                      std::unique_ptr<SliderAttachment>& attachment);
    void setUpLabels();
    void setUpTooltips();
    void showSource();

    juce::AudioProcessorValueTreeState& parameters;
    float uiScale = 1.0f;

    // The title, then one label for each row, in the order the rows are laid out.
    std::array<juce::Label, 7> labels;
    TriggerMeter meter;

    std::unique_ptr<ComboBoxAttachment> sourceAttachment, inputAttachment, bandAttachment;
    std::unique_ptr<SliderAttachment> thresholdAttachment, holdAttachment, lookaheadAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerPanel)
};
