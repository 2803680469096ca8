#pragma once

#include <juce_core/juce_core.h>

// Every length the window draws in pixels is chosen at the window's default size and drawn at the window's
// scale: 1 at the default size, larger or smaller with the window. The graph is handed that scale and
// passes it on to its parts.
namespace UiScale
{
// A length in whole pixels, at least one.
inline int pixels (int lengthAtDefaultSize, float scale)
{
    return juce::jmax (1, juce::roundToInt ((float)lengthAtDefaultSize * scale));
}
} // namespace UiScale
