#include "graph/FramePacer.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

// The window's frames: on screen they come with the window's refresh at the pace asked for, off screen
// from a timer; a change between frames brings the next one soon.

namespace
{
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

struct Paced : juce::Component
{
    Paced() { setSize (200, 100); }
    void parentHierarchyChanged() override { pacer.windowChanged(); }

    std::vector<double> frameTimes;
    FramePacer pacer{*this, [this] { frameTimes.push_back (nowMs()); }};

    int framesOver (int milliseconds)
    {
        const auto before = frameTimes.size();
        testing_support::runMessageLoop (milliseconds);
        return (int)(frameTimes.size() - before);
    }
};

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace

TEST (FramePacer, OffScreenATimerRunsTheFrames)
{
    Paced paced;
    paced.pacer.setInterval (20);
    const auto frames = paced.framesOver (600);
    // 30 at the pace asked for; a loaded machine delays timers, never adds to them.
    EXPECT_GE (frames, 10);
    EXPECT_LE (frames, 32);
}

TEST (FramePacer, OnScreenFramesKeepThePaceOnTheRefreshAndComeSoonWhenHurried)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display (the test script starts a virtual one)";

    juce::Component window;
    window.setSize (300, 200);
    Paced paced;
    paced.pacer.setInterval (33);
    window.addAndMakeVisible (paced);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (paced.getPeer(), nullptr);
    testing_support::runMessageLoop (200);

    // On average the pace asked for, whatever the display's refresh: not a frame at every refresh.
    const auto frames = paced.framesOver (1000);
    EXPECT_GE (frames, 15);
    EXPECT_LE (frames, 33);

    // Slowed to a look every half second, then a change right after a look: its frame comes at the
    // editing pace, not at the next look.
    paced.pacer.setInterval (500);
    auto count = paced.frameTimes.size();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return paced.frameTimes.size() > count; }));
    count = paced.frameTimes.size();
    const auto hurriedAt = nowMs();
    paced.pacer.hurry (16);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return paced.frameTimes.size() > count; }));
    EXPECT_LT (paced.frameTimes.back() - hurriedAt, 250.0);

    // Taken out of the window, its frames go on.
    window.removeChildComponent (&paced);
    EXPECT_GE (paced.framesOver (300), 3);
}
