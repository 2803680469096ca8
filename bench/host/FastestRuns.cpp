/*
 * Turns raw benchmark runs into one cost figure per subject. A benchmark body ends with
 * reportPerFrame, which attaches the counters; ReportRuns then reads them back and keeps the
 * lowest value per name in nsPerFrame. The argument list has to be extended before the library is
 * initialised, as the default repetitions come from there.
 */
#include "FastestRuns.h"

#include "HostedSubject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace HostBench
{
namespace
{
constexpr auto perFrameCounter = "ns_per_frame";
constexpr auto realTimeCounter = "realtime_factor";

// Kept for the whole run: the library holds on to the argument strings.
char repetitionsFlag[] = "--benchmark_repetitions=12";
char interleavingFlag[] = "--benchmark_enable_random_interleaving=true";
} // namespace

FastestRuns::FastestRuns() : ConsoleReporter (isatty (fileno (stdout)) != 0 ? OO_ColorTabular : OO_Tabular) {}

void FastestRuns::ReportRuns (const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns (runs);
    for (const auto& run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        {
            // at() throws if the counter is absent, so every benchmark that ends without an error
            // must have called reportPerFrame.
            const auto ns = run.counters.at (perFrameCounter).value;
            // Keyed without the suffixes the library appends, such as the minimum time, so a
            // lookup by registered name succeeds.
            const auto [entry, added] = nsPerFrame.try_emplace (run.run_name.function_name, ns);
            if (!added)
                entry->second = std::min (entry->second, ns);
        }
}

std::vector<char*> withDefaultRepetitions (int argc, char** argv)
{
    std::vector<char*> arguments (argv, argv + argc);
    const auto given = [&] (const char* flag)
    {
        // Compares only the flag's length, so "--benchmark_repetitions=3" counts as given.
        return std::any_of (arguments.begin(), arguments.end(),
                            [flag] (const char* argument)
                            { return std::strncmp (argument, flag, std::strlen (flag)) == 0; });
    };
    if (!given ("--benchmark_repetitions"))
        arguments.push_back (repetitionsFlag);
    if (!given ("--benchmark_enable_random_interleaving"))
        arguments.push_back (interleavingFlag);
    return arguments;
}

void reportPerFrame (benchmark::State& state, int framesPerIteration)
{
    const auto frames = (double)state.iterations() * framesPerIteration;
    state.SetItemsProcessed ((int64_t)frames);
    // Inverting the rate gives time per frame: 512000 frames in 5.12 ms give 0.1, inverted 10 ns.
    state.counters[perFrameCounter] =
        benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters[realTimeCounter] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace HostBench
