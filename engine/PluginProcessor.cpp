#include "engine/PluginProcessor.h"

#include "engine/ParameterIds.h"

namespace
{
constexpr int pointFieldCount = 8;

// The field order of PointParams.
constexpr const char* pointFieldsInRecordOrder[pointFieldCount] = {
    ParameterIds::pointNodeX,   ParameterIds::pointNodeY,   ParameterIds::pointCurve1X,
    ParameterIds::pointCurve1Y, ParameterIds::pointCurve2X, ParameterIds::pointCurve2Y,
    ParameterIds::pointEnabled, ParameterIds::pointType,
};
} // namespace

HalvexAudioProcessor::HalvexAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "Tovrin2", createParameterLayout())
{
    addParameterGroup (std::move (graphGroup));

    namespace id = ParameterIds;
    midiEnableValue = parameters.getRawParameterValue (id::midiEnable);
    midiCCValue = parameters.getRawParameterValue (id::midiCC);
    midiChannelValue = parameters.getRawParameterValue (id::midiChannel);
    syncValue = parameters.getRawParameterValue (id::sync);
    syncEnableValue = parameters.getRawParameterValue (id::syncEnable);
    timeValue = parameters.getRawParameterValue (id::time);
    ampValue = parameters.getRawParameterValue (id::amp);
    ampModValue = parameters.getRawParameterValue (id::ampMod);
    mixValue = parameters.getRawParameterValue (id::mix);
    mixModValue = parameters.getRawParameterValue (id::mixMod);
    midiModeValue = parameters.getRawParameterValue (id::midi);
    chainValue = parameters.getRawParameterValue (id::chain);
    smoothValue = parameters.getRawParameterValue (id::smooth);
    samplePosition = 0;
    lastBlockSize = 0;
}

HalvexAudioProcessor::~HalvexAudioProcessor() = default;

void HalvexAudioProcessor::bindPointParameters()
{
    paramPointers.resize (ParameterIds::numPoints);
    for (int point = 0; point < ParameterIds::numPoints; ++point)
    {
        juce::RangedAudioParameter* fields[pointFieldCount];
        for (int field = 0; field < pointFieldCount; ++field)
            fields[field] =
                parameters.getParameter (ParameterIds::point (point, pointFieldsInRecordOrder[field]));

        paramPointers[(size_t)point] = {fields[0], fields[1], fields[2], fields[3],
                                        fields[4], fields[5], fields[6], fields[7]};
    }
}

void HalvexAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    firstLoad = false;

    bindPointParameters();

    preparedSampleRate = sampleRate;
    preparedBlockSize = juce::jmax (0, samplesPerBlock);
    preparedChannels = getMainBusNumOutputChannels();
    dryBuffer.setSize (preparedChannels, preparedBlockSize);
    dryBuffer.clear();
    dryLevelBuffer.setSize (preparedChannels, preparedBlockSize);
    dryLevelBuffer.clear();

    outputLevelQueue.setTotalSize (LockFreeQueue::preparedCapacity, 0.0f);
    inputLevelQueue.setTotalSize (LockFreeQueue::preparedCapacity, 0.0f);

    levelRows.setSize (2, rowLength);
    levelRows.clear();

    samplesSinceColumn = 0;
    outputLevel = 0.0f;
    samplesSinceRow = 0;
    lastValidValue = 0.0f;
    currentOffset = 0;

    triggerOffsets.assign ((size_t)preparedBlockSize, 0);
    envelopeValues.assign ((size_t)preparedBlockSize, 0.0f);
    smoothedEnvelope.assign ((size_t)preparedBlockSize, 0.0f);
    wasPlaying = false;

    graphReady = true;
}

bool HalvexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (out == juce::AudioChannelSet::mono())
        return in == juce::AudioChannelSet::mono();

    if (out != juce::AudioChannelSet::stereo())
        return false;

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* HalvexAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvexAudioProcessor();
}
