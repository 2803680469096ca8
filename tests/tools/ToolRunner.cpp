#include "ToolRunner.h"

#include <gtest/gtest.h>

ToolResult runTool (const juce::StringArray& arguments)
{
    juce::StringArray command{TOVRIN_RENDER_TOOL};
    command.addArray (arguments);

    juce::ChildProcess process;
    ToolResult result;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start " << TOVRIN_RENDER_TOOL;
        // The untouched result still holds exit code -1 and empty output.
        return result;
    }

    // Reading comes before waiting: a child that prints a lot would otherwise block on a full pipe
    // and never exit.
    result.output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish (120000))
        ADD_FAILURE() << "the tool did not finish: " << command.joinIntoString (" ");
    result.exitCode = (int)process.getExitCode();
    return result;
}

void writeWav (const juce::File& file, const Channels& channels, double sampleRate, int bitsPerSample)
{
    juce::WavAudioFormat wav;
    writeAudio (wav, file, channels, sampleRate, bitsPerSample);
}

void writeAudio (juce::AudioFormat& format, const juce::File& file, const Channels& channels,
                 double sampleRate, int bitsPerSample)
{
    // FileOutputStream appends to an existing file, so old contents have to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), sampleRate, (unsigned int)channels.size(), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr) << format.getFormatName();
    // Once created, the writer owns the stream. Until then the unique_ptr keeps it, so the early
    // return above still frees it.
    stream.release();

    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    // The length comes from channel 0, so there must be at least one channel and no other may be
    // shorter.
    ASSERT_TRUE (
        writer->writeFromFloatArrays (pointers.data(), (int)pointers.size(), (int)channels[0].size()));
}

Channels readWav (const juce::File& file, double* sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return {};
    }

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    Channels channels (reader->numChannels, std::vector<float> ((size_t)reader->lengthInSamples));
    // The channels have their final size by now, so these pointers stay valid while the reader
    // fills them.
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back (channel.data());
    reader->read (pointers.data(), (int)pointers.size(), 0, (int)reader->lengthInSamples);
    return channels;
}

Channels constantSignal (std::vector<float> values, int numSamples)
{
    Channels channels;
    for (auto value : values)
        channels.emplace_back ((size_t)numSamples, value);
    return channels;
}

// A name of its own for every folder: tests run side by side in processes of their own, and a name merely
// free when one looked could be taken by another test at the same moment, which then deletes it.
ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("tovrin2-render-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

juce::Array<juce::File> ScratchFolder::contents() const
{
    // Lists files only and does not descend into subfolders.
    return folder.findChildFiles (juce::File::findFiles, false);
}
