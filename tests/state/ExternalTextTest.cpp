/*
 * Byte strings go through ExternalText in two table-driven tests: one checks the yes-or-no verdict
 * on UTF-8, the other the text that decoding yields. The tables share their hard cases, so bytes
 * refused by the first, such as a surrogate half, reappear in the second as single-byte
 * characters. Each row is traced by its label.
 */
#include "state/ExternalText.h"

#include <gtest/gtest.h>

#include <string>

// The standard's own table of well-formed byte sequences, at its edges, against the forms the framework
// would take and later copy past their end.
TEST (ExternalText, AcceptsOnlyWellFormedUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool wellFormed;
    };
    // Several rows sit on either side of a limit: ed 9f bf is U+D7FF and passes, while ed a0 80
    // would be U+D800 and fails; f4 8f bf bf is U+10FFFF, and f4 90 80 80 would be one past it.
    const Case cases[] = {
        {"nothing", "", true},
        {"ASCII", "Init 120 bpm", true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe2\x82\xac", true},
        {"four bytes", "\xf0\x9d\x84\x9e", true},
        {"the last code point", "\xf4\x8f\xbf\xbf", true},
        {"the last before the surrogates", "\xed\x9f\xbf", true},
        {"zero in two bytes", "\xc0\x80", false},
        {"over-long two bytes", "\xc1\xbf", false},
        {"over-long slash in three bytes", "\xe0\x80\xaf", false},
        {"over-long in four bytes", "\xf0\x80\x80\xaf", false},
        {"a surrogate half", "\xed\xa0\x80", false},
        {"beyond the last code point", "\xf4\x90\x80\x80", false},
        {"a lead byte no sequence has", "\xf5\x80\x80\x80", false},
        {"a continuation byte alone", "a\x80", false},
        {"cut off after the lead byte", "ab\xc3", false},
        {"cut off inside three bytes", "\xe2\x82", false},
        {"an ASCII byte in place of a continuation", "\xe2\x28\xa1", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ExternalText::isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed);
    }
}

TEST (ExternalText, DecodesUtf8OrElseWindows1252)
{
    struct Case
    {
        const char* what;
        // A std::string with an explicit length keeps embedded zeros, which the UTF-16 row and the
        // "ab\0cd" row depend on.
        std::string bytes;
        const char* expectedUtf8;
    };
    // One malformed sequence turns the whole input into Windows-1252: c0 80 becomes U+00C0 and
    // U+20AC, written as c3 80 and e2 82 ac.
    const Case cases[] = {
        {"UTF-8", "Caf\xc3\xa9 \xe2\x82\xac", "Caf\xc3\xa9 \xe2\x82\xac"},
        {"a byte-order mark is skipped", "\xef\xbb\xbf<a/>", "<a/>"},
        {"the text ends at a zero", std::string ("ab\0cd", 5), "ab"},
        {"Latin-1", "Caf\xe9", "Caf\xc3\xa9"},
        {"Windows-1252", "\x80 5", "\xe2\x82\xac 5"},
        {"zero in two bytes, read as two characters", "A\xc0\x80Z",
         "A\xc3\x80\xe2\x82\xac"
         "Z"},
        {"a surrogate half, read as three characters", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
        {"UTF-16 with its byte-order mark",
         std::string ("\xff\xfe"
                      "A\0B\0",
                      6),
         "AB"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (ExternalText::decode (c.bytes.data(), c.bytes.size()),
                   juce::String (juce::CharPointer_UTF8 (c.expectedUtf8)));
    }
}
