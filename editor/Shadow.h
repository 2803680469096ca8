#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Inner shadows: a blurred shadow of everything outside a shape, clipped to the shape, so it falls inside
// the shape's edge (recessed look).
class Shadow
{
public:
    static void drawInnerShadow (juce::Graphics& g, juce::Colour colour, juce::Path path, int radius,
                                 juce::Point<int> offset);
};
