#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The built plug-in under what hosts really do: odd sample rates and block sizes, empty blocks, tempos no
// song has, transports that stop, loop and jump, every bus layout, broken input and automation of every
// parameter on every block. A crash or a stuck output here ends a producer's session.

using HostedPlugin::Format;

namespace
{
// DC on the main input. "Init" with no smoothing, no filter, gain from 0 to 1 with the envelope and fully
// wet makes the output this DC times the envelope, which rises in a straight line from 0 at the start of
// the cycle to 1 at its middle: on that half the output reads the phase the plug-in follows.
constexpr float dc = 0.5f;

// The gain and mix controls ramp to the values written before the first block over up to 100 ms, and the
// first cycle length cross-fades in over 50 ms; the output is compared once they are done.
constexpr double settleSeconds = 0.11;

// A sample that follows the envelope is this close to the expected one.
constexpr float tolerance = 1.0e-4f;

// The output at a timeline position, where the test can tell: on the rising half of the cycle DC times
// twice the phase; before the timeline's start the envelope holds the height of its first point (0). The
// falling half is not checked.
std::optional<float> expectedAt (juce::int64 position, int cycleLength)
{
    if (position < 0)
        return 0.0f;
    const auto phase = (double)(position % cycleLength) / (double)cycleLength;
    if (phase > 0.5)
        return std::nullopt;
    return (float)(dc * 2.0 * phase);
}

// Output samples with the timeline position the plug-in should follow at each of them.
struct Take
{
    std::vector<float> left, right;
    std::vector<juce::int64> followed;
};

// Whether every sample of the take from `first` on that the envelope's rising half decides is DC times the
// envelope at the position the plug-in should follow; at least `minimumChecked` must be.
::testing::AssertionResult followsTheEnvelope (const std::vector<float>& output,
                                               const std::vector<juce::int64>& followed, int cycleLength,
                                               size_t first, float scale = 1.0f, size_t minimumChecked = 50)
{
    size_t checked = 0;
    for (size_t i = first; i < output.size(); ++i)
    {
        const auto expected = expectedAt (followed[i], cycleLength);
        if (!expected)
            continue;
        ++checked;
        if (!(std::abs (output[i] - scale * *expected) <= tolerance))
            return ::testing::AssertionFailure()
                   << "sample " << i << " (timeline position " << followed[i] << ", cycle " << cycleLength
                   << ") is " << output[i] << " instead of " << scale * *expected;
    }
    if (checked < minimumChecked)
        return ::testing::AssertionFailure() << "only " << checked << " samples could be checked";
    return ::testing::AssertionSuccess();
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param);
}

class HostileHostTest : public ::testing::TestWithParam<Format>
{
public:
    static void TearDownTestSuite()
    {
        for (auto& instance : residents)
            instance.reset();
    }

protected:
    // The plug-in starts a thread of its own with its first instance in the process and stops it with the
    // last one, which takes about a quarter of a second; an instance that stays loaded for the whole suite,
    // as a DAW's other tracks would, keeps every load short.
    void SetUp() override
    {
        auto& resident = residents[(size_t)GetParam()];
        if (resident == nullptr)
        {
            juce::String error;
            resident = HostedPlugin::Host::load (GetParam(), 48000.0, 512, error);
        }
    }

    inline static std::unique_ptr<juce::AudioPluginInstance> residents[2];

