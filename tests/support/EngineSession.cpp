/*
 * Plays a scripted host session through the real plug-in and through the reference engine, then
 * checks that the two agree within fixed error budgets. The scenario is first turned into input
 * signals; the plug-in then processes its blocks in order, collecting audio, MIDI, play position
 * and level rows after each. The plug-in has to go first, because its parameters can alter the
 * requested settings and the reference is run on the values read back. One reference result serves
 * two plug-in passes, with the level view open and then closed.
 */
#include "support/EngineSession.h"
#include "support/PointEditing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace EngineSession
{
//==============================================================================
// Envelopes

std::array<ReferenceEngine::Point, 100> pointsFrom (const std::vector<ReferenceEngine::Point>& list)
{
    // Slots past the end of the list keep their value-initialised contents. The list may hold at
    // most 100 points, as the copy below does not check its index.
    std::array<ReferenceEngine::Point, 100> points{};
    for (size_t i = 0; i < list.size(); ++i)
        points[i] = list[i];
    return points;
}

std::array<ReferenceEngine::Point, 100> rampPoints()
{
    // The values run en, node X and Y, first control point X and Y, second control point X and Y,
    // type. The second node is thus (0.5, 1), with control points at (0.75, 0.5) and (1, 1).
    return pointsFrom ({{1, 0.0f, 0.0f, 0.25f, 0.25f, 1, 1, 0}, {1, 0.5f, 1.0f, 0.75f, 0.5f, 1, 1, 0}});
}

std::array<ReferenceEngine::Point, 100> randomPoints (int count, int type, unsigned seed)
{
    // Seeded by the caller, so a failing envelope can be made again from the same arguments.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // Starts with 0 and no draw is below 0, so after sorting the first point still sits at X = 0.
    std::vector<float> xs{0.0f};
    for (int i = 1; i < count; ++i)
        xs.push_back (unit (random));
    std::sort (xs.begin(), xs.end());

    std::vector<ReferenceEngine::Point> list;
    for (int i = 0; i < count; ++i)
    {
        const auto x = xs[(size_t)i];
        // The last point's segment runs to the end of the cycle at 1; a single point therefore
        // spans all of it.
        const auto next = i + 1 < count ? xs[(size_t)i + 1] : 1.0f;
        // A random place inside the segment: with x = 0.2, next = 0.6 and a draw of 0.5 this gives
        // 0.4.
        const auto c1 = x + (next - x) * unit (random);
        const auto c2 = x + (next - x) * unit (random);
        // The smaller X goes to the first control point, so the two never run backwards. Braced
        // initialisers are evaluated left to right, which fixes the order of the three Y draws. A
        // negative type gives 0, 1, 2, 0 and so on.
        list.push_back ({1, x, unit (random), juce::jmin (c1, c2), unit (random), juce::jmax (c1, c2),
                         unit (random), (float)(type < 0 ? i % 3 : type)});
    }
    return pointsFrom (list);
}

//==============================================================================
// Sessions

juce::MidiMessage noteOn (int channel, int velocity)
{
    // The cast picks JUCE's overload for velocities of 0 to 127 rather than the one taking a float
    // from 0 to 1.
    return juce::MidiMessage::noteOn (channel, 60, (juce::uint8)velocity);
}

void PrintTo (const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

namespace
{
ReferenceEngine::Input makeInput (const Scenario& scenario)
{
    int total = 0;
    for (const auto& block : scenario.blocks)
        total += block.numSamples;

    // Each channel its own tone plus noise, so a swapped or missing channel shows at once.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    // Channel c gets (c + 1) times the base frequency: main channels run at 220 and 440 Hz,
    // sidechain channels at 1300 and 2600 Hz. Tone and noise together stay within about 0.8. A
    // negative silentFrom stops the silencing loop before its first step.
    const auto signal = [&] (int channels, double baseFrequency)
    {
        std::vector<std::vector<float>> data ((size_t)channels, std::vector<float> ((size_t)total));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < total; ++i)
                data[(size_t)c][(size_t)i] =
                    scenario.constantInput
                        ? 1.0f
                        : (float)(0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * baseFrequency *
                                                  (c + 1) * i / scenario.sampleRate)) +
                              noise (random);

        // Silence lets the filter's state decay into the range its denormal guard snaps to zero.
        for (auto& channel : data)
            for (auto i = (size_t)juce::jmax (0, scenario.silentFrom);
                 scenario.silentFrom >= 0 && i < channel.size(); ++i)
                channel[i] = i % 2 == 0 ? 0.0f : -0.0f;
        return data;
    };

    ReferenceEngine::Input input;
    // Both calls draw from the same generator, so swapping them would change the noise in each
    // signal.
    input.main = signal (scenario.layout.mainInputs, 220.0);
    input.sidechain = signal (scenario.layout.sidechainInputs, 1300.0);
    return input;
}

//==============================================================================
// The plug-in side

class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (host.bpm);
        info.setIsPlaying (host.isPlaying);
        info.setTimeInSamples (host.timeInSamples);
        return info;
    }

    // Replaced before each block, so getPosition answers for the block being processed. Its
    // hasPlayHead is not looked at here; runPlugin passes a null play head instead.
    HostInfo host;
};

