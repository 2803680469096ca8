#include "graph/Graph.h"

#include "graph/ColourScheme.h"

#include <cmath>
#include <cstring>

namespace
{
const juce::Colour graphFill{0xff111111};
const juce::Colour rectangleFill{0x13f2f2f2};
// At the default window size; both follow the window's scale.
constexpr float gridLineThickness = 1.0f;
} // namespace

void Graph::renderBackground()
{
    const auto width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
    {
        backdrop = {};
        return;
    }

    // Drawn at the screen's pixel density, so that it stays sharp on a scaled display.
    renderScale = juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (this));
    backdrop = makeLayer (juce::Image::RGB);
    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale (renderScale));

    g.fillAll (graphFill);
    if (background != nullptr)
        background->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);

    // The outer lines pass through the centres of the outermost handle positions.
    auto xStep = (double)(width - handleSize) / gridX;
    auto yStep = (double)(height - handleSize) / gridY;
    if (!std::isfinite (xStep) || !std::isfinite (yStep))
        xStep = yStep = 1.0;

    const auto half = (double)handleSize / 2.0;
    g.setGradientFill (horizontalLineGradient);
    for (int i = 0; i <= gridY; ++i)
    {
        const auto y = (float)(half + i * yStep);
        g.drawLine (0.0f, y, (float)width, y, gridLineThickness * uiScale);
    }
    g.setGradientFill (verticalLineGradient);
    for (int i = 0; i <= gridX; ++i)
    {
        const auto x = (float)(half + i * xStep);
        g.drawLine (x, 0.0f, x, (float)height, gridLineThickness * uiScale);
    }
    layerDirty = true;
}

juce::Rectangle<int> Graph::layerBounds() const
{
    return {juce::jmax (1, juce::roundToInt ((float)getWidth() * renderScale)),
            juce::jmax (1, juce::roundToInt ((float)getHeight() * renderScale))};
}

juce::Image Graph::makeLayer (juce::Image::PixelFormat format) const
{
    const auto bounds = layerBounds();
    return juce::Image (format, bounds.getWidth(), bounds.getHeight(), true);
}

void Graph::renderLevels()
{
    // What changes only with the levels or the size: the background and grid with the levels of the last
    // cycle over them.
    levels = makeLayer (juce::Image::RGB);
    juce::Graphics g (levels);
    paintLevels (g);
    layerDirty = false;
}

void Graph::paintLevels (juce::Graphics& g, std::optional<juce::Range<float>> span) const
{
    // Only where the clip reaches: the framework builds an edge table over all of a picture it draws.
    if (const auto reach = g.getClipBounds().getIntersection (backdrop.getBounds()); !reach.isEmpty())
        g.drawImageAt (backdrop.getClippedImage (reach), reach.getX(), reach.getY());
    g.addTransform (juce::AffineTransform::scale (renderScale));
    if (span.has_value())
        visualiser.drawLevelsWithin (g, *span);
    else
        visualiser.drawLevels (g);
}

void Graph::composeLayer (juce::Rectangle<int> area)
{
    // The levels with the dashed handle lines over them, in the given pixels of the layer: what drawing the
    // one picture over the other does, pixel by pixel, but passing over the clear pixels that make up most
    // of the lines' picture, which leave the levels as they are.
    area = area.getIntersection (layer.getBounds()).getIntersection (levels.getBounds());
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData from (levels, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (layer, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::readWrite);
    jassert (from.pixelFormat == juce::Image::RGB && to.pixelFormat == juce::Image::RGB);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y),
                     (size_t)(area.getWidth() * to.pixelStride));

    auto lines = handleLinePicture.getImage();
    if (handleLines.empty() || !lines.getBounds().contains (area))
        return;
    const juce::Image::BitmapData over (lines, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readOnly);
    jassert (over.pixelFormat == juce::Image::ARGB);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* source = reinterpret_cast<const juce::PixelARGB*> (over.getLinePointer (y));
        auto* target = to.getLinePointer (y);
        for (int x = 0; x < area.getWidth(); ++x)
            if (source[x].getAlpha() != 0)
                reinterpret_cast<juce::PixelRGB*> (target + x * to.pixelStride)->blend (source[x]);
    }
}

