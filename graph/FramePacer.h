#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs a component's frames at a pace its owner sets. On screen they ride on the window's refresh
// callback, which the framework makes at the display's rate whether the window repaints or not: a frame
// then costs no wake-up of its own (each one is a switch of the timer thread and of the message thread,
// dearer than a quiet frame's work), and what it repaints goes out in the same pass. Each frame is due one
// interval after the one before and runs on the first refresh less than half a refresh before its time, so
// the average pace is the interval's and a frame comes as close to its time as the display allows (33 ms
// on a 100 Hz refresh take turns of 30 and 40 ms, as a timer's repaints, shown at the next refresh, did).
// Off screen, where no refresh comes (no window yet, or a component painted into an image), a timer runs
// them instead.
class FramePacer : private juce::Timer
{
public:
    FramePacer (juce::Component& owner, std::function<void()> frame);
    ~FramePacer() override;

    // The pace from the next frame on. Called from a frame, it counts from that frame's time.
    void setInterval (int milliseconds);
    // The pace from now on, and the next frame at most that long after the last one: for a change made
    // between frames that should show at once.
    void hurry (int milliseconds);
    int getInterval() const { return interval; }

    // The owner calls this from parentHierarchyChanged: a window came or went, and with it the refresh.
    void windowChanged();

private:
    void timerCallback() override;
    void refreshed();
    bool onScreen() const { return owner.getPeer() != nullptr; }
    void runFrame (double now);

    juce::Component& owner;
    std::function<void()> frame;
    int interval = 0;
    // Milliseconds on the high-resolution counter: when the next frame is due, when the last one ran and
    // when the last refresh came, and the time between the last two refreshes.
    double due = 0.0, lastFrame = 0.0, lastRefresh = 0.0, refreshPeriod = 0.0;
    juce::VBlankAttachment refresh;
};
