#pragma once

#include "graph/GraphHandle.h"

// One control point of the segment that leaves a graph point: curve handle 1 bends quadratic and cubic
// segments, curve handle 2 only cubic ones. While the segment does not use it, the handle rests halfway
// along the segment, where grabbing it turns the segment into the kind that does.
class CurvePoint : public GraphHandle
{
public:
    CurvePoint (HalvexAudioProcessor& processor, HandleDragListener& dragListener, int handleSize,
                int curveIndex);
    ~CurvePoint() override;

    void resetAttachments (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y,
                           juce::RangedAudioParameter* curveType, juce::RangedAudioParameter* enabled);
    void repositionComponent() override;
    void sendInitialUpdates() override;

    // The segment's type: 0 straight, 1 quadratic, 2 cubic; 0 when the parameter is missing.
    int getCurveType() const;
    // Whether the segment uses this handle.
    bool isActive() const { return getCurveType() >= curveIndex; }

    void setCurveTypeAsCompleteGesture (int type);
    void writeValuesAsCompleteGesture (float x, float y);

    const int curveIndex;
    juce::Point<int> restingPlace;
    bool snap = false;
    juce::Colour colour{0xff8c87fc};

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void resendBindings() override;

    juce::RangedAudioParameter* typeParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> typeBinding, enabledBinding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurvePoint)
};
