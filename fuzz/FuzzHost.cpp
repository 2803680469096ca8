#include "FuzzHost.h"
#include "FuzzEntryPoints.h"

#include "state/VarkelPresets.h"
#include "support/FakePlayHead.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace juce
{
// The framework's own single-message dispatcher (defined in its messaging code); the plug-in builds
// without modal loops, so MessageManager::runDispatchLoopUntil is not available.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int noteOnSample = blockSize / 2;

// The buffer a host hands over: the main input's two channels, then the sidechain's two; the output is
// written over the first two.
constexpr int hostChannels = 4;

// A folder under the temporary folder standing in for the user's home, removed again at exit.
struct ThrowAwayHome
{
    ThrowAwayHome()
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ThrowAwayHome() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tovrin2-fuzz-home", {}, false);
};

juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> buffer (hostChannels, blockSize);
    for (int channel = 0; channel < hostChannels; ++channel)
    {
        const auto frequency = 110.0 * (channel + 1);
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (
                channel, i,
                0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    }
    return buffer;
}

// Destroyed in the reverse order: the processor goes first, JUCE after it, the home folder last.
struct Runtime
{
    Runtime()
    {
        transport.playing = true;
        processor.setPlayHead (&transport);
        prepare();
        processor.getStateInformation (startState);
        start.emplace (processor);
    }

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ThrowAwayHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    FakePlayHead transport;
    HalvexAudioProcessor processor;
    juce::MemoryBlock startState;
    std::optional<FuzzHost::Snapshot> start;
    const juce::AudioBuffer<float> input = makeInput();
    juce::AudioBuffer<float> buffer{hostChannels, blockSize};
    juce::MidiBuffer midi;
};

std::unique_ptr<Runtime> runtime;
} // namespace

namespace FuzzHost
{
namespace
{
void start()
{
    runtime = std::make_unique<Runtime>();

    // libFuzzer ends the run with exit(), which destroys static objects in the reverse order of their
    // construction, interleaved with the atexit handlers. JUCE keeps some of what its shutdown needs in
    // function-local statics (the list of objects deleted at shutdown among them) that come into being
    // with the first processor; shutting JUCE down before those exist would free them twice. So the
    // processor goes through everything the targets do first, and only then is the shutdown registered:
    // it runs before any of those statics is destroyed.
    beginInput();
    runtime->processor.setStateInformation (runtime->startState.getData(),
                                            (int)runtime->startState.getSize());
    processOneBlock();
    endInput();
    std::atexit ([] { runtime.reset(); });
}
} // namespace

HalvexAudioProcessor& theProcessor()
{
    return runtime->processor;
}

void beginInput()
{
    if (changedSinceStart())
        failure ("the processor did not go back to its starting state after the last input");
}

bool changedSinceStart()
{
    return Snapshot (runtime->processor) != *runtime->start;
}

void endInput()
{
    deliverPendingMessages();
    if (changedSinceStart())
        runtime->processor.setStateInformation (runtime->startState.getData(),
                                                (int)runtime->startState.getSize());

    // Prepared afresh: the filter's memory, the envelope's position and fades, the smoothers and the
    // order the points are played in all start over.
    runtime->prepare();
    deliverPendingMessages();
}

juce::File writeScratchFile (const juce::String& fileName, const void* data, size_t size)
{
    const auto file = runtime->home.folder.getChildFile (fileName);
    if (!file.replaceWithData (data, size))
        failure ("cannot write a scratch file in the temporary folder");
    return file;
}

void processOneBlock()
{
    auto& buffer = runtime->buffer;
    buffer.makeCopyOf (runtime->input, true);
    runtime->midi.clear();
    runtime->midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), noteOnSample);

    runtime->processor.processBlock (buffer, runtime->midi);

    for (int channel = 0; channel < runtime->processor.getTotalNumOutputChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            if (!std::isfinite (buffer.getSample (channel, i)))
                failure ("processBlock wrote a sample that is not a finite number");
}

void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

Snapshot::Snapshot (HalvexAudioProcessor& processor)
    : name (processor.presetManager->getPresetName()), midiId (processor.midiId), gridX (processor.gridX),
      gridY (processor.gridY), firstLoad (processor.firstLoad)
{
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
}

bool Snapshot::operator== (const Snapshot& other) const
{
    return values == other.values && name == other.name && midiId == other.midiId && gridX == other.gridX &&
           gridY == other.gridY && firstLoad == other.firstLoad;
}

void failure (const char* what)
{
    std::fprintf (stderr, "\n==== %s\n", what);
    std::abort();
}
} // namespace FuzzHost

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzHost::start();
    return 0;
}