void Graph::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Every kept picture is drawn again, whole, for a new size or pixel density.
    const auto size = layerBounds();
    auto composeAll = false;
    if (layerDirty || levels.getBounds() != size)
    {
        renderLevels();
        composeAll = true;
    }
    else
    {
        for (const auto& strip : levelStrips)
        {
            // The strip as drawn: a pixel wider on the right.
            const juce::Range<float> span ((float)strip.getX() / renderScale,
                                           (float)(strip.getRight() + 1) / renderScale);
            KeptStroke::drawWithin (levels, strip,
                                    [this, span] (juce::Graphics& strips) { paintLevels (strips, span); });
        }
    }
    auto changed = handleLinePicture.update (handleLines, getLocalBounds(), renderScale, ColourScheme::accent,
                                             handleLineStroke());
    changed.add (levelStrips);
    levelStrips.clear();
    if (composeAll || layer.getBounds() != size)
    {
        layer = makeLayer (juce::Image::RGB);
        composeLayer (layer.getBounds());
    }
    else
    {
        for (const auto& strip : changed)
            composeLayer (strip);
    }
    auto outlineChanged = outline.update (segments, getLocalBounds(), renderScale, visualiser.getPathColour(),
                                          visualiser.pathStroke());
    const auto& pathMask = outline.getImage();
    outlineRows.update (pathMask, outlineChanged);

    // The drop region stops at the last node position on the right.
    auto drop = dropRectangle;
    const auto rightmost = getWidth() - handleSize / 2;
    if (drop.getRight() > rightmost)
        drop.setRight (juce::jmax (drop.getX(), rightmost));

    const auto highlighted = visualiser.getHighlightArea();
    if (keepsComposedPicture && renderScale == 1.0f && drop.isEmpty() && !showSelection)
    {
        // Nothing lies between the layer and the outline: both are kept composed in one picture.
        if (composeAll || screen.getBounds() != size)
        {
            screen = makeLayer (juce::Image::RGB);
            outlineChanged = screen.getBounds();
        }
        outlineChanged.add (changed);
        // Where the layer and the outline stayed as they were, only the playhead colours moved, and only in
        // the rows the outline passes through.
        auto recoloured = highlighted;
        recoloured.add (composedHighlight);
        recoloured.subtract (outlineChanged);
        composeScreen (outlineChanged, highlighted, false);
        composeScreen (outlineRows.within (recoloured, 1.0f), highlighted, true);
        composedHighlight = highlighted;
        drawScreenWithinClip (g);
        return;
    }
    screen = {};

    const auto toGraph = juce::AffineTransform::scale (1.0f / renderScale);
    g.drawImageTransformed (layer, toGraph);

    g.setColour (rectangleFill);
    if (!drop.isEmpty())
        g.fillRect (drop);
    if (showSelection)
        g.fillRect (selectionRectangle);

    // Pictures are drawn at the current colour's opacity.
    g.setOpacity (1.0f);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        for (const auto& strip : highlighted)
            g.excludeClipRegion (strip);
        g.drawImageTransformed (pathMask, toGraph);
    }
    if (!highlighted.isEmpty())
    {
        colourHighlight (highlighted);
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (highlighted);
        g.drawImageTransformed (highlight, toGraph);
    }
}

void Graph::drawScreenWithinClip (juce::Graphics& g) const
{
    // The framework clips a picture it draws by building an edge table over the whole picture and cutting
    // the clip's gaps out of it, row by row: for a frame's few narrow strips, most of the cost of the
    // paint. Drawn in bands, only the bands the clip reaches are built, each over its own height.
    const auto clip = g.getClipBounds().getIntersection (screen.getBounds());
    for (auto x = clip.getX(); x < clip.getRight(); x += screenBandWidth)
    {
        const auto band = clip.withX (x).withWidth (juce::jmin (screenBandWidth, clip.getRight() - x));
        if (g.clipRegionIntersects (band))
            g.drawImageAt (screen.getClippedImage (band), band.getX(), band.getY());
    }
}

void Graph::colourHighlight (const juce::RectangleList<int>& strips)
{
    const auto& pathMask = outline.getImage();
    // The path's pixels within the strips in the playhead colours, column by column: the same as filling
    // the outline with the playhead gradient, at a fraction of the cost of clipping to the outline.
    if (highlight.getBounds() != pathMask.getBounds())
        highlight = juce::Image (juce::Image::ARGB, pathMask.getWidth(), pathMask.getHeight(), true);

    const juce::Image::BitmapData mask (pathMask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData coloured (highlight, juce::Image::BitmapData::writeOnly);
    const auto& gradient = visualiser.getPlayheadGradient();
    const auto start = gradient.point1.x, length = gradient.point2.x - gradient.point1.x;

    for (const auto& strip : strips)
    {
        const auto area = (strip.toFloat() * renderScale)
                              .getSmallestIntegerContainer()
                              .getIntersection (pathMask.getBounds());
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto position = length > 0.0f ? (((float)x + 0.5f) / renderScale - start) / length : 0.0f;
            const auto colour =
                gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double)position)).getPixelARGB();
            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                auto pixel = colour;
                pixel.multiplyAlpha (
                    reinterpret_cast<const juce::PixelARGB*> (mask.getPixelPointer (x, y))->getAlpha());
                *reinterpret_cast<juce::PixelARGB*> (coloured.getPixelPointer (x, y)) = pixel;
            }
        }
    }
}
