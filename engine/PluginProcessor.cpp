#include "engine/PluginProcessor.h"

#include "editor/PluginEditor.h"

#include "engine/ModulationCalculator.h"
#include "engine/ParameterIds.h"
#include "engine/TovrinFilter.h"
#include "state/FactoryPresets.h"
#include "state/VarkelPresets.h"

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
    triggerValue = parameters.getRawParameterValue (id::trigger);
    triggerInputValue = parameters.getRawParameterValue (id::triggerInput);
    triggerThresholdValue = parameters.getRawParameterValue (id::triggerThreshold);
    triggerHoldValue = parameters.getRawParameterValue (id::triggerHold);
    triggerBandValue = parameters.getRawParameterValue (id::triggerBand);
    lookaheadValue = parameters.getRawParameterValue (id::lookahead);
    samplePosition = 0;
    lastBlockSize = 0;

    openSettings();

    // The editor keeps the points in order from the moment it opens, whether or not the audio has started.
    sortingPoints = lookUpPointParameters();

    // Bound to the point records, which prepareToPlay fills; until then it evaluates to 0.
    modulationCalculator = std::make_shared<ModulationCalculator> (paramPointers);

    // The host's programs and the preset box list the factory presets in the same order.
    programNames = FactoryPresets::names();
    const auto factoryMenu = VarkelPresets::makeFactoryMenu (programNames);

    // Last, because it starts listening to every parameter at once.
    presetManager = std::make_unique<VarkelPresets> (parameters, getParameters(), factoryMenu, "Tovrin 2",
                                                     ".tvrn2preset", programNames.size());

    // A VST3 host reads every value from the state as it sets the instance up, while a value changed later
    // outside the message thread reaches it only with a block after that, carrying the value as it was
    // then: "Init" applied at the first prepare would overwrite in the host a value the host set meanwhile.
    // Applied now, before any host listens, it reaches the host with the state. An LV2 host learns values
    // only from what the plug-in reports; its wrapper reports the current values, and only once it is set
    // up, which prepares the instance at once. There, as in the unwrapped builds, "Init" waits for the
    // first prepare.
    if (wrapperType == wrapperType_VST3)
    {
        presetManager->loadPreset ("Init", false);
        firstLoad = false;
    }

    for (auto* parameter : getParameters())
        parameter->addListener (&editWatch);

#if TOVRIN_VALIDATION_START
    // Only in the validation build (see CMakeLists.txt): "look=5,trig=1" sets those parameters in their
    // own units, which also keeps an instance that has no "Init" yet from taking it at its first prepare.
    for (const auto& setting : juce::StringArray::fromTokens (
             juce::SystemStats::getEnvironmentVariable ("TOVRIN_VALIDATION_START", {}), ",", {}))
        if (auto* parameter =
                parameters.getParameter (setting.upToFirstOccurrenceOf ("=", false, false).trim()))
            parameter->setValueNotifyingHost (
                parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
#endif

    // Often enough that a host hears of a new lookahead while the user still moves the control, and
    // before the play pressed right after it has run far: the delay moves only with the report.
    constexpr int otherThreadsWatchMs = 50;
    otherThreadsWatch.startTimer (otherThreadsWatchMs);
}

void HalvexAudioProcessor::OtherThreadsWatch::timerCallback()
{
    processor.reportLookahead();
    processor.presetManager->followOtherThreads();
}

HalvexAudioProcessor::~HalvexAudioProcessor()
{
    // On the message thread this takes nothing; elsewhere it waits until the message thread is between
    // messages.
    messageThreadHeld = std::make_unique<juce::MessageManagerLock>();
    otherThreadsWatch.stopTimer();

    for (auto* parameter : getParameters())
        parameter->removeListener (&editWatch);
}

std::vector<PointParams> HalvexAudioProcessor::lookUpPointParameters()
{
    std::vector<PointParams> points ((size_t)ParameterIds::numPoints);
    for (int point = 0; point < ParameterIds::numPoints; ++point)
    {
        juce::RangedAudioParameter* fields[pointFieldCount];
        for (int field = 0; field < pointFieldCount; ++field)
            fields[field] =
                parameters.getParameter (ParameterIds::point (point, pointFieldsInRecordOrder[field]));

        points[(size_t)point] = {fields[0], fields[1], fields[2], fields[3],
                                 fields[4], fields[5], fields[6], fields[7]};
    }
    return points;
}

