#include "support/IgnoreXErrors.h"
#include "support/OwnHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE is started once for the whole run: message manager, timers and the GUI classes the tests paint. Each
// run has a HOME of its own, so that tests running side by side never see each other's settings or presets.
int main (int argc, char** argv)
{
    testing_support::OwnHome home;
    ::testing::InitGoogleTest (&argc, argv);
    testing_support::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
