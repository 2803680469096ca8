#pragma once

#include "editor/EnvelopeFiles.h"
#include "editor/GraphTools.h"
#include "editor/HoverTooltips.h"
#include "editor/OpenGLRendering.h"
#include "editor/SettingsMenu.h"
#include "editor/SharedLookAndFeel.h"
#include "editor/SliderAutomation.h"
#include "editor/TriggerButton.h"
#include "editor/TriggerPanel.h"
#include "graph/BackgroundPicture.h"
#include "graph/Graph.h"
#include "graph/GraphMenuToolbar.h"
#include "graph/TriggerMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class DesignCanvas;
class HalvexAudioProcessor;

// The plug-in's window: the value knobs, the mode boxes, the preset bar, the Sync switch, the transform
// buttons and the envelope graph, laid out on a 3840 x 1280 design canvas scaled to the window. It holds no
// audio state: every value it shows is read back from the processor, so a closed and reopened window shows
// the same settings.
class HalvexAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::KeyListener
{
public:
    HalvexAudioProcessorEditor (HalvexAudioProcessor& processorToEdit,
                                juce::AudioProcessorValueTreeState& tree);
    ~HalvexAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    // Re-binds the value knobs and the Sync switch, and shows the graph of the given name ("A" if empty).
    void resetAttachments (juce::String graphName);

    // The area the envelope graph takes, in window pixels.
    juce::Rectangle<int> getGraphArea() const { return graphArea; }
    Graph& getGraph() { return *graph; }
    GraphMenuToolbar& getToolToolbar() { return toolToolbar; }
    SettingsMenu& getSettingsMenu() { return *settingsMenu; }
    EnvelopeFiles& getEnvelopeFiles() { return *envelopeFiles; }
    TriggerButton& getTriggerButton() { return triggerButton; }
    const HoverTooltips& getTooltips() const { return tooltips; }
    TriggerPanel& getTriggerPanel() { return *triggerPanel; }
    TriggerMark& getTriggerMark() { return triggerMark; }
    bool isDrawnWithOpenGL() const { return openGL.isAttached(); }
    // The background picture arrives a moment after the window opens; painting off screen waits for it.
    void finishLoadingBackground();
    bool hasBackground() const
    {
        return background != nullptr && !background->getDrawableBounds().isEmpty() && graph->hasBackground();
    }
    bool hasOpenGLStarted() const { return openGL.hasStarted(); }

private:
    // The sync knob shows the tempo divisions while Sync is on and the free time in ms while it is off.
    void switchSyncControl();
    void showBackgroundIfDecoded();
    // Steps through the user's edits; a selection in the graph would no longer hold what the user chose.
    void undoEdit (bool redo);
    // The window's frame step: hands the play position, the new levels and what the trigger shows to the
    // graph and the panel; returns whether any of them moved.
    bool feedPlayback();

    void addGraph();
    void addValueControls();
    void addPresetBar();
    void addModeBoxes();
    void addSyncAndTransformButtons();
    // The trigger button, its panel and the graph's trigger mark (EditorTriggering.cpp).
    void addTriggerControls();
    // Hands the detection level to the panel's meter and the count of audio triggers to the graph's mark;
    // returns whether either may be moving, so that the frames keep their pace.
    bool showTriggering();
    void layOutTriggering (const DesignCanvas& canvas);
    void setUpAccessibility();
    // What each control does, with its keyboard shortcut where it has one.
    void setUpTooltips();

    HalvexAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;

    // First, so that it outlives every control drawn through it.
    SharedLookAndFeel lookAndFeel;

    BackgroundPicture backgroundPicture;
    std::unique_ptr<juce::DrawableImage> background;
    std::unique_ptr<juce::Drawable> logo;
    juce::Rectangle<int> graphArea;
    std::shared_ptr<Graph> graph;
    // The tool buttons of the settings menu.
    GraphMenuToolbar toolToolbar;
    std::unique_ptr<GraphTools> graphTools;
    std::unique_ptr<EnvelopeFiles> envelopeFiles;
    std::unique_ptr<SettingsMenu> settingsMenu;

    std::unique_ptr<SliderAutomation> syncControl, ampControl, resonanceControl, cutoffControl, mixControl;

    // Shared with the preset manager, which keeps it in step with the current preset name.
    std::shared_ptr<juce::ComboBox> presetBox;
    juce::TextButton settingsButton, savePresetButton, deletePresetButton, undoButton, redoButton,
        previousPresetButton, nextPresetButton;
    juce::ComboBox midiModeBox, filterModeBox;
    juce::TextButton syncButton, halveButton, doubleButton, clearButton;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> midiModeAttachment,
        filterModeAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;

    juce::String currentGraphName{"A"};

    TriggerButton triggerButton;
    std::unique_ptr<TriggerPanel> triggerPanel;
    TriggerMark triggerMark;

    // Made after every control, and so gone before them.
    HoverTooltips tooltips{*this};

    // Last, so that the context is detached before any component it draws goes.
    OpenGLRendering openGL;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexAudioProcessorEditor)
};
