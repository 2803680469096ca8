#pragma once

#include "editor/SettingsSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class Graph;
class GraphMenuToolbar;
class HalvexAudioProcessor;

// The settings menu behind the window's settings button: the tool buttons, the grid, the smoothing, the
// floating toolbar, MIDI output, the visualiser, OpenGL and the sidechain, and the envelope's export and
// import, and the version last. Each row is a control that works in place; clicking it leaves the menu open.
class SettingsMenu
{
public:
    // `window` is where the menu and its notices are drawn; the two callables run the envelope's export and
    // import (they choose the file).
    SettingsMenu (HalvexAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, Graph& graph,
                  GraphMenuToolbar& toolToolbar, juce::Component& window,
                  std::function<void()> exportEnvelope, std::function<void()> importEnvelope);
    ~SettingsMenu();

    // Brings the rows that describe the window up to date and opens the menu below the button, its rows sized
    // for the window's current scale.
    void showFor (juce::Button& settingsButton);
    const juce::PopupMenu& getMenu() const { return menu; }
    // The window scale the rows are sized for.
    float getUiScale() const { return uiScale; }

    juce::ToggleButton showToolbarToggle{"Show Floating Toolbar"}, midiToggle{"Enable MIDI"},
        visualiserToggle{"Visualiser"}, openGLToggle{"OpenGL"}, sidechainToggle{"Sidechain"};
    juce::Slider xGridSlider, yGridSlider, smoothingSlider, ccSlider, channelSlider;
    // Under the OpenGL switch: what draws the window now, as the window tells it.
    juce::Label renderingLabel;
    std::function<juce::String()> describeRendering;

    static constexpr int smallestGrid = 2, largestGrid = 32;

    // The product's name and version, as the menu's last line shows them.
    static juce::String aboutLine();

private:
    void setUpSlider (juce::Slider& slider, juce::Label& label, SettingsSlider& row,
                      const juce::String& text);
    void setUpToggles();
    void setUpGrid();
    void setUpTooltips();
    void applyGrid();
    void buildMenu();
    // Sizes the rows and their texts for the window's scale, building the menu again when it changed.
    void applyUiScale (float scale);

    HalvexAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    Graph& graph;
    GraphMenuToolbar& toolToolbar;
    juce::Component& window;

    juce::Label xGridLabel, yGridLabel, smoothingLabel, ccLabel, channelLabel;
    SettingsSlider xGridRow, yGridRow, smoothingRow, ccRow, channelRow;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> smoothingAttachment, ccAttachment,
        channelAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> midiAttachment, sidechainAttachment;

    // Holds the rendering line, set in from the menu's edge as the switches' boxes are.
    std::unique_ptr<juce::Component> renderingRow;

    juce::PopupMenu menu, midiMenu, graphicsMenu, audioMenu;
    std::function<void()> exportEnvelope, importEnvelope;
    float uiScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (SettingsMenu)
};
