#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's dark look and feel: palette, two embedded typefaces, embedded icons and custom drawing of
// buttons, toggles, combo boxes, labels, sliders, scroll bars and the corner resizer. Controls are told
// apart by component name, button text or button colour ("Settings", "Presets", "mod", "x2", ...), so
// those names are part of the editor's contract with this class. One instance serves every editor of the
// process and is installed as the default look and feel with installAsDefault().
class UserInterface : public juce::LookAndFeel_V4
{
public:
    UserInterface();
    ~UserInterface() override;

    // Makes this the framework's default look and feel. Fonts are resolved by name through the default
    // look and feel and the framework caches both the typefaces and the rendered glyphs by name, so those
    // caches are emptied: text drawn earlier would otherwise keep the faces it was drawn with.
    void installAsDefault();

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;

    // Menus are drawn at the scale of the window they open from; the framework's menu font and sizes are
    // those of the default window size.
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                               int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                       const juce::PopupMenu::Options& options) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options& options) override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options& options) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    // A linear slider's thumb follows the window's scale, never larger than the slider is high.
    int getSliderThumbRadius (juce::Slider& slider) override;
    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    std::unique_ptr<juce::FocusOutline> createFocusOutlineForComponent (juce::Component&) override;

    // The font of the value written on a modulation depth bar.
    juce::Font getDepthBarFont (juce::Slider& slider);

    std::unique_ptr<juce::Drawable> settingsIcon, deleteIcon, saveIcon, undoIcon, redoIcon, shortenIcon,
        clearIcon, copyIcon, resizerIcon;
    juce::Typeface::Ptr boldTypeface, regularTypeface;

private:
    // The scale of the window a menu with these options opens from.
    static float menuScale (const juce::PopupMenu::Options& options);

    void drawOutlineButton (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool lit);
    void drawNamedButton (juce::Graphics& g, juce::Button& button, bool dimmed);
    void drawDarkButton (juce::Graphics& g, juce::Button& button, bool on);
    void drawHorizontalSlider (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                               juce::Slider& slider);
    void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos, float startAngle,
                   float endAngle);

    // The framework asks for the menu font without saying which menu it is for; the menu calls above set
    // this for the time they draw or measure one. Message thread only.
    float currentMenuScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserInterface)
};
