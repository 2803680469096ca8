#include "CostTarget.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// processBlock at 48 kHz, stereo, in the cases that bound its cost, next to a reference R: a JUCE
// state-variable filter whose cutoff and resonance are set every sample from a sine LFO. Every case
// reports its time per stereo frame and its real-time factor (seconds of audio per second of CPU); after
// the run a summary gives each case's ratio to R and checks the cost targets against the figures of this
// one run.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

void fillNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}

void report (benchmark::State& state, double framesPerIteration)
{
    state.SetItemsProcessed ((int64_t)state.iterations() * (int64_t)framesPerIteration);
    state.counters["ns_per_frame"] =
        benchmark::Counter ((double)state.iterations() * framesPerIteration * 1.0e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (
        (double)state.iterations() * framesPerIteration / sampleRate, benchmark::Counter::kIsRate);
}

//==============================================================================
void referenceModulatedFilter (benchmark::State& state)
{
    juce::AudioBuffer<float> noise (numChannels, blockSize);
    fillNoise (noise, 1);

    juce::dsp::StateVariableTPTFilter<float> filter;
    filter.prepare ({sampleRate, (juce::uint32)blockSize, (juce::uint32)numChannels});
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

    double lfoPhase = 0.0;
    const double lfoStep = juce::MathConstants<double>::twoPi * 2.0 / sampleRate;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto lfo = (float)std::sin (lfoPhase);
            lfoPhase += lfoStep;
            filter.setCutoffFrequency (1000.0f + 800.0f * lfo);
            filter.setResonance (1.0f + 0.5f * lfo);
            left[i] = filter.processSample (0, left[i]);
            right[i] = filter.processSample (1, right[i]);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    report (state, blockSize);
}

//==============================================================================
struct Case
{
    int enabledPoints; // 0: the default envelope as the processor ships it
    bool worst;        // otherwise "Init"-like: filter off, amp 0, ampMod +100
    bool flat = false; // every point at the same height
    int blockSize = 512;
};

void setPlain (HalvexAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void setPoints (HalvexAudioProcessor& processor, int count, bool flat)
{
    for (int i = 0; i < 100; ++i)
    {
        const auto& point = processor.paramPointers[(size_t)i];
        const auto enabled = i < count;
        const auto x = enabled ? (float)i / (float)count : 1.0f;
        const auto next = enabled ? (float)(i + 1) / (float)count : 1.0f;
        const auto values = {std::pair{point.en, enabled ? 1.0f : 0.0f},
                             std::pair{point.nodeX, x},
                             std::pair{point.nodeY, enabled && !flat ? (float)((i * 37) % 11) / 10.0f : 0.6f},
                             std::pair{point.cve1X, enabled ? x + (next - x) * 0.3f : 1.0f},
                             std::pair{point.cve1Y, flat ? 0.6f : 0.8f},
                             std::pair{point.cve2X, enabled ? x + (next - x) * 0.7f : 1.0f},
                             std::pair{point.cve2Y, flat ? 0.6f : 0.2f}};
        for (const auto& [parameter, value] : values)
            parameter->setValueNotifyingHost (value);
        point.cType->setValueNotifyingHost (point.cType->convertTo0to1 (enabled ? 2.0f : 0.0f));
    }
}

class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setTimeInSamples (time);
        return info;
    }

    juce::int64 time = 0;
};

void processorCase (benchmark::State& state, Case c)
{
    const auto framesPerBlock = c.blockSize;
    HalvexAudioProcessor processor;
    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, framesPerBlock);
    processor.prepareToPlay (sampleRate, framesPerBlock);

    if (c.worst)
    {
        setPlain (processor, "mode", 1.0f);
        setPlain (processor, "cutMod", 100.0f);
        setPlain (processor, "resMod", 100.0f);
        setPlain (processor, "smooth", 5.0f);
        setPlain (processor, "mE", 1.0f);
        setPlain (processor, "syncEn", 1.0f);
        setPlain (processor, "sync", 10.0f); // "1/4": a cycle every 24000 samples
    }
    else
    {
        setPlain (processor, "mode", 0.0f);
        setPlain (processor, "amp", 0.0f);
        setPlain (processor, "ampMod", 100.0f);
    }
    if (c.enabledPoints > 0)
        setPoints (processor, c.enabledPoints, c.flat);

    // The host's buffers: main stereo plus the stereo sidechain, and a MIDI buffer with room reserved.
    juce::AudioBuffer<float> noise (4, framesPerBlock), buffer (4, framesPerBlock);
    fillNoise (noise, 2);
    juce::MidiBuffer midi;
    midi.ensureSize (16384);

    // One second first, so the ramps and the first cross-fade are behind us.
    for (int done = 0; done < (int)sampleRate; done += framesPerBlock)
    {
        buffer.makeCopyOf (noise, true);
        midi.clear();
        processor.processBlock (buffer, midi);
        playHead.time += framesPerBlock;
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        midi.clear();
        processor.processBlock (buffer, midi);
        playHead.time += framesPerBlock;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    report (state, framesPerBlock);
}

