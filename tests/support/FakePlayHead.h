#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A host's transport reduced to what the plug-in reads: tempo, whether it rolls, and where it stands.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    double bpm = 120.0;
    bool playing = false;
    juce::int64 timeInSamples = 0;
};
