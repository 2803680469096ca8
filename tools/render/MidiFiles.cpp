/*
 * Converts between standard MIDI files and lists of messages placed by sample position, one
 * function for each direction. Reading follows the tempo changes in the file, while writing
 * assumes a single fixed tempo.
 */
#include "MidiFiles.h"

#include "ToolError.h"

#include <algorithm>
#include <cmath>

std::vector<TimedMidiMessage> readMidiFile (const juce::File& file, double sampleRate)
{
    if (!file.existsAsFile())
        fail (exitBadInputFile, "cannot read MIDI file " + quoted (file) + ": no such file");

    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (!stream.openedOk() || !midiFile.readFrom (stream, true))
        fail (exitBadInputFile, "cannot read MIDI file " + quoted (file) + ": not a standard MIDI file");

    // Must come before the loop below drops the meta events, because the tempo events among them
    // set the length of a tick.
    midiFile.convertTimestampTicksToSeconds();

    std::vector<TimedMidiMessage> events;
    for (int track = 0; track < midiFile.getNumTracks(); ++track)
    {
        for (const auto* holder : *midiFile.getTrack (track))
        {
            const auto& message = holder->message;
            if (message.isMetaEvent())
                continue;

            const auto seconds = message.getTimeStamp();
            if (!std::isfinite (seconds) || seconds < 0.0)
                fail (exitBadInputFile, "MIDI file " + quoted (file) + " has an event at an impossible time");

            // At 48000 Hz an event at 0.5 s lands on sample 24000. The copied message keeps its
            // time stamp in seconds, so later code has to go by samplePosition.
            events.push_back ({(juce::int64)std::llround (seconds * sampleRate), message});
        }
    }

    // Tracks are merged by time; events at the same time keep their track and file order.
    std::stable_sort (events.begin(), events.end(),
                      [] (const auto& a, const auto& b) { return a.samplePosition < b.samplePosition; });
    return events;
}

juce::MemoryBlock createMidiFile (const std::vector<TimedMidiMessage>& events, double sampleRate, double bpm)
{
    // At 120 bpm and 48000 Hz this is 2 * 960 / 48000 = 0.04, so sample 24000 becomes tick 960,
    // one quarter note in.
    const auto ticksPerSample = bpm / 60.0 * midiFileTicksPerQuarterNote / sampleRate;

    juce::MidiMessageSequence track;
    // A MIDI tempo is stored as microseconds per quarter note: 120 bpm gives 500000. Added first,
    // both meta events stay ahead of messages that also fall on tick 0.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / bpm)).withTimeStamp (0.0));
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4).withTimeStamp (0.0));

    for (const auto& event : events)
    {
        const auto tick = (double)std::llround ((double)event.samplePosition * ticksPerSample);
        track.addEvent (event.message.withTimeStamp (tick));
    }

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (midiFileTicksPerQuarterNote);
    midiFile.addTrack (track);

    juce::MemoryOutputStream stream;
    midiFile.writeTo (stream, 1);
    return stream.getMemoryBlock();
}
