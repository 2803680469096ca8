#include "graph/GraphPoint.h"

#include "engine/PluginProcessor.h"

namespace
{
constexpr juce::uint8 erasingAlpha = 0x80;
constexpr float selectedOutline = 2.0f;
} // namespace

GraphPoint::GraphPoint (HalvexAudioProcessor& processorToUse, HandleDragListener& dragListener,
                        int handleSize, bool isFirstPoint)
    : GraphHandle (processorToUse, dragListener, handleSize), isFirst (isFirstPoint)
{
}

GraphPoint::~GraphPoint() = default;

void GraphPoint::resetAttachments (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y,
                                   juce::RangedAudioParameter* enabled)
{
    // The old binding goes first, so that its callback cannot act on the node while the parameters
    // are exchanged. A null enabled parameter leaves the node without a binding, and
    // isEnabledPoint then returns false.
    enabledBinding.reset();
    bindPosition (x, y);
    enabledParameter = enabled;
    if (enabled != nullptr)
        enabledBinding = std::make_unique<juce::ParameterAttachment> (*enabled, [this] (float value)
                                                                      { setVisible (value != 0.0f); });
}

void GraphPoint::resendBindings()
{
    for (auto* binding : {getXBinding(), getYBinding(), enabledBinding.get()})
        if (binding != nullptr)
            binding->sendInitialUpdate();
}

bool GraphPoint::isEnabledPoint() const
{
    // Asks the parameter rather than the component's visibility, which follows only when the
    // binding's callback runs.
    return enabledParameter != nullptr && enabledParameter->getValue() != 0.0f;
}

void GraphPoint::repositionComponent()
{
    placeAt (getXValue(), getYValue());
}

void GraphPoint::writeValuesAsCompleteGesture (float x, float y, bool enabled)
{
    writeValues (x, y, false);
    if (enabledBinding != nullptr)
        enabledBinding->setValueAsCompleteGesture (enabled ? 1.0f : 0.0f);
    repositionComponent();
    // A deletion requested for the old values must not carry over to the point just written.
    deleteRequest = false;
}

//==============================================================================
void GraphPoint::beginExternalDrag()
{
    draggedExternally = true;
    setGesture (true);
}

void GraphPoint::externalDrag (const juce::MouseEvent& graphEvent)
{
    auto wanted = cornerCentredOn (graphEvent.getPosition());
    // Keeps the first point at the start of the cycle, whatever the mouse does sideways.
    if (isFirst)
        wanted.x = 0;

    if (gridSnap)
    {
        writeSnapped (wanted, true);
    }
    else
    {
        moveWithin ({wanted.x, wanted.y, getWidth(), getHeight()});
        writeCorner (wanted, true);
    }

    processor.sortParamPointers (true);
    if (selected)
    {
        movedInGroup = true;
        // Measured from groupOrigin rather than from the previous event: an origin of (40, 60) and
        // a wanted corner of (55, 50) give (15, -10).
        groupDelta = wanted - groupOrigin;
    }
}

void GraphPoint::endExternalDrag()
{
    // Lets this be called without a drag under way, and keeps a gesture from being ended twice.
    if (!draggedExternally)
        return;

    draggedExternally = false;
    setGesture (false);
    processor.sortParamPointers (false);
}

//==============================================================================
void GraphPoint::requestDeletion()
{
    if (isFirst)
        return;
    // The undo step is opened before the flag goes up, so it is already in place when the flag is
    // seen.
    processor.beginEditTransaction ("Point Deleted");
    deleteRequest = true;
}

void GraphPoint::mouseDown (const juce::MouseEvent& e)
{
    // Compared before lastPress is overwritten. With a timeout of 400 ms, presses at 1000 and 1300
    // ms count as a pair, while presses at 1000 and 1500 ms do not. The very first press is
    // compared with time zero and so does not count.
    pressedTwice = e.eventTime - lastPress <
                   juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout());
    lastPress = e.eventTime;

    if (eraser)
        requestDeletion();
    else
        beginDrag (e, "Point Moved");
}

void GraphPoint::mouseDrag (const juce::MouseEvent& e)
{
    continueDrag (e, gridSnap, isFirst);
}

void GraphPoint::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void GraphPoint::mouseDoubleClick (const juce::MouseEvent&)
{
    if (pressedTwice)
        requestDeletion();
}

//==============================================================================
void GraphPoint::paint (juce::Graphics& g)
{
    if (isOutsideClip (g))
        return;
    const auto w = getWidth(), h = getHeight();
    const auto inset = w / 4;
    const auto dot = dotArea (inset);

    const auto fill = eraser && isHovering() ? colour.withAlpha (erasingAlpha) : colour;
    drawDot (g, inset, fill);
    g.setColour (fill);

    if (selected)
    {
        g.setColour (juce::Colours::white);
        g.drawEllipse (dot, selectedOutline * getUiScale());
    }

    if (getGlow() > 0.0f)
    {
        // In the colour drawn last: white around a selected node.
        g.setOpacity (eraser ? getGlow() * 0.5f : getGlow());
        g.fillEllipse (1.0f, 1.0f, (float)juce::jmax (0, w - 2), (float)juce::jmax (0, h - 2));
    }
}
