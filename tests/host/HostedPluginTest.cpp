#include "HostedPlugin.h"
#include "support/FactoryPresetNames.h"
#include "support/TimelineScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

using HostedPlugin::Format;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const char* const globalNames[] = {"Filter Mode",
                                   "Filter Cutoff",
                                   "Filter Resonance",
                                   "Filter Cutoff Mod",
                                   "Filter Resonance Mod",
                                   "Amp",
                                   "Amp Mod",
                                   "Mix",
                                   "Mix Mod",
                                   "Midi Mode",
                                   "MIDI Enable",
                                   "MIDI CC",
                                   "MIDI Channel",
                                   "Graph Smoothing",
                                   "Sidechain",
                                   "Sync",
                                   "Time",
                                   "Sync Enable"};

// Every name a host should list, in the order the plug-in declares them: the globals, then eight per point.
std::vector<juce::String> expectedParameterNames()
{
    std::vector<juce::String> names (std::begin (globalNames), std::end (globalNames));
    const char* const pointFields[] = {" Enabled ",   " Node X ",    " Node Y ",    " Curve 1 X ",
                                       " Curve 1 Y ", " Curve 2 X ", " Curve 2 Y ", "Type "};
    for (int point = 0; point < 100; ++point)
        for (auto* field : pointFields)
            names.push_back (field + juce::String (point));
    for (auto* name :
         {"Trigger", "Trigger Input", "Trigger Threshold", "Trigger Hold", "Trigger Band", "Lookahead"})
        names.push_back (name);
    return names;
}

// A point parameter is state, not something to automate; only its segment type is.
bool expectedAutomatable (const juce::String& name)
{
    return !name.startsWithChar (' ');
}

// The plug-in's own parameters: the hosted list without what the format wrapper adds for the host (its
// bypass switch; in VST3 also the program selector).
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* parameter : instance.getParameters())
        if (parameter != instance.getBypassParameter() && parameter->getName (256) != "Program")
            own.push_back (parameter);
    return own;
}

template <typename Names>
std::vector<juce::String> sorted (const Names& names)
{
    std::vector<juce::String> result (std::begin (names), std::end (names));
    std::sort (result.begin(), result.end());
    return result;
}

class HostedPluginTest : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        return HostedPlugin::Host::loadForTest (GetParam(), sampleRate, blockSize, playHead);
    }

    void prepare (juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                        blockSize);
    }

    // One block on the play head's timeline: `mainInput` gives the sample for a channel and a time, the
    // sidechain stays silent. The output is left in `buffer`.
    void processBlock (juce::AudioPluginInstance& instance,
                       const std::function<float (int channel, juce::int64 time)>& mainInput)
    {
        const int mainChannels = instance.getMainBusNumInputChannels();
        buffer.clear();
        for (int channel = 0; channel < mainChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, mainInput (channel, playHead.timeInSamples + i));
        midi.clear();
        instance.processBlock (buffer, midi);
        playHead.timeInSamples += blockSize;
    }

    // One block of silence, then time for the host to take in what the plug-in reported during it.
    void settle (juce::AudioPluginInstance& instance)
    {
        processBlock (instance, [] (int, juce::int64) { return 0.0f; });
        HostedPlugin::letHostCatchUp();
    }

    // Brings the host's view of the parameters up to date with changes the plug-in made itself (loading a
    // preset, for one). A DAW takes them from the changes the plug-in reports with each block, and so does
    // JUCE's LV2 host; its VST3 host hands them only to the plug-in's edit controller, so there the plug-in
    // is given its own state back, after which the host reads every value from the controller.
    void rereadParameters (juce::AudioPluginInstance& instance)
    {
        if (GetParam() != Format::vst3)
            return;
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        instance.setStateInformation (state.getData(), (int)state.getSize());
        HostedPlugin::letHostCatchUp();
    }

    // A new instance given a saved state, prepared and played for a block as a host does when it opens a
    // project, with the host's view of its parameters brought up to date. Null when it cannot be loaded.
    std::unique_ptr<juce::AudioPluginInstance> restoreInANewInstance (const juce::MemoryBlock& state)
    {
        auto restored = load();
        if (restored == nullptr)
            return nullptr;
        restored->setStateInformation (state.getData(), (int)state.getSize());
        HostedPlugin::letHostCatchUp();
        prepare (*restored);
        settle (*restored);
        rereadParameters (*restored);
        return restored;
    }

    static float valueOf (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        auto* parameter = HostedPlugin::findParameter (instance, name);
        if (parameter == nullptr)
        {
            ADD_FAILURE() << "the host sees no parameter named \"" << name << "\"";
            return std::nanf ("");
        }
        return parameter->getValue();
    }

    HostedPlugin::FixedTempoPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param);
}

