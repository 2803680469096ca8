/*
 * Runs the command-line render tool with arguments it has to refuse and checks how it refuses
 * them. The first test fills a scratch folder with usable and broken files, then walks a table of
 * command lines, sending each through runTool and comparing exit code, message and folder
 * contents. The second test needs bytes that are not valid UTF-8, so it goes through
 * runToolWithBytes, which spawns the process itself and collects its output from a pipe. Both
 * expect a single error line that starts with the tool's name.
 */
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the same environment as the test.
extern char** environ;

namespace
{
// Runs the tool with its arguments as raw bytes, which runTool cannot pass on: a juce::String holds only
// valid UTF-8.
ToolResult runToolWithBytes (std::vector<std::string> arguments)
{
    // By convention the first entry is the program itself, so the arguments of a test case start
    // at index 1, which is how the expected messages count them.
    arguments.insert (arguments.begin(), TOVRIN_RENDER_TOOL);
    // These pointers lead into the strings of arguments, so that vector must not change or go away
    // before the spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    // posix_spawn finds the end of the list by this null pointer.
    argv.push_back (nullptr);

    ToolResult result;
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
    {
        ADD_FAILURE() << "no pipe for the tool's output";
        return result;
    }

    // The child carries out these actions in the order they were added. Standard output and
    // standard error both end up in the one pipe, so an error line is caught whichever stream it
    // is written to.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
    pid_t child = 0;
    // The error comes back as the return value, 0 meaning success. The path is used as it stands,
    // without a search through PATH.
    const auto spawnError = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    // read reports the end only when no process holds the write end any more, so the parent had to
    // close its own copy first or this loop would never finish. After a failed spawn no writer is
    // left and the loop ends at once.
    std::string output;
    char buffer[4096];
    // The pipe is emptied before waiting for the child. The other way round, a child with more
    // output than the pipe holds would block on writing while the parent blocks on waiting.
    for (ssize_t length; (length = ::read (pipeEnds[0], buffer, sizeof (buffer))) > 0;)
        output.append (buffer, (size_t)length);
    ::close (pipeEnds[0]);

    int status = 0;
    // After a failed spawn waitpid is skipped: child has no process ID to wait for, and an ID of 0
    // would mean any child in the process group.
    if (spawnError != 0 || ::waitpid (child, &status, 0) != child)
    {
        ADD_FAILURE() << "could not run " << TOVRIN_RENDER_TOOL;
        return result;
    }
    // A child ended by a signal has no exit code. It gets -1, which matches none of the expected
    // codes, so a crash fails the test.
    result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    result.output = juce::String::createStringFromData (output.data(), (int)output.size());
    return result;
}
} // namespace