    // Gives the sample of a buffer channel (main input channels first, then the sidechain's) at a sample
    // of the current block.
    using Input = std::function<float (int channel, int sample)>;

    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        return HostedPlugin::Host::loadForTest (GetParam(), sampleRate, blockSize, playHead);
    }

    // Prepared, with the output set to follow the envelope (see dc); the values reach the plug-in with the
    // first block.
    std::unique_ptr<juce::AudioPluginInstance> loadFollowingTheEnvelope (double sampleRate, int blockSize)
    {
        auto instance = load (sampleRate, blockSize);
        if (instance == nullptr)
            return nullptr;
        instance->prepareToPlay (sampleRate, blockSize);
        settleFirstPreset (*instance);
        if (!HostedPlugin::followTheEnvelope (*instance))
            return nullptr;
        return instance;
    }

    // The plug-in loads its first preset in its first prepare and reports the changed parameters to the
    // host with the next block. JUCE's VST3 host hands them back to the plug-in's controller, which applies
    // them to the processor while the transport is stopped: a value the host wrote between the prepare and
    // that block would be undone. An empty block moves no timeline and hands them over first.
    void settleFirstPreset (juce::AudioPluginInstance& instance)
    {
        processBlock (instance, 0, [] (int, int) { return 0.0f; });
    }

    // One block at the play head's position (which it leaves alone); the output is left in `buffer`.
    void processBlock (juce::AudioPluginInstance& instance, int numSamples, const Input& input)
    {
        const auto channels =
            std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        buffer.setSize (channels, numSamples, false, false, true);
        buffer.clear();
        for (int channel = 0; channel < instance.getTotalNumInputChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, input (channel, i));
        midi.clear();
        instance.processBlock (buffer, midi);
    }

    // DC on the main input, silence on the sidechain.
    static Input dcOnMain (const juce::AudioPluginInstance& instance)
    {
        const auto mainChannels = instance.getMainBusNumInputChannels();
        return [mainChannels] (int channel, int) { return channel < mainChannels ? dc : 0.0f; };
    }

    // One block; its output joins the take with the positions the plug-in should follow from `followed`
    // on.
    void record (juce::AudioPluginInstance& instance, int numSamples, juce::int64 followed, Take& take,
                 const Input& input)
    {
        processBlock (instance, numSamples, input);
        const auto outputs = instance.getTotalNumOutputChannels();
        for (int i = 0; i < numSamples && outputs > 0; ++i)
        {
            take.left.push_back (buffer.getSample (0, i));
            take.right.push_back (buffer.getSample (std::min (1, outputs - 1), i));
            take.followed.push_back (followed + i);
        }
    }

    // Plays the timeline on from the play head's position in blocks of `blockSize` until it reaches `end`,
    // recording every block.
    void playUntil (juce::AudioPluginInstance& instance, juce::int64 end, int blockSize, Take& take,
                    const Input& input)
    {
        playHead.playing = true;
        while (playHead.timeInSamples < end)
        {
            record (instance, blockSize, playHead.timeInSamples, take, input);
            playHead.timeInSamples += blockSize;
        }
    }

    // Through the settling, which ends where a cycle starts, and the rising half of that cycle.
    Take playThroughARise (juce::AudioPluginInstance& instance, double sampleRate, int cycleLength,
                           int blockSize, const Input& input)
    {
        const auto settling = (juce::int64)settled (sampleRate);
        const auto riseStart = (settling / cycleLength + 1) * cycleLength;
        playHead.timeInSamples = riseStart - settling;
        Take take;
        playUntil (instance, riseStart + cycleLength / 2, blockSize, take, input);
        return take;
    }

    Take playThroughARise (juce::AudioPluginInstance& instance, double sampleRate, int cycleLength,
                           int blockSize)
    {
        return playThroughARise (instance, sampleRate, cycleLength, blockSize, dcOnMain (instance));
    }

    static size_t settled (double sampleRate) { return (size_t)(settleSeconds * sampleRate); }

    // At 48 kHz and 120 bpm, prepared for `prepared` samples: blocks of the given sizes, round and round,
    // from the middle of the first cycle of "Init" until `cycles` cycles have passed; the output must follow
    // the envelope on both channels all the way.
    void playsThroughBlocksOf (int prepared, std::initializer_list<int> sizes, int cycles)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int cycleLength = 12000;
        const std::vector<int> sequence (sizes);

        auto instance = loadFollowingTheEnvelope (sampleRate, prepared);
        ASSERT_NE (instance, nullptr);
        const auto input = dcOnMain (*instance);
        playHead.timeInSamples = cycleLength / 2;
        Take take;
        for (size_t block = 0; playHead.timeInSamples < cycles * cycleLength; ++block)
        {
            const auto size = sequence[block % sequence.size()];
            record (*instance, size, playHead.timeInSamples, take, input);
            playHead.timeInSamples += size;
        }

        EXPECT_TRUE (allFinite (take.left) && allFinite (take.right));
        EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, cycleLength, settled (sampleRate)));
        EXPECT_EQ (take.left, take.right);
    }

    HostedPlugin::FixedTempoPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