void HalvexAudioProcessor::bindPointParameters()
{
    // The parameters exist as long as the processor, so the records are filled at the first prepare only:
    // a host preparing again (a new rate or block size, a transport restarting) neither searches the 800
    // names again nor reallocates what the audio thread reads.
    if (!paramPointers.empty())
        return;

    paramPointers = sortingPoints;
    envelopeCursor.bind (paramPointers);
}

void HalvexAudioProcessor::beginEditTransaction (const juce::String& name)
{
    // The parameter tree hands value changes to the undo manager from a timer. Handing over what is still
    // pending first keeps the end of the previous edit in the previous step.
    parameters.copyState();
    undoManager.beginNewTransaction (name);
}

void HalvexAudioProcessor::undoEdit (bool redo)
{
    parameters.copyState();
    const ScopedGraphRewrite rewrite (*this);
    if (redo)
        undoManager.redo();
    else
        undoManager.undo();
}

void HalvexAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A fresh instance starts from "Init" (a VST3 one has it already); a restored project, or an instance
    // edited before this first prepare, keeps its parameters.
    if (firstLoad.exchange (false))
        presetManager->loadPreset ("Init", false);

    bindPointParameters();

    preparedSampleRate = sampleRate;
    // At least one sample, so that an over-long block can always be cut into prepared-size pieces.
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    preparedChannels = getMainBusNumOutputChannels();

    outputLevelQueue.setTotalSize (LockFreeQueue::preparedCapacity, 0.0f);
    inputLevelQueue.setTotalSize (LockFreeQueue::preparedCapacity, 0.0f);

    levelRows.setSize (2, rowLength);
    levelRows.clear();

    samplesSinceColumn = 0;
    samplesSinceRow = 0;
    lastValidValue = 0.0f;
    currentOffset = 0;

    triggerOffsets.assign ((size_t)preparedBlockSize, 0);
    controllerEvents.assign ((size_t)(preparedBlockSize * bytesPerControllerEvent), 0);
    // The followers' lanes step through a whole stretch and may read the envelope up to a stretch past the
    // block's end (what they read there is not used).
    envelopeValues.assign ((size_t)(preparedBlockSize + longestStretch), 0.0f);
    smoothedEnvelope.assign ((size_t)preparedBlockSize, 0.0f);
    gainFactors.assign ((size_t)preparedBlockSize, 0.0f);
    wetFactors.assign ((size_t)preparedBlockSize, 0.0f);
    dryBuffer.setSize (juce::jmax (1, preparedChannels), longestStretch);
    outputMeans.assign ((size_t)longestStretch, 0.0f);
    inputMeans.assign ((size_t)longestStretch, 0.0f);
    wasPlaying = false;

    filter = std::make_shared<TovrinFilter> (parameters);
    filter->prepare (sampleRate, preparedChannels, preparedBlockSize);
    prepareTriggering (sampleRate);

    graphReady = true;

    // The followers and the smoother only use their first channel, but need at least one to exist.
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32)preparedBlockSize,
                                      (juce::uint32)juce::jmax (1, preparedChannels)};
    for (auto* follower : {&inputFollower, &outputFollower})
    {
        follower->prepare (spec);
        follower->setAttackTime (0.0f);
        follower->setReleaseTime (15.0f);
    }

    ampSmoother.reset (sampleRate, 0.1);
    ampModSmoother.reset (sampleRate, 0.1);
    mixSmoother.reset (sampleRate, 0.05);

    envelopeSmoother.prepare (spec);
    envelopeSmoother.reset();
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
    return new HalvexAudioProcessorEditor (*this, parameters);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvexAudioProcessor();
}

//==============================================================================
ScopedGraphRewrite::ScopedGraphRewrite (HalvexAudioProcessor& processorToHold)
    : processor (processorToHold), wasReady (processorToHold.graphReady.exchange (false))
{
    ++processor.graphRewrites;
}

ScopedGraphRewrite::~ScopedGraphRewrite()
{
    --processor.graphRewrites;
    if (wasReady)
        processor.graphReady = true;
}
