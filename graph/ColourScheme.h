#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's dark palette. Both look-and-feel classes set the same framework colours, so components draw
// alike whichever of the two they use.
namespace ColourScheme
{
const juce::Colour textGrey{0xffb3b7bf};
const juce::Colour dimGrey{0x80b3b7bf};
const juce::Colour accent{0xff8c87fc};
const juce::Colour panel{0xff292a2d};
const juce::Colour panelHighlight{0xff3d3e41};
// The envelope's colour: the graph, its handles and the modulation wedges.
const juce::Colour graphAccent{0xffe9166b};
// The window around the design canvas.
const juce::Colour windowFill{0xff161518};
} // namespace ColourScheme

// Sets the palette's framework colours on the given look and feel.
void applyColourScheme (juce::LookAndFeel& lookAndFeel);
