#include "graph/FramePacer.h"

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Longer than any display's refresh: a gap this long (a stall, a window shown again) says nothing of the
// display's rate.
constexpr double longestRefreshMs = 50.0;
} // namespace

FramePacer::FramePacer (juce::Component& component, std::function<void()> frameToRun)
    : owner (component), frame (std::move (frameToRun)), refresh (&component, [this] { refreshed(); })
{
}

FramePacer::~FramePacer()
{
    stopTimer();
}

void FramePacer::setInterval (int milliseconds)
{
    interval = milliseconds;
    if (!onScreen() && getTimerInterval() != interval)
        startTimer (interval);
}

void FramePacer::hurry (int milliseconds)
{
    setInterval (milliseconds);
    due = std::min (due, lastFrame + interval);
}

void FramePacer::windowChanged()
{
    if (onScreen())
    {
        stopTimer();
        due = nowMs();
    }
    else if (interval > 0)
    {
        startTimer (interval);
    }
}

void FramePacer::timerCallback()
{
    runFrame (nowMs());
}

void FramePacer::refreshed()
{
    const auto now = nowMs();
    const auto sinceLast = now - lastRefresh;
    lastRefresh = now;
    if (sinceLast > 0.0 && sinceLast < longestRefreshMs)
        refreshPeriod = sinceLast;

    // The refresh comes while the component is on screen; a timer left from a time off screen stops.
    if (isTimerRunning())
        stopTimer();

    if (interval > 0 && now + refreshPeriod / 2.0 >= due)
        runFrame (now);
}

void FramePacer::runFrame (double now)
{
    const auto wasDue = due;
    lastFrame = now;
    frame();
    // On time or early, the next is due an interval after this one was; far behind (a stall), an interval
    // from now, rather than a burst of frames to catch up.
    due = (now - wasDue < (double)interval ? wasDue : now) + interval;
}
