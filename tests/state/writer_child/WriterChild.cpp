// A child process for the tests in tests/state: it writes versions of one file with one of the plug-in's
// file writers, either once ("once": the exit code says whether the writer reported success) or again
// and again until it is killed ("loop": it prints "ready" once set up, then each version number once that
// version's write has returned).
//
//     tovrin2_writer_child <writer> <target file> <first version> once|loop

#include "state/VersionedWrites.h"

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "graph/EnvelopeDocument.h"
#include "state/PresetFile.h"
#include "state/SettingsStore.h"
#include "state/VarkelPresets.h"
#include "tools/render/OutputFiles.h"
#include "tools/render/ToolError.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <iostream>

namespace
{
using namespace versioned_writes;

using WriteVersion = std::function<bool (int version)>;

// The careless way: truncate the file and write it piece by piece where it is.
bool writeInPlace (const juce::File& target, const juce::String& text)
{
    constexpr size_t pieceSize = 1024;
    juce::FileOutputStream out (target);
    if (!out.openedOk() || !out.setPosition (0) || out.truncate().failed())
        return false;

    const auto* data = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    for (size_t start = 0; start < size; start += pieceSize)
    {
        out.write (data + start, juce::jmin (pieceSize, size - start));
        out.flush();
    }
    return !out.getStatus().failed();
}

WriteVersion presetWriter (Writer writer, const juce::File& target)
{
    auto processor = std::make_shared<HalvexAudioProcessor>();
    return [writer, target, processor] (int version)
    {
        for (int point = 0; point < ParameterIds::numPoints; ++point)
            processor->parameters.getParameter (ParameterIds::point (point, ParameterIds::pointNodeY))
                ->setValueNotifyingHost (presetNodeY (version, point));

        if (writer == Writer::presetSave)
        {
            // Like the save dialog's completion: it reports nothing.
            processor->presetManager->saveChosenFile (target);
            return true;
        }
        if (writer == Writer::presetInPlace)
            return writeInPlace (target, processor->parameters.copyState().createXml()->toString());
        return PresetFile::write (processor->parameters, target);
    };
}

WriteVersion settingsWriter (const juce::File& target)
{
    std::shared_ptr<juce::PropertiesFile> store = SettingsStore::open (target);
    return [store] (int version)
    {
        int keyIndex = 0;
        for (const auto& key : SettingsStore::keys)
            SettingsStore::write (*store, nullptr, key.name, settingsValue (version, keyIndex++));
        // What the store's own timer does 100 ms after a change.
        return store->save();
    };
}

WriteVersion envelopeWriter (const juce::File& target)
{
    return [target] (int version)
    {
        std::vector<PointValues> points;
        for (int point = 0; point < envelopePoints; ++point)
            points.push_back ({(float)point / (float)envelopePoints, envelopeY (version, point), 0.5f, 0.5f,
                               0.5f, 0.5f, true, point % 3});
        return EnvelopeDocument::writeToFile (points, target);
    };
}

WriteVersion renderWriter (Writer writer, const juce::File& target)
{
    return [writer, target] (int version)
    {
        try
        {
            PendingFile output (target);
            if (writer == Writer::renderAudio)
            {
                juce::AudioBuffer<float> audio (audioChannels, audioLength);
                for (int channel = 0; channel < audioChannels; ++channel)
                    for (int sample = 0; sample < audioLength; ++sample)
                        audio.setSample (channel, sample, audioSample (version, channel, sample));

                {
                    auto wav = createFloatWavWriter (output, audioSampleRate, audioChannels);
                    if (!wav->writeFromAudioSampleBuffer (audio, 0, audioLength))
                        return false;
                }
                checkWavComplete (output, audioLength, audioChannels);
            }
            else
            {
                juce::MemoryBlock bytes ((size_t)renderedBytes);
                for (int i = 0; i < renderedBytes; ++i)
                    bytes[i] = (char)renderedByte (version, i);
                output.writeBytes (bytes.getData(), bytes.getSize());
            }
            output.commit();
            return true;
        }
        catch (const ToolError&)
        {
            return false;
        }
    };
}

WriteVersion writerFor (Writer writer, const juce::File& target)
{
    if (writer == Writer::settings)
        return settingsWriter (target);
    if (writer == Writer::envelope)
        return envelopeWriter (target);
    if (writer == Writer::renderAudio || writer == Writer::renderBytes)
        return renderWriter (writer, target);
    return presetWriter (writer, target);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 5)
        return exitUsage;

    const auto writer = writerNamed (argv[1]);
    const juce::File target (juce::String::fromUTF8 (argv[2]));
    const auto firstVersion = juce::String (argv[3]).getIntValue();
    const juce::String mode (argv[4]);
    if (!writer.has_value() || !juce::File::isAbsolutePath (argv[2]) || (mode != "once" && mode != "loop"))
        return exitUsage;

    // The processor, its parameter tree and the settings store expect a running framework.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto write = writerFor (*writer, target);

    if (mode == "once")
        return write (firstVersion) ? exitWritten : exitWriteFailed;

    std::cout << "ready" << std::endl;
    for (int version = firstVersion;; ++version)
    {
        if (!write (version))
            return exitWriteFailed;
        std::cout << version << std::endl;
    }
}
