#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace XmlText
{
// Parses XML that comes from outside: a host's state, a preset file, an envelope document. Nothing when the
// text holds a processing instruction anywhere but at its start (the XML declaration): the framework's
// parser never returns from one that is followed by text inside an element ("<a><?x?>text</a>"), and the
// plug-in writes none. Otherwise the same as juce::parseXML.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
} // namespace XmlText