// What the shipped bundles show a host before any audio runs.

TEST_P (HostedPluginTest, IsNamedTovrin2WithStereoMainBusesAndASidechainInput)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Tovrin 2");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());

    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (true, 1)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (true, 1)->getName(), "Sidechain");
}

// JUCE's LV2 host reads no version from a bundle; the lilv tests check the LV2's.
TEST (HostedVst3, ShowsTheBuildsVersion)
{
    HostedPlugin::FixedTempoPlayHead playHead;
    auto instance = HostedPlugin::Host::loadForTest (Format::vst3, sampleRate, blockSize, playHead);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getPluginDescription().version, TOVRIN_VERSION);
}

// The 818 parameters of the first release, then the six of audio triggering.
TEST_P (HostedPluginTest, ListsEveryParameterByNameInItsOrder)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto expected = expectedParameterNames();
    const auto own = ownParameters (*instance);
    EXPECT_EQ (own.size(), 818u + 6u);

    // Nothing else crowds the host's automation list: only the wrapper's bypass switch (and in VST3 its
    // program selector) besides the plug-in's own.
    const auto wrapperExtras = GetParam() == Format::vst3 ? 2u : 1u;
    EXPECT_EQ ((size_t)instance->getParameters().size(), 818u + 6u + wrapperExtras);

    std::vector<juce::String> names;
    for (auto* parameter : own)
        names.push_back (parameter->getName (256));

    if (GetParam() == Format::vst3)
    {
        // VST3 keeps the declared order and the automatable flags.
        EXPECT_EQ (names, expected);
        for (auto* parameter : own)
            EXPECT_EQ (parameter->isAutomatable(), expectedAutomatable (parameter->getName (256)))
                << parameter->getName (256);
    }
    else
    {
        // LV2 describes parameters as an unordered set and has no automatable flag.
        EXPECT_EQ (sorted (names), sorted (expected));
    }

    // Spot checks that read well in a failure report.
    for (auto* name : {"Filter Mode", "Sync Enable", " Enabled 0", " Curve 1 X 10", "Type 99"})
        EXPECT_NE (HostedPlugin::findParameter (*instance, name), nullptr) << name;
}

// Audio through the shipped binary.

TEST_P (HostedPluginTest, NoiseComesOutFiniteAndWithoutDenormals)
{
    struct Setting
    {
        const char* label;
        std::vector<std::pair<const char*, float>> parameters;
    };
    const Setting settings[] = {
        {"as loaded", {}},
        {"resonant band-pass swept by the envelope",
         {{"Filter Mode", 2.0f / 3.0f},
          {"Filter Resonance", 1.0f},
          {"Filter Resonance Mod", 1.0f},
          {"Filter Cutoff", 0.0f},
          {"Filter Cutoff Mod", 1.0f},
          {"Amp", 0.0f},
          {"Amp Mod", 1.0f}}},
        {"high-pass at the top of the range", {{"Filter Mode", 1.0f}, {"Filter Cutoff", 1.0f}}},
    };

    for (const auto& setting : settings)
    {
        SCOPED_TRACE (setting.label);
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        prepare (*instance);
        for (const auto& [name, value] : setting.parameters)
            ASSERT_TRUE (HostedPlugin::setParameter (*instance, name, value));

        juce::Random random (1234);
        int badSamples = 0;
        // Noise, then silence: filters left ringing into silence are where denormals appear.
        for (int block = 0; block < 200; ++block)
        {
            const bool noise = block < 40;
            processBlock (*instance,
                          [&] (int, juce::int64) { return noise ? random.nextFloat() * 2.0f - 1.0f : 0.0f; });
            for (int channel = 0; channel < instance->getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float sample = buffer.getSample (channel, i);
                    if (!std::isfinite (sample) || std::fpclassify (sample) == FP_SUBNORMAL)
                        ++badSamples;
                }
        }
        EXPECT_EQ (badSamples, 0);
    }
}

