#include "engine/LookaheadDelay.h"
#include "engine/ParameterIds.h"
#include "engine/TriggerDetector.h"
#include "support/DrumMaterial.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

// The trigger detector on recorded drum parts: first how well it places the hits (the onset error of the
// restarts with 5 ms and with no lookahead, hits missed and extra triggers), then what it costs per
// stereo frame in each band, and what the lookahead's delay line costs.
namespace
{
using DrumMaterial::Kind;

struct Case
{
    const char* name;
    double sampleRate;
    std::vector<DrumMaterial::Voice> voices;
    int band;
    float thresholdDb;
    DrumMaterial::Bed bed;
};

const DrumMaterial::Bed noiseAndBass{-66.0f, -60.0f, -30.0f, -34.0f};
const DrumMaterial::Bed loudBass{-200.0f, -62.0f, -24.0f, -28.0f};

const std::vector<DrumMaterial::Voice> everyKind{{Kind::kick, {-4.0f, -10.0f}},
                                                 {Kind::snare, {-7.0f, -15.0f}},
                                                 {Kind::clap, {-12.0f, -6.0f}},
                                                 {Kind::tom, {-9.0f, -17.0f}}};
const std::vector<DrumMaterial::Voice> drumBus{{Kind::kick, {-4.0f, -8.0f}},
                                               {Kind::hat, {-12.0f, -16.0f}},
                                               {Kind::snare, {-12.0f, -15.0f}},
                                               {Kind::hat, {-14.0f}}};

const Case cases[] = {
    {"full band, every kind, 44.1 kHz", 44100.0, everyKind, ParameterIds::fullBand, -24.0f, noiseAndBass},
    {"full band, every kind, 48 kHz", 48000.0, everyKind, ParameterIds::fullBand, -24.0f, noiseAndBass},
    {"full band, every kind, loud bass", 44100.0, everyKind, ParameterIds::fullBand, -24.0f, loudBass},
    {"low band, drum bus, 48 kHz", 48000.0, drumBus, ParameterIds::lowBand, -18.0f, noiseAndBass},
    {"high band, drum bus, 44.1 kHz", 44100.0, drumBus, ParameterIds::highBand, -24.0f, noiseAndBass},
};

void printFigures (const char* name, const DrumMaterial::Score& score)
{
    std::printf ("  %-16s found %4d  missed %3d  extra %3d  max |error| %6.3f ms  median %6.3f ms\n", name,
                 (int)score.errorsMs.size(), score.missed, score.extra, score.largestErrorMs(),
                 score.medianErrorMs());
}

void reportTiming()
{
    const auto missing = DrumMaterial::missingPackage();
    if (!missing.empty())
    {
        std::printf ("Timing figures left out: %s\n", missing.c_str());
        return;
    }

    std::printf (
        "Restarts against hit onsets: 120 s of each part, hold 50 ms, blocks of 256 samples; hits 6 dB or\n"
        "more above the threshold in the band must be found, hits 6 dB or more below it must not fire.\n");
    for (const auto& c : cases)
    {
        const auto part = DrumMaterial::playedPart (c.sampleRate, c.voices, c.bed, 120.0, 7);
        TriggerDetector detector;
        detector.prepare (c.sampleRate, 256);
        TriggerDetector::Settings settings;
        settings.band = c.band;
        settings.thresholdDb = c.thresholdDb;
        const auto detections = DrumMaterial::detect (detector, part, settings, {256});
        std::printf ("%s, threshold %.0f dB: %d hits\n", c.name, (double)c.thresholdDb,
                     (int)part.hits.size());
        const auto lookahead = (int)std::lround (0.005 * c.sampleRate);
        printFigures ("lookahead 5 ms", DrumMaterial::scoreAgainstThreshold (part, c.band, c.thresholdDb,
                                                                             detections, lookahead));
        printFigures ("no lookahead",
                      DrumMaterial::scoreAgainstThreshold (part, c.band, c.thresholdDb, detections, 0));
    }
    std::printf ("\n");
}

void detectorCost (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const auto part = DrumMaterial::playedPart (sampleRate, everyKind, noiseAndBass, 4.0, 3);
    TriggerDetector detector;
    detector.prepare (sampleRate, blockSize);
    TriggerDetector::Settings settings;
    settings.band = (int)state.range (0);

    int onsets[8];
    int start = 0;
    for (auto _ : state)
    {
        if (start + blockSize > part.length())
            start = 0;
        const float* channels[] = {part.left.data() + start, part.right.data() + start};
        benchmark::DoNotOptimize (detector.process (channels, 2, blockSize, settings, onsets, 8));
        start += blockSize;
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter ((double)state.iterations() * blockSize * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (detectorCost)->ArgName ("band")->DenseRange (0, 2);

// The lookahead's delay line on its own, stereo, in the host benchmark's blocks: holding a steady 5 ms, and
// with none, which leaves the line alone and measures only the copy of the input into the block.
void lookaheadCost (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, numChannels = 2;
    constexpr int longestDelay = 480, fadeSamples = 240;
    const auto delaySamples = (int)state.range (0);
    const auto part = DrumMaterial::playedPart (sampleRate, everyKind, noiseAndBass, 1.0, 1);
    LookaheadDelay delay;
    delay.prepare (numChannels, longestDelay, fadeSamples);
    delay.reset (delaySamples);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    int start = 0;
    for (auto _ : state)
    {
        if (start + blockSize > part.length())
            start = 0;
        block.copyFrom (0, 0, part.left.data() + start, blockSize);
        block.copyFrom (1, 0, part.right.data() + start, blockSize);
        delay.process (block.getArrayOfWritePointers(), numChannels, blockSize);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        start += blockSize;
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter ((double)state.iterations() * blockSize * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (lookaheadCost)->ArgName ("delay")->Arg (0)->Arg (240);
} // namespace

int main (int argc, char** argv)
{
    reportTiming();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
