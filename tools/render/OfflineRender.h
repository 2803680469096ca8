#pragma once

#include "MidiFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// The host's transport as a render sees it: a fixed tempo, playing or stopped, and the time of the
// block being processed, counted in samples from the start of the input.
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    OfflinePlayHead (double sampleRate, double bpm, bool playing);

    void moveTo (juce::int64 samplePosition) { timeInSamples = samplePosition; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate, bpm;
    bool playing;
    juce::int64 timeInSamples = 0;
};

// Main bus as the input file has it (mono or stereo in and out); the sidechain bus as the sidechain file
// has it, or disabled without one. Throws ToolError when the processor refuses the layout.
void setBusLayout (juce::AudioProcessor& processor, int inputChannels, int sidechainChannels);

struct RenderJob
{
    juce::AudioFormatReader& input;
    juce::AudioFormatReader* sidechain = nullptr; // read alongside; zeros past its end
    const std::vector<TimedMidiMessage>& midiIn;
    juce::AudioFormatWriter& output;
    int blockSize = 512;

    std::vector<TimedMidiMessage>* midiOut = nullptr;                         // when wanted
    std::function<void (juce::int64 done, juce::int64 total)> reportProgress; // after every block
};

// Feeds the whole input through a prepared processor block by block (the last block may be shorter),
// the way a host does, and writes the main output channels, with the processor's latency compensated as
// a host compensates it: the output (audio and MIDI) lines up with the input.
void renderAudio (juce::AudioProcessor& processor, OfflinePlayHead& playHead, RenderJob& job);
