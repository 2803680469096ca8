#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Text that comes from outside the plug-in as bytes: a host's state, a preset or envelope file, the settings
// file, a command line. The framework's strings accept UTF-8 in forms the standard forbids (a zero written
// in two bytes, for one) and keep those bytes as they are; copying such a string later reads and writes past
// its end. Bytes are therefore checked against the standard's rules before they become a string.
namespace ExternalText
{
// Whether the bytes are UTF-8 as the standard defines it: every sequence complete, in its shortest form, no
// surrogate halves, nothing beyond U+10FFFF.
bool isWellFormedUtf8 (const char* data, size_t size);

// The bytes as text: UTF-8 (a leading byte-order mark skipped) when they are well-formed UTF-8, UTF-16 when
// they start with its byte-order mark, otherwise byte by byte as Windows-1252, the way the framework reads a
// text file that is not UTF-8. The text ends at the first zero.
juce::String decode (const void* data, size_t size);

// A file's bytes, decoded; empty text when it cannot be read.
juce::String readFile (const juce::File& file);
} // namespace ExternalText
