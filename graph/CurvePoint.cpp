#include "graph/CurvePoint.h"

#include "engine/PluginProcessor.h"

namespace
{
constexpr juce::uint8 inactiveAlpha = 0x80;
constexpr float selectedOutline = 2.0f;
constexpr int highestType = 2;
} // namespace

CurvePoint::CurvePoint (HalvexAudioProcessor& processorToUse, HandleDragListener& dragListener,
                        int handleSize, int index)
    : GraphHandle (processorToUse, dragListener, handleSize), curveIndex (index)
{
}

CurvePoint::~CurvePoint() = default;

void CurvePoint::resetAttachments (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y,
                                   juce::RangedAudioParameter* curveType, juce::RangedAudioParameter* enabled)
{
    typeBinding.reset();
    enabledBinding.reset();
    bindPosition (x, y);

    typeParameter = curveType;
    if (curveType != nullptr)
        typeBinding = std::make_unique<juce::ParameterAttachment> (*curveType,
                                                                   [this] (float) { repositionComponent(); });

    if (enabled != nullptr)
        enabledBinding =
            std::make_unique<juce::ParameterAttachment> (*enabled,
                                                         [this] (float value)
                                                         {
                                                             setVisible (value != 0.0f);
                                                             // A point switched off forgets its curve, so it
                                                             // comes back straight.
                                                             if (value == 0.0f)
                                                                 setCurveTypeAsCompleteGesture (0);
                                                         });
}

void CurvePoint::resendBindings()
{
    for (auto* binding : {getXBinding(), getYBinding(), typeBinding.get()})
        if (binding != nullptr)
            binding->sendInitialUpdate();
}

void CurvePoint::sendInitialUpdates()
{
    resendBindings();
    if (enabledBinding != nullptr)
        enabledBinding->sendInitialUpdate();
}

int CurvePoint::getCurveType() const
{
    if (typeParameter == nullptr)
        return 0;
    return juce::jlimit (0, highestType, (int)(typeParameter->getValue() * (float)highestType));
}

void CurvePoint::setCurveTypeAsCompleteGesture (int type)
{
    if (typeBinding != nullptr)
        typeBinding->setValueAsCompleteGesture ((float)type);
}

void CurvePoint::writeValuesAsCompleteGesture (float x, float y)
{
    writeValues (x, y, false);
    repositionComponent();
}

void CurvePoint::repositionComponent()
{
    if (isActive())
        placeAt (getXValue(), getYValue());
    else
        moveWithin ({restingPlace.x, restingPlace.y, size, size});
    // The dot's look follows the segment's type even where the handle stays put.
    repaint();
}

//==============================================================================
void CurvePoint::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e, "Point Moved");
}

void CurvePoint::mouseDrag (const juce::MouseEvent& e)
{
    // Pulling a handle the segment does not use yet bends the segment so that it does, from where the
    // handle rests: its values may still lie anywhere (on the point itself after a creation), and the
    // handle must not jump away from under the mouse. Only a pull does it, so that a double-click on a
    // resting handle straightens the segment one step like any other, and its undo restores the segment
    // as it was.
    if (isBeingDragged() && !isActive())
    {
        writeCorner (getPosition(), true);
        setCurveTypeAsCompleteGesture (curveIndex);
    }
    continueDrag (e, snap, false);
}

void CurvePoint::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void CurvePoint::mouseDoubleClick (const juce::MouseEvent&)
{
    processor.beginEditTransaction ("Curve Deleted");
    setCurveTypeAsCompleteGesture (juce::jlimit (0, highestType, getCurveType() - 1));
}

//==============================================================================
void CurvePoint::paint (juce::Graphics& g)
{
    if (isOutsideClip (g))
        return;
    const auto w = getWidth(), h = getHeight();
    const auto inset = (int)(w / 3.5);

    g.setColour (colour);
    if (isActive())
    {
        drawDot (g, inset, colour);
        if (selected)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (dotArea (inset), selectedOutline * getUiScale());
        }
    }
    else if (getCurveType() >= curveIndex - 1)
    {
        g.setColour (colour.withAlpha (inactiveAlpha));
        drawDot (g, inset, colour.withAlpha (inactiveAlpha));
    }

    if (getGlow() > 0.0f)
    {
        g.setOpacity (getGlow());
        g.fillEllipse (1.0f, 1.0f, (float)juce::jmax (0, w - 2), (float)juce::jmax (0, h - 2));
    }
}
