/*
 * Draws one envelope cycle into an image in memory and returns it encoded as PNG. Sizes are first
 * derived from the picture's dimensions; then the layers are painted from back to front:
 * background, title, grid, filled area, curve, control handles and nodes. All of the plot's
 * contents go through Plot::at, which maps envelope coordinates to pixels, so curve, grid and
 * markers stay aligned.
 */
#include "EnvelopePicture.h"

#include <cmath>

namespace
{
const juce::Colour accent (0xFFE9166B);
const juce::Colour backgroundTop (0xFF1C1C22), backgroundBottom (0xFF111115);
const juce::Colour ink (0xFFECECF0);

// Columns 4, 8 and 12 are drawn stronger than the rest; the outer edges come from the frame.
constexpr int gridColumns = 16, gridRows = 4, majorEvery = 4;

struct Plot
{
    juce::Rectangle<float> area;

    // Maps 0..1 in both directions onto the area. y is flipped because image coordinates grow
    // downwards: a value of 0 lies on the bottom edge and 1 on the top edge.
    juce::Point<float> at (float x, float y) const
    {
        return {area.getX() + x * area.getWidth(), area.getBottom() - y * area.getHeight()};
    }
};

void drawGrid (juce::Graphics& g, const Plot& plot, float lineWidth)
{
    for (int column = 1; column < gridColumns; ++column)
    {
        g.setColour (ink.withAlpha (column % majorEvery == 0 ? 0.16f : 0.06f));
        const auto x = plot.at ((float)column / gridColumns, 0.0f).x;
        g.drawLine (x, plot.area.getY(), x, plot.area.getBottom(), lineWidth);
    }
    for (int row = 1; row < gridRows; ++row)
    {
        g.setColour (ink.withAlpha (0.08f));
        const auto y = plot.at (0.0f, (float)row / gridRows).y;
        g.drawLine (plot.area.getX(), y, plot.area.getRight(), y, lineWidth);
    }
    g.setColour (ink.withAlpha (0.22f));
    g.drawRect (plot.area, lineWidth);
}

// The envelope sampled finer than the pixels, so steep edges stay sharp. Values outside 0..1 (which
// the engine would never play) repeat the previous valid one, as the engine's guard does.
juce::Path envelopePath (const EnvelopePictureContent& content, const Plot& plot)
{
    // Four samples per pixel of width; a plot 1168 pixels wide gets 4672 steps. The lower bound
    // keeps the division below valid for tiny plots.
    const auto steps = juce::jmax (2, (int)plot.area.getWidth() * 4);
    juce::Path path;
    // An invalid value at the very start has no predecessor and is drawn at 0.
    float lastValid = 0.0f;

    for (int step = 0; step <= steps; ++step)
    {
        const auto x = step == steps ? 1.0f : (float)step / (float)steps;
        auto value = content.valueAt (x);
        // NaN needs its own test, since both comparisons are false for it.
        if (std::isnan (value) || value < 0.0f || value > 1.0f)
            value = lastValid;
        lastValid = value;

        const auto point = plot.at (x, value);
        if (step == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void drawControlHandles (juce::Graphics& g, const EnvelopePictureContent& content, const Plot& plot,
                         float radius, float lineWidth)
{
    const auto& points = content.points;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& start = points[i];
        // The type describes the segment that starts at this point; a straight one has no control
        // points to show.
        if (start.type <= 0)
            continue;

        // The closing segment ends at the end of the cycle with point 0's height.
        const auto end = i + 1 < points.size() ? plot.at (points[i + 1].x, points[i + 1].y)
                                               : plot.at (1.0f, points.front().y);
        const auto node = plot.at (start.x, start.y);
        const auto control1 = plot.at (start.control1X, start.control1Y);

        g.setColour (ink.withAlpha (0.35f));
        // A quadratic segment has one control point, tied to both of its ends. A cubic has two,
        // each tied only to the end it belongs to.
        if (start.type == 1)
        {
            g.drawLine ({node, control1}, lineWidth);
            g.drawLine ({control1, end}, lineWidth);
        }
        else
        {
            const auto control2 = plot.at (start.control2X, start.control2Y);
            g.drawLine ({node, control1}, lineWidth);
            g.drawLine ({control2, end}, lineWidth);
        }

        g.setColour (ink.withAlpha (0.8f));
        // The diameter is 1.4 times the radius against 2 times for nodes, so handles look smaller
        // than the points they belong to.
        g.drawEllipse (juce::Rectangle<float> (radius * 1.4f, radius * 1.4f).withCentre (control1),
                       lineWidth);
        if (start.type > 1)
            g.drawEllipse (juce::Rectangle<float> (radius * 1.4f, radius * 1.4f)
                               .withCentre (plot.at (start.control2X, start.control2Y)),
                           lineWidth);
    }
}

void drawNodes (juce::Graphics& g, const EnvelopePictureContent& content, const Plot& plot, float radius,
                float lineWidth)
{
    for (const auto& point : content.points)
    {
        const auto circle =
            juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (plot.at (point.x, point.y));
        g.setColour (accent);
        g.fillEllipse (circle);
        g.setColour (ink);
        g.drawEllipse (circle, lineWidth);
    }
}
} // namespace

juce::MemoryBlock drawEnvelopePng (const EnvelopePictureContent& content, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    const auto w = (float)width, h = (float)height;
    // The smaller of a third of the width and the height decides the scale, so stretching one side
    // alone does not inflate text and markers: 2400x400 still gives 1.
    const auto unit = juce::jmin (w / 3.0f, h) / 400.0f; // 1 at the default size
    const auto lineWidth = juce::jmax (1.0f, 1.2f * unit);
    const auto radius = juce::jlimit (3.0f, 12.0f, 6.0f * unit);
    const auto titleHeight = juce::jlimit (9.0f, 40.0f, 20.0f * unit);

    g.setGradientFill (juce::ColourGradient (backgroundTop, 0.0f, 0.0f, backgroundBottom, 0.0f, h, false));
    g.fillAll();

    // Room for the title above, and for the point markers that sit on the plot's edges.
    const auto margin = juce::jmax (radius * 2.0f, 16.0f * unit);
    const auto titleArea =
        juce::Rectangle<float> (margin, margin * 0.5f, w - 2.0f * margin, titleHeight * 1.5f);
    // At 1200x400 the margin is 16 and the title area ends at 38, so the plot starts at 46 and
    // ends at 384, which makes it 1168 by 338 pixels.
    const Plot plot{juce::Rectangle<float> (w, h)
                        .withTrimmedTop (titleArea.getBottom() + margin * 0.5f)
                        .reduced (margin, 0.0f)
                        .withTrimmedBottom (margin)};

    // Too little room for a plot still yields a valid PNG, showing the background only.
    if (plot.area.getWidth() < 2.0f || plot.area.getHeight() < 2.0f)
    {
        juce::MemoryOutputStream tooSmall;
        juce::PNGImageFormat().writeImageToStream (image, tooSmall);
        return tooSmall.getMemoryBlock();
    }

    g.setColour (ink.withAlpha (0.85f));
    g.setFont (juce::Font (titleHeight));
    g.drawText (content.title, titleArea, juce::Justification::centredLeft, true);

    drawGrid (g, plot, lineWidth * 0.8f);

    const auto curve = envelopePath (content, plot);
    // The fill works on a copy, closed through the two bottom corners. The curve itself stays
    // open, or the stroke below would also outline the sides and the bottom.
    auto filled = curve;
    filled.lineTo (plot.area.getBottomRight());
    filled.lineTo (plot.area.getBottomLeft());
    filled.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.45f), 0.0f, plot.area.getY(),
                                             accent.withAlpha (0.04f), 0.0f, plot.area.getBottom(), false));
    g.fillPath (filled);

    g.setColour (accent);
    // The width never drops below 2.2 pixels, so the curve stays visible in small pictures.
    g.strokePath (curve, juce::PathStrokeType (2.2f * juce::jmax (1.0f, unit), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));

    // Handles come before nodes so that the lines ending at a node disappear under its filled
    // circle.
    drawControlHandles (g, content, plot, radius, lineWidth);
    drawNodes (g, content, plot, radius, lineWidth * 1.4f);

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
