#include "editor/UserInterface.h"

#include "editor/DesignCanvas.h"

// Menus, the settings menu and the combo boxes' lists alike, drawn at the scale of the window they open
// from. The framework measures and draws them with a menu font it asks for without saying which menu it is
// for, so each call below sets the scale for the time it measures or draws.

namespace
{
// At the default window size: the framework's menu font, its border, separators and section-header indents.
constexpr float menuFontHeight = 17.0f;
constexpr float menuBorder = 2.0f;
constexpr float separatorWidth = 50.0f, separatorHeight = 10.0f;
constexpr float headerIndent = 12.0f, headerWidthLoss = 16.0f;

// The menu font and sizes follow the scale set here while one menu is measured or drawn.
class ScopedMenuScale
{
public:
    ScopedMenuScale (float& currentToUse, float scale) : current (currentToUse), previous (currentToUse)
    {
        current = scale;
    }
    ~ScopedMenuScale() { current = previous; }

private:
    float& current;
    const float previous;
};

// A length in whole pixels.
int scaled (float length, float scale)
{
    return juce::roundToInt (length * scale);
}
} // namespace

float UserInterface::menuScale (const juce::PopupMenu::Options& options)
{
    // A menu inside the window (the settings menu) or dropping from a control (a combo box's list).
    if (auto* parent = options.getParentComponent())
        return DesignCanvas::uiScaleFor (*parent);
    if (auto* target = options.getTargetComponent())
        return DesignCanvas::uiScaleFor (*target);
    return 1.0f;
}

juce::Font UserInterface::getPopupMenuFont()
{
    return juce::Font (menuFontHeight * currentMenuScale);
}

void UserInterface::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                          int standardMenuItemHeight, int& idealWidth,
                                                          int& idealHeight,
                                                          const juce::PopupMenu::Options& options)
{
    const auto scale = menuScale (options);
    if (isSeparator)
    {
        idealWidth = scaled (separatorWidth, scale);
        idealHeight =
            standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : scaled (separatorHeight, scale);
        return;
    }

    const ScopedMenuScale scoped (currentMenuScale, scale);
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth,
                                               idealHeight);
}

void UserInterface::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isHighlighted, const juce::PopupMenu::Item& item,
                                                  const juce::PopupMenu::Options& options)
{
    const ScopedMenuScale scoped (currentMenuScale, menuScale (options));
    LookAndFeel_V4::drawPopupMenuItemWithOptions (g, area, isHighlighted, item, options);
}

void UserInterface::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g,
                                                           const juce::Rectangle<int>& area,
                                                           const juce::String& sectionName,
                                                           const juce::PopupMenu::Options& options)
{
    const auto scale = menuScale (options);
    const ScopedMenuScale scoped (currentMenuScale, scale);
    g.setFont (getPopupMenuFont().boldened());
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (sectionName, area.getX() + scaled (headerIndent, scale), area.getY(),
                      area.getWidth() - scaled (headerWidthLoss, scale),
                      (int)((float)area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

int UserInterface::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options)
{
    return juce::jmax (1, scaled (menuBorder, menuScale (options)));
}
