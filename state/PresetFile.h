#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Reading and writing presets: the whole parameter tree as XML. The same element travels in the host
// state, so the processor uses toParameterTree as well.
namespace PresetFile
{
// The element as a tree that can replace the parameter tree, or an invalid tree when its tag is not the
// tree's type (compared ignoring case). The result always carries the tree's own type, and values that
// are not finite numbers are dropped, so such a parameter takes its default instead of a NaN.
juce::ValueTree toParameterTree (const juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& xml);

// Parses and applies preset text. False when nothing was applied (not XML, or another root tag).
bool applyText (juce::AudioProcessorValueTreeState& tree, const juce::String& text);

// Reads and applies a preset file. False when the file cannot be read or is not a preset.
bool applyFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file);

// Writes the current parameters to `file` in the preset format. All or nothing: the text goes to a
// temporary file that then replaces `file`, so a failed write leaves any earlier file as it was.
bool write (juce::AudioProcessorValueTreeState& tree, const juce::File& file);
} // namespace PresetFile
