#include "engine/CycleTiming.h"
#include "engine/ModulationCalculator.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A host position this close to the one predicted from the previous block is jitter, not a jump.
constexpr juce::int64 positionTolerance = 29;

// Views of part of a block refer to the host's channels without copying; the main bus has at most two.
constexpr int maxMainChannels = 2;

bool isOn (const std::atomic<float>* value) noexcept
{
    return value->load() >= 0.5f;
}

//==============================================================================
// MidiBuffer::addEvent looks for its insertion point from the start of the buffer on every call, and
// makes room for each event on its own, so a block whose controller value changes on most samples costs
// time quadratic in its length and a good deal per message. A block's controller messages come in sample
// order: they are staged as the buffer stores its events, and addControllerEvents puts each exactly where
// addEvent would (after every event at or before its sample position), moving the insertion point only
// forward and copying in at once all the messages that go between the same two events already in the
// buffer. That writes the buffer's storage directly, so it first checks that the storage is laid out as
// expected and otherwise leaves the work to addEvent.
constexpr int eventHeaderSize = (int)(sizeof (juce::int32) + sizeof (juce::uint16));
constexpr int controllerMessageSize = 3;
constexpr int controllerEventSize = eventHeaderSize + controllerMessageSize;

bool midiStorageIsAsExpected()
{
    juce::MidiBuffer probe;
    const juce::uint8 message[] = {0xB3, 0x14, 0x7F};
    probe.addEvent (message, 3, 0x01020304);

    const auto* d = probe.data.begin();
    return probe.data.size() == eventHeaderSize + 3 && juce::readUnaligned<juce::int32> (d) == 0x01020304 &&
           juce::readUnaligned<juce::uint16> (d + sizeof (juce::int32)) == 3 &&
           std::memcmp (d + eventHeaderSize, message, 3) == 0;
}

const bool writeMidiStorageDirectly = midiStorageIsAsExpected();

// A controller message at a sample position, laid out as the buffer stores its events. On little-endian
// processors the position, the size, the status and the controller number go in as one 8-byte word: two
// stores per sample instead of five, since a message is staged for every sample.
void stageControllerEvent (juce::uint8* event, int samplePosition, juce::uint8 status, juce::uint8 controller,
                           int value) noexcept
{
#if JUCE_LITTLE_ENDIAN
    const auto word = (juce::uint64) (juce::uint32)samplePosition |
                      (juce::uint64)controllerMessageSize << 32 | (juce::uint64)status << 48 |
                      (juce::uint64)controller << 56;
    juce::writeUnaligned<juce::uint64> (event, word);
#else
    juce::writeUnaligned<juce::int32> (event, samplePosition);
    juce::writeUnaligned<juce::uint16> (event + sizeof (juce::int32), (juce::uint16)controllerMessageSize);
    event[eventHeaderSize] = status;
    event[eventHeaderSize + 1] = controller;
#endif
    event[eventHeaderSize + 2] = (juce::uint8) (value & 0x7F);
}

int positionOfEvent (const juce::uint8* event) noexcept
{
    return juce::readUnaligned<juce::int32> (event);
}

// Adds `count` controller events staged by stageControllerEvent, in increasing sample order, to the
// buffer.
void addControllerEvents (juce::MidiBuffer& buffer, const juce::uint8* events, int count)
{
    const auto eventAt = [events] (int k) { return events + k * controllerEventSize; };
    if (!writeMidiStorageDirectly)
    {
        for (int k = 0; k < count; ++k)
            buffer.addEvent (eventAt (k) + eventHeaderSize, controllerMessageSize,
                             positionOfEvent (eventAt (k)));
        return;
    }

    auto& data = buffer.data;
    int insertAt = 0;
    for (int k = 0; k < count;)
    {
        const auto position = positionOfEvent (eventAt (k));
        while (insertAt < data.size() && positionOfEvent (data.begin() + insertAt) <= position)
            insertAt += eventHeaderSize +
                        juce::readUnaligned<juce::uint16> (data.begin() + insertAt + sizeof (juce::int32));

        // The events before the next one already in the buffer go in together.
        const auto nextEvent = insertAt < data.size() ? positionOfEvent (data.begin() + insertAt)
                                                      : std::numeric_limits<int>::max();
        auto end = insertAt < data.size() ? k + 1 : count;
        while (end < count && positionOfEvent (eventAt (end)) < nextEvent)
            ++end;

        const auto bytes = (end - k) * controllerEventSize;
        data.insertArray (insertAt, eventAt (k), bytes);
        insertAt += bytes;
        k = end;
    }
}
} // namespace

void HalvexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    clearUnusedOutputChannels (buffer);

    // Nothing exists before prepareToPlay.
    if (filter == nullptr)
        return;

    // Cleared by the editor while it rewrites many points at once: the audio passes through meanwhile,
    // still delayed by the lookahead the host compensates.
    if (!graphReady)
    {
        delayMainChannels (buffer, 0, buffer.getNumSamples());
        streamPosition += buffer.getNumSamples();
        return;
    }

    // The per-sample state is sized for the block the host announced. A longer block is processed as
    // consecutive blocks of that size, which is exactly what the host would have heard with smaller ones.
    const auto position = readHostPosition();
    const auto numSamples = buffer.getNumSamples();
    lastControllerValue = -1;

    int start = 0;
    do
    {
        const auto length = juce::jmin (preparedBlockSize, numSamples - start);
        auto sectionPosition = position;
        sectionPosition.timeInSamples += start;
        processSection (buffer, midiMessages, start, length, sectionPosition);
        start += length;
    } while (start < numSamples);
}

void HalvexAudioProcessor::processSection (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages,
                                           int startSample, int numSamples, HostPosition position)
{
    // The output is the input of a lookahead earlier, so its envelope follows the timeline that much
    // earlier too: compensated by the host, it lines up with the timeline again.
    const auto lookahead = followLookahead();
    position.timeInSamples -= lookahead;
    updateTimelinePosition (position, numSamples);
    const auto cycleLength = currentCycleLength();

    detectHits (buffer, startSample, numSamples, lookahead);
    routeInputs (buffer, startSample, numSamples);
    delayMainChannels (buffer, startSample, numSamples);
    scheduleNoteOns (midiMessages, startSample, numSamples, lookahead);
    computeTriggerOffsets (numSamples, cycleLength);

    // Channels beyond the prepared count have no filter state or dry buffer; they pass through.
    const auto numChannels = juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels(),
                                         preparedChannels, maxMainChannels);
    auto main = juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), juce::jmax (0, numChannels),
                                          startSample, numSamples);

    processAudio (main, numSamples, cycleLength);
    sendMidiControllers (midiMessages, startSample, numSamples);
    publishPlayPosition (numSamples, cycleLength);
    streamPosition += numSamples;
}

//==============================================================================
void HalvexAudioProcessor::clearUnusedOutputChannels (juce::AudioBuffer<float>& buffer)
{
    const auto end = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto channel = getTotalNumInputChannels(); channel < end; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

int HalvexAudioProcessor::sidechainChannelCount (const juce::AudioBuffer<float>& buffer) const
{
    // The sidechain's channels follow the main input's in the host buffer.
    const auto sidechainStart = getMainBusNumInputChannels();
    return getBusCount (true) > 1 ? juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - sidechainStart),
                                                  getChannelCountOfBus (true, 1))
                                  : 0;
}

void HalvexAudioProcessor::routeInputs (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto totalChannels = buffer.getNumChannels();
    const auto mainInputs = juce::jmin (getMainBusNumInputChannels(), totalChannels);
    const auto mainOutputs = juce::jmin (getMainBusNumOutputChannels(), totalChannels);

    const auto sidechainStart = getMainBusNumInputChannels();
    const auto sidechainChannels = sidechainChannelCount (buffer);
    const auto useSidechain = isOn (chainValue) && mainOutputs > 0 && sidechainChannels > 0;
    // Pointers into the section, taken from the channel array: an empty section starts at the buffer's end,
    // which the buffer's own accessors refuse.
    float* channels[maxMainChannels * 2] = {};
    for (int channel = 0; channel < juce::jmin (totalChannels, maxMainChannels * 2); ++channel)
        channels[channel] = buffer.getArrayOfWritePointers()[channel] + startSample;

    // With a mono input and a stereo output the buffer's second channel is not main input (it belongs to
    // the sidechain, or is silence): the mono input feeds both sides, as a user expects.
    if (mainInputs == 1 && mainOutputs >= 2)
    {
        if (!useSidechain)
        {
            juce::FloatVectorOperations::copy (channels[1], channels[0], numSamples);
            return;
        }

        if (sidechainChannels == 1)
        {
            // The mono sidechain replaces the left side only; the right keeps the main input.
            for (int i = 0; i < numSamples; ++i)
                std::swap (channels[0][i], channels[1][i]);
            return;
        }
    }

    if (!useSidechain)
        return;

    // Ascending order never overwrites a sidechain channel before it is read: each sits at or after the
    // main channel it replaces.
    const auto replaced = juce::jmin (mainOutputs, sidechainChannels, maxMainChannels);
    for (int channel = 0; channel < replaced; ++channel)
        juce::FloatVectorOperations::copy (
            channels[channel], buffer.getArrayOfReadPointers()[sidechainStart + channel] + startSample,
            numSamples);
}

