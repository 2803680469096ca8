#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"

#include <cmath>

namespace
{
// The lookahead's parameter range ends here; the delay line holds this much at the prepared rate.
constexpr double longestLookaheadMs = 10.0;
// A change of the lookahead moves the audio from the old delay to the new one over this time.
constexpr double lookaheadFadeMs = 5.0;

// The detector reads one or two channels.
constexpr int maxDetectedChannels = 2;

int samplesFor (double ms, double sampleRate)
{
    const auto samples = std::round (ms * sampleRate / 1000.0);
    return samples > 0.0 ? (int)samples : 0;
}

bool isTriggeringNoteOn (const juce::MidiMessageMetadata& event) noexcept
{
    return event.numBytes >= 3 && (event.data[0] & 0xF0) == 0x90 && event.data[2] != 0;
}
} // namespace

void HalvexAudioProcessor::prepareTriggering (double sampleRate)
{
    const auto longestLookahead = samplesFor (longestLookaheadMs, sampleRate);
    lookaheadRate = sampleRate;
    lookaheadSamples = samplesFor (lookaheadValue->load(), sampleRate);

    // The timeline keeps running through a prepare, as far behind the host's as the new delay is.
    const auto previousDelay = lookaheadDelay.delay();
    lookaheadDelay.prepare (juce::jmax (1, preparedChannels), longestLookahead,
                            samplesFor (lookaheadFadeMs, sampleRate));
    lookaheadDelay.reset (lookaheadSamples.load());
    samplePosition -= lookaheadDelay.delay() - previousDelay;
    setLatencySamples (lookaheadDelay.delay());

    detector.prepare (sampleRate, preparedBlockSize);
    detecting = false;
    // Onsets lie in the section or up to the detector's look-back before it; restarts wait at most a
    // lookahead beyond it. Each is at a sample of its own, so these sizes hold every one.
    const auto lookBack = detector.longestLookBack();
    detectedOnsets.assign ((size_t)(preparedBlockSize + lookBack + 1), 0);
    restarts.prepare (preparedBlockSize + lookBack + longestLookahead + 1);
    streamPosition = 0;
    lastRestartAt = std::numeric_limits<juce::int64>::min();
    timelineShifted = false;
}

void HalvexAudioProcessor::reportLookahead()
{
    // Before the first prepare, the rate the host announced, if any.
    const auto rate = lookaheadRate.load() > 0.0 ? lookaheadRate.load() : getSampleRate();
    if (!(rate > 0.0))
        return;

    const auto samples = samplesFor (lookaheadValue->load(), rate);
    lookaheadSamples = samples;
    setLatencySamples (samples);
}

int HalvexAudioProcessor::followLookahead()
{
    const auto before = lookaheadDelay.delay();
    if (lookaheadDelay.moveTo (lookaheadSamples.load (std::memory_order_relaxed)))
    {
        samplePosition -= lookaheadDelay.delay() - before;
        timelineShifted = true;
    }
    return lookaheadDelay.delay();
}

void HalvexAudioProcessor::delayMainChannels (juce::AudioBuffer<float>& buffer, int startSample,
                                              int numSamples)
{
    const auto numChannels =
        juce::jmin (getMainBusNumOutputChannels(), buffer.getNumChannels(), preparedChannels);
    float* channels[maxDetectedChannels] = {};
    for (int channel = 0; channel < juce::jmin (numChannels, maxDetectedChannels); ++channel)
        channels[channel] = buffer.getArrayOfWritePointers()[channel] + startSample;
    lookaheadDelay.process (channels, juce::jmin (numChannels, maxDetectedChannels), numSamples);
}

//==============================================================================
void HalvexAudioProcessor::detectHits (const juce::AudioBuffer<float>& buffer, int startSample,
                                       int numSamples, int lookahead)
{
    // Off, the detector costs nothing; when it starts again, it starts fresh.
    if ((int)triggerValue->load() == ParameterIds::triggerFromMidi)
    {
        detecting = false;
        return;
    }
    if (!detecting)
    {
        detector.reset();
        detecting = true;
    }

    // The sidechain whether or not it is routed into the audio; or the main input as the host gave it.
    int firstChannel = 0, numChannels = 0;
    if ((int)triggerInputValue->load() == ParameterIds::triggerOnSidechain)
    {
        firstChannel = getMainBusNumInputChannels();
        numChannels = sidechainChannelCount (buffer);
    }
    else
    {
        numChannels = juce::jmin (getMainBusNumInputChannels(), buffer.getNumChannels());
    }
    numChannels = juce::jmin (numChannels, maxDetectedChannels);
    if (numChannels <= 0)
    {
        triggerLevelDb.store (silenceDb, std::memory_order_relaxed);
        return;
    }

    const float* channels[maxDetectedChannels] = {};
    for (int channel = 0; channel < numChannels; ++channel)
        channels[channel] = buffer.getArrayOfReadPointers()[firstChannel + channel] + startSample;

    TriggerDetector::Settings detection;
    detection.thresholdDb = triggerThresholdValue->load();
    detection.holdMs = triggerHoldValue->load();
    detection.band = (int)triggerBandValue->load();
    const auto found = detector.process (channels, numChannels, numSamples, detection, detectedOnsets.data(),
                                         (int)detectedOnsets.size());
    for (int k = 0; k < found; ++k)
        restarts.add (streamPosition + detectedOnsets[(size_t)k] + lookahead, true);

    triggerLevelDb.store (detector.levelDb(), std::memory_order_relaxed);
}

void HalvexAudioProcessor::scheduleNoteOns (const juce::MidiBuffer& midiMessages, int startSample,
                                            int numSamples, int lookahead)
{
    if ((int)triggerValue->load() == ParameterIds::triggerFromAudio)
        return;

    for (auto it = midiMessages.findNextSamplePosition (juce::jmax (0, startSample));
         it != midiMessages.cend(); ++it)
    {
        const auto event = *it;
        const auto sample = event.samplePosition - startSample;
        if (sample >= numSamples)
            break;
        if (isTriggeringNoteOn (event))
            restarts.add (streamPosition + sample + lookahead, false);
    }
}

void HalvexAudioProcessor::computeTriggerOffsets (int numSamples, int cycleLength)
{
    // A restart sets the cycle to phase 0 at its sample: the offset cancels the timeline's phase there and
    // holds until the next restart. One found too late for its sample (no lookahead, or too little) takes
    // the section's first sample, with the phase the cycle would have had there had it restarted on time:
    // the cycle stays locked to the hit, and only its first moments, under the cross-fade, are missed.
    int filled = 0;
    const auto end = streamPosition + numSamples;
    while (restarts.hasRestartBefore (end))
    {
        const auto restart = restarts.takeEarliest();
        if (restart.at <= lastRestartAt)
            continue;
        lastRestartAt = restart.at;

        const auto sample = (int)(restart.at - streamPosition);
        const auto placed = juce::jmax (0, sample);
        std::fill (triggerOffsets.begin() + filled, triggerOffsets.begin() + placed, currentOffset);
        currentOffset = (int)-((samplePosition + sample) % cycleLength);
        filled = placed;

        // Only the window reads it, to mark the restart.
        if (restart.fromAudio)
            audioTriggersFired.store (audioTriggersFired.load (std::memory_order_relaxed) + 1,
                                      std::memory_order_relaxed);
    }
    std::fill (triggerOffsets.begin() + filled, triggerOffsets.begin() + numSamples, currentOffset);
}
