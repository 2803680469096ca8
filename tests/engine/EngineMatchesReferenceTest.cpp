#include "support/EngineSession.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

// Runs the plug-in and the plain reference model of its engine over the same host sessions: every sample,
// play position and level row within the error budget, every MIDI byte identical.

namespace
{
using namespace EngineSession;

//==============================================================================
// The sessions

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;
    const auto add = [&] (const SessionBuilder& builder) { list.push_back (builder.build()); };

    const auto tenPoints = randomPoints (10, -1, 1);
    const auto triggers = [] (int first, int second) {
        return MidiList{{first, noteOn()}, {second, noteOn (10)}};
    };

    // MIDI modes: note-ons mid-block, at a block's first and last sample, on any channel; velocity 0
    // and note-offs trigger nothing; an event before the block start is skipped.
    for (const auto& [name, midiMode] :
         {std::pair{"MidiOff", 0.0f}, std::pair{"OneShot", 1.0f}, std::pair{"Retrigger", 2.0f}})
    {
        SessionBuilder session (std::string ("NoteOns") + name);
        session.set (
            [&] (Settings& s)
            {
                s.points = tenPoints;
                s.midi = midiMode;
                s.sync = 4; // 1/16: several wraps per trigger
            });
        session.blocks (3, 512)
            .block (512, {{100, noteOn()}})
            .blocks (2, 512)
            .block (512, {{-5, noteOn()}, {0, noteOn (10)}})
            .block (512, triggers (300, 301))
            .block (512, {{50, noteOn (1, 0)}, {60, juce::MidiMessage::noteOff (1, 60)}})
            .block (512, {{511, noteOn (16)}})
            .blocks (12, 512)
            .block (512, {{7, noteOn()}})
            .blocks (4, 512);
        add (session);
    }

    // Two note-ons exactly one cycle apart give the same offset: no new fade, no restart in One Shot.
    add (SessionBuilder ("OneShotTriggersACycleApart")
             .set (
                 [] (Settings& s)
                 {
                     s.points = randomPoints (4, 1, 2);
                     s.midi = 1;
                     s.sync = 10; // 1/4 = 24000 samples at 120 bpm
                 })
             .block (1000, {{200, noteOn()}})
             .blocks (23, 1000)
             .block (1000, {{200, noteOn()}})
             .blocks (30, 1000));

