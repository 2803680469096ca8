#include "graph/ToolbarUI.h"

#include "BinaryData.h"
#include "graph/ColourScheme.h"
#include "graph/FocusRing.h"

namespace
{
// The icons are drawn in the envelope's colour; on the tile of that colour they turn white.
const juce::Colour onIconColour = juce::Colours::white;

std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    // The result is null when the data cannot be parsed; drawing then treats the button as one
    // without an icon.
    return juce::Drawable::createFromImageData (data, (size_t)size);
}

std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable* icon)
{
    if (icon == nullptr)
        return nullptr;
    auto copy = icon->createCopy();
    copy->replaceColour (ColourScheme::graphAccent, onIconColour);
    return copy;
}

constexpr float iconInset = 4.0f;
constexpr float tileInset = 1.0f, tileCorner = 4.0f;
constexpr float hoverOverlay = 0.05f;
constexpr float offIconOpacity = 0.6f;
} // namespace

ToolbarUI::ToolbarUI()
    : icons{{"Pencil", drawableFrom (BinaryData::PencilToolbar_svg, BinaryData::PencilToolbar_svgSize), {}},
            {"Eraser", drawableFrom (BinaryData::EraserToolbar_svg, BinaryData::EraserToolbar_svgSize), {}},
            {"Grid Snap", drawableFrom (BinaryData::SnapToolbar_svg, BinaryData::SnapToolbar_svgSize), {}},
            {"Curve Snap",
             drawableFrom (BinaryData::CurveSnapToolbar_svg, BinaryData::CurveSnapToolbar_svgSize),
             {}}}
{
    for (auto& icon : icons)
        icon.on = recoloured (icon.off.get());
    applyColourScheme (*this);
}

ToolbarUI::~ToolbarUI() = default;

const ToolbarUI::Icon* ToolbarUI::iconFor (const juce::String& buttonName) const
{
    for (const auto& icon : icons)
        if (buttonName == icon.buttonName)
            return &icon;
    return nullptr;
}

void ToolbarUI::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto iconArea = bounds.reduced (iconInset * uiScale);
    const bool on = button.getToggleState();

    if (on)
    {
        g.setColour (::ColourScheme::graphAccent);
        g.fillRoundedRectangle (bounds.reduced (tileInset * uiScale), tileCorner * uiScale);
    }

    if (const auto* icon = iconFor (button.getName()); icon != nullptr && !iconArea.isEmpty())
    {
        if (const auto* drawable = on ? icon->on.get() : icon->off.get())
            drawable->drawWithin (g, iconArea, juce::RectanglePlacement::centred, on ? 1.0f : offIconOpacity);
    }

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::textColourId)
                         .withAlpha ((juce::uint8)juce::roundToInt (hoverOverlay * 255.0f)));
        g.fillRect (button.getLocalBounds());
    }
}

std::unique_ptr<juce::FocusOutline> ToolbarUI::createFocusOutlineForComponent (juce::Component& control)
{
    return FocusRing::create (control);
}