// Writes the settings through the parameters as a host would, then reads back what the parameters hold
// (ranges snap some values), which is what the reference must be given.
Settings applySettings (HalvexAudioProcessor& processor, const Settings& wanted)
{
    // Pairs each parameter ID with its field in Settings, so one loop can write and read them all.
    // A setting left out of this table would reach neither the plug-in nor the settings handed to
    // the reference.
    const std::pair<const char*, float Settings::*> globals[] = {
        {"mode", &Settings::mode},       {"cut", &Settings::cut},       {"res", &Settings::res},
        {"cutMod", &Settings::cutMod},   {"resMod", &Settings::resMod}, {"amp", &Settings::amp},
        {"ampMod", &Settings::ampMod},   {"mix", &Settings::mix},       {"mixMod", &Settings::mixMod},
        {"midi", &Settings::midi},       {"mE", &Settings::midiEnable}, {"mCC", &Settings::midiCC},
        {"mCh", &Settings::midiChannel}, {"smooth", &Settings::smooth}, {"chain", &Settings::chain},
        {"sync", &Settings::sync},       {"time", &Settings::time},     {"syncEn", &Settings::syncEnable},
    };

    Settings actual;
    for (const auto& [id, field] : globals)
    {
        PointEditing::setPlain (processor.parameters.getParameter (id), wanted.*field);
        actual.*field = processor.parameters.getRawParameterValue (id)->load();
    }

    // All 100 slots are written, not just those in use, so no point from earlier settings lingers
    // in the processor.
    for (int i = 0; i < 100; ++i)
    {
        const auto& w = wanted.points[(size_t)i];
        PointEditing::setPoint (processor, i,
                                {w.en, w.nodeX, w.nodeY, w.cve1X, w.cve1Y, w.cve2X, w.cve2Y, (int)w.cType});
        const auto p = PointEditing::readPoint (processor, i);
        actual.points[(size_t)i] = {p.en,    p.nodeX, p.nodeY, p.cve1X,
                                    p.cve1Y, p.cve2X, p.cve2Y, (float)p.cType};
    }
    return actual;
}

juce::AudioChannelSet channelSet (int channels)
{
    // An absent bus is added as disabled rather than left out, which keeps the sidechain the
    // second input bus in every layout.
    return channels == 0 ? juce::AudioChannelSet::disabled()
                         : juce::AudioChannelSet::canonicalChannelSet (channels);
}

