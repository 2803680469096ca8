#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// A synthetic left-button mouse event on a component, in its own coordinates, as the mouse source would
// deliver it: pressed at `downAt`, now at `position`.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downAt, int clicks = 1,
                                 juce::Time when = juce::Time::getCurrentTime())
{
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            when,
            downAt,
            when,
            clicks,
            position != downAt};
}
} // namespace testing_support
