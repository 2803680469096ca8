#pragma once

#include "graph/ToolbarUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HalvexAudioProcessor;

// The tool buttons as the first entry of the editor's settings menu. Their click actions come from the
// editor, which owns the tool switches; this component only lays the buttons out and shows the settings.
class GraphMenuToolbar : public juce::Component
{
public:
    explicit GraphMenuToolbar (HalvexAudioProcessor& processor);
    ~GraphMenuToolbar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Sets the buttons from the stored settings without notifying anyone.
    void showSettings();

    // The window's scale, which the icons and the margin under the buttons follow.
    void setUiScale (float scale);

    juce::TextButton pencilButton, eraserButton, gridSnapButton, curveSnapButton;

private:
    ToolbarUI toolbarUI;
    HalvexAudioProcessor& processor;
    float uiScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphMenuToolbar)
};