//==============================================================================
// Every common and uncommon sample rate with block sizes from one sample to far beyond a cycle; blocks of one
// sample at the highest rates only cost time. "Init" plays one cycle per eighth note: a quarter of a second
// at 120 bpm, in whole samples.
TEST_P (HostileHostTest, FollowsTheTimelineAtEveryRateAndBlockSize)
{
    const struct
    {
        double sampleRate;
        int cycleLength;
        std::vector<int> blockSizes;
    } rates[] = {{8000.0, 2000, {1, 7, 64, 8192}},   {22050.0, 5512, {1, 7, 64, 8192}},
                 {44100.0, 11025, {1, 7, 64, 8192}}, {96000.0, 24000, {7, 64, 8192}},
                 {192000.0, 48000, {7, 64, 8192}},   {384000.0, 96000, {7, 64, 8192}}};

    for (const auto& rate : rates)
        for (const auto blockSize : rate.blockSizes)
        {
            SCOPED_TRACE (testing::Message() << rate.sampleRate << " Hz, blocks of " << blockSize);
            auto instance = loadFollowingTheEnvelope (rate.sampleRate, blockSize);
            ASSERT_NE (instance, nullptr);

            const auto take = playThroughARise (*instance, rate.sampleRate, rate.cycleLength, blockSize);
            EXPECT_TRUE (allFinite (take.left) && allFinite (take.right));
            EXPECT_TRUE (
                followsTheEnvelope (take.left, take.followed, rate.cycleLength, settled (rate.sampleRate)));
            EXPECT_EQ (take.left, take.right);
        }
}

// Hosts cut blocks short at loop points, automation events and the end of a render, and send empty ones to
// hand over parameter changes without audio.
TEST_P (HostileHostTest, FollowsTheTimelineThroughShortAndEmptyBlocks)
{
    playsThroughBlocksOf (512, {1, 0, 7, 512, 0, 300, 1, 511, 64, 0, 2, 500, 13}, 2);
}

// Tempos no song has: the unusable ones count as 120 bpm, and 999 bpm plays an eighth note of
// 30000 / 999 ms, 1441.44 samples at 48 kHz.
TEST_P (HostileHostTest, TakesUnusableTemposAs120AndFollowsAbsurdOnes)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const struct
    {
        const char* what;
        double bpm;
        int cycleLength;
    } tempos[] = {{"zero", 0.0, 12000},
                  {"negative", -120.0, 12000},
                  {"not a number", std::numeric_limits<double>::quiet_NaN(), 12000},
                  {"infinite", std::numeric_limits<double>::infinity(), 12000},
                  {"999 bpm", 999.0, 1441}};

    for (const auto& tempo : tempos)
    {
        SCOPED_TRACE (tempo.what);
        auto instance = loadFollowingTheEnvelope (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        playHead.bpm = tempo.bpm;

        const auto take = playThroughARise (*instance, sampleRate, tempo.cycleLength, blockSize);
        EXPECT_TRUE (allFinite (take.left) && allFinite (take.right));
        EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, tempo.cycleLength, settled (sampleRate)));
    }
}

