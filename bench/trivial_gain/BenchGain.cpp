/*
 * A minimal gain plug-in whose whole state is one parameter, from 0 to 2 and 1 by default. The
 * host changes that parameter, the audio callback reads it, and the saved state is its plain value
 * as a single float. Nothing depends on the sample rate or block size, so there is nothing to
 * prepare or release.
 */
#include <juce_audio_processors/juce_audio_processors.h>

// Stereo in, stereo out, every sample multiplied by one gain parameter read once per block. It does real
// work on every sample (no shortcut at unity gain), but as little as a plug-in can.
class BenchGain : public juce::AudioProcessor
{
public:
    BenchGain()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // The processor takes ownership of the parameter; the raw pointer is kept only for reading
        // and setting it.
        addParameter (gain =
                          new juce::AudioParameterFloat (juce::ParameterID{"gain", 1}, "Gain",
                                                         juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f));
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Read once, so both channels get the same factor even if the host moves the parameter
        // during the block.
        const auto factor = gain->get();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), factor,
                                                   buffer.getNumSamples());
    }
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override { return "Bench Gain"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // One program, though it has no name, because some hosts cope badly with a count of zero.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        // Passing false replaces what the block held instead of appending to it.
        juce::MemoryOutputStream (destData, false).writeFloat (gain->get());
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        // Data too short for a float leaves the gain as it was.
        if (sizeInBytes >= (int)sizeof (float))
            *gain = juce::MemoryInputStream (data, (size_t)sizeInBytes, false).readFloat();
    }

private:
    juce::AudioParameterFloat* gain = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BenchGain)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BenchGain();
}
