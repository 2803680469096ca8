#pragma once

#include "engine/CycleTiming.h"
#include "engine/EnvelopeCursor.h"
#include "engine/FollowerLanes.h"
#include "engine/LockFreeQueue.h"
#include "engine/LookaheadDelay.h"
#include "engine/PeakFollower.h"
#include "engine/PointParams.h"
#include "engine/RestartSchedule.h"
#include "engine/TriggerDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>
#include <memory>
#include <vector>

class ModulationCalculator;
class TovrinFilter;
class VarkelPresets;
class HalvexAudioProcessor;

// Holds the audio off the points while the message thread rewrites many of them at once: the audio passes
// through untouched meanwhile, and the graph's frames wait. An instance that was not prepared yet stays
// unprepared afterwards.
class ScopedGraphRewrite
{
public:
    explicit ScopedGraphRewrite (HalvexAudioProcessor& processorToHold);
    ~ScopedGraphRewrite();

private:
    HalvexAudioProcessor& processor;
    bool wasReady;

    JUCE_DECLARE_NON_COPYABLE (ScopedGraphRewrite)
};

class HalvexAudioProcessor : public juce::AudioProcessor
{
public:
    HalvexAudioProcessor();
    ~HalvexAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Tovrin 2"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Keeps the points ordered by X with the enabled ones first and their control points inside their
    // segments. Message thread only; `dragging` asks for the light repair used while a handle moves.
    void sortParamPointers (bool dragging);

    // Reports the latency of the lookahead the parameter asks for and hands that delay to the audio, which
    // reaches it by a short fade. Message thread: a host hears of the change from here. A timer calls it
    // while the instance lives, and prepareToPlay does before the host asks for the latency.
    void reportLookahead();

    // Starts a named undo step for an edit of the user's.
    void beginEditTransaction (const juce::String& name);
    // Steps back or forward through the user's edits, with the audio passing through untouched meanwhile.
    void undoEdit (bool redo);

private:
    // Taken as destruction starts and let go after every other member is gone, which is why it comes first.
    // Hosts destroy plug-ins on threads of their own, while on the message thread the timers of members (the
    // parameter tree's, the preset manager's, the settings file's) may be running: holding the message thread
    // between messages keeps their callbacks from running on members being destroyed.
    std::unique_ptr<juce::MessageManagerLock> messageThreadHeld;

public:
    juce::UndoManager undoManager;

private:
    // Created by createParameterLayout and handed to the processor once the tree exists.
    std::unique_ptr<juce::AudioProcessorParameterGroup> graphGroup;

public:
    juce::AudioProcessorValueTreeState parameters;

    std::vector<PointParams> paramPointers;
    std::shared_ptr<ModulationCalculator> modulationCalculator;
    std::shared_ptr<TovrinFilter> filter;

    LockFreeQueue outputLevelQueue, inputLevelQueue;
    std::atomic<float> playPosition{0.0f};

    // Set by a window while its level view shows: the audio thread follows the levels and hands rows to the
    // two queues only then, since nothing else reads them. When it starts again, the followers start from
    // the current levels and the rows from empty.
    std::atomic<bool> levelViewOpen{false};

    // What the window shows of audio triggering: the detection signal's level at the end of the last block,
    // in decibels of full scale (never below silenceDb), and how many audio triggers have fired so far.
    static constexpr float silenceDb = -100.0f;
    std::atomic<float> triggerLevelDb{silenceDb};
    std::atomic<juce::uint32> audioTriggersFired{0};
    std::atomic<bool> graphReady{false};
    // How many rewrites of the points are under way on the message thread (see ScopedGraphRewrite).
    int graphRewrites = 0;

    // Saved with the host state. The host may call the state operations off the message thread, so the
    // scalars are atomic and the identifier is read and written under stateLock.
    juce::Uuid midiId;
    std::atomic<int> gridX{16}, gridY{16};
    // True while the instance is fresh: nothing but an untouched default state that the first prepare
    // replaces with the factory preset "Init". The first edit ends it (see EditWatch), and so does "Init"
    // applied as a VST3 instance is made (see the constructor).
    std::atomic<bool> firstLoad{true};
    juce::StringArray programNames;
    juce::CriticalSection stateLock;

    // Per-user preferences (state/SettingsStore.h) and their mirrors, 1.0 or 0.0, for the editor's
    // components. Change them with writeSetting so that mirror and store agree.
    std::unique_ptr<juce::PropertiesFile> settings;
    std::atomic<float> visualiser{1.0f}, snap{1.0f}, curveSnap{0.0f}, showToolbar{0.0f}, pencil{0.0f},
        eraser{0.0f};
    void writeSetting (std::atomic<float>* mirror, const juce::String& key, bool value);

