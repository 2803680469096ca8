#include "graph/GraphToolbar.h"

#include "engine/PluginProcessor.h"
#include "graph/ToolButtons.h"
#include "state/SettingsStore.h"

#include <utility>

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
    setTooltip ("Drag here to move the toolbar");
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
        {
            ToolButtons::storeSetting (processor, tool, button->getToggleState());
            // A drawing tool switched on switches the other one off.
            showSettings();
        };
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

juce::Point<int> GraphToolbar::freeRoom() const
{
    if (auto* parent = getParentComponent())
        return {juce::jmax (0, parent->getWidth() - getWidth()),
                juce::jmax (0, parent->getHeight() - getHeight())};
    return {};
}

void GraphToolbar::placeInParent (juce::Point<int> defaultPosition, int width, int height)
{
    setSize (width, height);
    const auto room = freeRoom();

    auto position = defaultPosition;
    if (processor.settings != nullptr)
        if (const auto place = SettingsStore::readToolbarPosition (*processor.settings))
            position = {juce::roundToInt (place->across * (float)room.x),
                        juce::roundToInt (place->down * (float)room.y)};

    // Inside the parent whatever was stored, or however small the parent is now.
    setTopLeftPosition (juce::jlimit (0, room.x, position.x), juce::jlimit (0, room.y, position.y));
}

void GraphToolbar::storePosition()
{
    const auto room = freeRoom();
    if (processor.settings == nullptr)
        return;
    // A parent no larger than the toolbar leaves no room to share out: the toolbar is at its start.
    const auto share = [] (int at, int free) { return free > 0 ? (float)at / (float)free : 0.0f; };
    SettingsStore::writeToolbarPosition (*processor.settings,
                                         {share (getX(), room.x), share (getY(), room.y)});
}

void GraphToolbar::mouseDown (const juce::MouseEvent& event)
{
    grabPoint = event.getEventRelativeTo (this).getPosition();
    moved = false;
}

void GraphToolbar::mouseDrag (const juce::MouseEvent& event)
{
    const auto offset = event.getEventRelativeTo (this).getPosition() - grabPoint;
    constrainer.setBoundsForComponent (this, getBounds() + offset, false, false, false, false);
    moved = true;
}

void GraphToolbar::mouseUp (const juce::MouseEvent&)
{
    // Only a real move is remembered: a click on the grip leaves a toolbar never moved at its default.
    if (std::exchange (moved, false))
        storePosition();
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
