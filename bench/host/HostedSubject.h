#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace HostBench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int trackChannels = 2;
constexpr double tempo = 120.0;

// A transport that keeps playing at a fixed tempo; the subject moves it on after every block.
class PlayingTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    juce::int64 timeInSamples = 0;
};

// One plug-in on a stereo track, run the way a DAW runs it: one instance working in place on the track's
// two channels, or, for a mono plug-in, one instance per channel. Channels an instance has beyond the
// ones it takes from the track (a sidechain bus the host could not switch off) are fed silence.
class HostedSubject
{
public:
    HostedSubject (std::string benchmarkName, std::string displayName);
    ~HostedSubject();

    // Takes the instance over and plays it to this subject's transport; it works on `numChannels` track
    // channels from `firstChannel`. False, with the reason in `error`, when its buses cannot take them.
    bool add (std::unique_ptr<juce::AudioPluginInstance> instance, int firstChannel, int numChannels,
              juce::String& error);

    // Prepares every instance for the benchmark's rate and block size; before the first block.
    void prepare();

    // One block: the track is loaded with `input` and every instance processes it.
    void process (const juce::AudioBuffer<float>& input);

    const float* output (int channel = 0) const { return track.getReadPointer (channel); }
    std::vector<juce::AudioPluginInstance*> instances() const;

    const std::string benchmarkName, displayName;
    // What the report says about how the subject was set up (buses, settings).
    std::string notes;

private:
    struct Slot;

    juce::AudioBuffer<float> track{trackChannels, blockSize};
    PlayingTransport transport;
    // Last, so that the instances go first, while the track and the transport they use still exist.
    std::vector<std::unique_ptr<Slot>> slots;
};

// Fresh white noise, the same for every subject.
juce::AudioBuffer<float> makeNoise();
} // namespace HostBench
