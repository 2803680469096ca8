#include "engine/LookaheadDelay.h"

void LookaheadDelay::prepare (int numChannels, int maxDelaySamples, int fadeSamples)
{
    capacity = juce::jmax (0, maxDelaySamples) + chunkLength;
    line.setSize (juce::jmax (1, numChannels), capacity);
    fadeScratch.setSize (1, chunkLength);
    fadeLength = juce::jmax (1, fadeSamples);
    reset (0);
}

void LookaheadDelay::reset (int delaySamples) noexcept
{
    line.clear();
    writePosition = 0;
    current = target = juce::jlimit (0, longestDelay(), delaySamples);
    fadeDone = fadeLength;
    // Silence is what came before the first sample; it stays true only while the line is written.
    held = target > 0 ? capacity : 0;
    filling = 0;
}

bool LookaheadDelay::moveTo (int delaySamples) noexcept
{
    delaySamples = juce::jlimit (0, longestDelay(), delaySamples);
    if (fadeDone < fadeLength || delaySamples == target)
    {
        filling = 0;
        return false;
    }
    if (delaySamples > held)
    {
        filling = delaySamples;
        return false;
    }

    current = target;
    target = delaySamples;
    fadeDone = 0;
    return true;
}

void LookaheadDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jmin (numChannels, line.getNumChannels());
    for (int done = 0; done < numSamples; done += chunkLength)
        processChunk (channels, numChannels, done, juce::jmin (chunkLength, numSamples - done));
}

void LookaheadDelay::processChunk (float* const* channels, int numChannels, int offset, int length) noexcept
{
    const auto fading = fadeDone < fadeLength;
    if (!fading && target == 0 && filling == 0)
    {
        held = 0;
        return;
    }

    // The chunk goes in first: with no delay, it is read back as it is.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* input = channels[channel] + offset;
        auto* stored = line.getWritePointer (channel);
        const auto first = juce::jmin (length, capacity - writePosition);
        juce::FloatVectorOperations::copy (stored + writePosition, input, first);
        juce::FloatVectorOperations::copy (stored, input + first, length - first);
    }
    writePosition = (writePosition + length) % capacity;
    held = juce::jmin (capacity, held + length);

    if (!fading && target == 0)
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* output = channels[channel] + offset;
        if (!fading)
        {
            read (channel, target, length, output);
            continue;
        }

        // From the old delay to the new one along a straight ramp.
        auto* newer = fadeScratch.getWritePointer (0);
        read (channel, current, length, output);
        read (channel, target, length, newer);
        for (int i = 0; i < length; ++i)
        {
            const auto amount = juce::jmin (1.0f, (float)(fadeDone + i) / (float)fadeLength);
            output[i] += amount * (newer[i] - output[i]);
        }
    }

    fadeDone = juce::jmin (fadeLength, fadeDone + length);
    if (fadeDone >= fadeLength)
        current = target;
}

void LookaheadDelay::read (int channel, int delaySamples, int length, float* destination) const noexcept
{
    // The chunk just written ends at writePosition; its delayed copy starts length + delay before that.
    auto start = writePosition - length - delaySamples;
    while (start < 0)
        start += capacity;
    const auto* stored = line.getReadPointer (channel);
    const auto first = juce::jmin (length, capacity - start);
    juce::FloatVectorOperations::copy (destination, stored + start, first);
    juce::FloatVectorOperations::copy (destination + first, stored, length - first);
}
