#pragma once

#include "graph/PointValues.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class HalvexAudioProcessor;

// A whole envelope as a small XML document: under the root element, one "Point" element per point with
// the attributes "index", "enabled", "x", "y", "curve1X", "curve1Y", "curve2X", "curve2Y" and "curveType".
// The enabled points come first and in X order; coordinates are normalised with Y upwards. Documents of
// the first form, whose root element carries numbered attributes for every point ("0enabled", "0nodeX",
// "0nodeY", "0curve1X", ..., "0cType") and which XML tools refuse, are still read.
namespace EnvelopeDocument
{
// The points 0..c-1 of a document, c being the number of points marked enabled, all returned enabled.
// Absent attributes and points take their defaults (coordinates 1, type 0); a "Point" without an index is
// the point its place among them makes it. Nothing at all when the text is not XML, holds no enabled
// point, gives an index twice or one that is not a whole number from 0 to 99, or a read point has an
// attribute that is not a finite number, a coordinate outside 0..1 or a type outside 0..2: a document
// that cannot be trusted changes nothing.
std::optional<std::vector<PointValues>> parse (const juce::String& text);

// The extension of envelope document files.
inline constexpr const char* fileExtension = ".tvrn2env";

// The same for a file: nothing for an empty path, a missing, unreadable or oversized file.
std::optional<std::vector<PointValues>> read (const juce::File& file);

// As read, for a path given as text (a dropped item's path): nothing unless it is absolute.
std::optional<std::vector<PointValues>> readPath (const juce::String& absolutePath);

// A document that parse reads back to exactly these values: the enabled points first in their order, then
// the disabled ones, at most 100 in all. Numbers are written with every digit a float needs.
juce::String write (const std::vector<PointValues>& points);

// Writes the document next to the file and moves it into place, so the file is whole or untouched.
bool writeToFile (const std::vector<PointValues>& points, const juce::File& file);

// The processor's enabled points in slot order, up to the first disabled slot, as normalised values.
std::vector<PointValues> readPoints (HalvexAudioProcessor& processor);

// Writes the points into slots 0.. (at most 100) and disables every slot after them, each value as a
// complete host gesture with the audio held off the points meanwhile, then restores the points' order.
void replacePoints (HalvexAudioProcessor& processor, const std::vector<PointValues>& points);
} // namespace EnvelopeDocument
