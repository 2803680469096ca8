#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"

namespace
{
using Range = juce::NormalisableRange<float>;
using StateParameter = juce::AudioProcessorValueTreeState::Parameter;

// Sorted by length, with T for triplet (two thirds) and D for dotted (three halves): 1/16 T is
// 1/24 of a whole note and so comes between 1/32 and 1/32 D, which is 3/64.
const juce::StringArray syncItems{"1/32 T", "1/32",  "1/16 T", "1/32 D", "1/16",   "1/8 T",   "1/16 D",
                                  "1/8",    "1/4 T", "1/8 D",  "1/4",    "1/2 T",  "1/4 D",   "1/2",
                                  "1/2 D",  "1 Bar", "2 Bars", "4 Bars", "8 Bars", "16 Bars", "32 Bars"};

// The 1 is JUCE's version hint, which Audio Unit builds use to keep the parameter order stable
// when later releases add parameters.
juce::ParameterID idOf (const juce::String& id)
{
    return {id, 1};
}

// The default is given in the range's own units, not normalised to 0..1.
std::unique_ptr<juce::RangedAudioParameter> floatParameter (const char* id, const char* name, Range range,
                                                            float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (idOf (id), name, range, defaultValue);
}

// Point positions and enable flags are drawn, not automated: they are state parameters that the host
// stores but offers no automation lane for. The label repeats the name.
std::unique_ptr<juce::RangedAudioParameter>
pointStateParameter (int point, const char* field, const char* text, float defaultValue, bool isBoolean)
{
    // The texts bring their own spaces, so " Node X " and point 12 give " Node X 12", while the ID
    // is "12nodeX".
    const auto name = juce::String (text) + juce::String (point);
    return std::make_unique<StateParameter> (idOf (ParameterIds::point (point, field)), name,
                                             Range (0.0f, 1.0f), defaultValue,
                                             juce::AudioProcessorValueTreeStateParameterAttributes()
                                                 .withLabel (name)
                                                 .withAutomatable (false)
                                                 .withBoolean (isBoolean));
}

// Starting values of one point, all within 0..1. The segment type is not among them because every
// point starts as straight, which also means the curve values have no effect until the type is
// changed.
struct PointDefaults
{
    float enabled, nodeX, nodeY, curve1X, curve1Y, curve2X, curve2Y;
};

// The built-in envelope rises from (0, 0) to (0.5, 1) and falls back to 0 at the end of the cycle.
PointDefaults defaultsOfPoint (int point)
{
    if (point == 0)
        return {1.0f, 0.0f, 0.0f, 0.25f, 0.25f, 1.0f, 1.0f};
    if (point == 1)
        return {1.0f, 0.5f, 1.0f, 0.75f, 0.5f, 1.0f, 1.0f};
    // The other 98 points start disabled at X = 1, which already puts them behind the two enabled
    // ones in the order the envelope expects.
    return {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout HalvexAudioProcessor::createParameterLayout()
{
    namespace id = ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const Range percent (0.0f, 100.0f, 1.0f, 1.0f);
    const Range modDepth (-100.0f, 100.0f, 1.0f, 1.0f);

    layout.add (std::make_unique<juce::AudioParameterChoice> (
        idOf (id::mode), "Filter Mode", juce::StringArray{"Off", "LPF", "BPF", "HPF"}, 1));
    layout.add (floatParameter (id::cut, "Filter Cutoff", Range (20.0f, 22000.0f, 0.1f, 0.33f), 15000.0f));
    layout.add (floatParameter (id::res, "Filter Resonance", percent, 10.0f));
    layout.add (floatParameter (id::cutMod, "Filter Cutoff Mod", modDepth, 0.0f));
    layout.add (floatParameter (id::resMod, "Filter Resonance Mod", modDepth, 0.0f));
    layout.add (floatParameter (id::amp, "Amp", percent, 100.0f));
    layout.add (floatParameter (id::ampMod, "Amp Mod", modDepth, 0.0f));
    layout.add (floatParameter (id::mix, "Mix", percent, 100.0f));
    layout.add (floatParameter (id::mixMod, "Mix Mod", modDepth, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        idOf (id::midi), "Midi Mode", juce::StringArray{"Off", "One Shot", "Retrigger"}, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id::midiEnable), "MIDI Enable", false));
    layout.add (std::make_unique<juce::AudioParameterInt> (idOf (id::midiCC), "MIDI CC", 0, 127, 20));
    layout.add (std::make_unique<juce::AudioParameterInt> (idOf (id::midiChannel), "MIDI Channel", 1, 16, 1));
    layout.add (floatParameter (id::smooth, "Graph Smoothing", Range (0.0f, 20.0f, 1.0f, 1.0f), 1.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id::chain), "Sidechain", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id::sync), "Sync", syncItems, 7));
    layout.add (floatParameter (id::time, "Time", Range (0.1f, 10000.0f, 0.1f, 0.33f), 100.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id::syncEnable), "Sync Enable", true));

    auto points = std::make_unique<juce::AudioProcessorParameterGroup> ("new", "new", " | ");
    for (int point = 0; point < id::numPoints; ++point)
    {
        const auto defaults = defaultsOfPoint (point);
        points->addChild (pointStateParameter (point, id::pointEnabled, " Enabled ", defaults.enabled, true));
        points->addChild (pointStateParameter (point, id::pointNodeX, " Node X ", defaults.nodeX, false));
        points->addChild (pointStateParameter (point, id::pointNodeY, " Node Y ", defaults.nodeY, false));
        points->addChild (
            pointStateParameter (point, id::pointCurve1X, " Curve 1 X ", defaults.curve1X, false));
        points->addChild (
            pointStateParameter (point, id::pointCurve1Y, " Curve 1 Y ", defaults.curve1Y, false));
        points->addChild (
            pointStateParameter (point, id::pointCurve2X, " Curve 2 X ", defaults.curve2X, false));
        points->addChild (
            pointStateParameter (point, id::pointCurve2Y, " Curve 2 Y ", defaults.curve2Y, false));
        points->addChild (std::make_unique<juce::AudioParameterInt> (
            idOf (id::point (point, id::pointType)), "Type " + juce::String (point), 0, 2, 0));
    }
    layout.add (std::move (points));

    // Audio triggering. The defaults keep what a saved project did before these existed: MIDI alone
    // restarts the envelope, and no lookahead delays the audio.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        idOf (id::trigger), "Trigger", juce::StringArray{"MIDI", "Audio", "MIDI + Audio"}, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id::triggerInput), "Trigger Input",
                                                              juce::StringArray{"Sidechain", "Input"}, 0));
    layout.add (
        floatParameter (id::triggerThreshold, "Trigger Threshold", Range (-60.0f, 0.0f, 0.1f, 1.0f), -24.0f));
    layout.add (floatParameter (id::triggerHold, "Trigger Hold", Range (5.0f, 1000.0f, 1.0f, 0.4f), 50.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id::triggerBand), "Trigger Band",
                                                              juce::StringArray{"Full", "Low", "High"}, 0));
    layout.add (floatParameter (id::lookahead, "Lookahead", Range (0.0f, 10.0f, 0.1f, 1.0f), 0.0f));

    // An empty group the host sees beside the points; it is added once the parameter tree exists.
    graphGroup = std::make_unique<juce::AudioProcessorParameterGroup> ("graph", "Graph", " | ");

    return layout;
}
