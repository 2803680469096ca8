#include "graph/Graph.h"

#include <cstring>

namespace
{
constexpr int clearRun = 8;

// Whether the clearRun ARGB pixels from there on are all clear.
bool isClearRun (const juce::uint8* pixels)
{
    juce::uint64 words[clearRun / 2];
    std::memcpy (words, pixels, sizeof (words));
    juce::uint64 any = 0;
    for (auto word : words)
        any |= word;
    return any == 0;
}
} // namespace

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
    std::vector<juce::PixelARGB> columnColours;
    std::vector<bool> inHighlight;

    auto rectangles = area;
    rectangles.clipTo (bounds);
    for (const auto& r : rectangles)
    {
        columnColours.resize ((size_t)r.getWidth());
        inHighlight.resize ((size_t)r.getWidth());
        for (int i = 0; i < r.getWidth(); ++i)
        {
            const auto x = r.getX() + i;
            inHighlight[(size_t)i] = highlighted.containsPoint (juce::Point<int> (x, r.getY()));
            const auto position = length > 0.0f ? ((float)x + 0.5f - start) / length : 0.0f;
            columnColours[(size_t)i] =
                gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double)position)).getPixelARGB();
        }
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* target = to.getPixelPointer (r.getX(), y);
            const auto* under = from.getPixelPointer (r.getX(), y);
            if (!recolourOnly)
                std::memcpy (target, under, (size_t)(r.getWidth() * to.pixelStride));
            const auto* over =
                reinterpret_cast<const juce::PixelARGB*> (outlinePixels.getPixelPointer (r.getX(), y));
            const auto* bytes = outlinePixels.getPixelPointer (r.getX(), y);
            for (int i = 0; i < r.getWidth();)
            {
                // A clear pixel is all zeros; runs of them are passed over a few at a time, and the pixels
                // of a run that is not clear looked at one by one.
                if (i + clearRun <= r.getWidth() && isClearRun (bytes + i * outlinePixels.pixelStride))
                {
                    i += clearRun;
                    continue;
                }
                for (const auto end = juce::jmin (r.getWidth(), i + clearRun); i < end; ++i)
                {
                    const auto alpha = over[i].getAlpha();
                    if (alpha == 0)
                        continue;
                    // Blended in a copy of its own: written in pieces and read back at once, the pixel
                    // would stall every load on the stores before it.
                    auto* pixel = reinterpret_cast<juce::PixelRGB*> (target + i * to.pixelStride);
                    auto blended =
                        recolourOnly ? *reinterpret_cast<const juce::PixelRGB*> (under + i * from.pixelStride)
                                     : *pixel;
                    if (inHighlight[(size_t)i])
                    {
                        auto coloured = columnColours[(size_t)i];
                        coloured.multiplyAlpha (alpha);
                        blended.blend (coloured);
                    }
                    else
                    {
                        blended.blend (over[i]);
                    }
                    *pixel = blended;
                }
            }
        }
    }
}
