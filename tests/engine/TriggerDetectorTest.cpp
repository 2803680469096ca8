#include "engine/TriggerDetector.h"
#include "engine/ParameterIds.h"
#include "engine/ProcessorFeatures.h"
#include "support/DrumMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

// The trigger detector on parts played with real recorded drums (Debian's hydrogen-drumkits), on the
// sounds it must not fire on, and on hostile input.
namespace
{
using DrumMaterial::Kind;
using DrumMaterial::Part;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

#define REQUIRE_DRUM_KITS()                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        const auto missing = DrumMaterial::missingPackage();                                                 \
        ASSERT_TRUE (missing.empty()) << missing;                                                            \
    } while (false)

int lookaheadOf (double ms, double sampleRate)
{
    return (int)std::lround (ms * sampleRate / 1000.0);
}

Part silence (double sampleRate, double seconds)
{
    Part part;
    part.sampleRate = sampleRate;
    part.left.assign ((size_t)(seconds * sampleRate), 0.0f);
    part.right = part.left;
    return part;
}

// Adds f(t) (t in seconds) to both channels from `fromSeconds` on.
void addSignal (Part& part, const std::function<float (double)>& signal, double fromSeconds = 0.0)
{
    for (auto i = (size_t)(fromSeconds * part.sampleRate); i < part.left.size(); ++i)
    {
        const auto value = signal ((double)i / part.sampleRate - fromSeconds);
        part.left[i] += value;
        part.right[i] += value;
    }
}

