#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Graph;
class GraphMenuToolbar;
class HalvexAudioProcessor;

// The four tool settings between the graph and its two toolbars. The menu toolbar's buttons switch the
// graph's tools; a change on the floating toolbar reaches the graph through the menu toolbar's button of
// the same name, so both toolbars and the graph always agree.
class GraphTools : private juce::Button::Listener
{
public:
    GraphTools (HalvexAudioProcessor& processor, Graph& graph, GraphMenuToolbar& menuToolbar);
    ~GraphTools() override;

    // Brings the graph and both toolbars in line with the stored settings.
    void applyStoredSettings();

private:
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button* button) override;

    void applySnapping();
    void applyDrawingTools();

    HalvexAudioProcessor& processor;
    Graph& graph;
    GraphMenuToolbar& menuToolbar;

    JUCE_DECLARE_NON_COPYABLE (GraphTools)
};
