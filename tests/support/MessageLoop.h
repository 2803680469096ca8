#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own single-message dispatcher (defined in its messaging code). MessageManager's
// runDispatchLoopUntil is compiled out unless modal loops are enabled, which the plug-in does not need.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
// Runs the message loop for the given time: timers fire, posted clicks and async updates are delivered.
inline void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until `done` says so, or the time is up; returns whether it did. For what takes
// a few frames of a timer, however slow a sanitized build or a loaded machine makes them.
template <typename Predicate>
bool runMessageLoopUntil (Predicate done, int timeoutMilliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        runMessageLoop (5);
    }
    return true;
}
} // namespace testing_support
