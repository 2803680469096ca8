#include "graph/ToolbarUI.h"

#include "BinaryData.h"
#include "graph/ColourScheme.h"

namespace
{
std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t)size);
}

constexpr float onOverlay = 0.1f;
constexpr float hoverOverlay = 0.05f;
constexpr float offIconOpacity = 0.6f;
// Between an icon and its button's edges, at the default window size.
constexpr float iconMargin = 4.0f;
} // namespace

ToolbarUI::ToolbarUI()
    : pencilIcon (drawableFrom (BinaryData::PencilToolbar_svg, BinaryData::PencilToolbar_svgSize)),
      eraserIcon (drawableFrom (BinaryData::EraserToolbar_svg, BinaryData::EraserToolbar_svgSize)),
      snapIcon (drawableFrom (BinaryData::SnapToolbar_svg, BinaryData::SnapToolbar_svgSize)),
      curveSnapIcon (drawableFrom (BinaryData::CurveSnapToolbar_svg, BinaryData::CurveSnapToolbar_svgSize))
{
    applyColourScheme (*this);
}

ToolbarUI::~ToolbarUI() = default;

juce::Drawable* ToolbarUI::iconFor (const juce::String& buttonName) const
{
    if (buttonName == "Pencil")
        return pencilIcon.get();
    if (buttonName == "Eraser")
        return eraserIcon.get();
    if (buttonName == "Grid Snap")
        return snapIcon.get();
    if (buttonName == "Curve Snap")
        return curveSnapIcon.get();
    return nullptr;
}

void ToolbarUI::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool shouldDrawButtonAsHighlighted, bool)
{
    const auto width = (float)button.getWidth();
    const auto height = (float)button.getHeight();
    const auto margin = iconMargin * uiScale;
    const juce::Rectangle<float> iconArea (margin, margin, juce::jmax (width - 2.0f * margin, 0.0f),
                                           juce::jmax (height - 2.0f * margin, 0.0f));
    const bool on = button.getToggleState();
    float overlay = 0.0f;

    if (auto* icon = iconFor (button.getName()))
    {
        if (!iconArea.isEmpty())
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, on ? 1.0f : offIconOpacity);
        overlay = on ? onOverlay : 0.0f;
    }

    if (shouldDrawButtonAsHighlighted)
        overlay = hoverOverlay;

    if (overlay > 0.0f)
    {
        g.setColour (findColour (juce::PopupMenu::textColourId)
                         .withAlpha ((juce::uint8)juce::roundToInt (overlay * 255.0f)));
        g.fillRect (button.getLocalBounds());
    }
}