    // Listens to every parameter, so it is declared after the tree and destroyed before it.
    std::unique_ptr<VarkelPresets> presetManager;

private:
    // Ends the fresh status as soon as a parameter moves away from its default, whoever moves it (the
    // user, the host's automation, a preset) and on whatever thread. A state being restored is judged as
    // a whole once it is in (see setStateInformation).
    struct EditWatch : juce::AudioProcessorParameter::Listener
    {
        explicit EditWatch (HalvexAudioProcessor& owner) : processor (owner) {}
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}
        HalvexAudioProcessor& processor;
    };
    EditWatch editWatch{*this};
    std::atomic<bool> restoringState{false};

    // The message thread's look, twenty times a second, at what other threads changed: host automation may
    // move a parameter on the audio thread, where neither the host may be told of a new lookahead nor the
    // preset's name be marked. One timer for both, since every timer of a plug-in wakes two threads of the
    // host each time it fires, window or not.
    struct OtherThreadsWatch : juce::Timer
    {
        explicit OtherThreadsWatch (HalvexAudioProcessor& owner) : processor (owner) {}
        void timerCallback() override;
        HalvexAudioProcessor& processor;
    };
    OtherThreadsWatch otherThreadsWatch{*this};

    // Every parameter at its default: what a fresh instance holds before its first prepare.
    bool holdsOnlyDefaults() const;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    std::vector<PointParams> lookUpPointParameters();
    void bindPointParameters();
    // The same parameters as paramPointers, bound from construction on, for the message thread's sorting.
    std::vector<PointParams> sortingPoints;
    void openSettings();

    // Block processing (engine/ProcessBlock.cpp), in the order the audio flows.
    struct HostPosition
    {
        double bpm = 120.0;
        bool isPlaying = false;
        juce::int64 timeInSamples = 0;
    };

    void clearUnusedOutputChannels (juce::AudioBuffer<float>& buffer);
    HostPosition readHostPosition() const;
    void processSection (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, int startSample,
                         int numSamples, HostPosition position);
    // The delay of this section, once any change the message thread reported has been taken up.
    int followLookahead();
    void updateTimelinePosition (const HostPosition& position, int numSamples);
    int currentCycleLength();
    // Looks for hits in the trigger input, before the routing replaces any of it, and schedules their
    // restarts a lookahead later.
    void detectHits (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int lookahead);
    void routeInputs (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void delayMainChannels (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void scheduleNoteOns (const juce::MidiBuffer& midiMessages, int startSample, int numSamples,
                          int lookahead);
    // The restarts due in this section, in time order, as offsets of the timeline per sample.
    void computeTriggerOffsets (int numSamples, int cycleLength);
    int sidechainChannelCount (const juce::AudioBuffer<float>& buffer) const;
    // Sizes the detector, the delay and the schedule, and reports the lookahead's latency.
    void prepareTriggering (double sampleRate);
    void sendMidiControllers (juce::MidiBuffer& midiMessages, int startSample, int numSamples);
    void publishPlayPosition (int numSamples, int cycleLength);

    // The envelope and the audio (engine/RenderAudio.cpp), in one loop per sample: the envelope is worked
    // out a stretch ahead of the audio, and the filter, gain and mix of a stretch are prepared from it
    // before its audio is rendered. The envelope's smoothing, the filter and the level followers each
    // carry a chain of calculations from sample to sample; in one loop these chains run side by side.
    void processAudio (juce::AudioBuffer<float>& main, int numSamples, int cycleLength);

    // The audio is rendered a stretch of samples at a time, and the envelope worked out a stretch ahead:
    // a quarter of the block, between these bounds. Long stretches cost less per sample; in a short block
    // a shorter one would overlap more of the envelope with the filtering, but below 32 samples the work
    // each stretch starts with costs more than that gains.
    static constexpr int shortestStretch = 32, longestStretch = 64;

    // What the envelope carries from one sample to the next, held in locals while a block is rendered.
    struct EnvelopeRun
    {
        int cycleLength = 1, midiMode = 0, triggerFadeLength = 0;
        int lastOffset = 0, fadeLength = 0, fadeCounter = 0;
        float fadeStartValue = 0.0f, lastValidValue = 0.0f, smoothed = 0.0f;
        double previousPhase = 0.0;
        PeakFollower::Coefficients smoothing{};

        // The phase's remainder is carried from sample to sample while the offset holds and the position
        // stays non-negative; anything else takes the full remainder again.
        juce::int64 remainder = 0;
        bool remainderValid = false;
        int remainderOffset = 0;
    };
    EnvelopeRun beginEnvelope (int cycleLength);
    // The envelope's value and its smoothed value at sample i; for every sample of the block, in order.
    void envelopeAt (EnvelopeRun& run, int i) noexcept;
    // The smoothed value at sample i, from the envelope's value there.
    void smoothEnvelopeAt (EnvelopeRun& run, int i) noexcept;

    // How the envelope of a stretch is worked out: sample by sample in full; in a steady stretch, where
    // only the phase moves on (no trigger, fade or One Shot hold), the values are worked out for the whole
    // stretch at once and only their smoothing goes sample by sample; or already filled in, because it
    // stays on a level segment with the smoothing settled.
    enum class StretchKind
    {
        general,
        steady,
        filled
    };
    // Before the envelope of samples from..to-1 is worked out.
    StretchKind prepareEnvelopeStretch (EnvelopeRun& run, int from, int to) noexcept;
    // A steady stretch's values, all at once; smoothEnvelopeAt then goes through them sample by sample.
    void evaluateSteadyStretch (EnvelopeRun& run, int from, int to) noexcept;
    void endEnvelope (const EnvelopeRun& run, int numSamples);

    // The gain and mix controls' targets for the block; returns mixMod as a fraction.
    float beginGainAndMix();
    // True when every gain and wet share of the stretch is exactly 1.
    bool computeGainAndMix (int start, int length, float mixDepth);
    template <int NumChannels, bool Filtering>
    void renderAudio (float* const* channels, int numSamples, int cycleLength);
    // The level view's columns due in a stretch of followed levels, given the followers' levels after each
    // of its samples (in lanes of one vector, as computed).
    void followLevels (const FollowerLanes::Vector* steps, int outputLane, int inputLane, int firstSample,
                       int length, int cycleLength);
    void writeLevelColumn (int sample, float outputLevel, float inputLevel, int cycleLength);

    // Raw values of the global parameters the block processing reads.
    std::atomic<float>* midiEnableValue = nullptr;
    std::atomic<float>* midiCCValue = nullptr;
    std::atomic<float>* midiChannelValue = nullptr;
    std::atomic<float>* syncValue = nullptr;
    std::atomic<float>* syncEnableValue = nullptr;
    std::atomic<float>* timeValue = nullptr;
    std::atomic<float>* ampValue = nullptr;
    std::atomic<float>* ampModValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* mixModValue = nullptr;
    std::atomic<float>* midiModeValue = nullptr;
    std::atomic<float>* chainValue = nullptr;
    std::atomic<float>* smoothValue = nullptr;
    std::atomic<float>* triggerValue = nullptr;
    std::atomic<float>* triggerInputValue = nullptr;
    std::atomic<float>* triggerThresholdValue = nullptr;
    std::atomic<float>* triggerHoldValue = nullptr;
    std::atomic<float>* triggerBandValue = nullptr;
    std::atomic<float>* lookaheadValue = nullptr;

    // Level followers and envelope smoothing; only the first channel's state is used.
    PeakFollower inputFollower, outputFollower, envelopeSmoother;
    juce::SmoothedValue<float> ampSmoother, ampModSmoother, mixSmoother;

    juce::AudioBuffer<float> levelRows;
    int rowLength = 256;

    // The envelope as the audio thread evaluates it: the same values as modulationCalculator's, read
    // from the points once per block.
    EnvelopeCursor envelopeCursor;

    std::vector<int> triggerOffsets;
    // The block's MIDI out messages, staged as a MidiBuffer stores its events: a 4-byte sample position,
    // a 2-byte size and a 3-byte message each.
    static constexpr int bytesPerControllerEvent = 9;
    std::vector<juce::uint8> controllerEvents;
    std::vector<float> envelopeValues, smoothedEnvelope;
    std::vector<float> gainFactors, wetFactors; // per sample of the block

    // Per sample of the stretch being rendered: its dry input and the mean levels the followers take in.
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> outputMeans, inputMeans;

    // Timing and envelope state carried from block to block.
    juce::int64 samplePosition = 0;
    int lastBlockSize = 0;
    bool wasPlaying = false;
    double hostBpm = 0.0;
    int currentOffset = 0;
    int lastOffset = 0;
    int lastCycleLength = 0;
    CycleTiming::CycleLength cycleLengthCache;
    int fadeLength = 0;
    int fadeCounter = 0;
    float fadeStartValue = 0.0f;
    float lastValidValue = 0.0f;
    double previousPhase = 0.0;

    // Audio triggering and the lookahead. Restarts are placed in samples counted since the last prepare,
    // in output time: a hit found at input sample n restarts the cycle at output sample n + lookahead.
    TriggerDetector detector;
    bool detecting = false;
    std::vector<int> detectedOnsets;
    RestartSchedule restarts;
    juce::int64 streamPosition = 0;
    // The latest restart placed; an earlier one found too late to be placed before it is dropped.
    juce::int64 lastRestartAt = std::numeric_limits<juce::int64>::min();
    LookaheadDelay lookaheadDelay;
    // The delay in samples that the message thread last reported, and the rate it is worked out at.
    std::atomic<int> lookaheadSamples{0};
    std::atomic<double> lookaheadRate{0.0};
    // Set when the delay changes: the timeline moved with it, and the envelope cross-fades to its new phase.
    bool timelineShifted = false;

    // The controller value last sent in the current host block (-1: none yet).
    int lastControllerValue = -1;

    // Visualiser counters, and whether the last block followed the levels.
    int samplesSinceColumn = 0;
    int samplesSinceRow = 0;
    bool followingLevels = false;

    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int preparedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvexAudioProcessor)
};
