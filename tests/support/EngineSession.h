#pragma once

#include "support/ReferenceEngine.h"

#include <functional>
#include <ostream>
#include <string>

// Host sessions for the black-box engine tests: a scenario is a list of blocks with the settings, play
// head and MIDI of each; the plug-in and the reference engine both run it and must agree exactly.
namespace EngineSession
{
using ReferenceEngine::Block;
using ReferenceEngine::BlockResult;
using ReferenceEngine::HostInfo;
using ReferenceEngine::Layout;
using ReferenceEngine::Settings;
using MidiList = std::vector<std::pair<int, juce::MidiMessage>>;

//==============================================================================
// Envelopes

std::array<ReferenceEngine::Point, 100> pointsFrom (const std::vector<ReferenceEngine::Point>& list);

// The built-in ramp from (0, 0) up to (0.5, 1) and back down at the end of the cycle.
std::array<ReferenceEngine::Point, 100> rampPoints();

// count points in order along the cycle, point 0 at X = 0, control points inside their segments;
// type < 0 picks the segment types in turn.
std::array<ReferenceEngine::Point, 100> randomPoints (int count, int type, unsigned seed);

//==============================================================================
// Sessions

juce::MidiMessage noteOn (int channel = 1, int velocity = 100);

struct Scenario
{
    std::string name;
    double sampleRate = 48000.0;
    Layout layout;
    int maxBlockSize = 1024;
    bool constantInput = false; // a DC input of 1 makes the gain stage show the envelope itself
    int silentFrom = -1;        // from this sample on, every input is silent: zeros, alternately -0 and +0
    std::vector<Block> blocks;
};

// gtest prints a failing parameter with this instead of its bytes.
void PrintTo (const Scenario& scenario, std::ostream* out);

// Builds a session block by block: settings changes take effect from the next block, and while the
// transport plays the host's time follows the blocks unless a test moves it.
class SessionBuilder
{
public:
    explicit SessionBuilder (std::string name)
    {
        scenario.name = std::move (name);

        // The envelope moves the cutoff, the gain and the mix unless a session says otherwise, so timing
        // faults show in the audio.
        settings.cut = 3000;
        settings.cutMod = 40;
        settings.ampMod = -50;
        settings.mix = 90;
        settings.mixMod = 20;
    }

    SessionBuilder& rate (double sampleRate)
    {
        scenario.sampleRate = sampleRate;
        return *this;
    }
    SessionBuilder& layout (int mainInputs, int mainOutputs, int sidechainInputs)
    {
        scenario.layout = {mainInputs, mainOutputs, sidechainInputs};
        return *this;
    }
    SessionBuilder& constantInput()
    {
        scenario.constantInput = true;
        return *this;
    }
    SessionBuilder& silentFrom (int sample)
    {
        scenario.silentFrom = sample;
        return *this;
    }
    SessionBuilder& set (const std::function<void (Settings&)>& change)
    {
        change (settings);
        current.reset();
        return *this;
    }
    SessionBuilder& playing (bool isPlaying)
    {
        host.isPlaying = isPlaying;
        return *this;
    }
    SessionBuilder& hostTime (juce::int64 time)
    {
        host.timeInSamples = time;
        return *this;
    }
    SessionBuilder& tempo (double bpm)
    {
        host.bpm = bpm;
        return *this;
    }
    SessionBuilder& noPlayHead()
    {
        host.hasPlayHead = false;
        return *this;
    }
    SessionBuilder& block (int numSamples, MidiList midi = {}, bool drainQueues = true)
    {
        if (current == nullptr)
            current = std::make_shared<const Settings> (settings);
        scenario.blocks.push_back ({numSamples, host, current, std::move (midi), drainQueues});
        host.timeInSamples += numSamples;
        return *this;
    }
    SessionBuilder& blocks (int count, int numSamples)
    {
        for (int i = 0; i < count; ++i)
            block (numSamples);
        return *this;
    }

    Scenario build() const { return scenario; }

private:
    Scenario scenario;
    Settings settings;
    std::shared_ptr<const Settings> current;
    HostInfo host{true, 120.0, true, 0};
};

// Runs the scenario through a real processor and through the reference engine and reports the first
// sample of the audio, the play position and the level rows outside the error budget, and any difference
// in the MIDI out; the largest errors seen are recorded with the test.
void expectPluginMatchesReference (const Scenario& scenario);
} // namespace EngineSession
