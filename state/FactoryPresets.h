#pragma once

#include <juce_core/juce_core.h>

// The presets that ship inside the plug-in, embedded under their file names ("Init.tvrn2preset").
namespace FactoryPresets
{
// The 22 factory names in program order: "Init" first, then the rest as the "Factory" menu lists them.
const juce::StringArray& names();

// The text of the embedded preset whose file name is exactly `name` + ".tvrn2preset" (case-sensitive);
// empty when there is none.
juce::String findText (const juce::String& name);
} // namespace FactoryPresets
