#include "state/ScopedUserFolders.h"
#include "state/VersionedWrites.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace versioned_writes;

constexpr unsigned fixedSeed = 0x6b11;
// Kills go on until this many have caught a write under way, or torn the file (or the most kills are made).
constexpr int wantedKillsWhileWriting = 6;
constexpr int mostKills = 150;
constexpr int startTimeoutMs = 20000;

// The seven settings keys in the order the store first writes them.
const char* const settingsKeys[] = {"Visualiser", "Snap",   "CurveSnap", "ShowToolbar",
                                    "Pencil",     "Eraser", "openGL"};
// The first release's parameters and the six of audio triggering.
constexpr int parameterCount = 18 + 100 * 8 + 6;

std::optional<float> exactFloat (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    float value = 0.0f;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    if (error != std::errc() || end != utf8.data() + utf8.size())
        return std::nullopt;
    return value;
}

std::unique_ptr<juce::XmlElement> wholeXml (const juce::File& file, const juce::String& ending)
{
    const auto text = file.loadFileAsString();
    // The parser forgives a document cut off inside its closing tag; a whole file has all of it.
    if (!text.endsWith (ending))
        return nullptr;
    return juce::parseXML (text);
}

bool holdsPreset (const juce::File& file, int version)
{
    const auto xml = wholeXml (file, "</Tovrin2>\r\n");
    if (xml == nullptr || !xml->hasTagName ("Tovrin2") || xml->getNumChildElements() != parameterCount)
        return false;

    for (int point = 0; point < 100; ++point)
    {
        const auto* child = xml->getChildByAttribute ("id", juce::String (point) + "nodeY");
        if (child == nullptr ||
            (float)child->getDoubleAttribute ("value", -1.0) != presetNodeY (version, point))
            return false;
    }
    return true;
}

bool holdsSettings (const juce::File& file, int version)
{
    const auto xml = wholeXml (file, "</PROPERTIES>\r\n");
    if (xml == nullptr || !xml->hasTagName ("PROPERTIES") || xml->getNumChildElements() != 7)
        return false;

    for (int key = 0; key < 7; ++key)
    {
        const auto* child = xml->getChildByAttribute ("name", settingsKeys[key]);
        if (child == nullptr ||
            child->getStringAttribute ("val") != (settingsValue (version, key) ? "1" : "0"))
            return false;
    }
    return true;
}

bool holdsEnvelope (const juce::File& file, int version)
{
    const auto xml = wholeXml (file, "</Envelope>\n");
    if (xml == nullptr || !xml->hasTagName ("Envelope") || xml->getNumChildElements() != envelopePoints)
        return false;

    for (int point = 0; point < envelopePoints; ++point)
    {
        const auto* element = xml->getChildElement (point);
        const auto y = exactFloat (element->getStringAttribute ("y"));
        if (!element->hasTagName ("Point") || element->getStringAttribute ("index") != juce::String (point) ||
            element->getStringAttribute ("enabled") != "1" || y != envelopeY (version, point))
            return false;
    }
    return true;
}

bool holdsAudio (const juce::File& file, int version)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (!stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->numChannels != audioChannels || reader->lengthInSamples != audioLength ||
        reader->sampleRate != audioSampleRate)
        return false;

    juce::AudioBuffer<float> audio (audioChannels, audioLength);
    reader->read (&audio, 0, audioLength, 0, true, true);
    for (int channel = 0; channel < audioChannels; ++channel)
        for (int sample = 0; sample < audioLength; ++sample)
            if (audio.getSample (channel, sample) != audioSample (version, channel, sample))
                return false;
    return true;
}

bool holdsBytes (const juce::File& file, int version)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes) || bytes.getSize() != (size_t)renderedBytes)
        return false;

    for (int i = 0; i < renderedBytes; ++i)
        if ((unsigned char)bytes[i] != renderedByte (version, i))
            return false;
    return true;
}

// Whether `file` is version `version`, complete, as the writer child writes it.
bool holdsVersion (Writer writer, const juce::File& file, int version)
{
    switch (writer)
    {
    case Writer::settings:
        return holdsSettings (file, version);
    case Writer::envelope:
        return holdsEnvelope (file, version);
    case Writer::renderAudio:
        return holdsAudio (file, version);
    case Writer::renderBytes:
        return holdsBytes (file, version);
    case Writer::presetFile:
    case Writer::presetSave:
    case Writer::presetInPlace:
        return holdsPreset (file, version);
    }
    return false;
}

bool writesPresets (Writer writer)
{
    return juce::String (describe (writer).extension) == ".tvrn2preset";
}

