#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Values as people type them: a number in the parameter's own unit, written with or without the unit, in
// any case, with or without a space ("500 Hz", "500hz", "50 %", "120 ms"), with "k" for thousands ("2k",
// "2 kHz", "2.5kHz") and seconds for a unit of milliseconds ("1.5 s"); for a parameter with named choices,
// the name of a choice, spaces and case aside ("1/4", "1/8t", "1/4 dotted", "2 bar").
namespace ValueText
{
// The value `text` stands for, for a parameter whose values are shown in `unit` ("Hz", "%", "ms" or none),
// or, when `choices` are given, the index of the choice it names. Nothing when the text is not such a value:
// a caller then keeps the value it had rather than guess one. The value is not limited to any range.
std::optional<double> parse (const juce::String& text, const juce::String& unit,
                             const juce::StringArray& choices = {});
} // namespace ValueText