// Takes whole rows of 256 values only. With 600 values ready it returns two rows and leaves 88 for
// a later call.
std::vector<std::vector<float>> drainRows (LockFreeQueue& queue)
{
    std::vector<std::vector<float>> rows;
    while (queue.getNumReady() >= 256)
    {
        std::vector<float> row (256);
        queue.readFrom (row.data(), 256);
        rows.push_back (row);
    }
    return rows;
}

// Runs the session through the plug-in, with or without a window showing the levels; blocks receive the
// settings the parameters really held.
std::vector<BlockResult> runPlugin (const Scenario& scenario, const ReferenceEngine::Input& input,
                                    bool levelViewOpen, std::vector<Block>& blocksAsApplied)
{
    // A new processor for each run, so no filter, envelope or transport state carries over from
    // the previous pass.
    HalvexAudioProcessor processor;
    const auto& layout = scenario.layout;

    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (channelSet (layout.mainInputs));
    buses.inputBuses.add (channelSet (layout.sidechainInputs));
    buses.outputBuses.add (channelSet (layout.mainOutputs));
    // The layout must be set before prepareToPlay. A refused layout fails the test but does not
    // stop the run.
    EXPECT_TRUE (processor.setBusesLayout (buses));
    processor.prepareToPlay (scenario.sampleRate, scenario.maxBlockSize);
    processor.levelViewOpen = levelViewOpen;

    FakePlayHead playHead;
    const auto totalInputs = layout.mainInputs + layout.sidechainInputs;
    // One buffer carries input and output, so it needs the larger count: two main and two
    // sidechain inputs with two outputs make 4 channels, one input with two outputs makes 2.
    const auto bufferChannels = juce::jmax (totalInputs, layout.mainOutputs);

    std::vector<BlockResult> results;
    // Compared by address only. The scenario keeps its settings objects alive throughout the run,
    // so an address cannot come to mean other settings.
    const Settings* applied = nullptr;
    std::shared_ptr<const Settings> asApplied;
    int firstSample = 0;

    for (const auto& block : scenario.blocks)
    {
        // SessionBuilder shares one settings object between blocks until set() is called, so the
        // parameters are written only where the settings change.
        if (block.settings.get() != applied)
        {
            applied = block.settings.get();
            asApplied = std::make_shared<const Settings> (applySettings (processor, *block.settings));
        }
        blocksAsApplied.push_back (block);
        // The reference gets the values read back from the parameters; with the requested ones,
        // any snapping would show up as an engine error.
        blocksAsApplied.back().settings = asApplied;

        playHead.host = block.host;
        processor.setPlayHead (block.host.hasPlayHead ? &playHead : nullptr);

        juce::AudioBuffer<float> buffer (bufferChannels, block.numSamples);
        for (int c = 0; c < bufferChannels; ++c)
            for (int i = 0; i < block.numSamples; ++i)
            {
                // Block positions count from 0, while the input signals span the whole session.
                const auto at = (size_t)(firstSample + i);
                // Output-only channels start with whatever the host left there.
                buffer.setSample (c, i,
                                  c < layout.mainInputs ? input.main[(size_t)c][at]
                                  : c < totalInputs     ? input.sidechain[(size_t)(c - layout.mainInputs)][at]
                                                        : 0.77f);
            }

        juce::MidiBuffer midi;
        for (const auto& [position, message] : block.midi)
            midi.addEvent (message, position);

        processor.processBlock (buffer, midi);

        BlockResult result;
        for (int c = 0; c < layout.mainOutputs; ++c)
            result.output.emplace_back (buffer.getReadPointer (c),
                                        buffer.getReadPointer (c) + block.numSamples);
        // JUCE passes MIDI in and out through the same buffer, so after processBlock it holds the
        // plug-in's output.
        for (const auto event : midi)
            result.midi.push_back ({event.samplePosition, {event.data, event.data + event.numBytes}});
        result.playPosition = processor.playPosition.load();
        // Without draining, rows stay queued and turn up in a later block's result.
        if (block.drainQueuesAfter)
        {
            result.outputRows = drainRows (processor.outputLevelQueue);
            result.inputRows = drainRows (processor.inputLevelQueue);
        }
        results.push_back (std::move (result));
        firstSample += block.numSamples;
    }

    // Rows left in undrained queues belong to the last block for the comparison.
    if (!results.empty())
    {
        for (auto& row : drainRows (processor.outputLevelQueue))
            results.back().outputRows.push_back (row);
        for (auto& row : drainRows (processor.inputLevelQueue))
            results.back().inputRows.push_back (row);
    }
    return results;
}

