#include "CommandLine.h"
#include "FuzzEntryPoints.h"
#include "ToolError.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The renderer's command line, split into arguments at zero bytes (the one byte no argument can hold) and
// read the way the tool's main reads its own: whatever it says, it ends in options or in the tool's own
// command-line error with a message, never in a crash.
namespace
{
[[noreturn]] void failure (const char* what)
{
    std::fprintf (stderr, "\n==== %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words (1, "tovrin2-render");
    const auto* text = reinterpret_cast<const char*> (data);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i)
    {
        if (i < size && data[i] != 0)
            continue;
        words.emplace_back (text + start, i - start);
        start = i + 1;
    }

    std::vector<const char*> argv;
    for (const auto& word : words)
        argv.push_back (word.c_str());

    try
    {
        const auto options = parseCommandLine (argumentsFromMain ((int)argv.size(), argv.data()));
        if (options.hasAudio && (options.input == juce::File() || options.output == juce::File()))
            failure ("a render was accepted without both INPUT and OUTPUT");
    }
    catch (const ToolError& error)
    {
        if (error.exitCode != exitBadCommandLine || error.message.isEmpty())
            failure ("the command line was refused without a command-line error and its message");
    }
    return 0;
}
