#include "editor/Shadow.h"

void Shadow::drawInnerShadow (juce::Graphics& g, juce::Colour colour, juce::Path path, int radius,
                              juce::Point<int> offset)
{
    juce::Graphics::ScopedSaveState state (g);

    // The shape plus a frame around it, filled even-odd: that covers the outside of the shape close enough
    // to its edge for the blur to reach in.
    auto outside = path;
    const auto bounds = path.getBounds();
    outside.addRectangle (bounds.getX() - 10.0f, bounds.getY() - 10.0f,
                          juce::jmax (0.0f, bounds.getWidth() + 20.0f),
                          juce::jmax (0.0f, bounds.getHeight() + 20.0f));
    outside.setUsingNonZeroWinding (false);

    g.reduceClipRegion (path);

    // The framework's blur needs a radius of at least one pixel; shapes a few pixels high ask for less.
    juce::DropShadow (colour, juce::jmax (1, radius), offset).drawForPath (g, outside);
}