// Rows made in blocks after which nobody read the queues are read with the next drained block, or at the
// end; the reference's rows are regrouped the same way.
void gatherUndrainedRows (const std::vector<Block>& blocks, std::vector<BlockResult>& results)
{
    // Rows waiting for the next drained block. If three blocks make 2, 1 and 3 rows and only the
    // first is not drained, they end up with 0, 3 and 3.
    std::vector<std::vector<float>> outputRows, inputRows;
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        outputRows.insert (outputRows.end(), results[b].outputRows.begin(), results[b].outputRows.end());
        inputRows.insert (inputRows.end(), results[b].inputRows.begin(), results[b].inputRows.end());
        results[b].outputRows.clear();
        results[b].inputRows.clear();

        if (blocks[b].drainQueuesAfter || b + 1 == blocks.size())
        {
            results[b].outputRows = std::move (outputRows);
            results[b].inputRows = std::move (inputRows);
            // A moved-from vector has no guaranteed contents, so it is cleared before it gathers
            // again.
            outputRows.clear();
            inputRows.clear();
        }
    }
}

//==============================================================================
// Comparison. The engine may take faster forms of the formulas than the reference's plain step-by-step
// reading, within a budget no listener can hear: every output sample within 1e-5 of the reference's
// (-100 dB of full scale), every level in the rows within 1e-5 as well, the play position within 1e-6.
// MIDI bytes and their sample positions must be identical. The first sample of each kind outside its
// budget is reported, with where it happened, and the largest error seen is recorded.

constexpr double sampleBudget = 1.0e-5, levelBudget = 1.0e-5, positionBudget = 1.0e-6;

struct LargestErrors
{
    double sample = 0.0, level = 0.0, position = 0.0;
};

// Not a number on both sides is no error; on one side only it is an error beyond any budget.
double errorBetween (double actual, double expected)
{
    if (std::isnan (actual) || std::isnan (expected))
        return std::isnan (actual) && std::isnan (expected) ? 0.0 : std::numeric_limits<double>::infinity();
    // Equal values return early because infinity minus infinity is not a number, which would
    // compare as neither inside nor outside a budget.
    return actual == expected ? 0.0 : std::abs (actual - expected);
}

bool expectRowsWithinBudget (const std::vector<std::vector<float>>& actual,
                             const std::vector<std::vector<float>>& expected, const char* queue, size_t block,
                             LargestErrors& largest)
{
    // The counts must match before the loop below can use one index for both lists.
    if (actual.size() != expected.size())
    {
        ADD_FAILURE() << queue << " queue, block " << block << ": " << actual.size() << " rows, reference "
                      << expected.size();
        return false;
    }
    for (size_t r = 0; r < actual.size(); ++r)
        for (size_t col = 0; col < 256; ++col)
        {
            // A row holds the root of each level; the budget is on the level itself.
            const auto a = (double)actual[r][col], e = (double)expected[r][col];
            // Squaring turns the root back into the level: 0.001 against 0.002 differs by 3e-6 and
            // passes, while 0.010 against 0.012 differs by 4.4e-5 and fails.
            const auto error = errorBetween (a * a, e * e);
            largest.level = std::max (largest.level, error);
            if (error > levelBudget)
            {
                ADD_FAILURE() << queue << " queue, block " << block << ", row " << r << ", column " << col
                              << ": " << actual[r][col] << ", reference " << expected[r][col];
                return false;
            }
        }
    return true;
}

