#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace HostBench
{
// Prints the library's usual table and keeps, for every benchmark, the fastest of its repetitions: on a
// shared machine interruptions only ever add time, so the fastest one is the nearest to the undisturbed
// cost.
class FastestRuns : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal: the table often goes to a file.
    FastestRuns();

    void ReportRuns (const std::vector<Run>& runs) override;

    // Nanoseconds per stereo frame by registered benchmark name.
    std::map<std::string, double> nsPerFrame;
};

// Unless the command line says otherwise: several repetitions of every benchmark in a random order, so
// that a slow spell of the machine does not fall on one plug-in alone.
std::vector<char*> withDefaultRepetitions (int argc, char** argv);

// Sets the per-frame counters of a finished benchmark that processed `framesPerIteration` each time.
void reportPerFrame (benchmark::State& state, int framesPerIteration);
} // namespace HostBench
