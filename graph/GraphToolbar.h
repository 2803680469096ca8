#pragma once

#include "graph/ToolbarUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class HalvexAudioProcessor;

// The toolbar that floats over the graph. Its buttons only record the tool settings; the editor passes each
// change on to the menu toolbar, whose switches update the graph. The strip right of the buttons is a grip
// that drags the toolbar about, always wholly inside its parent.
class GraphToolbar : public juce::Component
{
public:
    explicit GraphToolbar (HalvexAudioProcessor& processor);
    ~GraphToolbar() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    // False where letsThrough says so: a press there goes to what lies beneath.
    bool hitTest (int x, int y) override;

    // The window's scale, which the icons and the grip follow; the parent sets the toolbar's size.
    void setUiScale (float scale);

    // Given a position in the parent's coordinates, whether the toolbar leaves a press there to what lies
    // under it.
    std::function<bool (juce::Point<int>)> letsThrough;

    // Sets the buttons from the stored settings without notifying anyone.
    void showSettings();

private:
    juce::Point<int> grabPoint;
    juce::ComponentBoundsConstrainer constrainer;
    float uiScale = 1.0f;

public:
    juce::TextButton pencilButton, eraserButton, gridSnapButton, curveSnapButton;

private:
    ToolbarUI toolbarUI;
    HalvexAudioProcessor& processor;

    void installClickActions();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphToolbar)
};