// What a transport does besides rolling on. Each story is a list of blocks: where the host says the
// block starts and whether it plays, and where the envelope should be at its first sample.
TEST_P (HostileHostTest, FollowsTheTransportThroughStopsLoopsJumpsAndPreRoll)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, cycleLength = 12000;

    struct Block
    {
        juce::int64 hostPosition;
        bool playing;
        int size;
        juce::int64 followed;
    };
    using Story = std::vector<Block>;

    // Stopped, the envelope runs on by itself from where it last was (0 for a fresh instance), whatever
    // the host reports.
    const auto stoppedFromTheStart = []
    {
        Story story;
        for (juce::int64 played = 0; played < 24000; played += blockSize)
            story.push_back ({777777, false, blockSize, played});
        return story;
    }();
    const auto stoppedAfterPlaying = []
    {
        Story story;
        juce::int64 position = 6000;
        for (; position < 16000; position += blockSize)
            story.push_back ({position, true, blockSize, position});
        for (; position < 36000; position += blockSize)
            story.push_back ({0, false, blockSize, position});
        return story;
    }();

    // A loop over most of the rising half; the host ends a block at the loop's end and starts the next at
    // its start, as DAWs do.
    const auto looping = []
    {
        Story story;
        constexpr juce::int64 loopStart = 1200, loopEnd = 5400;
        juce::int64 position = loopStart;
        for (juce::int64 played = 0; played < 24000;)
        {
            const auto size = (int)std::min<juce::int64> (blockSize, loopEnd - position);
            story.push_back ({position, true, size, position});
            played += size;
            position = position + size == loopEnd ? loopStart : position + size;
        }
        return story;
    }();

    // Relocations backwards: by more than a cycle, then by 100 samples (more than the jitter the plug-in
    // smooths over).
    const auto jumpingBack = []
    {
        Story story;
        for (const auto& [from, to] :
             {std::pair<juce::int64, juce::int64>{30000, 40000}, {7000, 17000}, {16900, 26900}})
            for (auto position = from; position < to; position += blockSize)
                story.push_back ({position, true, blockSize, position});
        return story;
    }();

    // A count-in from before the timeline's start. JUCE's VST3 wrapper hands the plug-in 0 for any
    // negative time, so there every such block starts the cycle afresh; LV2 passes the time on.
    const auto preRoll = [vst3 = GetParam() == Format::vst3]
    {
        Story story;
        for (juce::int64 position = -9700; position < 12000; position += blockSize)
            story.push_back (
                {position, true, blockSize, vst3 ? std::max<juce::int64> (0, position) : position});
        return story;
    }();

    const std::pair<const char*, const Story*> stories[] = {{"stopped from the start", &stoppedFromTheStart},
                                                            {"stopped after playing", &stoppedAfterPlaying},
                                                            {"looping", &looping},
                                                            {"jumping back", &jumpingBack},
                                                            {"pre-roll", &preRoll}};

    for (const auto& [name, story] : stories)
    {
        SCOPED_TRACE (name);
        auto instance = loadFollowingTheEnvelope (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        const auto input = dcOnMain (*instance);
        Take take;
        for (const auto& block : *story)
        {
            playHead.timeInSamples = block.hostPosition;
            playHead.playing = block.playing;
            record (*instance, block.size, block.followed, take, input);
        }

        EXPECT_TRUE (allFinite (take.left) && allFinite (take.right));
        EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, cycleLength, settled (sampleRate)));
    }
}

