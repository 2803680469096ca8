/*
 * Runs one processor from two threads: the test thread loads each factory preset three times while
 * a second thread renders blocks and moves cutMod. The threads talk through three atomics; the
 * audio thread just raises nonFinite, and the verdict is read after the join.
 */
#include "state/FactoryPresets.h"
#include "state/ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

// Users flip through presets while the host plays: loads on the message thread, blocks and host
// automation on the audio thread at the same time. The audio must stay finite and the processor whole.
TEST_F (UserFoldersTest, EveryFactoryPresetLoadsWhileAudioRuns)
{
    constexpr int blockSize = 256;
    HalvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<bool> nonFinite{false};
    auto* automated = processor.parameters.getParameter ("cutMod");

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            int counter = 0;
            while (running)
            {
                // Refilled for every block because processBlock writes its output into the same
                // buffer. The phase runs on: block 0 ends at sample 255, block 1 starts at 256.
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i,
                                          std::sin (0.05f * (float)(counter * blockSize + i)) * 0.5f);
                midi.clear();
                processor.processBlock (buffer, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (!std::isfinite (buffer.getSample (channel, i)))
                            nonFinite = true;
                automated->setValueNotifyingHost ((float)(counter % 100) / 100.0f);
                ++counter;
                ++blocks;
            }
        });

    for (int round = 0; round < 3; ++round)
    {
        for (const auto& name : FactoryPresets::names())
        {
            processor.presetManager->loadPreset (name, false);
            // The automation may add the marker to the name at any moment, so only the part before
            // the star is compared.
            EXPECT_EQ (processor.presetManager->getPresetName().upToFirstOccurrenceOf ("*", false, false),
                       name);
            juce::Thread::sleep (2);
        }
    }

    // Loading may finish early on a slow machine, so at least 50 blocks are awaited.
    while (blocks < 50)
        juce::Thread::sleep (1);
    running = false;
    audio.join();

    EXPECT_FALSE (nonFinite);
    processor.presetManager->loadPreset ("Gate Triplet", false);
    EXPECT_FLOAT_EQ (plainValue (processor, "sync"), 5.0f);
}