HalvexAudioProcessor::HostPosition HalvexAudioProcessor::readHostPosition() const
{
    // Fields the host leaves unset keep the defaults: 120 bpm, stopped, time 0.
    HostPosition position;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto info = hostPlayHead->getPosition())
        {
            if (const auto bpm = info->getBpm())
                position.bpm = *bpm;
            if (const auto time = info->getTimeInSamples())
                position.timeInSamples = *time;
            position.isPlaying = info->getIsPlaying();
        }
    }
    return position;
}

//==============================================================================
void HalvexAudioProcessor::updateTimelinePosition (const HostPosition& position, int numSamples)
{
    hostBpm = position.bpm;

    if (position.isPlaying)
    {
        const auto predicted = samplePosition + lastBlockSize;
        samplePosition = position.timeInSamples;
        if (wasPlaying && samplePosition >= predicted - positionTolerance &&
            samplePosition <= predicted + positionTolerance)
            samplePosition = predicted;
        wasPlaying = true;
    }
    else
    {
        // A stopped transport still runs the envelope, within a window long enough never to be noticed.
        wasPlaying = false;
        samplePosition += lastBlockSize;
        samplePosition = CycleTiming::wrapPosition (
            samplePosition, CycleTiming::stoppedWrapWindow (hostBpm, preparedSampleRate));
    }

    lastBlockSize = numSamples;
}

int HalvexAudioProcessor::currentCycleLength()
{
    return cycleLengthCache.inSamples (isOn (syncEnableValue), syncValue->load(), timeValue->load(), hostBpm,
                                       preparedSampleRate);
}

void HalvexAudioProcessor::sendMidiControllers (juce::MidiBuffer& midiMessages, int startSample,
                                                int numSamples)
{
    // Read once for the block, like the other controls.
    if (!isOn (midiEnableValue) || numSamples <= 0)
        return;

    const auto channel = juce::jlimit (0, 15, (int)midiChannelValue->load() - 1);
    const auto controller = (juce::uint8) ((int)midiCCValue->load() & 0x7F);

    // The unsmoothed envelope, one message whenever its 7-bit value changes and one at the block's start.
    // Without a branch per sample: each sample's message is staged in the next message's place, which only
    // a change claims.
    static_assert (controllerEventSize == bytesPerControllerEvent);
    const auto status = (juce::uint8) (0xB0 | channel);
    auto* staged = controllerEvents.data();
    const auto* envelope = envelopeValues.data();
    int changes = 0;
    auto last = lastControllerValue;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = (int)(envelope[i] * 127.0f);
        stageControllerEvent (staged + changes * controllerEventSize, startSample + i, status, controller,
                              value);
        changes += value != last ? 1 : 0;
        last = value;
    }
    lastControllerValue = last;

    addControllerEvents (midiMessages, staged, changes);
}

//==============================================================================
void HalvexAudioProcessor::publishPlayPosition (int numSamples, int cycleLength)
{
    if (numSamples <= 0)
        return;

    const auto last = (size_t)numSamples - 1;
    const auto position = samplePosition + numSamples - 1 + triggerOffsets[last];
    // In 32 bits while the position fits (a day at 48 kHz): a 64-bit division costs several times as much,
    // which short blocks feel.
    constexpr auto widest32 = (juce::int64)std::numeric_limits<juce::uint32>::max();
    const auto cyclePosition = position >= 0 && position <= widest32
                                   ? (juce::int64) ((juce::uint32)position % (juce::uint32)cycleLength)
                                   : position % cycleLength;
    // Only the window reads it, for display: it needs the value, not an order with other memory.
    playPosition.store ((float)cyclePosition / (float)cycleLength, std::memory_order_relaxed);
}
