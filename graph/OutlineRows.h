#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Which rows of each pixel column of the outline's picture hold any of it. A moving playhead recolours the
// outline and nothing else, so of the full-height strips it sweeps only the rows the outline passes
// through need composing and repainting: along most of an envelope a small part of the graph's height.
class OutlineRows
{
public:
    // Looks again at the columns of the given pixels of the picture, or at every column of a picture of
    // another width.
    void update (const juce::Image& outline, const juce::RectangleList<int>& changed);

    // The rows holding outline pixels in columns left..right of the picture (none: an empty range).
    juce::Range<int> rowsWithin (int left, int right) const;

    // The parts of full-height strips (in graph units, the picture drawn at `scale` pixels per unit) that
    // hold outline pixels, as bands a few columns wide; the strips whole before a picture was looked at.
    juce::RectangleList<int> within (const juce::RectangleList<int>& strips, float scale) const;

    // Columns of the picture gathered into one band: many narrow bands cost the window more in
    // rectangles than they save in pixels.
    static constexpr int bandWidth = 16;

private:
    // Per column: the first row with outline pixels and the row after the last; equal when clear.
    std::vector<juce::Range<int>> rows;
};