// The writer child (tests/state/writer_child), started with its standard output on a pipe.
class WriterChild
{
public:
    // A file size limit makes every write past that size fail, as a full disk does.
    WriterChild (Writer writer, const juce::File& target, int firstVersion, const char* mode,
                 std::optional<rlim_t> fileSizeLimit = std::nullopt)
    {
        // Everything is prepared before the fork: between fork and exec the child may only make system calls.
        const std::string program = TOVRIN_WRITER_CHILD;
        const std::string arguments[] = {program, describe (writer).name,
                                         target.getFullPathName().toStdString(),
                                         std::to_string (firstVersion), mode};
        char* argv[] = {const_cast<char*> (arguments[0].c_str()), const_cast<char*> (arguments[1].c_str()),
                        const_cast<char*> (arguments[2].c_str()), const_cast<char*> (arguments[3].c_str()),
                        const_cast<char*> (arguments[4].c_str()), nullptr};
        rlimit limit{};
        getrlimit (RLIMIT_FSIZE, &limit);
        if (fileSizeLimit.has_value())
            limit.rlim_cur = *fileSizeLimit;

        int pipeEnds[2];
        if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return;

        pid = fork();
        if (pid == 0)
        {
            dup2 (pipeEnds[1], STDOUT_FILENO);
            if (fileSizeLimit.has_value())
            {
                // A write past the limit then fails with an error instead of ending the process.
                struct sigaction ignore
                {
                };
                ignore.sa_handler = SIG_IGN;
                sigaction (SIGXFSZ, &ignore, nullptr);
                setrlimit (RLIMIT_FSIZE, &limit);
            }
            execv (program.c_str(), argv);
            _exit (127);
        }

        close (pipeEnds[1]);
        output = pipeEnds[0];
    }

    ~WriterChild()
    {
        kill();
        if (output >= 0)
            close (output);
    }

    bool started() const { return pid > 0 && output >= 0; }

    // Waits for the line "ready"; false when the child ended or took too long.
    bool waitUntilReady()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)startTimeoutMs;
        while (text.find ("ready\n") == std::string::npos)
        {
            const auto left = (int)(deadline - juce::Time::getMillisecondCounter());
            if (left <= 0 || !readSome (left))
                return false;
        }
        return true;
    }

    void kill()
    {
        if (pid <= 0 || exited)
            return;
        ::kill (pid, SIGKILL);
        waitForExit();
    }

    int waitForExit()
    {
        if (pid > 0 && !exited)
        {
            waitpid (pid, &status, 0);
            exited = true;
        }
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    // The versions the child reported as written; call once it has ended.
    std::vector<int> writtenVersions()
    {
        while (readSome (-1))
        {
        }

        std::vector<int> versions;
        const auto afterReady = text.find ("ready\n");
        std::istringstream lines (text.substr (afterReady == std::string::npos ? 0 : afterReady + 6));
        for (std::string line; std::getline (lines, line);)
            if (!line.empty() && lines.good())
                versions.push_back (std::stoi (line));
        return versions;
    }

private:
    // Reads what is there; false at the end of the output or when nothing came within the time given.
    bool readSome (int timeoutMs)
    {
        pollfd ready{output, POLLIN, 0};
        if (poll (&ready, 1, timeoutMs) <= 0)
            return false;

        char buffer[4096];
        const auto count = read (output, buffer, sizeof (buffer));
        if (count <= 0)
            return false;
        text.append (buffer, (size_t)count);
        return true;
    }

    pid_t pid = -1;
    int output = -1;
    int status = 0;
    bool exited = false;
    std::string text;
};

// Every file in the folder but the target: what killed writes left behind.
juce::Array<juce::File> othersIn (const juce::File& folder, const juce::File& target)
{
    auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
    files.removeFirstMatchingValue (target);
    return files;
}

struct KillResult
{
    std::vector<std::string> tornFiles;
    int killsWhileWriting = 0;
    juce::StringArray leftOvers;
};

// Starts the writer again and again and kills it at a random moment of its writing, until enough kills
// caught a write under way. After every kill the target must be absent (only before anything was
// written), the previous complete version, or the one being written, complete. A torn file is reported
// and removed so that the next round starts clean.
KillResult killRepeatedly (Writer writer, const juce::File& target, std::mt19937& random)
{
    KillResult result;
    std::optional<int> onDisk;
    int nextVersion = 1;
    double millisecondsPerWrite = 5.0;
    int leftOversBefore = 0;

    for (int kill = 0; kill < mostKills && result.killsWhileWriting < wantedKillsWhileWriting &&
                       (int)result.tornFiles.size() < wantedKillsWhileWriting;
         ++kill)
    {
        WriterChild child (writer, target, nextVersion, "loop");
        if (!child.started() || !child.waitUntilReady())
        {
            ADD_FAILURE() << "the writer child did not start";
            return result;
        }

        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::duration<double, std::milli> (
            std::uniform_real_distribution<double> (0.0, 4.0 * millisecondsPerWrite) (random)));
        child.kill();
        const auto elapsed =
            std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

        const auto written = child.writtenVersions();
        if (!written.empty())
            millisecondsPerWrite = juce::jlimit (0.5, 200.0, elapsed / (double)written.size());
        // A write under way when the kill came leaves its temporary file behind.
        const auto leftOvers = othersIn (target.getParentDirectory(), target).size();
        if (leftOvers > leftOversBefore)
            ++result.killsWhileWriting;
        leftOversBefore = leftOvers;

        // The version whose write returned last, or the one before the child, and the one after it.
        std::vector<std::optional<int>> allowed;
        if (written.empty())
            allowed = {onDisk, nextVersion};
        else
            allowed = {written.back(), written.back() + 1};
        nextVersion = (written.empty() ? nextVersion : written.back() + 1) + 1;

        std::optional<std::optional<int>> found;
        for (const auto& version : allowed)
            if (version.has_value() ? holdsVersion (writer, target, *version) : !target.exists())
                found = version;

        if (found.has_value())
        {
            onDisk = *found;
            continue;
        }

        result.tornFiles.push_back ("after kill " + std::to_string (kill) + ": " +
                                    std::to_string (target.getSize()) +
                                    " bytes, none of the expected versions");
        target.deleteFile();
        onDisk.reset();
    }

    for (const auto& file : othersIn (target.getParentDirectory(), target))
        result.leftOvers.add (file.getFileName());
    return result;
}

