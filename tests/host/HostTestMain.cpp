#include "HostedPlugin.h"

#include "support/IgnoreXErrors.h"
#include "support/OwnHome.h"

#include <gtest/gtest.h>

// JUCE is started once for the whole run, and the plug-in formats live between its start and its end.
int main (int argc, char** argv)
{
    testing_support::OwnHome home;
    ::testing::InitGoogleTest (&argc, argv);
    testing_support::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juce;
    HostedPlugin::Host host;
    return RUN_ALL_TESTS();
}
