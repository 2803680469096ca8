#include "graph/OutlineRows.h"

#include <cmath>

void OutlineRows::update (const juce::Image& outline, const juce::RectangleList<int>& changed)
{
    if (!outline.isValid())
    {
        rows.clear();
        return;
    }
    juce::RectangleList<int> columns;
    if ((int)rows.size() != outline.getWidth())
    {
        rows.assign ((size_t)outline.getWidth(), {});
        columns.add (outline.getBounds());
    }
    else
    {
        // Whatever rows of them changed, the columns are looked at whole.
        for (const auto& r : changed)
            columns.add (r.withY (0).withHeight (outline.getHeight()));
        columns.clipTo (outline.getBounds());
    }

    const juce::Image::BitmapData pixels (outline, juce::Image::BitmapData::readOnly);
    jassert (pixels.pixelFormat == juce::Image::ARGB);
    for (const auto& r : columns)
    {
        std::vector<int> top ((size_t)r.getWidth(), outline.getHeight()), bottom ((size_t)r.getWidth(), 0);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto* line =
                reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (r.getX(), y));
            for (int i = 0; i < r.getWidth(); ++i)
                if (line[i].getAlpha() != 0)
                {
                    top[(size_t)i] = juce::jmin (top[(size_t)i], y);
                    bottom[(size_t)i] = y + 1;
                }
        }
        for (int i = 0; i < r.getWidth(); ++i)
            rows[(size_t)(r.getX() + i)] = bottom[(size_t)i] > top[(size_t)i]
                                               ? juce::Range<int> (top[(size_t)i], bottom[(size_t)i])
                                               : juce::Range<int>();
    }
}

juce::Range<int> OutlineRows::rowsWithin (int left, int right) const
{
    juce::Range<int> found;
    for (auto x = juce::jmax (0, left); x < juce::jmin ((int)rows.size(), right); ++x)
    {
        const auto column = rows[(size_t)x];
        if (column.isEmpty())
            continue;
        found = found.isEmpty() ? column : found.getUnionWith (column);
    }
    return found;
}

juce::RectangleList<int> OutlineRows::within (const juce::RectangleList<int>& strips, float scale) const
{
    if (rows.empty() || scale <= 0.0f)
        return strips;

    juce::RectangleList<int> area;
    for (const auto& strip : strips)
    {
        const auto left = (int)std::floor ((float)strip.getX() * scale);
        const auto right = (int)std::ceil ((float)strip.getRight() * scale);
        for (auto band = left; band < right; band += bandWidth)
        {
            const auto found = rowsWithin (band, juce::jmin (right, band + bandWidth));
            if (found.isEmpty())
                continue;
            // Back in graph units, a unit more all round where a picture at another density is drawn
            // resampled.
            const auto margin = scale == 1.0f ? 0 : 1;
            const auto top = (int)std::floor ((float)found.getStart() / scale) - margin;
            const auto bottom = (int)std::ceil ((float)found.getEnd() / scale) + margin;
            const auto x = (int)std::floor ((float)band / scale) - margin;
            const auto end = (int)std::ceil ((float)juce::jmin (right, band + bandWidth) / scale) + margin;
            area.add (juce::Rectangle<int> (x, top, end - x, bottom - top).getIntersection (strip));
        }
    }
    return area;
}