TEST_P (HostedPluginTest, StateRestoresEveryParameterInANewInstance)
{
    // Global and point parameters, as normalised values the host writes; each lies on its parameter's
    // grid, so the plug-in keeps it exactly.
    const std::pair<const char*, float> changes[] = {
        {"Filter Resonance", 0.25f}, {"Sync", 0.5f},        {"Sidechain", 1.0f},
        {" Node X 1", 0.375f},       {" Node Y 1", 0.625f}, {" Enabled 2", 1.0f},
        {" Node X 2", 0.75f},        {"Type 2", 1.0f},      {" Curve 1 Y 99", 0.125f}};

    auto original = load();
    ASSERT_NE (original, nullptr);
    prepare (*original);
    settle (*original);
    for (const auto& [name, value] : changes)
        HostedPlugin::setParameter (*original, name, value);
    settle (*original);

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int)state.getSize());
    prepare (*restored);
    settle (*restored);

    for (const auto& [name, value] : changes)
        EXPECT_NEAR (valueOf (*restored, name), value, 1e-6) << name;

    rereadParameters (*original);
    std::map<juce::String, float> originalValues;
    for (auto* parameter : ownParameters (*original))
        originalValues[parameter->getName (256)] = parameter->getValue();
    for (auto* parameter : ownParameters (*restored))
        EXPECT_NEAR (parameter->getValue(), originalValues[parameter->getName (256)], 1e-6)
            << parameter->getName (256);
}

// The lookahead delays the audio; the host must hear of it as latency to compensate it: when the user
// moves it while the audio runs, and from the prepare of a restored project on.
TEST_P (HostedPluginTest, ReportsTheLookaheadAsLatency)
{
    constexpr int fiveMs = 240, twoAndAHalfMs = 120; // at 48 kHz

    // Blocks keep running meanwhile: LV2 publishes the latency through an output port the host reads
    // after each block.
    const auto latencyBecomes = [this] (juce::AudioPluginInstance& instance, int expected)
    {
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            if (instance.getLatencySamples() == expected)
                return true;
            settle (instance);
        }
        return instance.getLatencySamples() == expected;
    };

    auto original = load();
    ASSERT_NE (original, nullptr);
    prepare (*original);
    settle (*original);
    EXPECT_EQ (original->getLatencySamples(), 0);

    ASSERT_TRUE (HostedPlugin::setParameter (*original, "Lookahead", 0.5f));
    EXPECT_TRUE (latencyBecomes (*original, fiveMs)) << original->getLatencySamples();
    ASSERT_TRUE (HostedPlugin::setParameter (*original, "Lookahead", 0.25f));
    EXPECT_TRUE (latencyBecomes (*original, twoAndAHalfMs)) << original->getLatencySamples();

    juce::MemoryBlock state;
    original->getStateInformation (state);
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int)state.getSize());
    prepare (*restored);
    // JUCE's VST3 host asks before it activates the plug-in, whose prepare then reports the latency at
    // the rate the host set up; the host hears of it with its next messages, as of any change.
    EXPECT_TRUE (latencyBecomes (*restored, twoAndAHalfMs)) << restored->getLatencySamples();
}

// What a fresh instance starts from, its programs, and the envelope acting on the audio.
class HostedPresetsAndEnvelopeTest : public HostedPluginTest
{
};

