#include "engine/PluginProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

// Hosts destroy plug-ins on threads of their own (an LV2 host on its own thread while JUCE runs the
// plug-in's message thread, for one), and meanwhile the timers of the processor's members run on the
// message thread: the parameter tree's copies the parameter values into the tree, and doing so while the
// tree is being destroyed crashed the host. Destruction therefore waits until the message thread is
// between messages and keeps it there until the members are gone.
TEST (ProcessorTeardown, DestructionOnAnotherThreadWaitsForTheMessageThread)
{
    auto processor = std::make_unique<HalvexAudioProcessor>();
    processor->prepareToPlay (48000.0, 512);

    std::atomic<bool> destroyed{false};
    std::thread host (
        [&]
        {
            processor.reset();
            destroyed = true;
        });

    // This test's thread is the message thread; while it is busy here, the destruction must not proceed.
    juce::Thread::sleep (200);
    EXPECT_FALSE (destroyed.load());

    // Between messages again, it lets the destruction through.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (!destroyed && juce::Time::getMillisecondCounter() < end)
        testing_support::runMessageLoop (10);
    host.join();
    EXPECT_TRUE (destroyed.load());
}
