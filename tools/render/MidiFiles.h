#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A MIDI message at an absolute sample position of the render.
struct TimedMidiMessage
{
    juce::int64 samplePosition;
    juce::MidiMessage message;
};

// All channel and system-exclusive events of every track of a standard MIDI file, placed in samples
// through the file's own tempo map and sorted by time (meta events such as tempo changes are not sent
// to a plug-in). Throws ToolError (exitBadInputFile) when the file cannot be read.
std::vector<TimedMidiMessage> readMidiFile (const juce::File& file, double sampleRate);

// One track at 960 ticks per quarter note, starting with the tempo and a 4/4 time signature.
juce::MemoryBlock createMidiFile (const std::vector<TimedMidiMessage>& events, double sampleRate, double bpm);

inline constexpr int midiFileTicksPerQuarterNote = 960;
