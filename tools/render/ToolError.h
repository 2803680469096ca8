#pragma once

#include <juce_core/juce_core.h>

// Exit codes, so scripts can tell a mistyped command from a file that could not be used.
enum ExitCode
{
    exitOk = 0,
    exitBadCommandLine = 2, // unknown option, missing or malformed value, unknown preset or parameter
    exitBadInputFile = 3,   // an input file is missing, unreadable or of a kind we cannot use
    exitCannotWrite = 4     // an output file could not be written
};

// Thrown anywhere in the tool; main prints the message as one line and exits with the code.
struct ToolError
{
    int exitCode;
    juce::String message;
};

[[noreturn]] inline void fail (int exitCode, const juce::String& message)
{
    throw ToolError{exitCode, message};
}

// File names in messages are quoted so that names with spaces read unambiguously.
inline juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
