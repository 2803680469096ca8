#include "FastestRuns.h"
#include "HostedSubject.h"
#include "PeerSubjects.h"
#include "TovrinSubjects.h"
#include "bench/CostTarget.h"
#include "engine/ParameterIds.h"
#include "host/HostedPlugin.h"
#include "support/OwnHome.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Tovrin 2's built VST3 beside lean plug-ins, all hosted in one run through JUCE's own plug-in hosting
// code the way a DAW hosts them: 48 kHz, a stereo track, blocks of 512, a playing transport at 120 bpm,
// noise in. Each plug-in's figure is the fastest of many repetitions run in a random order; the summary
// gives its cost per stereo frame, its ratio to a plug-in that only applies a gain, and whether the
// cost targets hold in this run.
namespace
{
using namespace HostBench;

// Long enough for every plug-in's ramps and Tovrin 2's first cross-fade to be over before anything counts.
constexpr int warmUpSeconds = 1;
// At the start of every repetition, so that the subject's code and data are back in the caches after
// the others ran.
constexpr int warmUpBlocksPerRepetition = 8;
// Many short repetitions rather than a few long ones: on a shared machine the fastest of them is more
// likely to have run undisturbed.
constexpr double secondsPerRepetition = 0.1;

// The subjects in the order they are set up; the first is the yardstick the others are divided by.
struct Entry
{
    const char* benchmarkName;
    const char* displayName;
    std::function<bool (HostedSubject&, juce::String& error, bool& missing)> setUp;
};

constexpr auto gainName = "bench_gain", worstCaseName = "tovrin_worst_case", initName = "tovrin_init",
               mdaName = "mda_rezfilter", tapName = "tap_tremolo";

// The worst case with audio triggering on, in each band, with the default 5 ms lookahead and with none.
struct Triggered
{
    const char* benchmarkName;
    const char* displayName;
    const char* targetDescription;
    int band;
    float lookaheadMs;
};
constexpr Triggered triggeredCases[] = {
    {"tovrin_worst_case_triggered", "Tovrin 2 worst case, triggering (full band, 5 ms lookahead)",
     "worst case, triggering full/5 ms <= 1.05 x off", ParameterIds::fullBand, 5.0f},
    {"tovrin_worst_case_triggered_low", "Tovrin 2 worst case, triggering (low band, 5 ms lookahead)",
     "worst case, triggering low/5 ms <= 1.05 x off", ParameterIds::lowBand, 5.0f},
    {"tovrin_worst_case_triggered_high", "Tovrin 2 worst case, triggering (high band, 5 ms lookahead)",
     "worst case, triggering high/5 ms <= 1.05 x off", ParameterIds::highBand, 5.0f},
    {"tovrin_worst_case_triggered_no_lookahead", "Tovrin 2 worst case, triggering (full band, no lookahead)",
     "worst case, triggering full/0 ms <= 1.05 x off", ParameterIds::fullBand, 0.0f},
    {"tovrin_worst_case_triggered_low_no_lookahead",
     "Tovrin 2 worst case, triggering (low band, no lookahead)",
     "worst case, triggering low/0 ms <= 1.05 x off", ParameterIds::lowBand, 0.0f},
    {"tovrin_worst_case_triggered_high_no_lookahead",
     "Tovrin 2 worst case, triggering (high band, no lookahead)",
     "worst case, triggering high/0 ms <= 1.05 x off", ParameterIds::highBand, 0.0f},
};

std::vector<Entry> entries (PeerHost& peers)
{
    std::vector<Entry> all{
        {gainName, "trivial gain (VST3)",
         [&peers] (HostedSubject& subject, juce::String& error, bool& missing)
         { return peers.setUpBenchGain (subject, error, missing); }},
        // Tovrin 2 is built with the benchmark, never missing.
        {worstCaseName, "Tovrin 2 worst case (VST3)",
         [] (HostedSubject& subject, juce::String& error, bool&)
         { return setUpTovrinWorstCase (subject, error); }},
        {initName, "Tovrin 2 \"Init\" (VST3)",
         [] (HostedSubject& subject, juce::String& error, bool&)
         { return setUpTovrinInit (subject, error); }},
        {mdaName, "MDA RezFilter (LV2)",
         [&peers] (HostedSubject& subject, juce::String& error, bool& missing)
         { return peers.setUpMdaRezFilter (subject, error, missing); }},
        {tapName, "TAP Tremolo (LADSPA, mono: one instance per channel)",
         [&peers] (HostedSubject& subject, juce::String& error, bool& missing)
         { return peers.setUpTapTremolo (subject, error, missing); }},
    };
    for (const auto& triggered : triggeredCases)
        all.push_back ({triggered.benchmarkName, triggered.displayName,
                        [&triggered] (HostedSubject& subject, juce::String& error, bool&) {
                            return setUpTovrinWorstCaseTriggered (subject, error, triggered.band,
                                                                  triggered.lookaheadMs);
                        }});
    return all;
}

std::vector<CostTarget> targets()
{
    std::vector<CostTarget> all{
        {"Tovrin 2 worst case <= MDA RezFilter", worstCaseName, mdaName, 1.0},
        {"Tovrin 2 \"Init\" <= 2 x TAP Tremolo", initName, tapName, 2.0},
    };
    // Audio triggering on adds at most 5 % to the worst case, in every band, with a lookahead or none.
    for (const auto& triggered : triggeredCases)
        all.push_back ({triggered.targetDescription, triggered.benchmarkName, worstCaseName, 1.05});
    return all;
}

struct Lineup
{
    std::vector<std::unique_ptr<HostedSubject>> subjects;
    std::map<std::string, std::string> absent; // benchmark name -> why it is not measured
    bool broken = false;                       // something installed failed to load or to take its settings
};

Lineup loadLineup (PeerHost& peers)
{
    Lineup lineup;
    for (const auto& entry : entries (peers))
    {
        auto subject = std::make_unique<HostedSubject> (entry.benchmarkName, entry.displayName);
        juce::String error;
        bool missing = false;
        if (entry.setUp (*subject, error, missing))
        {
            lineup.subjects.push_back (std::move (subject));
            continue;
        }
        lineup.absent[entry.benchmarkName] = std::string (entry.displayName) + ": " +
                                             (missing ? "MISSING, " : "FAILED, ") + error.toStdString();
        lineup.broken = lineup.broken || !missing;
    }
    return lineup;
}

double decibels (double sumOfSquares, int count)
{
    return juce::Decibels::gainToDecibels (std::sqrt (sumOfSquares / count));
}

// Returns the RMS level of what came out, in dB: a plug-in that went silent or produced garbage shows
// in the report instead of passing for a cheap one.
double warmUp (HostedSubject& subject, const juce::AudioBuffer<float>& noise)
{
    const juce::ScopedNoDenormals noDenormals;
    double sumOfSquares = 0.0;
    int count = 0;
    for (int done = 0; done < warmUpSeconds * (int)sampleRate; done += blockSize)
    {
        subject.process (noise);
        for (int channel = 0; channel < trackChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                sumOfSquares += juce::square ((double)subject.output (channel)[i]);
        count += trackChannels * blockSize;
    }
    return decibels (sumOfSquares, count);
}

double levelOf (const juce::AudioBuffer<float>& noise)
{
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < trackChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            sumOfSquares += juce::square ((double)noise.getSample (channel, i));
    return decibels (sumOfSquares, trackChannels * blockSize);
}

// Hosts process audio with denormals flushed to zero (JUCE's own audio callbacks do the same).
void measure (benchmark::State& state, HostedSubject& subject, const juce::AudioBuffer<float>& noise)
{
    const juce::ScopedNoDenormals noDenormals;
    for (int block = 0; block < warmUpBlocksPerRepetition; ++block)
        subject.process (noise);

    for (auto _ : state)
    {
        subject.process (noise);
        benchmark::DoNotOptimize (subject.output());
        benchmark::ClobberMemory();
    }
    reportPerFrame (state, blockSize);
}

void printSetUp (const Lineup& lineup, double inputLevel)
{
    std::printf (
        "Hosted through JUCE %s at %.0f Hz, stereo track, blocks of %d, transport playing at %.0f bpm, "
        "white noise in (%.1f dB RMS), denormals flushed.\n",
        juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf ("v", false, false).toRawUTF8(), sampleRate,
        blockSize, tempo, inputLevel);
    for (const auto& subject : lineup.subjects)
        std::printf ("  %-62s %s\n", subject->displayName.c_str(), subject->notes.c_str());
    for (const auto& [name, why] : lineup.absent)
        std::printf ("  %s\n", why.c_str());
    std::printf ("\n");
    std::fflush (stdout);
}

void printSummary (const Lineup& lineup, const std::map<std::string, double>& nsPerFrame)
{
    const auto figure = [&] (const std::string& name) -> const double*
    {
        const auto found = nsPerFrame.find (name);
        return found != nsPerFrame.end() ? &found->second : nullptr;
    };
    const auto* gain = figure (gainName);

    std::printf ("\nCost per stereo frame, fastest repetition:\n");
    for (const auto& subject : lineup.subjects)
        if (const auto* ns = figure (subject->benchmarkName))
        {
            std::printf ("  %-62s %8.2f ns/frame", subject->displayName.c_str(), *ns);
            if (gain != nullptr)
                std::printf ("  %7.2f x trivial gain", *ns / *gain);
            std::printf ("  real-time factor %9.1f\n", 1.0e9 / (*ns * sampleRate));
        }
    for (const auto& [name, why] : lineup.absent)
        std::printf ("  %s\n", why.c_str());

    std::printf ("\nTargets:\n");
    for (const auto& target : targets())
    {
        const auto* measured = figure (target.measured);
        const auto* base = figure (target.base);
        if (measured == nullptr || base == nullptr)
        {
            const auto absent = lineup.absent.find (measured == nullptr ? target.measured : target.base);
            std::printf ("  %-45s not measured: %s\n", target.description,
                         absent != lineup.absent.end() ? absent->second.c_str() : "left out of this run");
            continue;
        }
        const auto ratio = *measured / *base;
        std::printf ("  %-45s %6.3f (limit %.2f)  %s\n", target.description, ratio, target.limit,
                     ratio <= target.limit ? "met" : "NOT met");
    }
}
} // namespace

// Exits with 1 when the plug-ins under test or an installed peer could not be loaded and set up; missing
// peers are reported and the rest is measured.
int main (int argc, char** argv)
{
    testing_support::OwnHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    HostedPlugin::Host host;
    PeerHost peers;

    auto arguments = withDefaultRepetitions (argc, argv);
    auto numArguments = (int)arguments.size();
    benchmark::Initialize (&numArguments, arguments.data());
    if (benchmark::ReportUnrecognizedArguments (numArguments, arguments.data()))
        return 1;

    auto lineup = loadLineup (peers);
    const auto noise = makeNoise();
    for (auto& subject : lineup.subjects)
        subject->notes += "; output " + juce::String (warmUp (*subject, noise), 1).toStdString() + " dB RMS";
    printSetUp (lineup, levelOf (noise));

    for (auto& subject : lineup.subjects)
    {
        auto& measured = *subject;
        benchmark::RegisterBenchmark (measured.benchmarkName.c_str(),
                                      [&measured, &noise] (benchmark::State& state)
                                      { measure (state, measured, noise); })
            ->MinTime (secondsPerRepetition);
    }

    FastestRuns reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    printSummary (lineup, reporter.nsPerFrame);
    return lineup.broken ? 1 : 0;
}