    // Filter responses with the cutoff and resonance modulated both ways.
    struct FilterCase
    {
        const char* name;
        float mode, cutMod, resMod, cut, res;
        double rate;
    };
    for (const auto& f : {FilterCase{"LowPassOpening", 1, 60, 40, 800, 30, 48000},
                          FilterCase{"BandPassClosing", 2, -70, -50, 5000, 60, 48000},
                          FilterCase{"HighPassFullRange", 3, 100, -100, 100, 100, 32000},
                          FilterCase{"LowPassFullyOpenAt32k", 1, 100, 100, 15000, 0, 32000},
                          FilterCase{"LowPassFullyClosed", 1, -100, 0, 21000, 10, 44100},
                          // Where the top of the range nears half the rate the exact filter takes over
                          // (44.1 kHz); from 48 kHz up the fast one is held to the budget at both ends of
                          // the range, with the resonance at its highest.
                          FilterCase{"LowPassFullyOpenAt44k", 1, 100, 100, 15000, 0, 44100},
                          FilterCase{"LowPassFullyOpenAt48k", 1, 100, 100, 15000, 0, 48000},
                          FilterCase{"HighPassFullRangeAt96k", 3, 100, -100, 100, 100, 96000},
                          FilterCase{"BandPassLowAndResonantAt192k", 2, -100, 0, 200, 100, 192000},
                          FilterCase{"Off", 0, 80, 80, 300, 90, 48000}})
    {
        add (SessionBuilder (std::string ("Filter") + f.name)
                 .rate (f.rate)
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = tenPoints;
                         s.mode = f.mode;
                         s.cutMod = f.cutMod;
                         s.resMod = f.resMod;
                         s.cut = f.cut;
                         s.res = f.res;
                     })
                 .blocks (40, 480));
    }
    // Input falling silent: the filter's state decays through the range its guard snaps to zero, in every
    // response, with a low cutoff (slow decay) and a high one (fast decay).
    for (const auto& [name, mode, cut] :
         {std::tuple{"LowPass", 1.0f, 40.0f}, std::tuple{"HighPass", 3.0f, 40.0f},
          std::tuple{"BandPass", 2.0f, 9000.0f}})
    {
        add (SessionBuilder (std::string ("FilterDecaysIntoSilence") + name)
                 .silentFrom (700)
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = tenPoints;
                         s.mode = mode;
                         s.cut = cut;
                         s.res = 70;
                     })
                 .blocks (30, 512));
    }
    add (SessionBuilder ("FilterModeSwitching")
             .set (
                 [&] (Settings& s)
                 {
                     s.points = tenPoints;
                     s.cutMod = -40;
                     s.resMod = 30;
                     s.cut = 2000;
                 })
             .blocks (5, 256)
             .set ([] (Settings& s) { s.mode = 0; })
             .blocks (5, 256)
             .set ([] (Settings& s) { s.mode = 3; })
             .blocks (5, 256)
             .set ([] (Settings& s) { s.mode = 2; })
             .blocks (5, 256)
             .set ([] (Settings& s) { s.mode = 1; })
             .blocks (5, 256));
    // The cutoff's controls moved between blocks, opening and closing, and while the filter is off: each
    // block's cutoff curve must follow the controls it starts with.
    add (SessionBuilder ("FilterControlsMovingBetweenBlocks")
             .set (
                 [&] (Settings& s)
                 {
                     s.points = tenPoints;
                     s.mode = 1;
                     s.res = 50;
                     s.cut = 2000;
                     s.cutMod = 40;
                 })
             .blocks (3, 256)
             .set ([] (Settings& s) { s.cutMod = -60; })
             .blocks (3, 256)
             .set ([] (Settings& s) { s.cut = 500; })
             .blocks (3, 256)
             .set (
                 [] (Settings& s)
                 {
                     s.mode = 0;
                     s.cutMod = 100;
                 })
             .blocks (2, 256)
             .set ([] (Settings& s) { s.mode = 1; })
             .blocks (3, 256)
             .set (
                 [] (Settings& s)
                 {
                     s.cut = 8000;
                     s.cutMod = 0;
                 })
             .blocks (3, 256)
             .set ([] (Settings& s) { s.cutMod = -100; })
             .blocks (3, 256));

    // Level stretches (at 0.5, then at 0) of every shape, with controls at the ends, far outside the
    // segment and on its start.
    std::vector<ReferenceEngine::Point> level;
    for (int i = 0; i < 20; ++i)
    {
        const auto x = (float)i / 20.0f;
        const auto y = i < 10 ? 0.5f : 0.0f;
        level.push_back ({1, x, y, i % 2 == 0 ? 1.0f : 0.0f, y, i % 3 == 0 ? x : 1.0f, y, (float)(i % 3)});
    }

    // Curves whose controls lie anywhere in the cycle, so that their sampled x axis goes back and forth and
    // the first crossing of each x decides.
    std::vector<ReferenceEngine::Point> wild;
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < 8; ++i)
            wild.push_back ({1, (float)i / 8.0f, unit (random), unit (random), unit (random), unit (random),
                             unit (random), (float)(1 + i % 2)});
    }

    // Point counts and segment shapes; a DC input with amp 0 and ampMod +100 puts the smoothed envelope
    // itself on the output.
    struct PointsCase
    {
        const char* name;
        std::array<ReferenceEngine::Point, 100> points;
    };
    for (const auto& c :
         {PointsCase{"OnePoint", pointsFrom ({{1, 0.0f, 0.3f}})}, PointsCase{"DefaultRamp", rampPoints()},
          PointsCase{"TenQuadratic", randomPoints (10, 1, 3)},
          PointsCase{"TenCubic", randomPoints (10, 2, 4)},
          PointsCase{"HundredMixed", randomPoints (100, -1, 5)},
          PointsCase{"HundredStraight", randomPoints (100, 0, 6)},
          PointsCase{"LevelStretches", pointsFrom (level)},
          PointsCase{"ControlsAnywhere", pointsFrom (wild)}})
    {
        add (SessionBuilder (std::string ("Envelope") + c.name)
                 .constantInput()
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = c.points;
                         s.mode = 0;
                         s.amp = 0;
                         s.ampMod = 100;
                         s.smooth = 0;
                         s.sync = 9;
                     })
                 .blocks (50, 512));
    }

    // The heaviest settings: the cutoff and resonance follow the envelope fully, smoothing and MIDI out on.
    // The points change between blocks (many cubic, one, a flat line, all straight) and the host jumps,
    // so the evaluation along a segment and the coefficients kept from sample to sample are both
    // restarted; blocks of 32 run as they come and blocks of 512 as pieces of the prepared 32, or whole.
    {
        std::vector<ReferenceEngine::Point> flat;
        for (int i = 0; i < 100; ++i)
        {
            const auto x = (float)i / 100.0f;
            flat.push_back ({1, x, 0.4f, x + 0.002f, 0.4f, x + 0.007f, 0.4f, (float)(i % 3)});
        }
        const auto flatPoints = pointsFrom (flat);

        for (const auto& [name, cutMod] : {std::pair{"Opening", 100.0f}, std::pair{"Closing", -100.0f}})
        {
            SessionBuilder session (std::string ("HeaviestSmallBlocks") + name);
            session
                .set (
                    [&] (Settings& s)
                    {
                        s.points = randomPoints (100, 2, 9);
                        s.cutMod = cutMod;
                        s.resMod = 100;
                        s.smooth = 5;
                        s.midiEnable = 1;
                        s.midi = 2;
                        s.sync = 6;
                    })
                .blocks (60, 32)
                .block (32, {{5, noteOn()}})
                .blocks (20, 32)
                .hostTime (70000)
                .blocks (20, 32)
                .set (
                    [] (Settings& s) {
                        s.points = pointsFrom ({{1, 0.0f, 0.7f}});
                    })
                .blocks (20, 32)
                .set ([&] (Settings& s) { s.points = flatPoints; })
                .blocks (30, 32)
                .block (512)
                .set ([] (Settings& s) { s.points = randomPoints (100, 0, 10); })
                .blocks (6, 512);
            auto scenario = session.build();
            scenario.maxBlockSize = 32;
            list.push_back (scenario);

            // The same prepared for 512: the blocks of 512 run in stretches, each one's smoothing worked
            // out beside the filter of the one before.
            scenario.name = std::string ("HeaviestPreparedFor512") + name;
            scenario.maxBlockSize = 512;
            list.push_back (scenario);
        }
    }

    // A level envelope keeps its filter coefficients from block to block while the controls hold: every
    // change of a control between short blocks must still reach the very next block, in the state-space
    // form and in the exact one below 48 kHz.
    for (const auto& [name, rate] : {std::pair{"LevelEnvelopeControlsChange", 48000.0},
                                     std::pair{"LevelEnvelopeControlsChangeExactFilter", 44100.0}})
    {
        SessionBuilder session (name);
        session.rate (rate)
            .set (
                [] (Settings& s)
                {
                    s.points = pointsFrom ({{1, 0.0f, 0.7f, 0.1f, 0.7f, 0.2f, 0.7f, 0},
                                            {1, 0.5f, 0.7f, 0.6f, 0.7f, 0.7f, 0.7f, 2}});
                    s.smooth = 0; // level from the first sample on
                    s.cutMod = 60;
                    s.resMod = 50;
                    s.cut = 2000;
                })
            .blocks (80, 32) // past the cross-fade that starts the first cycle

            .set ([] (Settings& s) { s.cut = 700; })
            .blocks (3, 32)
            .set ([] (Settings& s) { s.res = 80; })
            .blocks (3, 32)
            .set ([] (Settings& s) { s.resMod = -40; })
            .blocks (3, 32)
            .set ([] (Settings& s) { s.cutMod = -70; })
            .blocks (3, 32)
            .set ([] (Settings& s) { s.mode = 3; })
            .blocks (3, 32)
            .set ([] (Settings& s) { s.mode = 0; })
            .blocks (2, 32)
            .set ([] (Settings& s) { s.mode = 2; })
            .blocks (3, 32);
        auto scenario = session.build();
        scenario.maxBlockSize = 32;
        list.push_back (scenario);
    }

    // A broken prefix and a flag that is not exactly 1 end the points where the evaluator stops.
    {
        auto points = randomPoints (6, -1, 7);
        points[3].en = 0.5f;
        add (SessionBuilder ("EnvelopeHalfEnabledPoint")
                 .constantInput()
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = points;
                         s.mode = 0;
                         s.amp = 0;
                         s.ampMod = 100;
                     })
                 .blocks (30, 512));
    }

    // Host positions: jitter within 29 samples is ignored, larger moves are taken over, in both
    // directions, with a trigger offset in force (the phase may go negative).
    add (SessionBuilder ("HostJumpsAndJitter")
             .set (
                 [&] (Settings& s)
                 {
                     s.points = tenPoints;
                     s.midi = 2;
                 })
             .block (512)
             .block (512, {{40, noteOn()}})
             .hostTime (1024 + 10)
             .block (512)
             .hostTime (1536 - 29)
             .block (512)
             .hostTime (2048 + 30)
             .block (512)
             .hostTime (1000000)
             .blocks (3, 512)
             .hostTime (500)
             .blocks (6, 512)
             .hostTime (470)
             .blocks (3, 512));

    // A stopped transport runs on freely and wraps at 50 cycles of "32 Bars"; starting and stopping.
    const juce::int64 wrapWindow = 153600000; // 120 bpm, 48 kHz
    add (SessionBuilder ("StoppedTransport")
             .set (
                 [&] (Settings& s)
                 {
                     s.points = tenPoints;
                     s.sync = 6; // 1/16 D: 9000 samples, so the wrap moves the phase
                 })
             .playing (false)
             .blocks (20, 500)
             .playing (true)
             .hostTime (wrapWindow - 1700)
             .blocks (2, 500)
             .playing (false)
             .blocks (10, 500)
             .playing (true)
             .hostTime (0)
             .blocks (5, 500));
    add (SessionBuilder ("NoPlayHead")
             .set ([&] (Settings& s) { s.points = tenPoints; })
             .noPlayHead()
             .blocks (20, 512));
    add (SessionBuilder ("TempoZeroCountsAsDefault")
             .set ([&] (Settings& s) { s.points = tenPoints; })
             .tempo (0.0)
             .blocks (10, 512)
             .playing (false)
             .blocks (5, 512));

    // Cycle lengths: note values at odd tempos, free times (a float-rounding edge at 30 ms, a cycle of
    // 4 samples, a cycle under 256 samples), changes that start the 50 ms cross-fade.
    add (SessionBuilder ("SyncChangesAndTempo")
             .set ([&] (Settings& s) { s.points = tenPoints; })
             .tempo (137.5)
             .blocks (10, 512)
             .set ([] (Settings& s) { s.sync = 8; })
             .blocks (10, 512)
             .tempo (93.0)
             .set ([] (Settings& s) { s.sync = 0; })
             .blocks (10, 512)
             .set ([] (Settings& s) { s.sync = 20; })
             .blocks (5, 512));
    for (const auto& [name, time] : {std::pair{"Time30ms", 30.0f}, std::pair{"TimeTiny", 0.1f},
                                     std::pair{"TimeShortCycle", 3.0f}, std::pair{"TimeLong", 9000.0f}})
    {
        add (SessionBuilder (name)
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = tenPoints;
                         s.syncEnable = 0;
                         s.time = time;
                     })
                 .blocks (30, 512));
    }

    // Sidechain routing and channel layouts (main inputs, main outputs, sidechain inputs).
    struct RoutingCase
    {
        const char* name;
        int mainInputs, mainOutputs, sidechainInputs;
        float chain;
    };
    for (const auto& r :
         {RoutingCase{"StereoSidechainOn", 2, 2, 2, 1}, RoutingCase{"MonoSidechainOnStereoMain", 2, 2, 1, 1},
          RoutingCase{"MonoInStereoOutSidechainOn", 1, 2, 2, 1},
          RoutingCase{"MonoInStereoOutMonoSidechainOn", 1, 2, 1, 1},
          RoutingCase{"MonoInStereoOutSidechainOff", 1, 2, 2, 0},
          RoutingCase{"MonoInStereoOutNoSidechain", 1, 2, 0, 1},
          RoutingCase{"MonoInMonoOutSidechainOn", 1, 1, 2, 1},
          RoutingCase{"StereoSidechainPresentButOff", 2, 2, 2, 0}})
    {
        add (SessionBuilder (std::string ("Routing") + r.name)
                 .layout (r.mainInputs, r.mainOutputs, r.sidechainInputs)
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = tenPoints;
                         s.chain = r.chain;
                         s.cutMod = 50;
                         s.cut = 1500;
                         s.mix = 60;
                     })
                 .blocks (20, 512));
    }

    // Controller output, with incoming events passed through.
    add (SessionBuilder ("MidiOutChannel1")
             .set (
                 [&] (Settings& s)
                 {
                     s.points = tenPoints;
                     s.midiEnable = 1;
                 })
             .blocks (5, 512)
             .block (512, {{3, noteOn()}, {3, juce::MidiMessage::controllerEvent (2, 7, 99)}})
             .blocks (5, 512));
    add (SessionBuilder ("MidiOutChannel16Retrigger")
             .set (
                 [&] (Settings& s)
                 {
                     s.points = randomPoints (100, -1, 8);
                     s.midiEnable = 1;
                     s.midiChannel = 16;
                     s.midiCC = 127;
                     s.midi = 2;
                     s.sync = 1;
                 })
             .blocks (3, 512)
             .block (512, {{256, noteOn()}})
             .blocks (3, 512));

    // Odd block sizes, an empty block among them.
    {
        SessionBuilder session ("OddBlockSizes");
        session.set (
            [&] (Settings& s)
            {
                s.points = tenPoints;
                s.midiEnable = 1;
                s.midi = 2;
            });
        for (int size : {1, 7, 0, 333, 1024, 64, 2, 511, 0, 999, 13})
            session.block (size);
        session.block (333, {{332, noteOn()}}).block (0, {{0, noteOn()}}).blocks (3, 777);
        add (session);
    }

    // Gain and mix with their depths both ways, and ramps when they change.
    struct GainCase
    {
        const char* name;
        float amp, ampMod, mix, mixMod;
    };
    for (const auto& g : {GainCase{"AmpUp", 50, 100, 100, 0}, GainCase{"AmpDown", 50, -100, 100, 0},
                          GainCase{"MixUp", 100, 0, 30, 60}, GainCase{"MixDown", 80, 20, 70, -60},
                          GainCase{"DryOnly", 100, 0, 0, 0}})
    {
        add (SessionBuilder (std::string ("Gain") + g.name)
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = tenPoints;
                         s.amp = g.amp;
                         s.ampMod = g.ampMod;
                         s.mix = g.mix;
                         s.mixMod = g.mixMod;
                     })
                 .blocks (12, 512)
                 .set (
                     [] (Settings& s)
                     {
                         s.amp = 0;
                         s.mix = 45;
                     })
                 .blocks (12, 512));
    }

    // Smoothing off and at its longest.
    for (const auto& [name, smooth] : {std::pair{"SmoothingOff", 0.0f}, std::pair{"SmoothingLongest", 20.0f}})
        add (SessionBuilder (name)
                 .rate (44100.0)
                 .set (
                     [&] (Settings& s)
                     {
                         s.points = tenPoints;
                         s.smooth = smooth;
                         s.cutMod = 70;
                         s.cut = 400;
                     })
                 .blocks (20, 441));

    // Level rows when nobody takes them: the queues fill up and later rows are dropped whole.
    {
        SessionBuilder session ("VisualiserQueueFull");
        session.rate (96000.0).set (
            [&] (Settings& s)
            {
                s.points = tenPoints;
                s.syncEnable = 0;
                s.time = 2.7f; // 259 samples at 96 kHz: column 89 sends a row every cycle
            });
        for (int i = 0; i < 6; ++i)
            session.block (1024, {}, false);
        add (session);
    }

    return list;
}

class EngineMatchesReference : public ::testing::TestWithParam<Scenario>
{
};
} // namespace

TEST_P (EngineMatchesReference, WithinTheErrorBudget)
{
    EngineSession::expectPluginMatchesReference (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Sessions, EngineMatchesReference, ::testing::ValuesIn (scenarios()),
                          [] (const ::testing::TestParamInfo<Scenario>& scenario)
                          { return scenario.param.name; });
