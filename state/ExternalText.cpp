/*
 * Turns raw bytes into text by trying encodings in a fixed order. decode looks for a UTF-16 mark
 * first, then tests the rest with isWellFormedUtf8, and falls back to fromWindows1252, which
 * accepts any byte value. readFile only loads a file and passes its bytes to decode.
 */
#include "state/ExternalText.h"

#include <cstring>
#include <limits>

namespace ExternalText
{
namespace
{
juce::String fromWindows1252 (const unsigned char* bytes, size_t size)
{
    // One byte gives one character; the extra slot holds the zero at which the UTF-32 pointer
    // stops reading.
    juce::HeapBlock<juce::juce_wchar> characters (size + 1);
    for (size_t i = 0; i < size; ++i)
        characters[i] = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (bytes[i]);
    characters[size] = 0;
    return juce::String (juce::CharPointer_UTF32 (characters));
}

bool isContinuation (unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}
} // namespace

bool isWellFormedUtf8 (const char* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte fixes the length and the range the second byte may take (which rules out the
        // over-long forms, the surrogate halves and what lies beyond U+10FFFF); later bytes are any
        // continuation byte.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        // 0xc0 and 0xc1 are excluded because they could only start over-long forms: c0 80 would be
        // a zero in two bytes.
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            // For example, e0 80 80 is an over-long zero, and ed a0 80 would be the surrogate
            // U+D800.
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            // For example, f4 90 80 80 would be U+110000, just past the limit.
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        // The length test must come first: it stops a sequence cut off at the end from being read
        // past the buffer. With size 5 and i = 4, one byte is left, so a two-byte lead fails here.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (!isContinuation (bytes[i + k]))
                return false;
        i += length;
    }
    return true;
}

juce::String decode (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    // This must precede the search for a zero byte, since UTF-16 holds a zero in every plain ASCII
    // character and would be cut short there.
    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return juce::String::createStringFromData (
            data, (int)juce::jmin (size, (size_t)std::numeric_limits<int>::max()));

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }

    const auto* text = reinterpret_cast<const char*> (bytes);
    // The search stops at size, so the data needs no terminator. Cutting before the check also
    // means that bytes after the first zero have no say in the choice of encoding.
    const auto length = ::strnlen (text, size);
    if (isWellFormedUtf8 (text, length))
        return juce::String::fromUTF8 (text,
                                       (int)juce::jmin (length, (size_t)std::numeric_limits<int>::max()));
    return fromWindows1252 (bytes, length);
}

juce::String readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return {};
    return decode (bytes.getData(), bytes.getSize());
}
} // namespace ExternalText
