#pragma once

#include "CommandLine.h"
#include "EnvelopePicture.h"

class HalvexAudioProcessor;

// What the tool does to the processor between construction and rendering, each step checked so that a
// mistake is reported instead of silently ignored (the plug-in itself ignores bad input quietly).

// Restores a host state blob; throws when the file is not a state this plug-in wrote.
void restoreState (HalvexAudioProcessor& processor, const juce::File& stateFile);

// A factory preset by exact name, or a preset file. Throws on an unknown name or an unusable file.
void applyPreset (HalvexAudioProcessor& processor, const juce::String& nameOrFile);

// Replaces every point by those of an envelope document. Throws when the document cannot be used.
void applyEnvelope (HalvexAudioProcessor& processor, const juce::File& document);

// One parameter in its own units, through its normalised value as host automation would set it.
void applySetting (HalvexAudioProcessor& processor, const RenderOptions::ParameterSetting& setting);

// One tab-separated line per parameter in creation order: index, ID, name, minimum, maximum, default,
// automatable (1/0).
juce::String describeParameters (HalvexAudioProcessor& processor);

// What --envelope-png draws: the envelope through the engine's own evaluator and the enabled points.
EnvelopePictureContent envelopeOf (HalvexAudioProcessor& processor, double bpm);
