#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The flash at the graph's left edge, where the cycle starts again, each time an audio trigger restarts the
// envelope: full at once, then fading out over fadeMs. It lies over the graph, takes no mouse clicks and is
// shown only while it fades, so an idle window paints nothing for it.
class TriggerMark : public juce::Component
{
public:
    static constexpr double fadeMs = 400.0;
    // How far the flash reaches into the graph, at the window's default size.
    static constexpr int widthAtDefaultSize = 24;

    TriggerMark();

    // Called every frame with the number of audio triggers fired so far and the time now, in milliseconds.
    // A count that moved on starts the flash again; the first count seen only sets where counting starts,
    // so a window that opens shows none of the triggers that fired before it.
    void update (juce::uint32 triggersFired, double nowMs);

    // How bright the flash is now, 0 once it has faded.
    float getStrength() const { return strength; }

    void paint (juce::Graphics& g) override;

private:
    std::optional<juce::uint32> lastCount;
    double startMs = 0.0;
    float strength = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerMark)
};
