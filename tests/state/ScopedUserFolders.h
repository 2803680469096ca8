#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for one test, so presets and settings land
// there and every test starts without user files. Restores both and removes the folder afterwards.
class ScopedUserFolders
{
public:
    ScopedUserFolders()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("tovrin2-test-" + juce::Uuid().toString())),
          oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          oldConfig (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
    {
        root.createDirectory();
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedUserFolders()
    {
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", oldConfig.toRawUTF8(), 1);
        root.deleteRecursively();
    }

    juce::File home() const { return root; }
    juce::File config() const { return root.getChildFile (".config"); }
    juce::File productFolder() const { return root.getChildFile ("Documents/Varkel Audio/Tovrin 2"); }
    juce::File userPresetFolder() const { return productFolder().getChildFile ("User Presets"); }
    juce::File settingsFile() const
    {
        return config().getChildFile ("Varkel Audio/Tovrin 2/Tovrin 2.settings");
    }

private:
    juce::File root;
    juce::String oldHome, oldConfig;
};
