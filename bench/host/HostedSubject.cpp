/*
 * Plays plug-in instances in place on a shared stereo track, one fixed-size block at a time. Each
 * instance is added first, which wires its buffer to the track, then prepared, then driven by
 * blocks. In a block the input overwrites the track and the instances run in the order they were
 * added, so the result is read from that same track. They share one transport, which moves on only
 * after the last of them has run.
 */
#include "HostedSubject.h"

namespace HostBench
{
namespace
{
constexpr int noiseSeed = 2;
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayingTransport::getPosition() const
{
    PositionInfo info;
    info.setBpm (tempo);
    info.setIsPlaying (true);
    info.setTimeInSamples (timeInSamples);
    info.setTimeInSeconds ((double)timeInSamples / sampleRate);
    // Quarter notes since the start: 48000 samples are 1 second, and at 120 beats a minute that
    // gives 1 * 120 / 60 = 2.
    info.setPpqPosition ((double)timeInSamples / sampleRate * tempo / 60.0);
    info.setTimeSignature (TimeSignature{});
    return info;
}

// The buffer an instance is handed refers to the track's channels (no copy, as a host processing in place
// would) followed by its own silent ones.
struct HostedSubject::Slot
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    int numSilentChannels = 0;
    juce::AudioBuffer<float> silentChannels;
    std::vector<float*> channels;
    juce::AudioBuffer<float> view;
    juce::MidiBuffer midi;
};

HostedSubject::HostedSubject (std::string benchmarkName_, std::string displayName_)
    : benchmarkName (std::move (benchmarkName_)), displayName (std::move (displayName_))
{
    track.clear();
}

HostedSubject::~HostedSubject() = default;

bool HostedSubject::add (std::unique_ptr<juce::AudioPluginInstance> instance, int firstChannel,
                         int numChannels, juce::String& error)
{
    const auto inputs = instance->getTotalNumInputChannels();
    const auto outputs = instance->getTotalNumOutputChannels();
    // Surplus inputs can be fed silence, but a surplus output would have no track channel to land
    // in, so only the outputs must match exactly.
    if (outputs != numChannels || inputs < numChannels)
    {
        error = "its buses have " + juce::String (inputs) + " inputs and " + juce::String (outputs) +
                " outputs where " + juce::String (numChannels) + " of each are needed";
        return false;
    }

    auto slot = std::make_unique<Slot>();
    const auto total = juce::jmax (inputs, outputs);
    // With 4 inputs, 2 outputs and 2 track channels, total is 4 and two silent channels follow the
    // track's two in the view.
    slot->numSilentChannels = total - numChannels;
    slot->silentChannels.setSize (slot->numSilentChannels, blockSize);
    slot->silentChannels.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        slot->channels.push_back (track.getWritePointer (firstChannel + channel));
    for (int channel = 0; channel < slot->numSilentChannels; ++channel)
        slot->channels.push_back (slot->silentChannels.getWritePointer (channel));
    slot->view.setDataToReferTo (slot->channels.data(), total, blockSize);
    // Room for what a plug-in may send back, so that no block allocates.
    slot->midi.ensureSize (4096);

    instance->setPlayHead (&transport);
    slot->instance = std::move (instance);
    slots.push_back (std::move (slot));
    return true;
}

void HostedSubject::prepare()
{
    for (auto& slot : slots)
    {
        slot->instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        slot->instance->prepareToPlay (sampleRate, blockSize);
    }
}

void HostedSubject::process (const juce::AudioBuffer<float>& input)
{
    // The input must hold at least trackChannels channels of blockSize samples, the shape
    // makeNoise returns.
    for (int channel = 0; channel < trackChannels; ++channel)
        juce::FloatVectorOperations::copy (track.getWritePointer (channel), input.getReadPointer (channel),
                                           blockSize);

    for (auto& slot : slots)
    {
        // A plug-in may have written into its silent channels during the last block.
        if (slot->numSilentChannels > 0)
            slot->silentChannels.clear();
        // Events sent back in one block must not come in as input to the next.
        slot->midi.clear();
        slot->instance->processBlock (slot->view, slot->midi);
    }
    transport.timeInSamples += blockSize;
}

std::vector<juce::AudioPluginInstance*> HostedSubject::instances() const
{
    std::vector<juce::AudioPluginInstance*> result;
    for (const auto& slot : slots)
        result.push_back (slot->instance.get());
    return result;
}

juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> noise (trackChannels, blockSize);
    // Seeding anew on each call repeats the same sequence; nextFloat runs from 0 to below 1, so
    // 0.25 becomes -0.5.
    juce::Random random (noiseSeed);
    for (int channel = 0; channel < trackChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    return noise;
}
} // namespace HostBench
