#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A plain, slow, step-by-step model of the plug-in's audio engine: timeline, cycle length, triggers,
// envelope, smoothing, MIDI out, routing, filter, gain, mix, play position and level rows. It shares no
// code with the plug-in (it uses only the framework's filter, ballistics and smoothing classes), so the
// black-box tests can hold the optimised engine to it sample for sample.
namespace ReferenceEngine
{
struct Point
{
    float en = 0.0f;
    float nodeX = 1.0f, nodeY = 1.0f;
    float cve1X = 1.0f, cve1Y = 1.0f;
    float cve2X = 1.0f, cve2Y = 1.0f;
    float cType = 0.0f; // 0, 1 or 2
};

// Every control in its own units (Hz, percent, ms, choice index, 0/1) and the 100 points.
struct Settings
{
    float mode = 1, cut = 15000, res = 10, cutMod = 0, resMod = 0;
    float amp = 100, ampMod = 0, mix = 100, mixMod = 0;
    float midi = 0, midiEnable = 0, midiCC = 20, midiChannel = 1;
    float smooth = 1, chain = 0, sync = 7, time = 100, syncEnable = 1;
    std::array<Point, 100> points{};
};

// What the host's play head reports for one block; no play head at all means the defaults.
struct HostInfo
{
    bool hasPlayHead = true;
    double bpm = 120.0;
    bool isPlaying = false;
    juce::int64 timeInSamples = 0;
};

struct Block
{
    int numSamples = 0;
    HostInfo host;
    std::shared_ptr<const Settings> settings; // in force from this block on
    std::vector<std::pair<int, juce::MidiMessage>> midi;
    bool drainQueuesAfter = true; // the editor takes every row after the block
};

struct Layout
{
    int mainInputs = 2, mainOutputs = 2, sidechainInputs = 2; // 0 sidechain inputs: bus disabled
};

struct MidiEvent
{
    int samplePosition;
    std::vector<juce::uint8> bytes;

    bool operator== (const MidiEvent& other) const
    {
        return samplePosition == other.samplePosition && bytes == other.bytes;
    }
};

struct BlockResult
{
    std::vector<std::vector<float>> output; // per main output channel
    std::vector<MidiEvent> midi;            // the block's MIDI buffer afterwards
    float playPosition = 0.0f;
    std::vector<std::vector<float>> outputRows, inputRows; // rows handed to each queue
};

// The host buffer's input signals for one run: main input and sidechain channels, each as long as all
// blocks together.
struct Input
{
    std::vector<std::vector<float>> main, sidechain;
};

std::vector<BlockResult> run (double sampleRate, const Layout& layout, const std::vector<Block>& blocks,
                              const Input& input);

// The envelope's value at cycle position x for the given points.
float envelopeAt (const std::array<Point, 100>& points, float x);
} // namespace ReferenceEngine