TEST_P (HostedPresetsAndEnvelopeTest, FreshInstanceStartsFromTheInitPreset)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepare (*instance);
    settle (*instance);
    rereadParameters (*instance);

    EXPECT_NEAR (valueOf (*instance, "Amp"), 0.0f, 1e-6);              // 0 %
    EXPECT_NEAR (valueOf (*instance, "Amp Mod"), 1.0f, 1e-6);          // +100 %
    EXPECT_NEAR (valueOf (*instance, "Filter Mode"), 0.0f, 1e-6);      // "Off"
    EXPECT_NEAR (valueOf (*instance, "Graph Smoothing"), 0.25f, 1e-6); // 5 ms of 0..20
    EXPECT_NEAR (valueOf (*instance, "Type 1"), 0.5f, 1e-6);           // a quadratic curve from point 1
    EXPECT_NEAR (valueOf (*instance, " Curve 1 Y 1"), 0.0f, 1e-6);
}

// A host that sets a parameter as soon as it has prepared a new instance (automation at the start, a script,
// the user's first edit), with its transport stopped or playing: the value stays, in the host's view and in
// the saved state, and the rest is still "Init".
TEST_P (HostedPresetsAndEnvelopeTest, ValueSetRightAfterTheFirstPrepareIsKept)
{
    for (const bool playing : {false, true})
    {
        SCOPED_TRACE (playing ? "playing" : "stopped");
        playHead.playing = playing;
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        prepare (*instance);
        ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Graph Smoothing", 0.0f));
        for (int block = 0; block < 4; ++block)
            settle (*instance);

        EXPECT_NEAR (valueOf (*instance, "Graph Smoothing"), 0.0f, 1e-6);

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        auto restored = restoreInANewInstance (state);
        ASSERT_NE (restored, nullptr);
        EXPECT_NEAR (valueOf (*restored, "Graph Smoothing"), 0.0f, 1e-6);
        EXPECT_NEAR (valueOf (*restored, "Amp Mod"), 1.0f, 1e-6); // Init's +100 %
    }
}

TEST_P (HostedPresetsAndEnvelopeTest, EditsMadeBeforeTheFirstPrepareSurviveASaveAndRestore)
{
    // Edited and saved while the host's audio was not running yet, then restored into a new instance and
    // prepared: the edits stay. A preset chosen from the host's program list is an edit in both formats;
    // a parameter the host writes is one in VST3 (an LV2 host hands port values over only while audio
    // runs, so before the first prepare the plug-in has not seen them yet). A VST3 instance holds "Init"
    // from the start, so the parameter is written over "Init".
    struct Case
    {
        const char* what;
        std::function<bool (juce::AudioPluginInstance&)> edit;
        float mix, amp, filterMode;      // normalised values after the restore and the first prepare
        bool showsBeforePrepare = false; // the edit changes "Amp" at once, before any audio
    };
    std::vector<Case> cases{
        {"untouched", [] (juce::AudioPluginInstance&) { return true; }, 1.0f, 0.0f, 0.0f},
        {"preset chosen",
         [] (juce::AudioPluginInstance& instance)
         {
             // Chosen by name: an LV2 host lists the presets in an order of its own, which may differ from
             // one run to the next.
             for (int i = 0; i < instance.getNumPrograms(); ++i)
                 if (instance.getProgramName (i) == "Laser Shots")
                 {
                     instance.setCurrentProgram (i);
                     return true;
                 }
             ADD_FAILURE() << "the host lists no program \"Laser Shots\"";
             return false;
         },
         1.0f, 1.0f, 1.0f / 3.0f, true},
    };
    if (GetParam() == Format::vst3)
        cases.push_back ({"parameter written",
                          [] (juce::AudioPluginInstance& instance)
                          { return HostedPlugin::setParameter (instance, "Mix", 0.49f); },
                          0.49f, 0.0f, 0.0f});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock state;
        {
            auto instance = load();
            ASSERT_NE (instance, nullptr);
            ASSERT_TRUE (c.edit (*instance));
            // The host may hand the edit over a moment later; the state is taken once it shows.
            const auto end = juce::Time::getMillisecondCounter() + 3000;
            do
                HostedPlugin::letHostCatchUp();
            while (c.showsBeforePrepare && std::abs (valueOf (*instance, "Amp") - c.amp) > 1e-6f &&
                   juce::Time::getMillisecondCounter() < end);
            instance->getStateInformation (state);
        }

        auto restored = restoreInANewInstance (state);
        ASSERT_NE (restored, nullptr);

        EXPECT_NEAR (valueOf (*restored, "Mix"), c.mix, 1e-6);
        EXPECT_NEAR (valueOf (*restored, "Amp"), c.amp, 1e-6);
        EXPECT_NEAR (valueOf (*restored, "Filter Mode"), c.filterMode, 1e-6);
    }
}

