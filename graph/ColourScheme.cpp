/*
 * Fills a look and feel's colour table from one list of id and colour pairs, most of them drawn
 * from the shared palette.
 */
#include "graph/ColourScheme.h"

void applyColourScheme (juce::LookAndFeel& lookAndFeel)
{
    using namespace ColourScheme;
    // The top byte is alpha, so zero there draws nothing: outlines and the label's editing
    // background vanish instead of showing the framework's default colours.
    const juce::Colour transparent{0x00000000};

    // An id missing from this list keeps whatever colour the look and feel already had.
    const std::pair<int, juce::Colour> colours[] = {
        {juce::Slider::textBoxOutlineColourId, transparent},
        {juce::Slider::textBoxTextColourId, textGrey},
        {juce::Label::outlineWhenEditingColourId, transparent},
        {juce::Label::backgroundWhenEditingColourId, transparent},
        {juce::Label::textColourId, textGrey},
        {juce::ToggleButton::textColourId, textGrey},
        {juce::ToggleButton::tickColourId, textGrey},
        {juce::TextButton::textColourOffId, textGrey},
        {juce::TextButton::textColourOnId, accent},
        {juce::ComboBox::textColourId, textGrey},
        {juce::ComboBox::arrowColourId, textGrey},
        {juce::ComboBox::backgroundColourId, panel},
        {juce::PopupMenu::backgroundColourId, panel},
        {juce::PopupMenu::highlightedBackgroundColourId, panelHighlight},
        {juce::PopupMenu::headerTextColourId, textGrey},
        {juce::PopupMenu::textColourId, textGrey},
        {juce::PopupMenu::highlightedTextColourId, textGrey},
        {juce::AlertWindow::textColourId, textGrey},
        {juce::AlertWindow::backgroundColourId, panel},
        {juce::AlertWindow::outlineColourId, textGrey},
    };

    // Setting an id again replaces its colour, so a repeated call changes nothing further.
    for (const auto& [id, colour] : colours)
        lookAndFeel.setColour (id, colour);
}
