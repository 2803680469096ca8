#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small label beside a handle being dragged: where the handle is in the user's terms, its time in
// the cycle and its level.
class PositionReadout : public juce::Component
{
public:
    PositionReadout();

    // How long one cycle is, as the Sync and time controls say.
    struct Cycle
    {
        bool synced = true;
        int syncIndex = 7;     // the note value's index, as in the Sync control
        float timeMs = 100.0f; // the free time, while Sync is off
    };

    // "0.75 beats · 50 %": the time in beats within a cycle shorter than a bar, in bars from a bar up, in ms
    // when the cycle runs in free time; the level in whole percent.
    static juce::String describe (float x, float y, const Cycle& cycle);

    // Shows the text beside a handle's bounds, inside the area given (both in the parent's coordinates).
    void showBeside (const juce::String& text, juce::Rectangle<int> handleBounds, juce::Rectangle<int> area);
    const juce::String& getText() const { return text; }

    void paint (juce::Graphics& g) override;

    // The window's scale, which the text, the box and its distance from the handle follow.
    void setUiScale (float scale);
    const juce::Font& getFont() const { return font; }

private:
    juce::String text;
    juce::Font font;
    float uiScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PositionReadout)
};
