#pragma once

#include "engine/PluginProcessor.h"
#include "support/FakePlayHead.h"
#include "support/PointEditing.h"

#include <cmath>
#include <initializer_list>
#include <utility>

// A processor hosted the way a DAW hosts it: a chosen bus layout, a play head the test steers, parameters
// written through the host interface, and whole blocks of audio and MIDI.
namespace EngineHarness
{
using Set = juce::AudioChannelSet;

struct Layout
{
    Set mainIn = Set::stereo(), mainOut = Set::stereo(), sidechain = Set::stereo();
};

class Host
{
public:
    Host (double rate, int block, Layout layout = {}) : sampleRate (rate), blockSize (block)
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.mainIn);
        buses.inputBuses.add (layout.sidechain);
        buses.outputBuses.add (layout.mainOut);
        const auto accepted = processor.setBusesLayout (buses);
        jassert (accepted);
        juce::ignoreUnused (accepted);

        processor.setPlayHead (&playHead);
        // As with the window open, so that the levels are followed and the rows made.
        processor.levelViewOpen = true;
        prepare();
    }

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const char* id, float plainValue)
    {
        PointEditing::setPlain (processor.parameters.getParameter (id), plainValue);
    }

    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
            set (id, value);
    }

    // The rising and falling default shape: (0, 0) to (0.5, 1) and back to 0 at the end of the cycle.
    void useTriangleEnvelope (float startY = 0.0f)
    {
        PointEditing::setPoints (processor, {{1.0f, 0.0f, startY, 0.25f, 0.25f, 1.0f, 1.0f, 0},
                                             {1.0f, 0.5f, 1.0f, 0.75f, 0.5f, 1.0f, 1.0f, 0}});
    }

    int totalChannels() const
    {
        return juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    // A block with every input channel holding its own constant.
    juce::AudioBuffer<float> dcBlock (int numSamples, std::initializer_list<float> perChannel) const
    {
        juce::AudioBuffer<float> buffer (totalChannels(), numSamples);
        buffer.clear();
        int channel = 0;
        for (auto value : perChannel)
            if (channel < buffer.getNumChannels())
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel++), value, numSamples);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        processor.processBlock (buffer, midi);
        samplesProcessed += buffer.getNumSamples();
        if (playHead.playing)
            playHead.timeInSamples += buffer.getNumSamples();
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        process (buffer, midi);
    }

    // Runs silence for longer than the gain and mix ramps and the first cross-fade, then prepares again:
    // the smoothers jump to their targets and the filter starts fresh while the timeline runs on.
    void settle()
    {
        const auto settleSamples = (int)std::ceil (sampleRate * 0.11);
        for (int done = 0; done < settleSamples; done += blockSize)
        {
            auto buffer = dcBlock (blockSize, {});
            process (buffer);
        }
        prepare();
    }

    double sampleRate;
    int blockSize;
    juce::int64 samplesProcessed = 0; // with a stopped transport: where the next block starts
    FakePlayHead playHead;
    HalvexAudioProcessor processor;
};

// Filter off, gain following the envelope from 0 to 1, fully wet, no smoothing: the output is the input
// times the envelope, so a DC input of 1 reads the envelope out directly.
inline void useEnvelopeAsGain (Host& host, float timeMs = 100.0f)
{
    host.set ({{"mode", 0},
               {"amp", 0},
               {"ampMod", 100},
               {"mix", 100},
               {"mixMod", 0},
               {"smooth", 0},
               {"syncEn", 0},
               {"time", timeMs},
               {"midi", 0},
               {"chain", 0}});
}

// The triangle envelope at cycle position x, worked in single precision as a straight segment is.
inline float triangleAt (float x, float startY = 0.0f)
{
    if (x <= 0.0f)
        return startY;
    if (x == 0.5f)
        return 1.0f;
    if (x < 0.5f)
        return startY + (x - 0.0f) * ((1.0f - startY) / (0.5f - 0.0f));
    return 1.0f + (x - 0.5f) * ((startY - 1.0f) / (1.0f - 0.5f));
}

// Cycle position of a timeline sample, as a trigger-free cycle of length L places it.
inline float phaseOf (juce::int64 position, int cycleLength)
{
    return (float)((double)(position % cycleLength) / (double)cycleLength);
}
} // namespace EngineHarness
