#include "HostedPlugin.h"

#include "support/IgnoreXErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// The test runner starts one process per test, several at once, all with the same HOME; the plug-ins write
// their settings and look for user presets there. Each process gets a folder of its own inside it, so that
// tests running side by side never see each other's files.
std::string useOwnHome()
{
    const char* shared = std::getenv ("HOME");
    if (shared == nullptr)
        return {};

    std::string own = std::string (shared) + "/run-XXXXXX";
    if (mkdtemp (own.data()) == nullptr)
        return {};
    setenv ("HOME", own.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (own + "/.config").c_str(), 1);
    return own;
}
} // namespace

// JUCE is started once for the whole run, and the plug-in formats live between its start and its end.
int main (int argc, char** argv)
{
    const auto ownHome = useOwnHome();
    ::testing::InitGoogleTest (&argc, argv);
    testing_support::ignoreXErrors();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        HostedPlugin::Host host;
        result = RUN_ALL_TESTS();
    }
    if (!ownHome.empty())
        juce::File (ownHome).deleteRecursively();
    return result;
}
