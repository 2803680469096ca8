#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

// Loads the shipped plug-in bundles the way a DAW does, through JUCE's own VST3 and LV2 hosting code.
namespace HostedPlugin
{
enum class Format
{
    vst3,
    lv2
};

std::string formatName (Format format);

// Names the format in test names and failure messages.
void PrintTo (Format format, std::ostream* stream);

// The bundle the tests load: the one this build made, or an installed one that the environment names in
// TOVRIN_VST3_BUNDLE or TOVRIN_LV2_BUNDLE (the package check points them at the system folders).
juce::File bundleUnderTest (Format format);

// Keeps JUCE's plug-in formats alive for a whole test run: create it after JUCE has started and let it go
// before JUCE stops (the LV2 host owns a plug-in world that the instances share).
class Host
{
public:
    Host();
    ~Host();

    // A new instance of the built bundle in the given format, or null with the host's reason in `error`.
    static std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize,
                                                            juce::String& error);

    // The same for a test: a failure that names the host's reason when it cannot load, otherwise the
    // instance playing to `playHead`.
    static std::unique_ptr<juce::AudioPluginInstance>
    loadForTest (Format format, double sampleRate, int blockSize, juce::AudioPlayHead& playHead);

private:
    const juce::PluginDescription* find (Format format, juce::String& error);

    juce::AudioPluginFormatManager formats;
    std::map<Format, juce::PluginDescription> found;
    static Host* current;
};

// Gives the host's message thread time to take in what the plug-in reported from its last blocks: both
// hosts hand parameter changes coming from the plug-in to the message thread asynchronously.
void letHostCatchUp();

// Closes a plug-in window the host opened on the desktop, leaving no call of the host's queued for it.
void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor);

// The parameter whose host-visible name is `name`, or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

// Writes the parameter whose host-visible name is `name` the way a host's automation does (normalised
// value, host notified). A test failure, and false, when the host shows no such parameter.
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue);

// Gain 0 where the envelope is 0 and 1 where it is 1, no filter, no smoothing, fully wet: the output is then
// the input times the envelope. The values reach the plug-in with the next block.
bool followTheEnvelope (juce::AudioPluginInstance& instance);

// A transport that plays at a fixed tempo; the test advances it after every block.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    double bpm = 120.0;
    bool playing = true;
    juce::int64 timeInSamples = 0;
};
} // namespace HostedPlugin