class InterruptedWriteTest : public ::testing::Test
{
protected:
    juce::File scratchFolder (const char* name) const
    {
        const auto folder = folders.home().getChildFile (name);
        folder.createDirectory();
        return folder;
    }

    // Under AddressSanitizer the child takes so long to start that the kills land between its writes, not
    // in them, and the check proves nothing; the optimised build runs it.
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the kill timing needs the optimised build";
#endif
    }

    ScopedUserFolders folders;
    std::mt19937 random{fixedSeed};
};
} // namespace

// A producer's files survive the plug-in (or the host, or the render tool) dying at any moment of a save.
TEST_F (InterruptedWriteTest, KilledWriterLeavesTheOldOrTheNewFileWhole)
{
    for (const auto writer :
         {Writer::presetSave, Writer::settings, Writer::envelope, Writer::renderAudio, Writer::renderBytes})
    {
        SCOPED_TRACE (describe (writer).name);
        const auto folder = scratchFolder (describe (writer).name);
        const auto target = folder.getChildFile (juce::String ("target") + describe (writer).extension);

        const auto result = killRepeatedly (writer, target, random);

        EXPECT_EQ (result.tornFiles, std::vector<std::string>());
        // Otherwise the kills all missed the writes, and this proves nothing.
        EXPECT_EQ (result.killsWhileWriting, wantedKillsWhileWriting);
        // What a kill in the middle of a save leaves must never show up in the preset menu.
        if (writesPresets (writer))
        {
            for (const auto& name : result.leftOvers)
                EXPECT_FALSE (name.endsWith (".tvrn2preset")) << name;
        }
    }
}

// The check above finds a writer that rewrites the file where it is.
TEST_F (InterruptedWriteTest, KillCheckCatchesAWriterThatRewritesInPlace)
{
    const auto folder = scratchFolder ("in place");
    const auto target = folder.getChildFile ("target.tvrn2preset");
    EXPECT_FALSE (killRepeatedly (Writer::presetInPlace, target, random).tornFiles.empty());
}

// A write that fails part-way (a full disk, here a file size limit) leaves the previous file as it was,
// and the writers that report failure say so.
TEST_F (InterruptedWriteTest, FailedWriteKeepsThePreviousFile)
{
    // Limits below each file's size fail its write at the start, in its first block, and in its last one.
    const rlim_t limits[] = {0, 1, 4096, 20000};

    for (const auto writer :
         {Writer::presetFile, Writer::presetSave, Writer::envelope, Writer::renderAudio, Writer::renderBytes})
    {
        SCOPED_TRACE (describe (writer).name);
        const auto folder = scratchFolder (describe (writer).name);
        const auto target = folder.getChildFile (juce::String ("target") + describe (writer).extension);

        int onDisk = 1;
        {
            WriterChild first (writer, target, onDisk, "once");
            ASSERT_EQ (first.waitForExit(), exitWritten);
            ASSERT_TRUE (holdsVersion (writer, target, onDisk));
        }

        for (int i = 0; i < (int)std::size (limits); ++i)
        {
            SCOPED_TRACE ("file size limit " + std::to_string (limits[i]));
            const auto version = onDisk + 1;
            WriterChild child (writer, target, version, "once", limits[i]);
            const auto exitCode = child.waitForExit();

            const bool wroteNew = holdsVersion (writer, target, version);
            EXPECT_TRUE (wroteNew || holdsVersion (writer, target, onDisk));
            // The preset manager's save reports nothing, as the save dialog has nobody to tell.
            if (writer != Writer::presetSave)
            {
                EXPECT_EQ (exitCode, wroteNew ? exitWritten : exitWriteFailed);
            }
            if (wroteNew)
                onDisk = version;

            if (writesPresets (writer))
            {
                for (const auto& file : othersIn (folder, target))
                    EXPECT_FALSE (file.hasFileExtension (".tvrn2preset")) << file.getFileName();
            }
        }
    }
}
