#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HalvexAudioProcessor;
class GraphHandle;

// What a handle tells the graph it lives in while the user drags it.
class HandleDragListener
{
public:
    virtual ~HandleDragListener() = default;
    virtual void handleDragStarted (GraphHandle& handle) = 0;
    virtual void handleDragged (GraphHandle& handle) = 0;
    virtual void handleDragEnded (GraphHandle& handle) = 0;
};

// A small round handle in the graph, bound to a pair of position parameters: it moves when they change,
// whoever changes them, and writes them when the user drags it. The parameters are the model; the
// handle keeps only what a drag needs.
class GraphHandle : public juce::Component, private juce::Timer
{
public:
    // `handleSize` is the handle's side at the default window size.
    GraphHandle (HalvexAudioProcessor& processor, HandleDragListener& dragListener, int handleSize);
    ~GraphHandle() override;

    // Places the handle from its parameters.
    virtual void repositionComponent() = 0;
    // Sends every binding's current value, which places the handle and shows or hides it.
    virtual void sendInitialUpdates() { resendBindings(); }

    // Normalised position as the parameters hold it; 1 where a parameter is missing.
    float getXValue() const;
    float getYValue() const;

    // Writes the position a top-left corner in graph pixels stands for, clamped to 0..1.
    void writeCorner (juce::Point<int> corner, bool asPartOfGesture);
    // Moves the handle as close to the bounds as the graph allows.
    void moveWithin (juce::Rectangle<int> bounds);

    // Opens or closes the host gestures of the position parameters, for moves the graph makes as part of a
    // drag of another handle.
    void setGesture (bool begin);

    // Grid divisions for snapping.
    void setGrid (int divisionsX, int divisionsY);
    int getGridX() const { return gridX; }
    int getGridY() const { return gridY; }
    int getHandleSize() const { return size; }

    // The window's scale: the handle's side and outline follow it. The graph places the handle afterwards.
    void setUiScale (float scale);
    float getUiScale() const { return uiScale; }

    float getGlow() const { return glow; }
    bool isHovering() const { return hover; }
    bool isBeingDragged() const { return dragging; }

    // Rubber-band selection: the graph moves every selected handle by the dragged one's offset.
    bool selected = false;
    bool movedInGroup = false;
    juce::Point<int> groupOrigin, groupDelta;

    // How long a hover animation step lasts, and how far it goes.
    static constexpr int hoverFrameMs = 33;

protected:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void parentSizeChanged() override;

    // Re-sends the current values of the bindings that place the handle.
    virtual void resendBindings() = 0;

    // The round dot inset the given number of pixels from every edge, in a colour. Drawn from a picture
    // shared by every handle that looks the same: a graph repaints a few hundred of them every frame.
    void drawDot (juce::Graphics& g, int inset, juce::Colour colour) const;
    juce::Rectangle<float> dotArea (int inset) const;
    // Whether nothing the handle draws would show: a frame's repaint area is often a few strips far apart,
    // whose bounds, which the framework goes by, take in most of the few hundred handles.
    bool isOutsideClip (const juce::Graphics& g) const { return !g.clipRegionIntersects (getLocalBounds()); }

    void bindPosition (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y);
    juce::ParameterAttachment* getXBinding() const { return xBinding.get(); }
    juce::ParameterAttachment* getYBinding() const { return yBinding.get(); }

    // The pieces of a drag: mouse-down opens the named undo step and the host gestures; each move places
    // the handle (snapped to the grid when asked) and writes its values; mouse-up closes the gestures.
    void beginDrag (const juce::MouseEvent& e, const juce::String& transactionName);
    void continueDrag (const juce::MouseEvent& e, bool snapToGrid, bool pinToLeftEdge);
    void endDrag();

    // The top-left corner of a graph position, when the handle is centred on it.
    juce::Point<int> cornerCentredOn (juce::Point<int> graphPosition) const;
    // Writes the grid intersection nearest to a top-left corner.
    void writeSnapped (juce::Point<int> corner, bool asPartOfGesture);
    // Writes a normalised position through the bindings that exist.
    void writeValues (float x, float y, bool asPartOfGesture);
    // Places the handle at the normalised position (x, y).
    void placeAt (float x, float y);

    HalvexAudioProcessor& processor;
    HandleDragListener& listener;
    const int sizeAtDefaultScale;
    int size;
    float uiScale = 1.0f;
    int gridX = 8, gridY = 4;
    juce::ComponentBoundsConstrainer constrainer;

private:
    void timerCallback() override;
    juce::Point<int> parentArea() const;

    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* yParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> xBinding, yBinding;

    juce::Point<int> grabOffset;
    bool dragging = false, inGesture = false;
    float glow = 0.0f;
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphHandle)
};
