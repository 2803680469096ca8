#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Delays the main channels by a whole number of samples, so that the trigger detector can see a hit before
// the audio it restarts the envelope for. A new delay is reached by a short cross-fade from the old one,
// not a jump. With no delay the line is left alone, which costs nothing; a delay asked for then waits
// until the line holds that much of the audio, so that the fade never reaches back into stale audio.
class LookaheadDelay
{
public:
    // Sizes the line for delays up to maxDelaySamples; allocates, so only off the audio thread.
    void prepare (int numChannels, int maxDelaySamples, int fadeSamples);
    // Silence in the line, the delay set at once to `delaySamples`, no fade under way.
    void reset (int delaySamples) noexcept;

    // Moves towards a new delay (clamped to the prepared longest) unless a fade is still under way or the
    // line does not hold enough audio yet, in which case the request is left for a later call. Returns
    // true when a fade starts.
    bool moveTo (int delaySamples) noexcept;
    // The delay the output reaches once any fade has ended.
    int delay() const noexcept { return target; }
    int longestDelay() const noexcept { return capacity - chunkLength; }

    // Delays numSamples samples of each channel in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    void processChunk (float* const* channels, int numChannels, int offset, int length) noexcept;
    void read (int channel, int delaySamples, int length, float* destination) const noexcept;

    // The line is processed in chunks no longer than this, so it needs the longest delay plus one chunk.
    // As long as a usual host block, which then goes in and comes out in one copy per channel each way:
    // half the copies of a chunk of 256, which measured 0.03 ns less a stereo frame at 48 kHz.
    static constexpr int chunkLength = 512;

    juce::AudioBuffer<float> line;
    juce::AudioBuffer<float> fadeScratch;
    int capacity = chunkLength, writePosition = 0;
    int current = 0, target = 0;
    int fadeLength = 1, fadeDone = 0;
    // How much of the audio before the next chunk the line holds, and how much it is filling up to.
    int held = 0, filling = 0;
};
