#include "editor/SettingsSlider.h"

#include "editor/DesignCanvas.h"

namespace
{
// Rows wider than this (at the default window size) split evenly between label and control; narrower ones
// start the control a quarter of the way across and let the label run three quarters across.
constexpr int wideRowWidth = 110;
// The slider's buttons sit one above the other right of its text, each half the row high and a little
// wider than that: as large as a check box of the menu or larger, easy to hit. The framework takes two
// pixels off each side of the area it gives them.
constexpr int buttonMargin = 2;
} // namespace

SettingsSlider::SettingsSlider() : juce::PopupMenu::CustomComponent (false) {}

void SettingsSlider::setControl (juce::Slider* newControl, juce::Label* newLabel)
{
    control = newControl;
    label = newLabel;
}

void SettingsSlider::resized()
{
    if (control == nullptr)
        return;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto quarter = width / 4;
    const auto wide = (float)width > (float)wideRowWidth * DesignCanvas::uiScaleFor (*this);
    const auto labelWidth = wide ? 2 * quarter : 3 * quarter;
    const auto controlX = wide ? 2 * quarter : quarter;

    // The control goes first: moving it makes an attached label follow it, and the label's own bounds
    // below must win.
    const auto controlWidth = juce::jmax (0, width - controlX);
    const auto buttonsWidth = height / 2 + 2 + 2 * buttonMargin;
    // The value's box is half the row high, as the framework's box is in a row at the default size, so that
    // its text keeps the size of the other rows' texts at every window size.
    control->setTextBoxStyle (juce::Slider::TextBoxLeft, !control->isTextBoxEditable(),
                              juce::jmax (0, controlWidth - buttonsWidth), height / 2);
    control->setBounds (controlX, 0, controlWidth, height);
    if (label != nullptr)
        label->setBounds (0, 0, juce::jmax (0, labelWidth), height);
}
