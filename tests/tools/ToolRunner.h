#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Runs the built renderer and handles the files around it.
struct ToolResult
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

ToolResult runTool (const juce::StringArray& arguments);

// Audio as channels of samples.
using Channels = std::vector<std::vector<float>>;

void writeWav (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample = 32);
void writeAudio (juce::AudioFormat& format, const juce::File& file, const Channels& channels,
                 double sampleRate, int bitsPerSample);
Channels readWav (const juce::File& file, double* sampleRate = nullptr);

// Each channel holding one constant value.
Channels constantSignal (std::vector<float> values, int numSamples);

// A fresh folder per test, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }
    juce::Array<juce::File> contents() const;

private:
    juce::File folder;
};
