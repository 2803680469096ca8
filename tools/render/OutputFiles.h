#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An output file written beside its target under a temporary name and moved into place only by
// commit(): a failed run leaves an existing file untouched and no half-written one behind.
class PendingFile
{
public:
    // Throws ToolError (exitCannotWrite) when the target's folder does not exist or the target is a folder.
    explicit PendingFile (const juce::File& target);

    const juce::File& temporary() const { return file.getFile(); }
    const juce::File& target() const { return file.getTargetFile(); }

    void writeBytes (const void* data, size_t numBytes);
    void commit();

private:
    juce::TemporaryFile file;
};

// A 32-bit float WAV writer on the pending file; the data lands in the file when the writer is destroyed.
std::unique_ptr<juce::AudioFormatWriter> createFloatWavWriter (PendingFile& file, double sampleRate,
                                                               int numChannels);

// Throws when the WAV just closed is shorter than the samples written (a full disk, for example).
void checkWavComplete (const PendingFile& file, juce::int64 numSamples, int numChannels);