float gainOf (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

std::vector<DrumMaterial::Detection> run (const Part& part, int band, float thresholdDb, float holdMs = 50.0f,
                                          const std::vector<int>& blockSizes = {256})
{
    TriggerDetector detector;
    detector.prepare (part.sampleRate, 512);
    TriggerDetector::Settings settings;
    settings.band = band;
    settings.thresholdDb = thresholdDb;
    settings.holdMs = holdMs;
    return DrumMaterial::detect (detector, part, settings, blockSizes);
}

//==============================================================================
// A played part: every hit found once, placed on its onset.

const std::vector<DrumMaterial::Voice> everyKind{{Kind::kick, {-4.0f, -10.0f}},
                                                 {Kind::snare, {-7.0f, -15.0f}},
                                                 {Kind::clap, {-12.0f, -6.0f}},
                                                 {Kind::tom, {-9.0f, -17.0f}}};
// A full drum bus, the snare low enough that its body stays under a low-band threshold set for the kick.
const std::vector<DrumMaterial::Voice> drumBus{{Kind::kick, {-4.0f, -6.0f}},
                                               {Kind::hat, {-12.0f, -16.0f}},
                                               {Kind::snare, {-12.0f, -15.0f}},
                                               {Kind::hat, {-14.0f}}};
const DrumMaterial::Bed noiseAndBass{-66.0f, -60.0f, -30.0f, -34.0f};
const DrumMaterial::Bed loudBass{-200.0f, -62.0f, -24.0f, -28.0f};

struct PartCase
{
    const char* name;
    double sampleRate;
    const std::vector<DrumMaterial::Voice>* voices;
    DrumMaterial::Bed bed;
    int band;
    float thresholdDb;
    std::vector<int> blockSizes;
};

void PrintTo (const PartCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayedPart : public testing::TestWithParam<PartCase>
{
};

TEST_P (PlayedPart, FindsEveryHitOnceOnItsOnset)
{
    REQUIRE_DRUM_KITS();
    const auto& c = GetParam();
    const auto part = DrumMaterial::playedPart (c.sampleRate, *c.voices, c.bed, 30.0, 11);
    const auto detections = run (part, c.band, c.thresholdDb, 50.0f, c.blockSizes);
    ASSERT_GE (DrumMaterial::hitsInBand (part, c.band, c.thresholdDb + 6.0f).size(), 15u);

    // With 5 ms of lookahead the restart lands on the onset itself.
    const auto ahead = DrumMaterial::scoreAgainstThreshold (part, c.band, c.thresholdDb, detections,
                                                            lookaheadOf (5.0, c.sampleRate));
    EXPECT_EQ (ahead.missed, 0);
    EXPECT_EQ (ahead.extra, 0);
    EXPECT_LE (ahead.largestErrorMs(), 0.5);
    EXPECT_LE (std::abs (ahead.medianErrorMs()), 0.1);

    // With none, it lands at the onset or, where the onset lies in a block already played, no more than
    // 3 ms after it.
    const auto now = DrumMaterial::scoreAgainstThreshold (part, c.band, c.thresholdDb, detections, 0);
    EXPECT_EQ (now.missed, 0);
    for (auto error : now.errorsMs)
    {
        EXPECT_GE (error, -0.5);
        EXPECT_LE (error, 3.0);
    }
}

// Block sizes as hosts give them: steady, tiny, and changing from one call to the next.
const std::vector<int> irregularBlocks{1, 37, 512, 3, 64, 255, 128, 1, 500};

INSTANTIATE_TEST_SUITE_P (
    RecordedDrums, PlayedPart,
    testing::Values (PartCase{"EveryKindOverNoiseAndBass44k",
                              44100.0,
                              &everyKind,
                              noiseAndBass,
                              ParameterIds::fullBand,
                              -24.0f,
                              {256}},
                     PartCase{"EveryKindInIrregularBlocks48k", 48000.0, &everyKind, noiseAndBass,
                              ParameterIds::fullBand, -24.0f, irregularBlocks},
                     PartCase{"EveryKindOverALoudBeatingBass",
                              44100.0,
                              &everyKind,
                              loudBass,
                              ParameterIds::fullBand,
                              -24.0f,
                              {128}},
                     PartCase{"KicksOutOfADrumBusInTheLowBand",
                              48000.0,
                              &drumBus,
                              noiseAndBass,
                              ParameterIds::lowBand,
                              -20.0f,
                              {256}},
                     PartCase{"SnaresAndHatsOutOfADrumBusInTheHighBand", 44100.0, &drumBus, noiseAndBass,
                              ParameterIds::highBand, -24.0f, irregularBlocks}),
    [] (const testing::TestParamInfo<PartCase>& param) { return std::string (param.param.name); });

// The eight-lane form (where the processor has it) against the four-lane one, on a drum bus in every band:
// the same onsets, and after every block the same level, to the bit in the full band (no multiplication
// there that could be fused with an addition) and within 0.001 dB in the filtered bands.
TEST (TriggerDetector, EightLanesFindWhatFourLanesFind)
{
    REQUIRE_DRUM_KITS();
    if (!ProcessorFeatures::hasAvx2AndFma)
        GTEST_SKIP() << "this processor has no eight-lane form";

    const auto part = DrumMaterial::playedPart (44100.0, drumBus, noiseAndBass, 20.0, 5);
    for (const auto band : {ParameterIds::fullBand, ParameterIds::lowBand, ParameterIds::highBand})
    {
        SCOPED_TRACE (testing::Message() << "band " << band);
        struct Run
        {
            std::vector<std::int64_t> onsets;
            std::vector<float> levelsDb;
        };
        const auto runWith = [&] (bool widest)
        {
            TriggerDetector detector;
            detector.prepare (part.sampleRate, 512);
            detector.useWidestVectors (widest);
            TriggerDetector::Settings settings;
            settings.band = band;
            Run result;
            int onsets[16];
            for (int start = 0; start < part.length(); start += 200)
            {
                const float* channels[] = {part.left.data() + start, part.right.data() + start};
                const auto found = detector.process (channels, 2, std::min (200, part.length() - start),
                                                     settings, onsets, 16);
                for (int k = 0; k < found; ++k)
                    result.onsets.push_back (start + onsets[k]);
                result.levelsDb.push_back (detector.levelDb());
            }
            return result;
        };
        const auto four = runWith (false), eight = runWith (true);

        EXPECT_GE (four.onsets.size(), 10u); // hits to compare, in every band
        EXPECT_EQ (eight.onsets, four.onsets);
        ASSERT_EQ (eight.levelsDb.size(), four.levelsDb.size());
        const auto tolerance = band == ParameterIds::fullBand ? 0.0f : 0.001f;
        for (size_t i = 0; i < four.levelsDb.size(); ++i)
            ASSERT_NEAR (eight.levelsDb[i], four.levelsDb[i], tolerance) << "after block " << i;
    }
}

//==============================================================================
// What must not fire.

struct QuietCase
{
    const char* name;
    std::function<void (Part&)> make;
    int band;
    int mostTriggers; // a sound that starts abruptly is an onset once; nothing after that
};

void PrintTo (const QuietCase& c, std::ostream* os)
{
    *os << c.name;
}

class MustNotFire : public testing::TestWithParam<QuietCase>
{
};

TEST_P (MustNotFire, StaysQuiet)
{
    const auto& c = GetParam();
    auto part = silence (44100.0, 3.0);
    c.make (part);
    EXPECT_LE ((int)run (part, c.band, -24.0f).size(), c.mostTriggers);
}

// Fades in over 300 ms: a tone that swells in is no hit.
float swell (double seconds)
{
    return (float)std::min (1.0, seconds / 0.3);
}

void placeEach (Part& part, Kind kind, float peakDb, double everySeconds)
{
    REQUIRE_DRUM_KITS();
    const auto& recordings = DrumMaterial::recordings (kind, part.sampleRate);
    int n = 0;
    for (auto at = 0.1; at < (double)part.length() / part.sampleRate - 0.2; at += everySeconds, ++n)
        DrumMaterial::place (part, recordings[(size_t)n % recordings.size()],
                             (std::int64_t) (at * part.sampleRate), peakDb);
}

INSTANTIATE_TEST_SUITE_P (
    Sounds, MustNotFire,
    testing::Values (
        QuietCase{"SustainedBass55Hz",
                  [] (Part& p)
                  {
                      addSignal (p,
                                 [] (double seconds) {
                                     return 0.5f * swell (seconds) * (float)std::sin (twoPi * 55.0 * seconds);
                                 });
                  },
                  ParameterIds::fullBand, 0},
        QuietCase{"BeatingBass41And55HzInTheLowBand",
                  [] (Part& p)
                  {
                      addSignal (p,
                                 [] (double seconds)
                                 {
                                     return swell (seconds) *
                                            (0.3f * (float)std::sin (twoPi * 55.0 * seconds) +
                                             0.2f * (float)std::sin (twoPi * 41.2 * seconds));
                                 });
                  },
                  ParameterIds::lowBand, 0},
        QuietCase{"BassFadingInOverTwoSeconds",
                  [] (Part& p)
                  {
                      addSignal (p,
                                 [] (double seconds) {
                                     return (float)std::min (1.0, seconds / 2.0) * 0.7f *
                                            (float)std::sin (twoPi * 55.0 * seconds);
                                 });
                  },
                  ParameterIds::fullBand, 0},
        QuietCase{"FullScaleSquareWaveStartingAtOnce",
                  [] (Part& p) {
                      addSignal (p, [] (double seconds)
                                 { return std::fmod (seconds * 100.0, 1.0) < 0.5 ? 1.0f : -1.0f; });
                  },
                  ParameterIds::highBand, 1},
        QuietCase{"SustainedPinkishNoise",
                  [] (Part& p)
                  {
                      DrumMaterial::Bed bed;
                      bed.pinkNoiseDb = -12.0f;
                      bed.whiteNoiseDb = -20.0f;
                      DrumMaterial::addBed (p, bed, 5);
                  },
                  ParameterIds::fullBand, 1},
        QuietCase{"KicksSixDecibelsUnderTheThreshold",
                  [] (Part& p) { placeEach (p, Kind::kick, -30.0f, 0.3); }, ParameterIds::fullBand, 0},
        QuietCase{"SnaresTwentyDecibelsUnderTheThreshold",
                  [] (Part& p) { placeEach (p, Kind::snare, -44.0f, 0.25); }, ParameterIds::fullBand, 0},
        QuietCase{"HatsAloneInTheLowBand", [] (Part& p) { placeEach (p, Kind::hat, -12.0f, 0.2); },
                  ParameterIds::lowBand, 0},
        QuietCase{"KicksAloneInTheHighBand", [] (Part& p) { placeEach (p, Kind::kick, -12.0f, 0.3); },
                  ParameterIds::highBand, 0}),
    [] (const testing::TestParamInfo<QuietCase>& param) { return std::string (param.param.name); });

TEST (TriggerDetector, FiresOnceForEachHitAndNeverOnItsDecay)
{
    REQUIRE_DRUM_KITS();
    for (auto kind : {Kind::kick, Kind::snare, Kind::clap, Kind::tom, Kind::hat})
        for (const auto& recording : DrumMaterial::recordings (kind, 44100.0))
        {
            SCOPED_TRACE (recording.file);
            auto part = silence (44100.0, 3.0);
            DrumMaterial::place (part, recording, 4410, -3.0f);
            // The whole recording, with its room, rings out in the part: one trigger, at its onset.
            const auto detections = run (part, ParameterIds::fullBand, -24.0f, 5.0f);
            ASSERT_EQ (detections.size(), 1u);
            EXPECT_NEAR ((double)detections[0].onset, 4410.0, 0.5 * 44.1);
        }
}

//==============================================================================
// Hold, band and the level meter.

TEST (TriggerDetector, HitsCloserThanTheHoldGiveOneTrigger)
{
    REQUIRE_DRUM_KITS();
    struct Case
    {
        double gapMs;
        float holdMs;
        float secondDb;
        size_t triggers;
    };
    // Two strokes as loud (-12 dBFS), and flams whose second stroke is 12 dB louder, with a hold longer and
    // shorter than their gap.
    const Case cases[] = {{30.0, 50.0f, -12.0f, 1},   {80.0, 50.0f, -12.0f, 2}, {150.0, 200.0f, -12.0f, 1},
                          {250.0, 200.0f, -12.0f, 2}, {30.0, 50.0f, 0.0f, 1},   {30.0, 5.0f, 0.0f, 2}};
    const auto& hats = DrumMaterial::recordings (Kind::hat, 44100.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.gapMs << " ms apart, hold " << c.holdMs << " ms");
        auto part = silence (44100.0, 1.0);
        DrumMaterial::place (part, hats[2], 4410, -12.0f);
        DrumMaterial::place (part, hats[2], 4410 + (std::int64_t) (c.gapMs * 44.1), c.secondDb);
        EXPECT_EQ (run (part, ParameterIds::fullBand, -24.0f, c.holdMs).size(), c.triggers);
    }
}

TEST (TriggerDetector, LevelIsTheBandsPeakInDecibels)
{
    struct Case
    {
        double hz;
        int band;
        float expectedDb;
    };
    // A -12 dBFS sine: in its band at full level, an octave or more outside it 12 dB a octave down or more.
    const Case cases[] = {{1000.0, ParameterIds::fullBand, -12.0f},
                          {60.0, ParameterIds::lowBand, -12.0f},
                          {8000.0, ParameterIds::highBand, -12.0f},
                          {8000.0, ParameterIds::lowBand, -100.0f},
                          {60.0, ParameterIds::highBand, -100.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz in band " << c.band);
        auto part = silence (48000.0, 0.5);
        addSignal (part, [&] (double seconds)
                   { return gainOf (-12.0f) * (float)std::sin (twoPi * c.hz * seconds); });
        TriggerDetector detector;
        detector.prepare (48000.0, 512);
        TriggerDetector::Settings settings;
        settings.band = c.band;
        DrumMaterial::detect (detector, part, settings, {480});
        if (c.expectedDb > -100.0f)
            EXPECT_NEAR (detector.levelDb(), c.expectedDb, 0.5f);
        else
            EXPECT_LT (detector.levelDb(), -12.0f - 40.0f);
    }
}

//==============================================================================
// Hostile input.

TEST (TriggerDetector, HostileInputNeverBreaksItAndAHitRightAfterIsFound)
{
    REQUIRE_DRUM_KITS();
    const auto rate = 48000.0;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<float (int)> sample; // for the i-th sample of the bad stretch
    };
    const Case cases[] = {
        {"NaN", [=] (int) { return nan; }},
        {"infinity", [=] (int) { return infinity; }},
        {"alternating infinities and NaN",
         [=] (int i) { return i % 3 == 0   ? infinity
                              : i % 3 == 1 ? -infinity
                                           : nan; }},
        {"huge finite values", [] (int i) { return i % 2 == 0 ? 3.0e38f : -3.0e38f; }},
        {"DC at full scale", [] (int) { return 1.0f; }},
        {"full-scale square wave", [] (int i) { return (i / 96) % 2 == 0 ? 1.0f : -1.0f; }},
        {"denormals", [] (int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * 1.0e-40f; }},
        {"silence", [] (int) { return 0.0f; }},
    };
    const auto& kick = DrumMaterial::recordings (Kind::kick, rate)[0];
    const auto badLength = (int)(0.5 * rate);
    const auto hitAt = badLength + (std::int64_t) (0.1 * rate);

    for (const auto& c : cases)
        for (const auto blockSize : {1, 512})
            for (const auto numChannels : {1, 2})
            {
                SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize << ", "
                                                 << numChannels << " channel(s)");
                auto part = silence (rate, 1.0);
                for (int i = 0; i < badLength; ++i)
                    part.left[(size_t)i] = part.right[(size_t)i] = c.sample (i);
                DrumMaterial::place (part, kick, hitAt, -6.0f);

                TriggerDetector detector;
                detector.prepare (rate, 512);
                const TriggerDetector::Settings settings; // 50 ms hold
                std::vector<std::int64_t> onsets;
                int found[8];
                for (int start = 0; start < part.length(); start += blockSize)
                {
                    const float* channels[] = {part.left.data() + start, part.right.data() + start};
                    const auto size = std::min (blockSize, part.length() - start);
                    const auto count = detector.process (channels, numChannels, size, settings, found, 8);
                    for (int k = 0; k < count; ++k)
                        onsets.push_back (start + found[k]);
                    ASSERT_TRUE (std::isfinite (detector.levelDb()));
                    ASSERT_GE (detector.levelDb(), -100.0f);
                }

                // At most one trigger per hold through the bad stretch, and the hit after it on its onset.
                ASSERT_FALSE (onsets.empty());
                EXPECT_LE (onsets.size(), (size_t)(0.5 / 0.05) + 2);
                EXPECT_NEAR ((double)onsets.back(), (double)hitAt, 0.5 * rate / 1000.0);
            }
}