// Every main layout the plug-in offers with a stereo, mono, wider or missing sidechain, and layouts it
// refuses, set the ways hosts set them. The main input carries 0.5 on the left and 0.25 on the right (0.5
// when mono), the sidechain -0.5, -0.25 and then -0.75; each output channel must follow the envelope
// times the DC it should carry, with the "Sidechain" switch off and on. JUCE's LV2 host offers only the
// layout the bundle declares: its sidechain ports are not optional.
TEST_P (HostileHostTest, RoutesEveryLayoutTheHostAllowsAndRefusesTheRestCleanly)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, cycleLength = 12000;
    using Set = juce::AudioChannelSet;
    using Layout = juce::AudioProcessor::BusesLayout;

    const auto layout = [] (Set in, Set out, Set sidechain)
    {
        Layout result;
        result.inputBuses = {in, sidechain};
        result.outputBuses = {out};
        return result;
    };
    struct Case
    {
        Layout requested;
        bool vst3Accepts, lv2Accepts;
        float off[2], on[2];                  // the DC of each output channel with the sidechain off and on
        bool byDisablingNonMainBuses = false; // asked for as hosts that only switch the sidechain off do
    };
    const auto stereo = Set::stereo(), mono = Set::mono(), none = Set::disabled(),
               wide = Set::create5point1();
    const auto declared = layout (stereo, stereo, stereo);
    const Case cases[] = {
        {declared, true, true, {0.5f, 0.25f}, {-0.5f, -0.25f}},
        {layout (stereo, stereo, mono), true, false, {0.5f, 0.25f}, {-0.5f, 0.25f}},
        {layout (stereo, stereo, wide), true, false, {0.5f, 0.25f}, {-0.5f, -0.25f}},
        {layout (stereo, stereo, none), true, false, {0.5f, 0.25f}, {0.5f, 0.25f}, true},
        {layout (mono, stereo, stereo), true, false, {0.5f, 0.5f}, {-0.5f, -0.25f}},
        {layout (mono, stereo, mono), true, false, {0.5f, 0.5f}, {-0.5f, 0.5f}},
        {layout (mono, stereo, none), true, false, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {layout (mono, mono, stereo), true, false, {0.5f}, {-0.5f}},
        {layout (mono, mono, mono), true, false, {0.5f}, {-0.5f}},
        {layout (mono, mono, none), true, false, {0.5f}, {0.5f}},
        // A VST3 host may switch any bus off; JUCE's wrapper then hands the plug-in silence in its place
        // and ignores what it writes to an output that is off (there the blocks only must not crash).
        {layout (none, stereo, stereo), true, false, {0.0f, 0.0f}, {-0.5f, -0.25f}},
        {layout (stereo, none, stereo), true, false, {}, {}},
        // Refused by the plug-in.
        {layout (stereo, mono, stereo), false, false, {}, {}},
        {layout (wide, wide, stereo), false, false, {}, {}},
    };
    const auto describe = [] (const Layout& buses)
    {
        const auto name = [] (const Set& set)
        { return set.isDisabled() ? juce::String ("off") : set.getDescription(); };
        return "in " + name (buses.getChannelSet (true, 0)) + ", out " +
               name (buses.getChannelSet (false, 0)) + ", sidechain " + name (buses.getChannelSet (true, 1));
    };

    for (const auto& c : cases)
    {
        // After a refusal the declared layout plays on: its routing is the first case's, so one run shows it.
        const auto accepts = GetParam() == Format::vst3 ? c.vst3Accepts : c.lv2Accepts;
        for (const bool sidechainOn : accepts ? std::vector<bool>{false, true} : std::vector<bool>{true})
        {
            SCOPED_TRACE (testing::Message()
                          << describe (c.requested) << (c.byDisablingNonMainBuses ? " (disabled)" : "")
                          << (sidechainOn ? ", switched on" : ", switched off"));
            auto instance = load (sampleRate, blockSize);
            ASSERT_NE (instance, nullptr);
            EXPECT_EQ (c.byDisablingNonMainBuses ? instance->disableNonMainBuses()
                                                 : instance->setBusesLayout (c.requested),
                       accepts);
            ASSERT_EQ (instance->getBusesLayout(), accepts ? c.requested : declared);

            instance->prepareToPlay (sampleRate, blockSize);
            settleFirstPreset (*instance);
            ASSERT_TRUE (HostedPlugin::followTheEnvelope (*instance));
            ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Sidechain", sidechainOn ? 1.0f : 0.0f));

            const auto mainChannels = instance->getMainBusNumInputChannels();
            const auto input = [mainChannels] (int channel, int)
            {
                const float main[] = {0.5f, 0.25f}, sidechain[] = {-0.5f, -0.25f};
                if (channel < mainChannels)
                    return main[channel];
                const auto side = channel - mainChannels;
                return side < 2 ? sidechain[side] : -0.75f;
            };
            const auto take = playThroughARise (*instance, sampleRate, cycleLength, blockSize, input);
            if (instance->getMainBusNumOutputChannels() == 0)
                continue;

            // A refused layout leaves the declared one in place.
            const auto& routed = accepts ? c : cases[0];
            const auto* expected = sidechainOn ? routed.on : routed.off;
            EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, cycleLength, settled (sampleRate),
                                             expected[0] / dc));
            if (instance->getMainBusNumOutputChannels() > 1)
            {
                EXPECT_TRUE (followsTheEnvelope (take.right, take.followed, cycleLength, settled (sampleRate),
                                                 expected[1] / dc));
            }
        }
    }
}

