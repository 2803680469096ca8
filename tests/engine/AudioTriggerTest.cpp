#include "EngineHarness.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace EngineHarness;

// Audio triggers against note-ons: a hit is found in the trigger input and restarts the envelope exactly
// as a note-on at its onset does, and with a lookahead the host-compensated output lines up with it.
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int lookahead5ms = 240;

struct Scene
{
    std::vector<std::pair<const char*, float>> settings;
    std::vector<int> noteOns;       // samples of the timeline
    std::vector<int> sidechainHits; // onsets of a drum-like burst in the sidechain
    std::vector<int> inputHits;     // the same in the main input
};

// A decaying low burst, as a kick's body: full height at once from silence.
float burstAt (int sinceOnset)
{
    if (sinceOnset < 0 || sinceOnset >= 4800)
        return 0.0f;
    const auto t = (float)sinceOnset / (float)rate;
    return 0.9f * std::exp (-t * 40.0f) * std::sin (2.0f * juce::MathConstants<float>::pi * 60.0f * t + 1.3f);
}

float hitsAt (const std::vector<int>& onsets, int sample)
{
    float value = 0.0f;
    for (auto onset : onsets)
        value += burstAt (sample - onset);
    return value;
}

// A main input with something in it to delay and filter: two tones.
float mainInputAt (int channel, int sample)
{
    const auto t = (double)sample / rate;
    return (float)(0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * channel) * t) +
                   0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1375.0 * t));
}

// Sets the scene up on a playing transport from time 0 and renders `length` samples (plus the
// processor's latency, which it drops, as a host compensates it). Returns both output channels.
std::vector<std::vector<float>> render (const Scene& scene, int length, int blockSize = block)
{
    Host host (rate, blockSize);
    useEnvelopeAsGain (host);
    for (const auto& [id, value] : scene.settings)
        host.set (id, value);
    host.useTriangleEnvelope();
    host.processor.reportLookahead();
    host.settle();

    host.playHead.playing = true;
    host.playHead.timeInSamples = 0;
    const auto latency = host.processor.getLatencySamples();

    std::vector<std::vector<float>> output (2);
    for (int start = 0; start < length + latency; start += blockSize)
    {
        auto buffer = host.dcBlock (blockSize, {});
        juce::MidiBuffer midi;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto hostSample = start + i;
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i,
                                  mainInputAt (channel, hostSample) + hitsAt (scene.inputHits, hostSample));
            const auto hit = hitsAt (scene.sidechainHits, hostSample);
            buffer.setSample (2, i, hit);
            buffer.setSample (3, i, hit);
            for (auto note : scene.noteOns)
                if (note == hostSample)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), i);
        }
        host.process (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (start + i >= latency && (int)output[(size_t)channel].size() < length)
                    output[(size_t)channel].push_back (buffer.getSample (channel, i));
    }
    return output;
}

void expectSameOutput (const std::vector<std::vector<float>>& actual,
                       const std::vector<std::vector<float>>& expected)
{
    for (size_t channel = 0; channel < 2; ++channel)
    {
        ASSERT_EQ (actual[channel].size(), expected[channel].size());
        for (size_t i = 0; i < actual[channel].size(); ++i)
            ASSERT_NEAR (actual[channel][i], expected[channel][i], 1.0e-6f)
                << "channel " << channel << ", sample " << i;
    }
}
} // namespace

TEST (AudioTrigger, AHitWithLookaheadRestartsAsANoteOnAtItsOnsetInEveryMidiModeAndFilter)
{
    struct Case
    {
        const char* name;
        float midiMode;
        std::vector<std::pair<const char*, float>> filter;
    };
    const Case cases[] = {
        {"Retrigger", 2, {}},
        {"One Shot", 1, {}},
        {"Off: only the cross-fade", 0, {}},
        {"Retrigger, swept resonant low-pass", 2, {{"mode", 1}, {"cut", 300}, {"cutMod", 80}, {"res", 60}}},
    };
    // Hits in different blocks, one near a block's end so that its restart falls in the next block.
    const std::vector<int> hits{1000, 9000, 15300};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto withNotes = Scene{{{"midi", c.midiMode}}, hits, {}, {}};
        auto withHits = Scene{{{"midi", c.midiMode}, {"trig", 1}, {"look", 5}}, {}, hits, {}};
        for (const auto& setting : c.filter)
        {
            withNotes.settings.push_back (setting);
            withHits.settings.push_back (setting);
        }
        expectSameOutput (render (withHits, 20000), render (withNotes, 20000));
    }
}

