/*
 * Checks the processor from the host's side: its fixed answers, its buses and layouts, what
 * preparing does to the level queues and parameter records, and how edits reach the output after a
 * second prepare. Each test builds its own processor, so no state passes from one to the next.
 * prepareToPlay comes before anything that reads paramPointers or runs processBlock, because it
 * fills the records and raises graphReady. Parameters are written as a host would, with normalised
 * values.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// The order of the add calls sets the bus indexes: the main input becomes input bus 0 and the
// sidechain input bus 1, the same places the bus test looks them up in.
juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out,
                                            const Set& sidechain = Set::stereo())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorCore, AnswersTheHostsFixedQuestions)
{
    HalvexAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tovrin 2");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    // Not ready until prepared: the prepare test below expects the same flag to be true after
    // prepareToPlay.
    EXPECT_FALSE (processor.graphReady.load());
}

TEST (ProcessorCore, DeclaresMainInputOutputAndSidechainBuses)
{
    HalvexAudioProcessor processor;
    // The counts are asserted rather than expected, because the lines below dereference buses by
    // index and a missing one would leave them a null pointer.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    for (auto* bus : {processor.getBus (true, 0), processor.getBus (false, 0), processor.getBus (true, 1)})
    {
        EXPECT_EQ (bus->getDefaultLayout(), Set::stereo());
        EXPECT_TRUE (bus->isEnabledByDefault());
    }
}

TEST (ProcessorCore, AcceptsOnlyMonoToMonoMonoToStereoAndStereoToStereo)
{
    struct Case
    {
        Set in, out, sidechain;
        bool supported;
    };
    // The main pair alone decides the answer. Stereo to stereo passes with a stereo, a disabled
    // and a 5.1 sidechain, while each refused row has an ordinary stereo sidechain and fails on
    // its main input or output.
    const Case cases[] = {
        {Set::mono(), Set::mono(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::stereo(), Set::disabled(), true},
        {Set::stereo(), Set::stereo(), Set::create5point1(), true},
        {Set::stereo(), Set::mono(), Set::stereo(), false},
        {Set::disabled(), Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::create5point1(), Set::stereo(), false},
        {Set::create5point1(), Set::create5point1(), Set::stereo(), false},
        {Set::create5point1(), Set::stereo(), Set::stereo(), false},
        {Set::disabled(), Set::stereo(), Set::stereo(), false},
    };

    HalvexAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription() + ", sidechain " +
                       c.sidechain.getDescription())
                          .toStdString());
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out, c.sidechain)), c.supported);
    }
}

TEST (ProcessorCore, PrepareSetsGraphReadyAndEmptiesTheLevelQueues)
{
    HalvexAudioProcessor processor;
    // Taken before preparing, so the 2048 below shows that prepareToPlay resizes the queue and
    // does not merely clear it.
    EXPECT_EQ (processor.outputLevelQueue.getCapacity(), 512);

    processor.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (processor.graphReady.load());
    for (auto* queue : {&processor.outputLevelQueue, &processor.inputLevelQueue})
    {
        EXPECT_EQ (queue->getCapacity(), 2048);
        EXPECT_EQ (queue->getNumReady(), 0);
    }
    EXPECT_EQ (processor.paramPointers.size(), 100u);
    // A parameter's ID is its slot number followed by the field name, so slot 12 gives "12nodeX".
    // Looking at slots 0, 12 and 99 would expose records bound one place off.
    EXPECT_EQ (processor.paramPointers[12].nodeX->getParameterID(), "12nodeX");
    EXPECT_EQ (processor.paramPointers[99].cType->getParameterID(), "99cType");
    EXPECT_EQ (processor.paramPointers[0].en->getParameterID(), "0en");
}

TEST (ProcessorCore, RePrepareWithALargerBlockKeepsParametersAndProcessesTheLargerBlock)
{
    HalvexAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 44100.0, 64);
    processor.prepareToPlay (44100.0, 64);

    auto* cut = processor.parameters.getParameter ("cut");
    // Parameters are set as 0 to 1, so 500 is converted on the way in and back again in the check
    // below; the 0.05 tolerance allows for float rounding on that round trip.
    cut->setValueNotifyingHost (cut->convertTo0to1 (500.0f));

    const float row[256] = {};
    // Puts rows in the queue first; otherwise finding it empty after the second prepare would
    // prove nothing.
    processor.outputLevelQueue.push (row, 256);
    ASSERT_EQ (processor.outputLevelQueue.getNumReady(), 256);

    processor.prepareToPlay (44100.0, 4096);
    EXPECT_EQ (processor.outputLevelQueue.getNumReady(), 0);
    EXPECT_EQ (processor.paramPointers.size(), 100u);
    EXPECT_NEAR (cut->convertFrom0to1 (cut->getValue()), 500.0f, 0.05f);

    // 4096 frames against the 64 of the first prepare: storage still sized for the small block
    // would be overrun here.
    juce::AudioBuffer<float> buffer (4, 4096);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}

TEST (ProcessorCore, EnvelopeFollowsEditsAfterPreparingAgain)
{
    HalvexAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // Kept from after the first prepare; the same address after the second means the vector kept
    // its storage.
    const auto* records = processor.paramPointers.data();
    processor.prepareToPlay (96000.0, 128);
    EXPECT_EQ (processor.paramPointers.data(), records) << "what the audio thread reads was reallocated";

    auto* midiOut = processor.parameters.getParameter ("mE");
    midiOut->setValueNotifyingHost (1.0f);

    // Every point and control point at one height: the envelope is that height everywhere, and once the
    // fade from the level before has passed (0.1 s here) the controller messages carry it.
    const auto controllerAfterSettingEveryHeightTo = [&] (float height)
    {
        for (const auto& point : processor.paramPointers)
            for (auto* y : {point.nodeY, point.cve1Y, point.cve2Y})
                y->setValueNotifyingHost (height);

        // No controller value is negative, so a run that sends no controller message returns -1
        // and fails the comparison.
        auto last = -1;
        juce::AudioBuffer<float> buffer (4, 128);
        // 75 blocks of 128 samples are 9600 samples, which is the 0.1 s of the fade at 96000 Hz. A
        // change of rate or block size needs a new count.
        for (int block = 0; block < 75; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            for (const auto event : midi)
                if (const auto message = event.getMessage(); message.isController())
                    last = message.getControllerValue();
        }
        return last;
    };

    // The fraction is dropped, not rounded: 0.5 * 127 = 63.5 gives 63 and 0.25 * 127 = 31.75 gives
    // 31. The second call reuses the processor, so it also shows a later edit replacing an earlier
    // one.
    EXPECT_EQ (controllerAfterSettingEveryHeightTo (0.5f), 63);
    EXPECT_EQ (controllerAfterSettingEveryHeightTo (0.25f), 31);
}
