#pragma once

#include "HostedSubject.h"

// The plug-ins Tovrin 2 is measured beside, each with its default settings, loaded through JUCE's own
// VST3, LV2 and LADSPA hosting code.
namespace HostBench
{
class PeerHost
{
public:
    PeerHost();

    // Each puts its plug-in into `subject` and prepares it, or returns false with the reason in `error`;
    // `missing` tells a plug-in that is not installed from one that failed to load.
    bool setUpBenchGain (HostedSubject& subject, juce::String& error, bool& missing);
    bool setUpMdaRezFilter (HostedSubject& subject, juce::String& error, bool& missing);
    bool setUpTapTremolo (HostedSubject& subject, juce::String& error, bool& missing);

private:
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& formatName,
                                                     const juce::String& fileOrIdentifier,
                                                     juce::String& error, bool& missing);

    juce::AudioPluginFormatManager formats;
};
} // namespace HostBench
