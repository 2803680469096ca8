/*
 * Turns a path into a decoder that the caller owns. The checks run from existence through format
 * and channel count to sample rate and length, so the message names the first obstacle met.
 */
#include "AudioInput.h"

#include "ToolError.h"

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, const juce::String& role)
{
    if (!file.existsAsFile())
        fail (exitBadInputFile, "cannot read " + role + " " + quoted (file) + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // fail does not return, so the reader is known to be non-null from here on.
    if (reader == nullptr)
        fail (exitBadInputFile, "cannot read " + role + " " + quoted (file) +
                                    ": not a WAV, AIFF or FLAC file that can be decoded");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        fail (exitBadInputFile, role + " " + quoted (file) + " has " + juce::String (reader->numChannels) +
                                    " channels; only mono and stereo are supported");

    // The range is tested in negated form so that a NaN rate, which fails both comparisons, is
    // refused as well.
    if (!(reader->sampleRate >= 1000.0 && reader->sampleRate <= 1536000.0))
        fail (exitBadInputFile, role + " " + quoted (file) + " has an unusable sample rate of " +
                                    juce::String (reader->sampleRate) + " Hz");

    if (reader->lengthInSamples < 0)
        fail (exitBadInputFile, "cannot read " + role + " " + quoted (file) + ": its length is unknown");

    return reader;
}
