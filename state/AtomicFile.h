#pragma once

#include <juce_core/juce_core.h>

// Replacing a file's content all at once, so that neither a process killed half-way nor a full disk ever
// leaves a half-written file where a good one was.
namespace AtomicFile
{
// Writes the bytes to a hidden temporary file beside `target`, flushes it to the disk, checks that every
// byte arrived and only then moves it over `target`. On any failure `target` is left as it was and the
// temporary file is removed. The temporary name never ends in the target's extension, so a file left by
// a killed process is not mistaken for one of the files it was writing.
bool replaceWith (const juce::File& target, const void* data, size_t numBytes);
} // namespace AtomicFile