TEST_P (HostedPresetsAndEnvelopeTest, OffersTheFactoryPresetsAsPrograms)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    juce::StringArray programNames;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        programNames.add (instance->getProgramName (i));

    // VST3 keeps the program order; LV2 presets are an unordered set.
    if (GetParam() == Format::vst3)
        EXPECT_EQ (programNames, expectedFactoryPresetNames);
    else
        EXPECT_EQ (sorted (programNames), sorted (expectedFactoryPresetNames));
}

TEST_P (HostedPresetsAndEnvelopeTest, DcInputFollowsTheInitEnvelopeThroughTheGain)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepare (*instance);
    settle (*instance);

    // Gain 0 where the envelope is 0 and 1 where it is 1, no filter, no smoothing, fully wet: the output is
    // the input times the envelope.
    ASSERT_TRUE (HostedPlugin::followTheEnvelope (*instance));

    // "Init" plays one cycle per eighth note: 250 ms at 120 bpm, 12000 samples at 48 kHz, aligned with the
    // host's timeline, which starts a quarter cycle in so that a plug-in ignoring it would be caught. The
    // rest of the first cycle lets the gain ramps and the start-up cross-fade settle; the second is measured.
    constexpr int cycle = 12000;
    playHead.timeInSamples = cycle / 4;
    constexpr float dc = 0.5f;
    std::vector<float> left, right;
    while (playHead.timeInSamples < 2 * cycle)
    {
        const auto blockStart = playHead.timeInSamples;
        processBlock (*instance, [] (int, juce::int64) { return dc; });
        for (int i = 0; i < blockSize; ++i)
            if (blockStart + i >= cycle && blockStart + i < 2 * cycle)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (buffer.getSample (1, i));
            }
    }
    ASSERT_EQ (left.size(), (size_t)cycle);
    EXPECT_EQ (left, right);

    // Rising half: a straight line from (0, 0) to (0.5, 1), so the output is dc × 2 × phase.
    for (int i = 0; i <= cycle / 2; i += 250)
    {
        const float phase = (float)i / cycle;
        EXPECT_NEAR (left[(size_t)i], dc * 2.0f * phase, 1e-4) << "phase " << phase;
    }

    // Falling half: a quadratic curve from (0.5, 1) to (1, 0) bending through (0.5, 0). Its x runs as s²,
    // so at phase 0.75 (u = 0.5) the sampled inversion interpolates between s = 0.7 (0.49) and s = 0.8
    // (0.64): s = 0.7 + 0.01 / 0.15 × 0.1, and the value is (1 − s)² = 0.0860444.
    const float sAtThreeQuarters = 0.7f + 0.01f / 0.15f * 0.1f;
    EXPECT_NEAR (left[(size_t)(cycle * 3 / 4)], dc * (1.0f - sAtThreeQuarters) * (1.0f - sAtThreeQuarters),
                 1e-4);
    for (size_t i = cycle / 2 + 1; i < left.size(); ++i)
        ASSERT_LE (left[i], left[i - 1] + 1e-6f) << "the falling half rises at sample " << i;
    EXPECT_LT (left.back(), 1e-3f);
}