constexpr auto referenceName = "R: modulated SVF reference";
constexpr auto initName = "filter off, Init-like";
constexpr auto worst100Name = "worst case, 100 cubic points";
constexpr auto worst2Name = "worst case, 2 cubic points";
constexpr auto flatName = "worst case, flat envelope";
constexpr auto worst100SmallBlocksName = "worst case, 100 cubic points, blocks of 32";

// Many short repetitions rather than a few long ones: on a shared machine the fastest of them is more
// likely to have run undisturbed.
constexpr double secondsPerRepetition = 0.1;

BENCHMARK (referenceModulatedFilter)->Name (referenceName)->MinTime (secondsPerRepetition);
BENCHMARK_CAPTURE (processorCase, init, Case{0, false})->Name (initName)->MinTime (secondsPerRepetition);
BENCHMARK_CAPTURE (processorCase, worst100, Case{100, true})
    ->Name (worst100Name)
    ->MinTime (secondsPerRepetition);
BENCHMARK_CAPTURE (processorCase, worst2, Case{2, true})->Name (worst2Name)->MinTime (secondsPerRepetition);
BENCHMARK_CAPTURE (processorCase, flat, Case{100, true, true})
    ->Name (flatName)
    ->MinTime (secondsPerRepetition);
BENCHMARK_CAPTURE (processorCase, worst100Blocks32, Case{100, true, false, 32})
    ->Name (worst100SmallBlocksName)
    ->MinTime (secondsPerRepetition);

constexpr CostTarget targets[] = {
    {"worst case <= 0.8 x R", worst100Name, referenceName, 0.8},
    {"flat envelope <= 0.35 x R", flatName, referenceName, 0.35},
    {"filter off (Init-like) <= 0.2 x R", initName, referenceName, 0.2},
    {"100 points within 1.15 x of 2 points", worst100Name, worst2Name, 1.15},
    {"blocks of 32 within 1.3 x of 512 per frame", worst100SmallBlocksName, worst100Name, 1.3},
};
} // namespace

// Runs the benchmarks, then prints each case's cost as a ratio to the reference R and the targets.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // Unless told otherwise, every case runs several times in a random order, so that a slow spell of a
    // shared machine does not fall on one case alone; each figure is its fastest repetition.
    std::vector<char*> arguments (argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=12",
                interleaving = "--benchmark_enable_random_interleaving=true";
    const auto given = [&] (const char* flag)
    {
        return std::any_of (arguments.begin(), arguments.end(),
                            [flag] (const char* argument)
                            { return std::strncmp (argument, flag, std::strlen (flag)) == 0; });
    };
    if (!given ("--benchmark_repetitions"))
        arguments.push_back (repetitions.data());
    if (!given ("--benchmark_enable_random_interleaving"))
        arguments.push_back (interleaving.data());
    auto numArguments = (int)arguments.size();
    benchmark::Initialize (&numArguments, arguments.data());

    class RatioReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);
            // The fastest repetition: on a shared machine, interruptions only ever add time.
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration)
                {
                    const auto ns = run.counters.at ("ns_per_frame").value;
                    const auto [entry, added] = perFrame.try_emplace (run.benchmark_name(), ns);
                    if (!added)
                        entry->second = std::min (entry->second, ns);
                }
        }

        // Keyed by the run's full name: the registered name and the suffixes the library appends.
        std::map<std::string, double> perFrame;
    };

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const auto figure = [&] (const std::string& name) -> const double*
    {
        for (const auto& [runName, ns] : reporter.perFrame)
            if (runName.rfind (name, 0) == 0 &&
                (runName.size() == name.size() || runName[name.size()] == '/'))
                return &ns;
        return nullptr;
    };

    const auto* reference = figure (referenceName);
    if (reference == nullptr)
        return 0;

    std::printf ("\nCost per stereo frame relative to R (%.2f ns/frame):\n", *reference);
    for (const auto& [name, ns] : reporter.perFrame)
        std::printf ("  %-60s %8.2f ns/frame  %6.3f x R  real-time factor %8.1f\n", name.c_str(), ns,
                     ns / *reference, 1.0e9 / (ns * sampleRate));

    std::printf ("\nTargets:\n");
    for (const auto& target : targets)
    {
        const auto* measured = figure (target.measured);
        const auto* base = figure (target.base);
        if (measured == nullptr || base == nullptr)
        {
            std::printf ("  %-45s not measured in this run\n", target.description);
            continue;
        }
        const auto ratio = *measured / *base;
        std::printf ("  %-45s %6.3f  %s\n", target.description, ratio,
                     ratio <= target.limit ? "met" : "NOT met");
    }
    return 0;
}
