#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A slider for a knob or a depth bar. A drag moves the value by the distance the mouse travels (right and
// up raise it), the full range over the slider's mouse-drag sensitivity, and a tenth as fast while shift is
// held. Each step adds to where the last one ended, so pressing or letting go of shift mid-drag never makes
// the value jump. A right-click (or the platform's other pop-up click) calls onContextMenu instead of
// starting a drag. Double-clicking returns to the double-click value, as for any slider.
class ValueSlider : public juce::Slider
{
public:
    ValueSlider() = default;

    // How much slower a drag moves the value while shift is held.
    static constexpr double fineDragFactor = 0.1;

    std::function<void (const juce::MouseEvent&)> onContextMenu;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    bool isDragging = false;
    juce::Point<float> lastDragPosition;
    // Where the drag has taken the value, before it snaps to the parameter's steps: small fine steps
    // would otherwise each round away to nothing.
    double dragProportion = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueSlider)
};
