#include "OfflineRender.h"

#include "ToolError.h"

#include <cmath>

OfflinePlayHead::OfflinePlayHead (double sampleRateToUse, double bpmToUse, bool isPlaying)
    : sampleRate (sampleRateToUse), bpm (bpmToUse), playing (isPlaying)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    // With 120 bpm at 48000 Hz, sample 120000 is 2.5 s or 5 quarter notes, and the last bar
    // started at floor (5 / 4) * 4 = 4.
    const auto seconds = (double)timeInSamples / sampleRate;
    const auto quarterNotes = seconds * bpm / 60.0;

    PositionInfo position;
    position.setBpm (bpm);
    position.setTimeSignature (TimeSignature{4, 4});
    position.setTimeInSamples (timeInSamples);
    position.setTimeInSeconds (seconds);
    position.setPpqPosition (quarterNotes);
    position.setPpqPositionOfLastBarStart (std::floor (quarterNotes / 4.0) * 4.0);
    position.setIsPlaying (playing);
    return position;
}

void setBusLayout (juce::AudioProcessor& processor, int inputChannels, int sidechainChannels)
{
    const auto mainSet = juce::AudioChannelSet::canonicalChannelSet (inputChannels);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (mainSet);
    // Without a sidechain the bus is still listed, as disabled, because JUCE expects a layout to
    // have an entry for each bus of the processor.
    layout.inputBuses.add (sidechainChannels > 0
                               ? juce::AudioChannelSet::canonicalChannelSet (sidechainChannels)
                               : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (mainSet);

    if (!processor.setBusesLayout (layout))
        fail (exitBadInputFile, "the plug-in does not accept " + juce::String (inputChannels) +
                                    " input channel(s) with a " + juce::String (sidechainChannels) +
                                    "-channel sidechain");
}

void renderAudio (juce::AudioProcessor& processor, OfflinePlayHead& playHead, RenderJob& job)
{
    const auto mainChannels = (int)job.input.numChannels;
    const auto sidechainChannels = job.sidechain != nullptr ? (int)job.sidechain->numChannels : 0;
    const auto bufferChannels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    const auto length = job.input.lengthInSamples;

    // The plug-in's output runs its latency behind its input. As a host compensates it, the render runs
    // that much longer, on silence past the input's end, and drops that much from the output's start.
    const auto latency = (juce::int64)juce::jmax (0, processor.getLatencySamples());
    const auto total = length + latency;

    // The host buffer: main input channels first, the sidechain's after them.
    juce::AudioBuffer<float> buffer (bufferChannels, job.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    size_t nextMidiIn = 0;

    for (juce::int64 start = 0; start < total; start += job.blockSize)
    {
        const auto numSamples = (int)juce::jmin ((juce::int64)job.blockSize, total - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), bufferChannels, numSamples);
        block.clear();

        // Past their ends, the readers give silence.
        if (!job.input.read (block.getArrayOfWritePointers(), mainChannels, start, numSamples))
            fail (exitBadInputFile, "reading the input failed at sample " + juce::String (start));

        if (job.sidechain != nullptr && !job.sidechain->read (block.getArrayOfWritePointers() + mainChannels,
                                                              sidechainChannels, start, numSamples))
            fail (exitBadInputFile, "reading the sidechain failed at sample " + juce::String (start));

        midi.clear();
        for (; nextMidiIn < job.midiIn.size() && job.midiIn[nextMidiIn].samplePosition < start + numSamples;
             ++nextMidiIn)
            if (job.midiIn[nextMidiIn].samplePosition >= start)
                midi.addEvent (job.midiIn[nextMidiIn].message,
                               (int)(job.midiIn[nextMidiIn].samplePosition - start));

        playHead.moveTo (start);
        processor.processBlock (block, midi);

        const auto skipped = (int)juce::jlimit ((juce::int64)0, (juce::int64)numSamples, latency - start);
        if (skipped < numSamples &&
            !job.output.writeFromAudioSampleBuffer (block, skipped, numSamples - skipped))
            fail (exitCannotWrite, "writing the output failed at sample " + juce::String (start));

        if (job.midiOut != nullptr)
            for (const auto event : midi)
                if (const auto at = start + event.samplePosition - latency; at >= 0)
                    job.midiOut->push_back ({at, event.getMessage()});

        if (job.reportProgress)
            job.reportProgress (start + numSamples, total);
    }
}
