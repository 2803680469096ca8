#pragma once

#include <juce_core/juce_core.h>

#include <iterator>

// Every parameter ID in one place. The IDs are the keys of saved projects and preset files, so they
// never change; code elsewhere refers to these names instead of spelling the strings again.
namespace ParameterIds
{
inline constexpr const char* mode = "mode";
inline constexpr const char* cut = "cut";
inline constexpr const char* res = "res";
inline constexpr const char* cutMod = "cutMod";
inline constexpr const char* resMod = "resMod";
inline constexpr const char* amp = "amp";
inline constexpr const char* ampMod = "ampMod";
inline constexpr const char* mix = "mix";
inline constexpr const char* mixMod = "mixMod";
inline constexpr const char* midi = "midi";
inline constexpr const char* midiEnable = "mE";
inline constexpr const char* midiCC = "mCC";
inline constexpr const char* midiChannel = "mCh";
inline constexpr const char* smooth = "smooth";
inline constexpr const char* chain = "chain";
inline constexpr const char* sync = "sync";
inline constexpr const char* time = "time";
inline constexpr const char* syncEnable = "syncEn";

// Audio triggering, added after the points so that every earlier parameter keeps its index.
inline constexpr const char* trigger = "trig";
inline constexpr const char* triggerInput = "trigIn";
inline constexpr const char* triggerThreshold = "trigThr";
inline constexpr const char* triggerHold = "trigHold";
inline constexpr const char* triggerBand = "trigBand";
inline constexpr const char* lookahead = "look";

// Files saved before these existed do not name them; they take their defaults there (state/PresetFile).
inline constexpr const char* triggerParameterIds[] = {trigger,     triggerInput, triggerThreshold,
                                                      triggerHold, triggerBand,  lookahead};

inline constexpr int numPoints = 100;
inline constexpr int numGlobalParameters = 18;
inline constexpr int numParametersPerPoint = 8;
inline constexpr int numTriggerParameters = 6;
static_assert (std::size (triggerParameterIds) == numTriggerParameters);
inline constexpr int numParameters =
    numGlobalParameters + numPoints * numParametersPerPoint + numTriggerParameters;

// The per-point fields, in the order they are created for each point.
inline constexpr const char* pointEnabled = "en";
inline constexpr const char* pointNodeX = "nodeX";
inline constexpr const char* pointNodeY = "nodeY";
inline constexpr const char* pointCurve1X = "cve1X";
inline constexpr const char* pointCurve1Y = "cve1Y";
inline constexpr const char* pointCurve2X = "cve2X";
inline constexpr const char* pointCurve2Y = "cve2Y";
inline constexpr const char* pointType = "cType";

// "12nodeX": the point number in decimal followed by the field name.
inline juce::String point (int pointIndex, const char* field)
{
    return juce::String (pointIndex) + field;
}

// Filter modes, MIDI modes and segment types as stored in their parameters.
enum FilterMode
{
    filterOff = 0,
    lowPass = 1,
    bandPass = 2,
    highPass = 3
};

enum MidiMode
{
    midiOff = 0,
    oneShot = 1,
    retrigger = 2
};

enum TriggerSource
{
    triggerFromMidi = 0,
    triggerFromAudio = 1,
    triggerFromMidiAndAudio = 2
};

enum TriggerInput
{
    triggerOnSidechain = 0,
    triggerOnInput = 1
};

enum TriggerBand
{
    fullBand = 0,
    lowBand = 1,
    highBand = 2
};

enum SegmentType
{
    straight = 0,
    quadratic = 1,
    cubic = 2
};
} // namespace ParameterIds
