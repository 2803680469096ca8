#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>
#include <vector>

// Reads back what the hosted plug-in itself holds, from the state a DAW would save with its project: the
// parameters written through the host are only known to have arrived once the plug-in saves them.
namespace TovrinState
{
struct Saved
{
    juce::String preset;
    std::map<juce::String, float> values; // plain values by parameter ID
};

std::optional<Saved> read (juce::AudioPluginInstance& instance, juce::String& error);

struct Expected
{
    juce::String id;
    float plain;
};

// True when the saved state holds every expected value; otherwise the first that differs, in `error`.
bool holds (const Saved& saved, const std::vector<Expected>& expected, juce::String& error);
} // namespace TovrinState
