#include "TovrinSubjects.h"

#include "TovrinState.h"
#include "host/HostedPlugin.h"

#include "engine/ParameterIds.h"

#include <map>

namespace HostBench
{
namespace
{
constexpr auto initPreset = "Init";
// Blocks played after the settings were written, so that the processor has taken every change in
// before its saved state is read back.
constexpr int settlingBlocks = 8;

// A value the benchmark writes through the host, and how it must read back in the plug-in's own state.
struct Setting
{
    juce::String name; // as the host shows it
    float normalised;
    juce::String id; // the key of the saved state
    float plain;
};

// The host shows each parameter by its name; the point parameters' names start with a space.
std::map<juce::String, juce::AudioProcessorParameter*> parametersByName (juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::AudioProcessorParameter*> byName;
    for (auto* parameter : instance.getParameters())
        byName.emplace (parameter->getName (256).trim(), parameter);
    return byName;
}

bool write (juce::AudioPluginInstance& instance, const std::vector<Setting>& settings, juce::String& error)
{
    const auto byName = parametersByName (instance);
    for (const auto& setting : settings)
    {
        const auto found = byName.find (setting.name);
        if (found == byName.end())
        {
            error = "the host shows no parameter named \"" + setting.name + "\"";
            return false;
        }
        found->second->setValueNotifyingHost (setting.normalised);
    }
    return true;
}

// Plain ranges, for the settings that are not 0 to 1: the filter mode is a choice of four, the
// modulation depths run from -100 to 100, the smoothing from 0 to 20 ms, a segment's type from 0 to 2.
constexpr float filterModeSteps = 3.0f;
constexpr float depthMin = -100.0f, depthMax = 100.0f;
constexpr float smoothingMax = 20.0f;
constexpr float segmentTypeMax = 2.0f;

float depthToNormalised (float depth)
{
    return (depth - depthMin) / (depthMax - depthMin);
}

std::vector<Setting> worstCaseGlobals()
{
    const float lowPass = ParameterIds::lowPass, fullDepth = 100.0f, smoothingMs = 5.0f;
    return {
        {"Filter Mode", lowPass / filterModeSteps, ParameterIds::mode, lowPass},
        {"Filter Cutoff Mod", depthToNormalised (fullDepth), ParameterIds::cutMod, fullDepth},
        {"Filter Resonance Mod", depthToNormalised (fullDepth), ParameterIds::resMod, fullDepth},
        {"Graph Smoothing", smoothingMs / smoothingMax, ParameterIds::smooth, smoothingMs},
        {"MIDI Enable", 0.0f, ParameterIds::midiEnable, 0.0f},
    };
}

// Point i at x = i / 100, at height 0 or 1 by turns; each segment an S-shaped cubic whose handles sit at
// a third and two thirds of its width, level with its start and its end. The points are written in the
// order the plug-in keeps them (enabled first, by x), so nothing has to be sorted.
std::vector<Setting> zigZagPoints()
{
    namespace id = ParameterIds;
    const auto heightOf = [] (int point) { return (float)(point % 2); };
    const auto xOf = [] (int point) { return (float)point / (float)id::numPoints; };

    std::vector<Setting> settings;
    for (int point = 0; point < id::numPoints; ++point)
    {
        const auto x = xOf (point), width = xOf (point + 1) - x;
        const auto y = heightOf (point), nextY = heightOf (point + 1);
        struct Field
        {
            const char* id;
            const char* name;
            float value;
        };
        // Every point field but the type runs from 0 to 1, so its normalised value is its plain value.
        const Field fields[] = {
            {id::pointEnabled, "Enabled", 1.0f},    {id::pointNodeX, "Node X", x},
            {id::pointNodeY, "Node Y", y},          {id::pointCurve1X, "Curve 1 X", x + width / 3.0f},
            {id::pointCurve1Y, "Curve 1 Y", y},     {id::pointCurve2X, "Curve 2 X", x + width * 2.0f / 3.0f},
            {id::pointCurve2Y, "Curve 2 Y", nextY},
        };
        const auto nameOf = [point] (const char* name)
        { return juce::String (name) + " " + juce::String (point); };
        for (const auto& field : fields)
            settings.push_back ({nameOf (field.name), field.value, id::point (point, field.id), field.value});
        const float cubic = id::cubic;
        settings.push_back (
            {nameOf ("Type"), cubic / segmentTypeMax, id::point (point, id::pointType), cubic});
    }
    return settings;
}

// What "Init" holds that the benchmark relies on.
std::vector<TovrinState::Expected> initExpectations()
{
    return {{ParameterIds::mode, (float)ParameterIds::filterOff},
            {ParameterIds::amp, 0.0f},
            {ParameterIds::ampMod, 100.0f}};
}

// Chooses "Init" from the host's program list, as a DAW's preset menu would.
bool chooseInit (juce::AudioPluginInstance& instance, juce::String& error)
{
    for (int program = 0; program < instance.getNumPrograms(); ++program)
        if (instance.getProgramName (program) == initPreset)
        {
            instance.setCurrentProgram (program);
            return true;
        }
    error = "the host's program list has no \"" + juce::String (initPreset) + "\"";
    return false;
}

// Lets the changes reach the processor and the host's message thread take in what came back.
void settle (HostedSubject& subject)
{
    const auto noise = makeNoise();
    HostedPlugin::letHostCatchUp();
    for (int block = 0; block < settlingBlocks; ++block)
        subject.process (noise);
    HostedPlugin::letHostCatchUp();
}

// A DAW that routes nothing to the sidechain switches its bus off where the plug-in allows it.
bool load (HostedSubject& subject, juce::String& error)
{
    auto instance = HostedPlugin::Host::load (HostedPlugin::Format::vst3, sampleRate, blockSize, error);
    if (instance == nullptr)
        return false;

    const auto sidechainOff =
        instance->disableNonMainBuses() && instance->getTotalNumInputChannels() == trackChannels;
    subject.notes = sidechainOff ? "sidechain bus switched off by the host"
                                 : "sidechain bus present, fed silence (the host could not switch it off)";
    if (!subject.add (std::move (instance), 0, trackChannels, error))
        return false;

    // A fresh instance takes "Init" at its first prepare; choosing it again through the host makes the
    // starting point explicit.
    subject.prepare();
    if (!chooseInit (*subject.instances().front(), error))
        return false;
    settle (subject);
    return true;
}

// Writes the settings through the host, lets them reach the engine, and checks that the state the plug-in
// saves holds them.
bool applyAndCheck (HostedSubject& subject, const std::vector<Setting>& settings, juce::String& error)
{
    auto& plugin = *subject.instances().front();
    if (!write (plugin, settings, error))
        return false;
    settle (subject);

    std::vector<TovrinState::Expected> expected;
    for (const auto& setting : settings)
        expected.push_back ({setting.id, setting.plain});
    const auto saved = TovrinState::read (plugin, error);
    return saved && TovrinState::holds (*saved, expected, error);
}
} // namespace

bool setUpTovrinWorstCase (HostedSubject& subject, juce::String& error)
{
    if (!load (subject, error))
        return false;

    auto settings = worstCaseGlobals();
    const auto points = zigZagPoints();
    settings.insert (settings.end(), points.begin(), points.end());

    if (!applyAndCheck (subject, settings, error))
        return false;

    auto& plugin = *subject.instances().front();

    const auto* sync = HostedPlugin::findParameter (plugin, "Sync");
    subject.notes += "; " + juce::String (ParameterIds::numPoints).toStdString() +
                     " cubic points zig-zagging 0-1, LPF, cutoff and resonance mod +100, smoothing 5 ms, "
                     "MIDI out off; the rest as in \"Init\" (sync " +
                     (sync != nullptr ? sync->getCurrentValueAsText() : juce::String ("?")).toStdString() +
                     ")";
    return true;
}

bool setUpTovrinWorstCaseTriggered (HostedSubject& subject, juce::String& error, int band, float lookaheadMs)
{
    if (!setUpTovrinWorstCase (subject, error))
        return false;

    // The main input, since this host feeds no sidechain.
    const float audio = ParameterIds::triggerFromAudio, input = ParameterIds::triggerOnInput;
    const auto bandValue = (float)band;
    const float longestLookaheadMs = 10.0f, lastBand = ParameterIds::highBand;
    const std::vector<Setting> settings{
        {"Trigger", audio / 2.0f, ParameterIds::trigger, audio},
        {"Trigger Input", input, ParameterIds::triggerInput, input},
        {"Trigger Band", bandValue / lastBand, ParameterIds::triggerBand, bandValue},
        {"Lookahead", lookaheadMs / longestLookaheadMs, ParameterIds::lookahead, lookaheadMs},
    };
    if (!applyAndCheck (subject, settings, error))
        return false;

    const char* bandNames[] = {"full", "low", "high"};
    subject.notes += "; audio triggering on the main input (the noise), " +
                     std::string (bandNames[juce::jlimit (0, 2, band)]) + " band, threshold -24 dB, " +
                     juce::String (lookaheadMs, 0).toStdString() + " ms lookahead";
    return true;
}

bool setUpTovrinInit (HostedSubject& subject, juce::String& error)
{
    if (!load (subject, error))
        return false;

    const auto saved = TovrinState::read (*subject.instances().front(), error);
    if (!saved || !TovrinState::holds (*saved, initExpectations(), error))
        return false;
    if (saved->preset != initPreset)
    {
        error = "the plug-in reports the preset \"" + saved->preset + "\" where \"Init\" was chosen";
        return false;
    }

    subject.notes += "; factory preset \"Init\" chosen from the host's program list, window closed";
    return true;
}
} // namespace HostBench
