#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// A synthetic mouse event on a component, in its own coordinates, as the mouse source would deliver it
// with the given buttons and keys held: pressed at `downAt`, now at `position`.
inline juce::MouseEvent mouseWith (juce::Component& component, juce::ModifierKeys modifiers,
                                   juce::Point<float> position, juce::Point<float> downAt, int clicks = 1,
                                   juce::Time when = juce::Time::getCurrentTime())
{
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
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

// The same with the left button alone.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> downAt, int clicks = 1,
                                 juce::Time when = juce::Time::getCurrentTime())
{
    return mouseWith (component, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), position,
                      downAt, clicks, when);
}
} // namespace testing_support
