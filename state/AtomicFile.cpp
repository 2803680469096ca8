#include "state/AtomicFile.h"

namespace AtomicFile
{
namespace
{
juce::File temporaryFileBeside (const juce::File& target)
{
    const auto tag = juce::String::toHexString (juce::Random().nextInt()).paddedLeft ('0', 8);
    return target.getSiblingFile ("." + target.getFileName() + "." + tag + ".partial");
}
} // namespace

bool replaceWith (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File() || target.isDirectory() || !target.getParentDirectory().isDirectory())
        return false;

    const juce::TemporaryFile temporary (target, temporaryFileBeside (target));
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || (numBytes > 0 && !out.write (data, numBytes)))
            return false;

        // Also syncs the file to the disk, so the move below never publishes data still in flight.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // The stream does not report a write that a full disk cut short in its last buffer; the size does.
    if (temporary.getFile().getSize() != (juce::int64)numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace AtomicFile
