/*
 * Writes outputs to a temporary file first and replaces the target on commit, checking on the way
 * that the bytes reached the disk. Whoever uses the WAV writer must destroy it before calling
 * checkWavComplete and then commit, since the file is open and unfinished until then.
 */
#include "OutputFiles.h"

#include "ToolError.h"

// The checks run before anything is written. If commit is never reached, the juce::TemporaryFile
// member deletes the temporary file when it is destroyed.
PendingFile::PendingFile (const juce::File& target) : file (target)
{
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
        fail (exitCannotWrite,
              "cannot write " + quoted (target) + ": folder " + quoted (folder) + " does not exist");
    if (target.isDirectory())
        fail (exitCannotWrite, "cannot write " + quoted (target) + ": it is a folder");
}

void PendingFile::writeBytes (const void* data, size_t numBytes)
{
    juce::FileOutputStream stream (temporary());
    const auto written = stream.openedOk() && stream.write (data, numBytes);
    // Flushing pushes buffered bytes out now, so that an error in doing so shows in the status
    // checked next.
    stream.flush();

    if (!written || stream.getStatus().failed())
        fail (exitCannotWrite,
              "cannot write " + quoted (target()) + ": " +
                  stream.getStatus().getErrorMessage().upToFirstOccurrenceOf ("\n", false, false));

    // The stream does not report a write that a full disk cut short in its last buffer; the size does.
    if (stream.getPosition() != temporary().getSize())
        fail (exitCannotWrite, "cannot write " + quoted (target()) + ": the disk may be full");
}

void PendingFile::commit()
{
    if (!file.overwriteTargetFileWithTemporary())
        fail (exitCannotWrite, "cannot replace " + quoted (target()));
}

std::unique_ptr<juce::AudioFormatWriter> createFloatWavWriter (PendingFile& file, double sampleRate,
                                                               int numChannels)
{
    auto stream = std::make_unique<juce::FileOutputStream> (file.temporary());
    if (!stream->openedOk())
        fail (exitCannotWrite,
              "cannot write " + quoted (file.target()) + ": " + stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)numChannels, 32, {}, 0));
    if (writer == nullptr)
        fail (exitCannotWrite, "cannot write " + quoted (file.target()) + " as a " +
                                   juce::String (numChannels) + "-channel WAV at " +
                                   juce::String (sampleRate) + " Hz");

    // Released only after the null check: when no writer could be made, the unique_ptr still owns
    // the stream and closes it.
    stream.release(); // the writer owns it now
    return writer;
}

void checkWavComplete (const PendingFile& file, juce::int64 numSamples, int numChannels)
{
    // A lower bound, as the header adds bytes of its own: 1000 stereo samples need at least 1000 *
    // 2 * 4 = 8000. The product starts from a 64-bit count, so long files do not overflow it.
    if (file.temporary().getSize() < numSamples * numChannels * (juce::int64)sizeof (float))
        fail (exitCannotWrite, "cannot write " + quoted (file.target()) + ": the disk may be full");
}
