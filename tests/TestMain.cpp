#include "support/IgnoreXErrors.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE is started once for the whole run: message manager, timers and the GUI classes the tests paint.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testing_support::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