// Every mistake a user can make gets one clear line and its own exit code (2 command line, 3 input file,
// 4 output), and leaves the folder exactly as it was: an existing output is untouched, no temporary or
// partial file stays behind.
TEST (RenderBadInput, ReportsTheProblemAndLeavesFilesAlone)
{
    ScratchFolder folder;
    // good.wav is the valid input that lets a case fail for its own reason only. three.wav is a
    // proper file too, but with one channel more than stereo.
    writeWav (folder.file ("good.wav"), constantSignal ({0.1f, 0.1f}, 4800), 48000.0);
    writeWav (folder.file ("three.wav"), constantSignal ({0.1f, 0.1f, 0.1f}, 4800), 48000.0);
    // This text and the one for garbage.mid begin with the letters of the real format, so looking
    // at the first four characters is not enough to turn them away.
    folder.file ("text.wav").replaceWithText ("RIFF? no, just some words");
    folder.file ("garbage.mid").replaceWithText ("MThd but not really");
    folder.file ("garbage.bin").replaceWithText ("<Tovrin2/> without the wrapping");
    folder.file ("garbage.tvrn2preset")
        .replaceWithText ("<PROPERTIES><PARAM id=\"cut\" value=\"500\"/></PROPERTIES>");
    // Well-formed XML, but its 0nodeY of 1.5 lies above the range of 0 to 1 that the table expects
    // for such a value.
    folder.file ("garbage.xml").replaceWithText ("<Envelope 0enabled=\"1\" 0nodeY=\"1.5\"/>");
    const auto output = folder.file ("out.wav");
    // The known text makes it visible if a failed run empties, replaces or deletes an output that
    // was already there.
    output.replaceWithText ("an earlier render the user wants to keep");

    struct Case
    {
        juce::StringArray arguments; // IN and OUT stand for good.wav and out.wav
        int exitCode;
        const char* message;
    };
    // Some cases name a second output, such as state.bin or new.tvrn2preset, next to a mistake
    // elsewhere. They show that no other output is written when the run fails.
    const Case cases[] = {
        {{"IN", "OUT", "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"IN", "OUT", "--preset"}, 2, "--preset needs a value"},
        {{"IN", "OUT", "--set", "cut"}, 2, "--set expects ID=VALUE"},
        {{"IN", "OUT", "--preset", "Laser Shot"}, 2, "unknown preset 'Laser Shot'"},
        {{"IN", "OUT", "--set", "cutoff=500"}, 2, "unknown parameter ID 'cutoff'"},
        {{"IN", "OUT", "--set", "cut=10"}, 2, "outside its range 20 to 22000"},
        {{"IN", "OUT", "--set", "3nodeY=1.5"}, 2, "outside its range 0 to 1"},
        {{"IN", "OUT", "--set", "mix=lots"}, 2, "'lots' is not a number"},
        {{"IN", "OUT", "--bpm", "0"}, 2, "--bpm expects a tempo"},
        {{"IN", "OUT", "--block", "0"}, 2, "--block expects"},
        {{"IN", "OUT", "--state-out", "state.bin", "--set", "cut=10"}, 2, "outside its range"},
        {{"IN"}, 2, "expected INPUT and OUTPUT"},
        {{"--midi-out", "x.mid"}, 2, "--midi-out needs INPUT and OUTPUT"},
        {{"missing.wav", "OUT"}, 3, "no such file"},
        {{"text.wav", "OUT"}, 3, "not a WAV, AIFF or FLAC file"},
        {{"three.wav", "OUT"}, 3, "has 3 channels"},
        {{"IN", "OUT", "--sidechain", "three.wav"}, 3, "has 3 channels"},
        {{"IN", "OUT", "--midi-in", "garbage.mid"}, 3, "not a standard MIDI file"},
        {{"IN", "OUT", "--state-in", "garbage.bin"}, 3, "not a saved Tovrin 2 state"},
        {{"IN", "OUT", "--preset", "garbage.tvrn2preset"}, 3, "not a Tovrin 2 preset file"},
        {{"IN", "OUT", "--preset", "absent.tvrn2preset"}, 3, "no such file"},
        {{"IN", "OUT", "--envelope-in", "garbage.xml"}, 3, "garbage.xml' is not a usable envelope document"},
        {{"--save-preset", "new.tvrn2preset", "--envelope-in", "garbage.xml"}, 3, "not a usable envelope"},
        {{"IN", "OUT", "--envelope-in", "absent.xml"}, 3, "no such file"},
        {{"IN", "no-such-folder/out.wav"}, 4, "does not exist"},
        {{"IN", "OUT", "--midi-out", "no-such-folder/x.mid"}, 4, "does not exist"},
    };

    // Taken once, after the last fixture is written. The cases share the folder, so a file left
    // behind by one of them also fails the ones after it.
    const auto before = folder.contents();
    for (const auto& testCase : cases)
    {
        juce::StringArray arguments;
        // A word with a dot and no equals sign counts as a file name and gets the folder's path,
        // whether the file exists or not. "3nodeY=1.5" has a dot as well, but its equals sign
        // keeps it unchanged.
        for (const auto& argument : testCase.arguments)
            arguments.add (argument == "IN"                                      ? folder.path ("good.wav")
                           : argument == "OUT"                                   ? output.getFullPathName()
                           : argument.contains (".") && !argument.contains ("=") ? folder.path (argument)
                                                                                 : argument);

        SCOPED_TRACE (testCase.arguments.joinIntoString (" "));
        const auto result = runTool (arguments);
        EXPECT_EQ (result.exitCode, testCase.exitCode);
        EXPECT_TRUE (result.output.startsWith ("tovrin2-render: error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (testCase.message)) << result.output;
        // The line break at the end is trimmed first, so one that is still found means a second
        // line.
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << result.output;

        EXPECT_EQ (output.loadFileAsString(), "an earlier render the user wants to keep");
        EXPECT_EQ (folder.contents(), before);
    }
}

// An argument that is not UTF-8 (a file name in another encoding, a character cut off after its first byte)
// is a command-line mistake, reported by its position; read as UTF-8 it would be read past its end.
TEST (RenderBadInput, RefusesArgumentsThatAreNotUtf8)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The bytes break UTF-8 in different ways: f4 opens a four-byte character and nothing follows,
    // e9 opens a three-byte one but a dot follows, 80 can only continue a character, and c0 80 is
    // an overlong form of zero. A hex escape takes in every hex digit after it, so a new case must
    // not put a digit or a letter from a to f right behind one.
    const Case cases[] = {
        {{"--save-preset", "p.tvrn2preset", "--set", "cut=5\xf4"}, "argument 4 is not valid UTF-8 text"},
        {{"caf\xe9.wav", "out.wav"}, "argument 1 is not valid UTF-8 text"},
        {{"--list-presets", "\x80"}, "argument 2 is not valid UTF-8 text"},
        {{"in.wav", "out\xc0\x80.wav"}, "argument 2 is not valid UTF-8 text"},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.message);
        const auto result = runToolWithBytes (testCase.arguments);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_TRUE (result.output.startsWith ("tovrin2-render: error: ")) << result.output;
        EXPECT_TRUE (result.output.contains (testCase.message)) << result.output;
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << result.output;
    }
}
