#include "graph/Graph.h"

#include "graph/OutlineBlend.h"

#include <cstring>

void Graph::composeScreen (const juce::RectangleList<int>& area, const juce::RectangleList<int>& highlighted,
                           bool recolourOnly)
{
    // Pixel by pixel what drawing the layer and then the outline over it does (in the playhead colours within
    // the highlighted strips, plain elsewhere), passing over the clear pixels of the outline, which are most
    // of them and leave the layer as it is. Recolouring only, the picture already holds the layer there, and
    // only the outline's pixels are composed again.
    auto mask = outline.getImage();
    const auto bounds =
        screen.getBounds().getIntersection (layer.getBounds()).getIntersection (mask.getBounds());
    const juce::Image::BitmapData to (screen, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (layer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData outlinePixels (mask, juce::Image::BitmapData::readOnly);
    jassert (to.pixelFormat == juce::Image::RGB && from.pixelFormat == juce::Image::RGB &&
             outlinePixels.pixelFormat == juce::Image::ARGB);

    const auto& gradient = visualiser.getPlayheadGradient();
    const auto start = gradient.point1.x, length = gradient.point2.x - gradient.point1.x;

    auto rectangles = area;
    rectangles.clipTo (bounds);
    for (const auto& r : rectangles)
    {
        composedColours.resize ((size_t)r.getWidth());
        composedHighlights.resize ((size_t)r.getWidth());
        for (int i = 0; i < r.getWidth(); ++i)
        {
            const auto x = r.getX() + i;
            composedHighlights[(size_t)i] =
                highlighted.containsPoint (juce::Point<int> (x, r.getY())) ? 0xff : 0;
            const auto position = length > 0.0f ? ((float)x + 0.5f - start) / length : 0.0f;
            composedColours[(size_t)i] =
                gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double)position)).getPixelARGB();
        }
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* target = to.getPixelPointer (r.getX(), y);
            const auto* under = from.getPixelPointer (r.getX(), y);
            if (!recolourOnly)
                std::memcpy (target, under, (size_t)(r.getWidth() * to.pixelStride));
            OutlineBlend::blendRow (
                reinterpret_cast<juce::PixelRGB*> (target), reinterpret_cast<const juce::PixelRGB*> (under),
                reinterpret_cast<const juce::PixelARGB*> (outlinePixels.getPixelPointer (r.getX(), y)),
                composedHighlights.data(), composedColours.data(), r.getWidth());
        }
    }
}
