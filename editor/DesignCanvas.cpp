#include "editor/DesignCanvas.h"

#include <juce_audio_processors/juce_audio_processors.h>

DesignCanvas::DesignCanvas (int windowWidth, int windowHeight)
{
    const auto w = (float)windowWidth;
    const auto h = (float)windowHeight;
    const auto aspect = width / height;

    if (w / h > aspect)
    {
        contentWidth = aspect * h;
        contentHeight = h;
    }
    else if (w / h < aspect)
    {
        contentWidth = w;
        contentHeight = w / aspect;
    }
    else
    {
        contentWidth = w;
        contentHeight = h;
    }

    // The window's centre is taken in whole pixels first, as the layout always has.
    x0 = (float)(windowWidth / 2) - contentWidth / 2.0f;
    // A window of 1000 x 333 gives content of 999 x 333, so x0 = 500 - 499.5 = 0.5 and y0 = 166 -
    // 166.5 = -0.5.
    y0 = (float)(windowHeight / 2) - contentHeight / 2.0f;
    scaleX = contentWidth / width;
    scaleY = contentHeight / height;
}

juce::Rectangle<int> DesignCanvas::map (juce::Rectangle<float> design) const
{
    return {(int)(x0 + design.getX() * scaleX), (int)(y0 + design.getY() * scaleY),
            (int)(design.getWidth() * scaleX), (int)(design.getHeight() * scaleY)};
}

juce::Rectangle<int> DesignCanvas::mapWithPreciseY (float x, double y, float w, float h) const
{
    // At 1000 x 333 a y of 831.5 becomes -0.5 + 216.32 = 215.82, which truncates to 215.
    return {(int)(x0 + x * scaleX), (int)((double)y0 + y * (double)scaleY), (int)(w * scaleX),
            (int)(h * scaleY)};
}

float DesignCanvas::uiScaleFor (const juce::Component& component)
{
    auto* editor = dynamic_cast<const juce::AudioProcessorEditor*> (&component);
    if (editor == nullptr)
        editor = component.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr || editor->getWidth() <= 0 || editor->getHeight() <= 0)
        return 1.0f;
    return DesignCanvas (editor->getWidth(), editor->getHeight()).getUiScale();
}
