#include "RenderCommand.h"

#include "AudioInput.h"
#include "DemoInput.h"
#include "MidiFiles.h"
#include "OfflineRender.h"
#include "OutputFiles.h"
#include "PluginControl.h"
#include "ProgressBar.h"
#include "ToolError.h"
#include "WindowPicture.h"

#include "engine/PluginProcessor.h"
#include "state/PresetFile.h"

#include <map>

namespace
{
// Without an input (only a preset, a state or a picture wanted) the plug-in is prepared as a typical host
// would prepare it; nothing of what is written depends on the rate.
constexpr double rateWithoutInput = 48000.0;
constexpr int channelsWithoutInput = 2;

constexpr double demoSampleRate = 48000.0, demoSeconds = 8.0;

// What a render reads. The readers are null when not asked for, and the rate and channel count
// keep their defaults without audio.
struct Inputs
{
    std::unique_ptr<juce::AudioFormatReader> audio, sidechain;
    std::vector<TimedMidiMessage> midi;
    double sampleRate = rateWithoutInput;
    int channels = channelsWithoutInput;
};

Inputs openInputs (const RenderOptions& options)
{
    Inputs inputs;
    // Without audio there is nothing to run a sidechain or MIDI against, so neither is opened.
    if (!options.hasAudio)
        return inputs;

    inputs.audio = openAudioFile (options.input, "input");
    inputs.sampleRate = inputs.audio->sampleRate;
    inputs.channels = (int)inputs.audio->numChannels;

    if (options.sidechain != juce::File())
    {
        inputs.sidechain = openAudioFile (options.sidechain, "sidechain");
        // Both files are read at the same sample positions with no resampling, so different rates
        // would make them drift apart.
        if (inputs.sidechain->sampleRate != inputs.sampleRate)
            fail (exitBadInputFile, "sidechain " + quoted (options.sidechain) + " runs at " +
                                        juce::String (inputs.sidechain->sampleRate) + " Hz, the input at " +
                                        juce::String (inputs.sampleRate) + " Hz");
    }

    if (options.midiIn != juce::File())
        inputs.midi = readMidiFile (options.midiIn, inputs.sampleRate);

    return inputs;
}

// Every output gets its temporary file before any work starts, so a missing folder is reported at once.
std::map<juce::String, std::unique_ptr<PendingFile>> prepareOutputs (const RenderOptions& options)
{
    std::map<juce::String, std::unique_ptr<PendingFile>> outputs;
    // A default-constructed juce::File stands for an output that was not requested, and it gets no
    // entry.
    for (const auto& [key, file] :
         {std::pair{"audio", options.output}, std::pair{"midi", options.midiOut},
          std::pair{"state", options.stateOut}, std::pair{"preset", options.savePreset},
          std::pair{"png", options.envelopePng}, std::pair{"window", options.windowPng}})
        if (file != juce::File())
            outputs[key] = std::make_unique<PendingFile> (file);
    return outputs;
}
} // namespace

int runRender (const RenderOptions& options)
{
    auto inputs = openInputs (options);
    auto outputs = prepareOutputs (options);

    OfflinePlayHead playHead (inputs.sampleRate, options.bpm, !options.stopped);
    HalvexAudioProcessor processor;
    setBusLayout (processor, inputs.channels,
                  inputs.sidechain != nullptr ? (int)inputs.sidechain->numChannels : 0);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (inputs.sampleRate, options.blockSize);

    if (options.stateIn != juce::File())
        restoreState (processor, options.stateIn);

    processor.prepareToPlay (inputs.sampleRate, options.blockSize);

    if (options.preset.isNotEmpty())
        applyPreset (processor, options.preset);

    for (const auto& setting : options.settings)
        applySetting (processor, setting);

    if (options.envelopeIn != juce::File())
        applyEnvelope (processor, options.envelopeIn);

    // A lookahead set after the prepare changes the latency: a host told of that prepares the plug-in
    // again, and so does the render, which starts with the new delay instead of fading into it.
    const auto latencyAtPrepare = processor.getLatencySamples();
    processor.reportLookahead();
    if (processor.getLatencySamples() != latencyAtPrepare)
        processor.prepareToPlay (inputs.sampleRate, options.blockSize);

    if (auto& preset = outputs["preset"]; preset != nullptr)
        if (!PresetFile::write (processor.parameters, preset->temporary()))
            fail (exitCannotWrite, "cannot write preset " + quoted (preset->target()));

    std::vector<TimedMidiMessage> midiOut;
    if (auto& audio = outputs["audio"]; audio != nullptr)
    {
        {
            auto writer = createFloatWavWriter (*audio, inputs.sampleRate, inputs.channels);
            ProgressBar progress (!options.quiet);
            RenderJob job{*inputs.audio,
                          inputs.sidechain.get(),
                          inputs.midi,
                          *writer,
                          options.blockSize,
                          outputs["midi"] != nullptr ? &midiOut : nullptr,
                          [&progress] (juce::int64 done, juce::int64 total)
                          { progress.update (done, total); }};
            renderAudio (processor, playHead, job);
        }
        checkWavComplete (*audio, inputs.audio->lengthInSamples, inputs.channels);
        processor.releaseResources();
    }

    if (auto& midi = outputs["midi"]; midi != nullptr)
    {
        const auto data = createMidiFile (midiOut, inputs.sampleRate, options.bpm);
        midi->writeBytes (data.getData(), data.getSize());
    }

    if (auto& state = outputs["state"]; state != nullptr)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        state->writeBytes (blob.getData(), blob.getSize());
    }

    if (auto& png = outputs["png"]; png != nullptr)
    {
        const auto data =
            drawEnvelopePng (envelopeOf (processor, options.bpm), options.pngWidth, options.pngHeight);
        png->writeBytes (data.getData(), data.getSize());
    }

    if (auto& window = outputs["window"]; window != nullptr)
    {
        const auto data = drawWindowPng (processor);
        window->writeBytes (data.getData(), data.getSize());
    }

    for (auto& [key, file] : outputs)
        if (file != nullptr)
            file->commit();

    return exitOk;
}

int writeDemoInput (const juce::File& file)
{
    // Checks the target folder before time is spent on making the sound.
    PendingFile output (file);
    const auto demo = synthesiseDemoInput (demoSampleRate, demoSeconds);
    {
        auto writer = createFloatWavWriter (output, demoSampleRate, demo.getNumChannels());
        // The scope closes the writer here too, so that the size check sees the finished file and
        // commit moves a closed one.
        if (!writer->writeFromAudioSampleBuffer (demo, 0, demo.getNumSamples()))
            fail (exitCannotWrite, "cannot write " + quoted (file));
    }
    checkWavComplete (output, demo.getNumSamples(), demo.getNumChannels());
    output.commit();
    return exitOk;
}
