#include "graph/GraphToolbar.h"

#include "graph/ToolButtons.h"

namespace
{
// The buttons are squares whose side is the toolbar width over this; the rest of the width is the grip.
constexpr double widthPerButton = 4.6;
constexpr float gripDotSize = 4.0f;
// How far each grip dot's top edge sits above the height it marks.
constexpr double gripDotLift = 1.5;
} // namespace

GraphToolbar::GraphToolbar (HalvexAudioProcessor& processorToUse) : processor (processorToUse)
{
    ToolButtons::addTo (*this, ToolButtons::of (*this), toolbarUI, processor);
    installClickActions();
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

GraphToolbar::~GraphToolbar()
{
    ToolButtons::releaseLookAndFeel (ToolButtons::of (*this));
}

void GraphToolbar::installClickActions()
{
    const auto buttons = ToolButtons::of (*this);
    for (const auto tool : {ToolButtons::pencil, ToolButtons::eraser, ToolButtons::gridSnap})
    {
        auto* button = buttons[tool];
        button->onClick = [this, button, tool]
        { ToolButtons::storeSetting (processor, tool, button->getToggleState()); };
    }

    // Curve handles snap to the grid, so curve snapping without grid snapping would do nothing. Turning the
    // grid button on with notifications runs its own action and lets the editor pass it on.
    curveSnapButton.onClick = [this]
    {
        ToolButtons::storeSetting (processor, ToolButtons::curveSnap, curveSnapButton.getToggleState());
        if (curveSnapButton.getToggleState() && !gridSnapButton.getToggleState())
            gridSnapButton.setToggleState (true, juce::sendNotification);
    };
}

void GraphToolbar::showSettings()
{
    ToolButtons::showSettings (ToolButtons::of (*this), processor);
}

void GraphToolbar::mouseDown (const juce::MouseEvent& event)
{
    grabPoint = event.getEventRelativeTo (this).getPosition();
}

void GraphToolbar::mouseDrag (const juce::MouseEvent& event)
{
    const auto offset = event.getEventRelativeTo (this).getPosition() - grabPoint;
    constrainer.setBoundsForComponent (this, getBounds() + offset, false, false, false, false);
}

void GraphToolbar::paint (juce::Graphics& g)
{
    const auto width = (double)getWidth();
    const auto height = (double)getHeight();

    ToolButtons::fillBackground (g, *this);

    // A vertical line of three dots, centred in the strip right of the buttons.
    g.setColour (findColour (juce::PopupMenu::textColourId));
    const auto halfGripWidth = (width - (double)ToolButtons::toolCount * width / widthPerButton) / 2.0;
    const auto dotSize = gripDotSize * uiScale;
    const auto dotX = (float)(width - halfGripWidth - dotSize / 2.0);
    for (const auto centre : {0.5, 0.25, 0.75})
        g.fillEllipse (dotX, (float)(height * centre - gripDotLift * uiScale), dotSize, dotSize);
}

bool GraphToolbar::hitTest (int x, int y)
{
    return letsThrough == nullptr || !letsThrough (getPosition() + juce::Point<int> (x, y));
}

void GraphToolbar::setUiScale (float scale)
{
    uiScale = scale;
    toolbarUI.setUiScale (scale);
    repaint();
}

void GraphToolbar::resized()
{
    const auto side = (int)(getWidth() / widthPerButton);
    const auto buttons = ToolButtons::of (*this);
    for (std::size_t tool = 0; tool < ToolButtons::toolCount; ++tool)
        buttons[tool]->setBounds ((int)tool * side, 0, side, side);

    // Minimum amounts as large as the toolbar itself keep all of it inside the parent while it is dragged.
    constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());
}