// Not-a-number and infinite samples reach plug-ins from broken sources, other plug-ins and bad edits. While
// they come in nothing may crash; once the input is clean again, the output must be finite within
// `recovery` and, with the filter off, follow the envelope exactly again. The filter keeps state from
// sample to sample, so it is where a broken sample could stay; it is set resonant and swept by the
// envelope. Like the framework's filter it drops a broken state at the next sample, so 10 ms, less than a
// block here, is plenty. A broken sidechain that is not in use must never reach the output at all.
TEST_P (HostileHostTest, RecoversFromNotANumberAndInfiniteInput)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, cycleLength = 12000;
    // The bad stretch starts inside a block and ends one sample into another (where the single bad sample
    // lies): a plug-in that dropped a broken state only at the end of a block would stay broken for almost
    // a whole block.
    constexpr int badFrom = 9889, badTo = badFrom + 2400, length = 30000;
    constexpr int recovery = (int)(0.01 * sampleRate);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        float filterMode; // normalised: 0 off, 1/3 low-pass, 2/3 band-pass, 1 high-pass
        bool sidechainOn;
        std::function<float (int channel, int sample)> bad; // the bad input on buffer channels 0..3
        bool reachesTheOutput;
        // Audio triggering on the sidechain with Retrigger: a trigger from the bad input would restart the
        // envelope, which the output would show.
        bool triggering = false;
    };
    const Case cases[] = {
        {"not a number on the main input, no filter", 0.0f, false,
         [nan] (int channel, int) { return channel < 2 ? nan : 0.0f; }, true},
        {"+infinity on the left, band-pass", 2.0f / 3.0f, false,
         [inf] (int channel, int) { return channel == 0 ? inf : dc; }, true},
        {"-infinity and not a number in turn, low-pass", 1.0f / 3.0f, false,
         [inf, nan] (int channel, int i) { return channel < 2 ? (i % 2 == 0 ? -inf : nan) : 0.0f; }, true},
        {"one not-a-number sample on the right, high-pass", 1.0f, false,
         [nan] (int channel, int i)
         { return channel == 1 && i == badTo - 1 ? nan : (channel < 2 ? dc : 0.0f); },
         true},
        {"not a number on the sidechain in use, band-pass", 2.0f / 3.0f, true,
         [nan] (int channel, int) { return channel < 2 ? dc : nan; }, true},
        {"not a number on the sidechain not in use, band-pass", 2.0f / 3.0f, false,
         [nan] (int channel, int) { return channel < 2 ? dc : nan; }, false},
        {"not a number on the sidechain that triggers, no filter", 0.0f, false,
         [nan] (int channel, int) { return channel < 2 ? dc : nan; }, false, true},
        {"infinities on the sidechain that triggers, no filter", 0.0f, false,
         [inf] (int channel, int i) { return channel < 2 ? dc : (i % 2 == 0 ? inf : -inf); }, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = loadFollowingTheEnvelope (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Sidechain", c.sidechainOn ? 1.0f : 0.0f));
        ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Filter Mode", c.filterMode));
        ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Filter Resonance", 1.0f));
        ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Filter Cutoff Mod", 1.0f));
        if (c.triggering)
        {
            ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Trigger", 0.5f));   // Audio
            ASSERT_TRUE (HostedPlugin::setParameter (*instance, "Midi Mode", 1.0f)); // Retrigger
        }

        // Noise where the filter runs, so that its output shows it still works; DC otherwise. The sidechain
        // is silent unless it is in use.
        juce::Random random (42);
        const auto clean = [&] (int channel, int)
        {
            if (channel >= 2 && !c.sidechainOn)
                return 0.0f;
            return c.filterMode == 0.0f ? dc : random.nextFloat() - 0.5f;
        };

        Take take;
        playHead.timeInSamples = 0;
        for (int start = 0; start < length; start += blockSize)
        {
            record (*instance, blockSize, start, take,
                    [&] (int channel, int i)
                    {
                        const auto sample = start + i;
                        return sample >= badFrom && sample < badTo ? c.bad (channel, sample)
                                                                   : clean (channel, i);
                    });
            playHead.timeInSamples += blockSize;
        }

        int lastBroken = -1;
        for (int i = 0; i < length; ++i)
            if (!std::isfinite (take.left[(size_t)i]) || !std::isfinite (take.right[(size_t)i]))
                lastBroken = i;
        if (c.reachesTheOutput)
        {
            EXPECT_LT (lastBroken, badTo + recovery);
        }
        else
        {
            EXPECT_EQ (lastBroken, -1);
        }

        const auto recovered = (size_t)(badTo + recovery);
        if (c.filterMode == 0.0f)
        {
            EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, cycleLength, recovered));
            EXPECT_TRUE (followsTheEnvelope (take.right, take.followed, cycleLength, recovered));
        }
        else
        {
            float peak = 0.0f;
            for (auto i = recovered; i < take.left.size(); ++i)
                peak = std::max ({peak, std::abs (take.left[i]), std::abs (take.right[i])});
            EXPECT_GT (peak, 0.01f) << "the filter fell silent";
        }
    }
}

