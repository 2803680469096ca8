/*
 * Draws a text bar on one terminal line, redrawing it in place as the render reports its position.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr juce::uint32 delayBeforeShowingMs = 1000, redrawIntervalMs = 100;
constexpr int barWidth = 40;
} // namespace

// The delay before the bar appears counts from construction, so create the object just before the
// work starts.
ProgressBar::ProgressBar (bool wanted)
    : enabled (wanted && isatty (STDERR_FILENO) != 0), startTime (juce::Time::getMillisecondCounter())
{
}

ProgressBar::~ProgressBar()
{
    if (shown)
        std::fputs ("\n", stderr);
}

void ProgressBar::update (juce::int64 done, juce::int64 total)
{
    if (!enabled || total <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps
    // round.
    if (now - startTime < delayBeforeShowingMs)
        return;
    // The last update skips the interval, so a visible bar ends at 100%.
    if (shown && done < total && now - lastDrawTime < redrawIntervalMs)
        return;

    lastDrawTime = now;
    shown = true;
    draw (done, total);
}

void ProgressBar::draw (juce::int64 done, juce::int64 total)
{
    const auto fraction = juce::jlimit (0.0, 1.0, (double)done / (double)total);
    const auto filled = (int)(fraction * barWidth);

    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[barWidth] = 0;

    // The carriage return overwrites the previous bar; with no newline, the flush is needed to
    // make it appear.
    std::fprintf (stderr, "\r[%s] %3d%%", bar, (int)(fraction * 100.0));
    std::fflush (stderr);
}