TEST (TriggerDetector, ResetForgetsEverything)
{
    REQUIRE_DRUM_KITS();
    auto part = silence (44100.0, 0.5);
    DrumMaterial::place (part, DrumMaterial::recordings (Kind::snare, 44100.0)[0], 2205, -6.0f);

    TriggerDetector detector;
    detector.prepare (44100.0, 512);
    const TriggerDetector::Settings settings;
    const auto first = DrumMaterial::detect (detector, part, settings, {100});
    detector.reset();
    EXPECT_EQ (detector.levelDb(), -100.0f);
    const auto again = DrumMaterial::detect (detector, part, settings, {100});
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (again.size(), 1u);
    EXPECT_EQ (again[0].onset, first[0].onset);
}

TEST (TriggerDetector, ReportsOnsetsInOrderWithinTheLookBackAndNoMoreThanAsked)
{
    // Clicks 70 ms apart, each the louder: reported in calls of 16 samples, an onset may lie before the
    // call that reports it, but never further than the look-back, and never at or before the last one.
    auto part = silence (44100.0, 1.0);
    auto level = 0.01f;
    int clicks = 0;
    for (int i = 441; i < part.length(); i += 3087, level = std::min (1.0f, level * 1.5f), ++clicks)
        part.left[(size_t)i] = part.right[(size_t)i] = level;

    TriggerDetector detector;
    detector.prepare (44100.0, 16);
    TriggerDetector::Settings settings;
    settings.thresholdDb = -60.0f;
    settings.holdMs = 5.0f;
    std::int64_t last = -1;
    int total = 0;
    for (int start = 0; start < part.length(); start += 16)
    {
        const float* channels[] = {part.left.data() + start, part.right.data() + start};
        int onsets[4];
        const auto count =
            detector.process (channels, 2, std::min (16, part.length() - start), settings, onsets, 4);
        for (int k = 0; k < count; ++k)
        {
            EXPECT_GE (onsets[k], -detector.longestLookBack());
            EXPECT_LT (onsets[k], 16);
            EXPECT_GT (start + onsets[k], last);
            last = start + onsets[k];
            EXPECT_EQ ((last - 441) % 3087, 0) << "at " << last;
        }
        total += count;
    }
    EXPECT_EQ (total, clicks);

    // All in one call, with room for three.
    detector.reset();
    detector.prepare (44100.0, part.length());
    const float* channels[] = {part.left.data(), part.right.data()};
    int onsets[3];
    EXPECT_EQ (detector.process (channels, 2, part.length(), settings, onsets, 3), 3);
}
} // namespace