// Every parameter of the plug-in moved to a new random value before every block, with unit-level noise on
// every input. The sharpest resonance (10) rings a unit square wave at its frequency up to 4 × 10 / π + 1,
// about 13.7, and what the filter holds when its cutoff or type jumps adds to that for a while (a sweep of
// square waves across every cutoff and type peaked at 18 at 48 kHz): 32 leaves room without letting a
// filter that runs away pass. At 44.1 kHz and below the top cutoff, 22 kHz or just under half the rate,
// lies so close to half the rate that high frequencies leave the filter's state at hundreds of times the
// input's level, which a sudden drop of the cutoff lets out: there only finiteness holds.
TEST_P (HostileHostTest, SurvivesEveryParameterMovingOnEveryBlock)
{
    constexpr float largestOutput = 32.0f;
    const struct
    {
        double sampleRate;
        int blockSize;
        bool bounded;
    } runs[] = {{48000.0, 256, true}, {96000.0, 1024, true}, {44100.0, 128, false}, {8000.0, 64, false}};
    constexpr int blocks = 150;

    for (const auto& run : runs)
    {
        SCOPED_TRACE (testing::Message() << run.sampleRate << " Hz");
        auto instance = load (run.sampleRate, run.blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (run.sampleRate, run.blockSize);

        // Not the bypass switch and the program selector that the formats add.
        std::vector<juce::AudioProcessorParameter*> parameters;
        for (auto* parameter : instance->getParameters())
            if (parameter != instance->getBypassParameter() && parameter->getName (256) != "Program")
                parameters.push_back (parameter);
        ASSERT_GE (parameters.size(), 818u);

        juce::Random random (20240611);
        float peak = 0.0f;
        int broken = 0;
        for (int block = 0; block < blocks; ++block)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());
            processBlock (*instance, run.blockSize,
                          [&] (int, int) { return random.nextFloat() * 2.0f - 1.0f; });
            playHead.timeInSamples += run.blockSize;
            for (int channel = 0; channel < instance->getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < run.blockSize; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    broken += std::isfinite (sample) ? 0 : 1;
                    peak = std::max (peak, std::abs (sample));
                }
        }
        EXPECT_EQ (broken, 0);
        if (run.bounded)
        {
            EXPECT_LE (peak, largestOutput);
        }
    }
}

// The user switches the audio device while the plug-in's window is open, and the host stops and starts the
// audio: the host prepares the plug-in again with another rate or block size, sometimes after releasing
// it. The window stays, and from the next block on the envelope plays at the new rate.
TEST_P (HostileHostTest, PlaysOnWhenPreparedAgainWithItsWindowOpenAndAfterARelease)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display (the test script starts a virtual one)";

    auto instance = loadFollowingTheEnvelope (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    HostedPlugin::letHostCatchUp();

    const struct
    {
        double sampleRate;
        int blockSize, cycleLength;
        bool releasedFirst;
    } preparations[] = {{44100.0, 64, 11025, false},
                        {96000.0, 8192, 24000, false},
                        {192000.0, 1024, 48000, true},
                        {8000.0, 32, 2000, true}};

    for (const auto& preparation : preparations)
    {
        SCOPED_TRACE (testing::Message()
                      << preparation.sampleRate << " Hz, blocks of " << preparation.blockSize
                      << (preparation.releasedFirst ? ", released first" : ""));
        if (preparation.releasedFirst)
            instance->releaseResources();
        instance->prepareToPlay (preparation.sampleRate, preparation.blockSize);
        HostedPlugin::letHostCatchUp();

        const auto take = playThroughARise (*instance, preparation.sampleRate, preparation.cycleLength,
                                            preparation.blockSize);
        EXPECT_TRUE (allFinite (take.left) && allFinite (take.right));
        EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, preparation.cycleLength,
                                         settled (preparation.sampleRate)));
        EXPECT_EQ (instance->getActiveEditor(), editor.get());
    }

    // Closed again, it leaves the audio as it was.
    HostedPlugin::closeEditor (editor);
    HostedPlugin::letHostCatchUp();
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    const auto take = playThroughARise (*instance, 8000.0, 2000, 32);
    EXPECT_TRUE (followsTheEnvelope (take.left, take.followed, 2000, 0));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostileHostTest, ::testing::Values (Format::vst3, Format::lv2),
                          formatLabel);

//==============================================================================
// Blocks longer than the host announced. The VST3 format forbids them, and JUCE's VST3 wrapper copies the
// host's audio into buffers of the announced size before the plug-in is called: a VST3 host that sends one
// corrupts memory before any code of the plug-in runs, so there is nothing to test there. JUCE's LV2
// wrapper grows its buffers; the plug-in then processes the block in pieces of the prepared size.
class HostileLv2HostTest : public HostileHostTest
{
};

TEST_P (HostileLv2HostTest, FollowsTheTimelineThroughBlocksLongerThanPrepared)
{
    playsThroughBlocksOf (64, {8192, 65, 1000, 64, 4096, 1, 129}, 3);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostileLv2HostTest, ::testing::Values (Format::lv2), formatLabel);
} // namespace
