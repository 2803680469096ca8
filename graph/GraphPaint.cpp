#include "graph/Graph.h"

#include "graph/ColourScheme.h"

#include <cmath>

namespace
{
const juce::Colour graphFill{0xff111111};
const juce::Colour rectangleFill{0x13f2f2f2};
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
    backdropScale = juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (this));
    backdrop = juce::Image (juce::Image::RGB, juce::roundToInt ((float)width * backdropScale),
                            juce::roundToInt ((float)height * backdropScale), false);
    juce::Graphics g (backdrop);
    g.addTransform (juce::AffineTransform::scale (backdropScale));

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
        g.drawLine (0.0f, y, (float)width, y, 1.0f);
    }
    g.setGradientFill (verticalLineGradient);
    for (int i = 0; i <= gridX; ++i)
    {
        const auto x = (float)(half + i * xStep);
        g.drawLine (x, 0.0f, x, (float)height, 1.0f);
    }
}

void Graph::paint (juce::Graphics& g)
{
    if (backdrop.isValid())
    {
        if (backdropScale == 1.0f)
            g.drawImageAt (backdrop, 0, 0);
        else
            g.drawImageTransformed (backdrop, juce::AffineTransform::scale (1.0f / backdropScale));
    }
    else
    {
        g.fillAll (graphFill);
    }

    visualiser.drawLevels (g);

    if (showSelection)
    {
        g.setColour (rectangleFill);
        g.fillRect (selectionRectangle);
    }

    if (!dashedHandleLines.isEmpty())
    {
        g.setColour (ColourScheme::accent);
        g.strokePath (dashedHandleLines, juce::PathStrokeType (1.0f));
    }

    visualiser.strokePath (g, path);
}
