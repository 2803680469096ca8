#pragma once

#include "graph/GraphHandle.h"

#include <atomic>

// The node of one graph point: where the envelope passes at the point's time. Bound to the point's X, Y
// and enabled parameters; shown while the point is enabled. The first point's node stays at the start of
// the cycle: it moves only up and down and cannot be deleted.
class GraphPoint : public GraphHandle
{
public:
    GraphPoint (HalvexAudioProcessor& processor, HandleDragListener& dragListener, int handleSize,
                bool isFirstPoint);
    ~GraphPoint() override;

    void resetAttachments (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y,
                           juce::RangedAudioParameter* enabled);
    void repositionComponent() override;

    // A pencil drag: the node follows a mouse event given in graph coordinates, as one host gesture from
    // beginExternalDrag to endExternalDrag.
    void beginExternalDrag();
    void externalDrag (const juce::MouseEvent& graphEvent);
    void endExternalDrag();

    bool isEnabledPoint() const;
    juce::ParameterAttachment* getEnabledBinding() const { return enabledBinding.get(); }
    void writeValuesAsCompleteGesture (float x, float y, bool enabled);

    const bool isFirst;
    std::atomic<bool> deleteRequest{false};
    bool gridSnap = false;
    bool eraser = false;
    juce::Colour colour{juce::Colours::limegreen};

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void resendBindings() override;
    void requestDeletion();

    juce::RangedAudioParameter* enabledParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> enabledBinding;
    bool draggedExternally = false;
    // A double-click deletes the node only when both its clicks landed on it: with the pencil on, the first
    // click of a double-click creates the node that the second one lands on.
    juce::Time lastPress;
    bool pressedTwice = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphPoint)
};
