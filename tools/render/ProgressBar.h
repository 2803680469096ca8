#pragma once

#include <juce_core/juce_core.h>

// A one-line progress bar on standard error. It stays silent unless standard error is a terminal, and it
// appears only once a render has taken more than a second, so quick renders and scripts see nothing.
class ProgressBar
{
public:
    explicit ProgressBar (bool wanted);
    ~ProgressBar();

    void update (juce::int64 done, juce::int64 total);

private:
    void draw (juce::int64 done, juce::int64 total);

    bool enabled;
    bool shown = false;
    juce::uint32 startTime, lastDrawTime = 0;
};
