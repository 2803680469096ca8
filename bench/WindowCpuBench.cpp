#include "bench/CubicEnvelope.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "state/SettingsStore.h"
#include "tests/support/IgnoreXErrors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>

namespace juce
{
// The framework's own single-message dispatcher (defined in its messaging code).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// What the plug-in costs the whole process while its window is open on a display, as a host would see it:
// the editor at its default size on the desktop, audio blocks handed over at the pace of real time by a
// thread of its own (48 kHz stereo, blocks of 512, a playing transport at 120 bpm, noise in), a 100-point
// cubic envelope with the levels showing. The process's CPU time (every thread: audio, message thread,
// any OpenGL renderer and driver threads) over a fixed time is reported per second of audio played, and
// the message thread's share of it (which paints the window). For comparison, the last case opens an empty
// window of the framework's own, which costs what any window on this display costs: on Linux the framework
// wakes each window at the display's refresh rate (100 Hz where the display names none, as a virtual X
// server does), repaints or not.
//
// Usage: tovrin2_window_bench [seconds per case, default 20] [only the case of this number, from 1]
// It writes the "openGL" preference of the user it runs as (and puts it back): run it with a throw-away
// HOME, as scripts/window-cpu.sh does.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 120.0;
constexpr double warmUpSeconds = 3.0;

double processCpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Runs the message loop, timers and repaints included, for the given time.
void runMessageLoop (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    // Wakes the loop now and then should nothing else (the window's own frames) do so: seldom, since a
    // host's loop would not wake at all, and the time measured is read on the clock anyway.
    struct Wake : juce::Timer
    {
        void timerCallback() override {}
    } wake;
    wake.startTimer (500);
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// A host's audio thread: a block every 512 samples' time, a transport that plays.
class PlayingHost : public juce::Thread, public juce::AudioPlayHead
{
public:
    explicit PlayingHost (HalvexAudioProcessor& processorToPlay)
        : juce::Thread ("audio"), processor (processorToPlay),
          buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()),
                  blockSize)
    {
        processor.setPlayHead (this);
    }

    ~PlayingHost() override
    {
        stopThread (2000);
        processor.setPlayHead (nullptr);
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        info.setTimeInSamples (samplesPlayed.load());
        info.setTimeInSeconds ((double)samplesPlayed.load() / sampleRate);
        return info;
    }

    void run() override
    {
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto due = juce::Time::getMillisecondCounterHiRes();
        juce::Random noise (1);
        juce::MidiBuffer midi;
        while (!threadShouldExit())
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.25f * (noise.nextFloat() * 2.0f - 1.0f));
            midi.clear();
            processor.processBlock (buffer, midi);
            samplesPlayed += blockSize;

            due += blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep ((int)wait);
        }
    }

private:
    HalvexAudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    std::atomic<juce::int64> samplesPlayed{0};
};

struct Case
{
    const char* name;
    bool window, playing, openGL;
    bool emptyWindow = false;
};

double threadCpuSeconds()
{
    timespec time{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &time);
    return (double)time.tv_sec + (double)time.tv_nsec * 1e-9;
}

void measure (const Case& c, double seconds)
{
    HalvexAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    drawCubicPoints (processor, 100);
    if (processor.settings != nullptr)
        SettingsStore::write (*processor.settings, nullptr, SettingsStore::openGLKey, c.openGL);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::Component> emptyWindow;
    juce::String drawing = "no window";
    if (c.emptyWindow)
    {
        emptyWindow = std::make_unique<juce::Component>();
        emptyWindow->setSize (1000, 333);
        emptyWindow->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        emptyWindow->setVisible (true);
        drawing = "nothing drawn";
    }
    if (c.window)
    {
        editor.reset (processor.createEditor());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    std::unique_ptr<PlayingHost> host;
    if (c.playing)
    {
        host = std::make_unique<PlayingHost> (processor);
        host->startThread (juce::Thread::Priority::highest);
    }

    // Pictures decoded, fonts loaded, a cycle of levels in, a context started where one is used.
    runMessageLoop (warmUpSeconds);
    if (auto* window = dynamic_cast<HalvexAudioProcessorEditor*> (editor.get()))
        drawing = window->getSettingsMenu().describeRendering().replace ("\n", ": ");

    const auto cpuBefore = processCpuSeconds();
    const auto messageThreadBefore = threadCpuSeconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    runMessageLoop (seconds);
    const auto cpu = processCpuSeconds() - cpuBefore;
    const auto messageThread = threadCpuSeconds() - messageThreadBefore;
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;

    host.reset();
    editor.reset();
    emptyWindow.reset();
    std::printf ("%-58s %6.2f %% of a core, message thread %5.2f %%   (%s)\n", c.name, 100.0 * cpu / wall,
                 100.0 * messageThread / wall, drawing.toRawUTF8());
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The bench is the host here: it lets pass the errors a bare X server reports, as hosts do.
    testing_support::ignoreXErrors();
    const auto seconds = argc > 1 ? juce::jmax (1.0, juce::String (argv[1]).getDoubleValue()) : 20.0;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "tovrin2_window_bench: needs a display (scripts/window-cpu.sh starts Xvfb)\n");
        return 1;
    }

    const Case cases[] = {
        {"no window, playing (the audio alone)", false, true, false},
        {"window open, playing, levels showing, OpenGL setting off", true, true, false},
        {"window open, playing, levels showing, OpenGL setting on", true, true, true},
        {"window open, idle (no audio, nothing changing)", true, false, false},
        {"an empty window of the framework's, idle (no audio)", false, false, false, true},
    };

    bool wasOn = true;
    {
        HalvexAudioProcessor processor;
        if (processor.settings != nullptr)
            wasOn = processor.settings->getBoolValue (SettingsStore::openGLKey, true);
    }
    std::printf ("CPU time of the whole process per second of audio, %.0f s per case, window 1000 x 333\n",
                 seconds);
    // The framework wakes every window at the display's refresh rate, 100 Hz where the display names none.
    const auto refresh = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->verticalFrequencyHz;
    if (refresh.has_value() && *refresh > 0.0)
        std::printf ("The display refreshes at %.2f Hz\n", *refresh);
    else
        std::printf ("The display names no refresh rate: windows are woken 100 times a second\n");
    const auto only = argc > 2 ? juce::String (argv[2]).getIntValue() : 0;
    for (int i = 0; i < (int)std::size (cases); ++i)
        if (only == 0 || only == i + 1)
            measure (cases[i], seconds);

    HalvexAudioProcessor processor;
    if (processor.settings != nullptr)
        SettingsStore::write (*processor.settings, nullptr, SettingsStore::openGLKey, wasOn);
    return 0;
}
