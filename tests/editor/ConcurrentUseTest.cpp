/*
 * Runs a processor on a real second thread while the test thread changes it. AudioThread loops
 * over noise blocks, times each processBlock call and leaves its findings in atomics; the test
 * uses waitForBlocks to make sure blocks finish between its own steps. Two rounds go through
 * program changes, a state restore, point edits with sorting and undo, and an editor where a
 * display exists. The thread is joined before the findings are judged, so they are final by then.
 */
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "state/ProcessorFixture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

// A host's audio thread plays without a pause while the message thread does everything users and hosts do
// at the same time: presets, state saves and restores, sorting, point edits with undo, the window opening and
// closing. Built with the thread sanitizer (scripts/race.sh) this shows that the two threads never touch the
// same memory without order; in every build it shows the audio stays finite and no block stalls.
namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr double slowestBlockMs = 1000.0; // the sanitizer slows everything down several times over
#else
constexpr double slowestBlockMs = 250.0; // a block of 256 lasts 5.3 ms; this catches waits, not jitter
#endif

// A transport that rolls at 120 bpm; only the audio thread reads and moves it.
class RollingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (time);
        return info;
    }

    juce::int64 time = 0;
};

class AudioThread
{
public:
    AudioThread (HalvexAudioProcessor& processorIn, int blockSizeIn)
        : processor (processorIn), blockSize (blockSizeIn)
    {
        // The play head is in place before the thread starts; the processor must outlive this
        // object, as the thread keeps using it until stop.
        processor.setPlayHead (&playHead);
        thread = std::thread ([this] { run(); });
    }

    // Joining here too covers a test that leaves early; destroying a thread that is still joinable
    // would end the program.
    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    void waitForBlocks (int count) const
    {
        // Counts from the current value, so a block already under way can be the first: 1 means
        // one block finished since the call, 2 that one also started after it.
        const auto target = blocks.load() + count;
        while (blocks.load() < target)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> nonFinite{false};
    std::atomic<double> slowestMs{0.0};

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        // A fixed seed gives the same noise on each run.
        std::minstd_rand noise (7);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        while (running)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, sample (noise));
            midi.clear();
            // Blocks 0, 7, 14 and so on carry a note in their middle, at sample 128 of 256.
            if (blocks % 7 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), blockSize / 2);

            // Only processBlock is timed; filling the buffer and checking it stay outside.
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (took.count() > slowestMs.load())
                slowestMs = took.count();

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (channel, i)))
                        nonFinite = true;
            playHead.time += blockSize;
            // Counted last, so a thread that waits on it sees the block's findings already stored.
            ++blocks;
        }
    }

    HalvexAudioProcessor& processor;
    const int blockSize;
    RollingPlayHead playHead;
    std::atomic<bool> running{true};
    std::thread thread;
};

void moveSomePoints (HalvexAudioProcessor& processor, std::minstd_rand& random)
{
    // Covers the normalised range; the generator comes by reference, so each call goes on to new
    // positions.
    std::uniform_real_distribution<float> anywhere (0.0f, 1.0f);
    processor.beginEditTransaction ("Points Moved");
    for (int point = 1; point < 12; ++point)
        for (const auto* field :
             {ParameterIds::pointEnabled, ParameterIds::pointNodeX, ParameterIds::pointNodeY,
              ParameterIds::pointCurve1X, ParameterIds::pointType})
            if (auto* parameter = processor.parameters.getParameter (ParameterIds::point (point, field)))
                parameter->setValueNotifyingHost (field == ParameterIds::pointEnabled ? 1.0f
                                                                                      : anywhere (random));
}
} // namespace

TEST_F (UserFoldersTest, AudioKeepsPlayingWhileTheMessageThreadChangesEverything)
{
    constexpr int blockSize = 256;
    HalvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    AudioThread audio (processor, blockSize);
    std::minstd_rand random (11);
    const bool haveDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

    for (int round = 0; round < 2; ++round)
    {
        for (int program = 0; program < processor.getNumPrograms(); ++program)
        {
            processor.setCurrentProgram (program);
            audio.waitForBlocks (1);
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // Changes the program between save and restore, so that the restore has work to do.
        processor.setCurrentProgram (round + 1);
        processor.setStateInformation (saved.getData(), (int)saved.getSize());

        for (int edit = 0; edit < 5; ++edit)
        {
            moveSomePoints (processor, random);
            processor.sortParamPointers (edit % 2 == 0);
            audio.waitForBlocks (1);
        }
        processor.sortParamPointers (false);
        processor.undoEdit (false);
        processor.undoEdit (false);
        processor.undoEdit (true);

        if (haveDisplay)
        {
            // The caller owns the editor, and resetting it here closes it while audio still runs.
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            testing_support::runMessageLoop (100);
            editor.reset();
        }
        audio.waitForBlocks (2);
    }

    audio.stop();
    EXPECT_FALSE (audio.nonFinite.load());
    EXPECT_LT (audio.slowestMs.load(), slowestBlockMs);
    // Shows that audio really ran; without blocks the two checks above would pass on nothing.
    EXPECT_GT (audio.blocks.load(), 50);
}
