#include "editor/ValueSlider.h"

void ValueSlider::mouseDown (const juce::MouseEvent& e)
{
    isDragging = false;

    if (e.mods.isPopupMenu())
    {
        if (isEnabled() && onContextMenu != nullptr)
            onContextMenu (e);
        return;
    }

    // The slider's own press opens the host gesture that the drag's changes belong to, or, with alt held,
    // returns the value to its default at once; then the mouse moves nothing until it is let go.
    juce::Slider::mouseDown (e);
    const auto resetsOnClick =
        isDoubleClickReturnEnabled() &&
        e.mods.withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::altModifier);
    isDragging = isEnabled() && !resetsOnClick;
    lastDragPosition = e.position;
    dragProportion = valueToProportionOfLength (getValue());
}

void ValueSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (!isDragging)
        return;

    const auto distance = (e.position.x - lastDragPosition.x) + (lastDragPosition.y - e.position.y);
    lastDragPosition = e.position;

    const auto speed = e.mods.isShiftDown() ? fineDragFactor : 1.0;
    dragProportion =
        juce::jlimit (0.0, 1.0, dragProportion + distance * speed / (double)getMouseDragSensitivity());
    setValue (proportionOfLengthToValue (dragProportion), juce::sendNotificationSync);
}

void ValueSlider::mouseUp (const juce::MouseEvent& e)
{
    if (!isDragging)
        return;

    isDragging = false;
    juce::Slider::mouseUp (e);
}