void expectResultsWithinBudget (const std::vector<BlockResult>& actual,
                                const std::vector<BlockResult>& expected, bool compareRows)
{
    // A mismatch leaves the function at once, so the loop can index both lists by block.
    ASSERT_EQ (actual.size(), expected.size());
    // Each flag silences further reports of its kind. Audio and position errors are still measured
    // afterwards, so their maxima cover the whole session.
    bool audioReported = false, midiReported = false, positionReported = false, rowsReported = false;
    LargestErrors largest;

    for (size_t b = 0; b < actual.size(); ++b)
    {
        const auto& a = actual[b];
        const auto& e = expected[b];

        for (size_t c = 0; c < e.output.size(); ++c)
            for (size_t i = 0; i < e.output[c].size(); ++i)
            {
                const auto error = errorBetween (a.output[c][i], e.output[c][i]);
                largest.sample = std::max (largest.sample, error);
                if (error > sampleBudget && !audioReported)
                {
                    ADD_FAILURE() << "first sample outside the budget: block " << b << ", channel " << c
                                  << ", sample " << i << ": " << a.output[c][i] << ", reference "
                                  << e.output[c][i];
                    audioReported = true;
                }
            }

        if (!midiReported && !(a.midi == e.midi))
        {
            // Counts the matching events at the start. If one list is merely longer, this stops at
            // the length of the shorter one.
            size_t k = 0;
            while (k < a.midi.size() && k < e.midi.size() && a.midi[k] == e.midi[k])
                ++k;
            ADD_FAILURE() << "MIDI of block " << b << " differs from event " << k << " (" << a.midi.size()
                          << " events, reference " << e.midi.size() << ")";
            midiReported = true;
        }

        const auto positionError = errorBetween (a.playPosition, e.playPosition);
        largest.position = std::max (largest.position, positionError);
        if (!positionReported && positionError > positionBudget)
        {
            ADD_FAILURE() << "play position after block " << b << ": " << a.playPosition << ", reference "
                          << e.playPosition;
            positionReported = true;
        }

        // After the first row failure no more rows are compared, so the largest level error covers
        // only the rows up to there.
        if (compareRows && !rowsReported)
            rowsReported = !expectRowsWithinBudget (a.outputRows, e.outputRows, "output", b, largest) ||
                           !expectRowsWithinBudget (a.inputRows, e.inputRows, "input", b, largest);
    }

    char summary[160];
    std::snprintf (summary, sizeof (summary), "sample %.3g, level %.3g, play position %.3g", largest.sample,
                   largest.level, largest.position);
    ::testing::Test::RecordProperty ("largestErrors", summary);
    std::printf ("largest errors: %s\n", summary);
}
} // namespace

void expectPluginMatchesReference (const Scenario& scenario)
{
    const auto input = makeInput (scenario);

    // With the window's level view open, and closed, where the engine follows no levels and makes no rows
    // and the envelope's smoothing runs on its own.
    std::vector<BlockResult> expected;
    // The open view must come first: its rows are the ones compared with the reference.
    for (const auto levelViewOpen : {true, false})
    {
        SCOPED_TRACE (levelViewOpen ? "level view open" : "level view closed");
        // Fresh for each pass, since runPlugin appends to it.
        std::vector<Block> blocksAsApplied;
        const auto actual = runPlugin (scenario, input, levelViewOpen, blocksAsApplied);
        // The reference runs after the first plug-in pass, whose applied settings it needs, and
        // its result is kept for the second.
        if (expected.empty())
        {
            expected = ReferenceEngine::run (scenario.sampleRate, scenario.layout, blocksAsApplied, input);
            gatherUndrainedRows (blocksAsApplied, expected);
        }
        expectResultsWithinBudget (actual, expected, levelViewOpen);
    }
}

} // namespace EngineSession
