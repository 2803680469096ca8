#pragma once

#include <juce_graphics/juce_graphics.h>

// The envelope's outline laid over the picture under it, a row of pixels at a time: what the framework does
// when it draws the outline's picture over an RGB image (in the playhead colours where those show), the
// same bits, but passing over the outline's clear pixels, which are most of them. On processors with
// SSE2 (every 64-bit x86) four pixels are blended at once.
namespace OutlineBlend
{
// For each of `width` pixels whose outline pixel is not clear, `target` becomes `under` with the outline
// pixel over it: as it is where `highlighted` is 0, in the column's playhead colour scaled by the outline's
// coverage where it is 0xff. Where the outline is clear the target is left as it is.
void blendRow (juce::PixelRGB* target, const juce::PixelRGB* under, const juce::PixelARGB* over,
               const juce::uint8* highlighted, const juce::PixelARGB* colours, int width) noexcept;

// One pixel of it, as the framework's pixel operations do it: the reference for the row.
void blendPixel (juce::PixelRGB& target, juce::PixelRGB under, juce::PixelARGB over, bool highlighted,
                 juce::PixelARGB colour) noexcept;
} // namespace OutlineBlend
