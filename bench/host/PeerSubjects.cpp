/*
 * Finds installed plug-ins through JUCE's hosting formats and puts them into a subject, ready to
 * play. Each set-up method names a format and a file or identifier, loads the instance, hands it
 * to the subject and ends by preparing it and noting its parameter values. A failure at any step
 * stops the rest and leaves its reason in the error string.
 */
#include "PeerSubjects.h"

namespace HostBench
{
namespace
{
constexpr auto mdaRezFilterUri = "http://drobilla.net/plugins/mda/RezFilter";
constexpr auto tapTremoloFile = "tap_tremolo.so";

// "Name=value, ..." of every parameter the host shows, as it shows them.
juce::String describeParameters (juce::AudioPluginInstance& instance)
{
    juce::StringArray described;
    for (auto* parameter : instance.getParameters())
        described.add (parameter->getName (64) + "=" + parameter->getCurrentValueAsText());
    return described.joinIntoString (", ");
}

bool prepareWithDefaults (HostedSubject& subject)
{
    subject.prepare();
    // The first instance speaks for all: where there are two, both were loaded from the same file
    // and left at their defaults. front() needs at least one instance added.
    subject.notes += "defaults: " + describeParameters (*subject.instances().front()).toStdString();
    return true;
}
} // namespace

PeerHost::PeerHost()
{
    formats.addFormat (new juce::VST3PluginFormat());
    // The LV2 host reads every bundle in the standard folders when it starts, Debian's among them.
    formats.addFormat (new juce::LV2PluginFormat());
    formats.addFormat (new juce::LADSPAPluginFormat());
}

std::unique_ptr<juce::AudioPluginInstance> PeerHost::load (const juce::String& formatName,
                                                           const juce::String& fileOrIdentifier,
                                                           juce::String& error, bool& missing)
{
    // The missing flag is only ever raised here, never lowered, so callers must pass it in as
    // false. It stays untouched when a plug-in is found but cannot be created, which is how the
    // two failures are told apart.
    for (auto* format : formats.getFormats())
        if (format->getName() == formatName)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, fileOrIdentifier);
            if (found.isEmpty())
            {
                missing = true;
                error = "the " + formatName + " host finds no plug-in at " + fileOrIdentifier;
                return nullptr;
            }
            // A file may hold several plug-in types; the first one described is used.
            return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
        }
    error = "this JUCE has no " + formatName + " host";
    return nullptr;
}

bool PeerHost::setUpBenchGain (HostedSubject& subject, juce::String& error, bool& missing)
{
    // A VST3 is named by its bundle folder, two levels above its binary.
    const auto bundle = juce::File (BENCH_GAIN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    auto instance = load ("VST3", bundle.getFullPathName(), error, missing);
    // The order matters: the instance is moved into the subject only if it exists, and the subject
    // is prepared only once it has been accepted.
    return instance != nullptr && subject.add (std::move (instance), 0, trackChannels, error) &&
           prepareWithDefaults (subject);
}

bool PeerHost::setUpMdaRezFilter (HostedSubject& subject, juce::String& error, bool& missing)
{
    auto instance = load ("LV2", mdaRezFilterUri, error, missing);
    if (missing)
        error =
            "not installed (Debian package mda-lv2; no LV2 plug-in " + juce::String (mdaRezFilterUri) + ")";
    return instance != nullptr && subject.add (std::move (instance), 0, trackChannels, error) &&
           prepareWithDefaults (subject);
}

// A mono plug-in: on a stereo track a DAW runs one instance per channel, and so does the benchmark.
bool PeerHost::setUpTapTremolo (HostedSubject& subject, juce::String& error, bool& missing)
{
    const auto files = juce::LADSPAPluginFormat().getDefaultLocationsToSearch().findChildFiles (
        juce::File::findFiles, false, tapTremoloFile);
    if (files.isEmpty())
    {
        // Raised here because load, which would otherwise raise it, is not reached without a file.
        missing = true;
        error = "not installed (Debian package tap-plugins; no " + juce::String (tapTremoloFile) +
                " in the LADSPA folders)";
        return false;
    }

    // The first pass puts an instance on track channel 0, the second on channel 1. Preparation
    // waits until both are in, since it covers every instance at once.
    for (int channel = 0; channel < trackChannels; ++channel)
    {
        auto instance = load ("LADSPA", files.getFirst().getFullPathName(), error, missing);
        if (instance == nullptr || !subject.add (std::move (instance), channel, 1, error))
            return false;
    }
    return prepareWithDefaults (subject);
}
} // namespace HostBench
