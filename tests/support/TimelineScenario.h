#pragma once

// One transport story for every kind of host: a song at 90 bpm that starts between two cycles, a tempo
// change on the fly, a relocation far ahead and a loop back. Hosts differ in how they tell a plug-in:
// VST3 hosts hand the position over with every block, LV2 hosts only when it changes. The envelope must
// sit on the host's timeline either way.
//
// The plug-in is set up so that its output is the input times the envelope ("Init" with no smoothing): a
// straight rise from 0 at the start of the cycle to 1 at its middle. On that half the output reads the
// phase directly, to a fraction of a sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace timeline_scenario
{
struct Transport
{
    double bpm = 120.0;
    std::int64_t frame = 0; // the timeline's sample at the start of the block
    bool playing = true;
};

// Runs one block with `dc` on both main input channels and returns the left output. `changed` is set on
// the first block and whenever the transport did something other than roll on.
using RunBlock = std::function<std::vector<float> (const Transport& transport, bool changed, int numSamples)>;

constexpr float dc = 0.5f;

struct Section
{
    const char* name;
    double bpm;
    std::int64_t startFrame; // negative: the timeline rolls on from the previous section
    int cycles;
};

inline void expectEnvelopeFollowsTheTimeline (double sampleRate, int blockSize, const RunBlock& runBlock)
{
    // "Init" plays one cycle per eighth note: 16000 samples at 90 bpm, 9600 at 150 bpm (48 kHz).
    const Section sections[] = {{"90 bpm from the song's start", 90.0, 3000, 5},
                                {"changed to 150 bpm while playing", 150.0, -1, 6},
                                {"relocated far ahead", 150.0, 1001234, 5},
                                {"looped back at 90 bpm", 90.0, 20000, 4}};

    // After a change the engine cross-fades to the new cycle over 50 ms; the first section also lets the
    // parameter changes and the start-up settle over a whole cycle.
    const auto crossFade = (std::int64_t) (0.05 * sampleRate) + blockSize;

    Transport transport;
    for (const auto& section : sections)
    {
        const bool first = &section == &sections[0];
        const auto cycle = sampleRate * 60.0 / section.bpm / 2.0;
        transport.bpm = section.bpm;
        if (section.startFrame >= 0)
            transport.frame = section.startFrame;
        const auto sectionStart = transport.frame;
        const auto sectionEnd = sectionStart + (std::int64_t) (section.cycles * cycle);
        const auto checkFrom = sectionStart + (first ? (std::int64_t)cycle : crossFade);

        int checked = 0;
        int wrong = 0;
        double largestError = 0.0;
        std::string firstWrong;
        bool changed = true;
        while (transport.frame < sectionEnd)
        {
            const auto output = runBlock (transport, changed, blockSize);
            if (output.size() != (size_t)blockSize)
            {
                ADD_FAILURE() << "the host returned " << output.size() << " samples";
                return;
            }
            for (int i = 0; i < blockSize; ++i)
            {
                const auto frame = transport.frame + i;
                const auto phase = std::fmod ((double)frame, cycle) / cycle;
                // Away from the corners at 0 and ½, where a sample's neighbours lie on the other segment.
                if (frame < checkFrom || phase < 0.05 || phase > 0.45)
                    continue;
                ++checked;
                const auto expected = dc * 2.0 * phase;
                const auto error = std::abs ((double)output[(size_t)i] - expected);
                largestError = std::max (largestError, error);
                if (!(error <= 1e-5))
                {
                    if (wrong++ == 0)
                    {
                        std::ostringstream text;
                        text << "at timeline sample " << frame << " (phase " << phase << ") the output is "
                             << output[(size_t)i] << " instead of " << expected;
                        firstWrong = text.str();
                    }
                }
            }
            transport.frame += blockSize;
            changed = false;
        }

        // A slope of 1/9600 per sample: 1e-5 is a tenth of a sample's step.
        EXPECT_GT (checked, section.cycles * cycle * 0.3) << section.name;
        EXPECT_EQ (wrong, 0) << section.name << ": " << wrong << " of " << checked
                             << " samples off the timeline's phase; the first " << firstWrong
                             << "; largest error " << largestError;
    }
}
} // namespace timeline_scenario