// Without lookahead a hit is seen after its onset: its restart takes the first sample still open, with the
// phase the cycle has there had it restarted at the onset. Once the cross-fade is over the output is the
// note-on's again, in every block size.
TEST (AudioTrigger, AHitSeenTooLateKeepsTheCycleInThePhaseOfItsOnset)
{
    constexpr int onset = 5000, settled = onset + 1200; // the onset, then 20 ms for the fade and detection
    for (const auto blockSize : {64, 512, 2048})
    {
        SCOPED_TRACE (blockSize);
        const auto late = render (Scene{{{"midi", 2}, {"trig", 1}}, {}, {onset}, {}}, 9000, blockSize);
        const auto onTime = render (Scene{{{"midi", 2}}, {onset}, {}, {}}, 9000, blockSize);
        for (size_t channel = 0; channel < 2; ++channel)
            for (size_t i = 0; i < late[channel].size(); ++i)
            {
                if (i < (size_t)onset || i >= (size_t)settled)
                {
                    ASSERT_NEAR (late[channel][i], onTime[channel][i], 1.0e-6f) << "sample " << i;
                }
            }
    }
}

TEST (AudioTrigger, MidiAndAudioMergeInTimeOrderAndAudioAloneIgnoresNotes)
{
    struct Case
    {
        const char* name;
        float trigger;
        std::vector<int> noteOns, hits;
        std::vector<int> expectedRestarts;
    };
    const Case cases[] = {
        {"MIDI + Audio", 2, {3000, 11000}, {6000, 14000}, {3000, 6000, 11000, 14000}},
        {"MIDI + Audio, a note on a hit", 2, {6000}, {6000}, {6000}},
        {"Audio", 1, {3000, 11000}, {6000, 14000}, {6000, 14000}},
        {"MIDI", 0, {3000, 11000}, {6000, 14000}, {3000, 11000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Scene subject{{{"midi", 2}, {"trig", c.trigger}, {"look", 5}}, c.noteOns, c.hits, {}};
        const Scene reference{{{"midi", 2}}, c.expectedRestarts, {}, {}};
        expectSameOutput (render (subject, 18000), render (reference, 18000));
    }
}

TEST (AudioTrigger, TheTriggerInputIsTheSidechainOrTheMainInputBeforeTheRouting)
{
    struct Case
    {
        const char* name;
        float input, chain;
        bool hitInSidechain, hitInInput;
        int fired;
        Layout layout = {};
        float trigger = 1;
    };
    const Case cases[] = {
        {"sidechain, not routed", 0, 0, true, false, 2},
        {"sidechain, routed into the audio", 0, 1, true, false, 2},
        {"sidechain, hits only in the input", 0, 0, false, true, 0},
        {"input", 1, 0, false, true, 2},
        {"input, replaced by the sidechain in the audio", 1, 1, false, true, 2},
        {"input, hits only in the routed sidechain", 1, 1, true, false, 0},
        {"sidechain, but the host gives none", 0, 1, true, false, 0,
         Layout{Set::stereo(), Set::stereo(), Set::disabled()}},
        {"triggered by MIDI alone: no detection", 0, 0, true, true, 0, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host (rate, block, c.layout);
        host.set ({{"trig", c.trigger}, {"trigIn", c.input}, {"chain", c.chain}, {"midi", 2}});
        host.settle();
        const auto firedBefore = host.processor.audioTriggersFired.load();
        for (int start = 0; start < 24000; start += block)
        {
            auto buffer = host.dcBlock (block, {});
            for (int i = 0; i < block; ++i)
            {
                const auto hit = hitsAt ({2000, 14000}, start + i);
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i,
                                      (channel < 2 ? c.hitInInput : c.hitInSidechain) ? hit : 0.0f);
            }
            host.process (buffer);
        }
        EXPECT_EQ ((int)(host.processor.audioTriggersFired.load() - firedBefore), c.fired);
        if (c.trigger == 0)
        {
            EXPECT_EQ (host.processor.triggerLevelDb.load(), HalvexAudioProcessor::silenceDb);
        }
    }
}

TEST (AudioTrigger, LatencyIsTheLookaheadInSamplesFromPrepareOnAndFollowsAChange)
{
    for (const auto sampleRate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE (sampleRate);
        HalvexAudioProcessor processor;
        PointEditing::setPlain (processor.parameters.getParameter ("look"), 5.0f);
        processor.setRateAndBufferSizeDetails (sampleRate, block);
        processor.prepareToPlay (sampleRate, block);
        EXPECT_EQ (processor.getLatencySamples(), (int)std::round (0.005 * sampleRate));

        // Moved by the host or the window: the message thread's timer reports it.
        PointEditing::setPlain (processor.parameters.getParameter ("look"), 2.5f);
        const auto expected = (int)std::round (0.0025 * sampleRate);
        EXPECT_TRUE (
            testing_support::runMessageLoopUntil ([&] { return processor.getLatencySamples() == expected; }))
            << processor.getLatencySamples();

        PointEditing::setPlain (processor.parameters.getParameter ("look"), 0.0f);
        EXPECT_TRUE (
            testing_support::runMessageLoopUntil ([&] { return processor.getLatencySamples() == 0; }));
    }
}

// While audio runs, a new lookahead fades the audio from the old delay to the new one and the envelope
// to its new phase: no step between two samples beyond what the signal and a 5 ms fade make.
TEST (AudioTrigger, ChangingTheLookaheadWhilePlayingFadesWithoutAClick)
{
    struct Case
    {
        const char* name;
        bool neutral; // the effect leaves the audio as it is; else the envelope is the gain of DC
        float largestStep;
    };
    // A 200 Hz sine of 0.5 moves by at most 0.0131 a sample; the fade between two copies adds at most
    // 1/240 of their difference. The triangle envelope moves by 1/2400 a sample, its fade by 1/240 at most.
    const Case cases[] = {{"neutral effect, a tone", true, 0.019f}, {"envelope on DC", false, 0.0047f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host (rate, 256);
        if (c.neutral)
            host.set ({{"mode", 0}, {"amp", 100}, {"ampMod", 0}, {"mix", 100}, {"mixMod", 0}});
        else
            host.set ({{"mode", 0},
                       {"amp", 0},
                       {"ampMod", 100},
                       {"mix", 100},
                       {"smooth", 0},
                       {"syncEn", 0},
                       {"time", 100},
                       {"midi", 0}});
        host.useTriangleEnvelope();
        host.settle();
        host.playHead.playing = true;

        const auto input = [&] (juce::int64 n)
        {
            return c.neutral ? 0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 *
                                                       (double)n / rate)
                             : 1.0f;
        };

        std::vector<float> output;
        std::vector<int> delays;
        juce::int64 n = 0;
        for (const auto look : {0.0f, 10.0f, 3.0f, 3.1f, 0.0f})
        {
            PointEditing::setPlain (host.processor.parameters.getParameter ("look"), look);
            host.processor.reportLookahead();
            for (int b = 0; b < 40; ++b, n += 256)
            {
                auto buffer = host.dcBlock (256, {});
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (0, i, input (n + i)), buffer.setSample (1, i, input (n + i));
                host.process (buffer);
                for (int i = 0; i < 256; ++i)
                    output.push_back (buffer.getSample (0, i));
            }
            delays.push_back (host.processor.getLatencySamples());

            // Once the fade is over, the neutral effect's output is its input exactly the latency later.
            for (int i = 0; c.neutral && i < 256; ++i)
                ASSERT_EQ (output[output.size() - 256 + (size_t)i], input (n - 256 + i - delays.back()))
                    << look;
        }
        EXPECT_EQ (delays, (std::vector<int>{0, 480, 144, 149, 0}));

        float largest = 0.0f;
        for (size_t i = 1; i < output.size(); ++i)
            largest = std::max (largest, std::abs (output[i] - output[i - 1]));
        EXPECT_LE (largest, c.largestStep);
    }
}

// Hostile audio on the trigger input: no NaN anywhere, at most one trigger where the input starts, and a
// clean hit afterwards still fires.
TEST (AudioTrigger, HostileTriggerInputNeverBreaksTheOutputOrStormsAndDetectionRecovers)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<float (int)> bad;
        int mostTriggers;
    };
    const Case cases[] = {
        {"not a number", [nan] (int) { return nan; }, 0},
        {"infinities", [inf] (int i) { return i % 3 == 0 ? inf : -inf; }, 0},
        {"DC at full scale", [] (int) { return 1.0f; }, 1},
        {"full-scale square wave", [] (int i) { return (i / 120) % 2 == 0 ? 1.0f : -1.0f; }, 1},
        {"denormals", [] (int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f; }, 0},
        {"silence", [] (int) { return 0.0f; }, 0},
    };
    constexpr int badFrom = 3000, badTo = badFrom + 48000, cleanHit = badTo + 9600, length = cleanHit + 9600;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Host host (rate, block);
        host.set ({{"trig", 1}, {"trigIn", 0}, {"chain", 0}, {"midi", 2}, {"look", 5}, {"trigHold", 5}});
        host.processor.reportLookahead();
        host.settle();
        host.playHead.playing = true;

        const auto fired = [&] { return (int)host.processor.audioTriggersFired.load(); };
        const auto before = fired();
        auto afterBadStretch = before;
        bool finite = true;
        for (int start = 0; start < length; start += block)
        {
            auto buffer = host.dcBlock (block, {0.5f, 0.5f});
            for (int i = 0; i < block; ++i)
            {
                const auto n = start + i;
                const auto side = n >= badFrom && n < badTo ? c.bad (n) : burstAt (n - cleanHit);
                buffer.setSample (2, i, side);
                buffer.setSample (3, i, side);
            }
            host.process (buffer);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block; ++i)
                    finite = finite && std::isfinite (buffer.getSample (channel, i));
            finite = finite && std::isfinite (host.processor.triggerLevelDb.load());
            if (start + block <= cleanHit)
                afterBadStretch = fired();
        }
        EXPECT_TRUE (finite);
        EXPECT_LE (afterBadStretch - before, c.mostTriggers);
        EXPECT_EQ (fired() - afterBadStretch, 1) << "the clean hit after it";
    }
}