// JUCE's hosts hand the position over with every block; the plug-in's own LV2 tests send it the way LV2
// hosts do, only when it changes, through the same story.
TEST_P (HostedPresetsAndEnvelopeTest, EnvelopeFollowsTheHostsTempoAndTimeline)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepare (*instance);
    settle (*instance);
    ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Graph Smoothing", 0.0f));

    timeline_scenario::expectEnvelopeFollowsTheTimeline (
        sampleRate, blockSize,
        [&] (const timeline_scenario::Transport& transport, bool, int numSamples)
        {
            playHead.bpm = transport.bpm;
            playHead.playing = transport.playing;
            playHead.timeInSamples = transport.frame;
            processBlock (*instance, [] (int, juce::int64) { return timeline_scenario::dc; });
            return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples);
        });
}

// Notes reach the plug-in through both wrappers (VST3 without stand-in parameters for controllers): in
// "Retrigger" a note-on restarts the cycle at its own sample.
TEST_P (HostedPresetsAndEnvelopeTest, NoteOnRestartsTheCycleAtItsSample)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepare (*instance);
    settle (*instance);
    ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Graph Smoothing", 0.0f));
    ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Midi Mode", 1.0f)); // "Retrigger", the last of three

    // "Init" at 120 bpm: 12000 samples per cycle, rising straight from 0 to 1 over its first half. The note
    // lands just past the middle of a cycle of the timeline, so the restarted phase cannot be mistaken for
    // it.
    constexpr double cycle = 12000.0;
    constexpr juce::int64 noteAt = 30100;
    constexpr auto crossFade = 240; // 5 ms
    constexpr float dc = 0.5f;
    playHead.timeInSamples = 0;

    int checked = 0;
    double largestError = 0.0;
    while (playHead.timeInSamples < noteAt + (juce::int64) (2 * cycle))
    {
        const auto blockStart = playHead.timeInSamples;
        buffer.clear();
        for (int channel = 0; channel < instance->getMainBusNumInputChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), dc, blockSize);
        midi.clear();
        if (noteAt >= blockStart && noteAt < blockStart + blockSize)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), (int)(noteAt - blockStart));
        instance->processBlock (buffer, midi);
        playHead.timeInSamples += blockSize;

        for (int i = 0; i < blockSize; ++i)
        {
            const auto frame = blockStart + i;
            const auto phase = std::fmod ((double)(frame - noteAt), cycle) / cycle;
            if (frame < noteAt + crossFade || phase < 0.05 || phase > 0.45)
                continue;
            ++checked;
            largestError = std::max (largestError, std::abs (buffer.getSample (0, i) - dc * 2.0 * phase));
        }
    }
    EXPECT_GT (checked, 8000);
    EXPECT_LT (largestError, 1e-5);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::Values (Format::vst3, Format::lv2),
                          formatLabel);
INSTANTIATE_TEST_SUITE_P (Formats, HostedPresetsAndEnvelopeTest,
                          ::testing::Values (Format::vst3, Format::lv2), formatLabel);
} // namespace

// The plug-in's window, opened by the host as a DAW does when the user shows it, and closed again.
TEST_P (HostedPluginTest, WindowOpensAtItsSizeAndClosesTwice)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (the test script starts a virtual one)";

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    prepare (*instance);
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        for (int i = 0; i < 6; ++i)
        {
            settle (*instance);
            HostedPlugin::letHostCatchUp();
        }
        // 1000 x 333, or the nearest exact 3:1 size a host's resizing settles on.
        EXPECT_NEAR (editor->getWidth(), 1000, 1);
        EXPECT_EQ (editor->getHeight(), 333);

        HostedPlugin::closeEditor (editor);
        HostedPlugin::letHostCatchUp();
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
    }

    // Audio still runs as before once the window is gone.
    settle (*instance);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            EXPECT_TRUE (std::isfinite (buffer.getSample (channel, i)));
}
