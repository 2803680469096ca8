#include "graph/GraphMenuToolbar.h"

#include "graph/ToolButtons.h"
#include "graph/UiScale.h"

namespace
{
// The buttons stop short of the bottom edge, leaving a line of background under them in the menu.
constexpr int bottomMargin = 2;
} // namespace

GraphMenuToolbar::GraphMenuToolbar (HalvexAudioProcessor& processorToUse) : processor (processorToUse)
{
    ToolButtons::addTo (*this, ToolButtons::of (*this), toolbarUI, processor);
    // Same cursor as the floating toolbar, so the two look alike, although this one stays put.
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

GraphMenuToolbar::~GraphMenuToolbar()
{
    ToolButtons::releaseLookAndFeel (ToolButtons::of (*this));
}

void GraphMenuToolbar::showSettings()
{
    ToolButtons::showSettings (ToolButtons::of (*this), processor);
}

void GraphMenuToolbar::setUiScale (float scale)
{
    uiScale = scale;
    toolbarUI.setUiScale (scale);
    resized();
    repaint();
}

void GraphMenuToolbar::paint (juce::Graphics& g)
{
    ToolButtons::fillBackground (g, *this);
}

void GraphMenuToolbar::resized()
{
    const auto width = getWidth() / (int)ToolButtons::toolCount;
    const auto buttons = ToolButtons::of (*this);
    for (std::size_t tool = 0; tool < ToolButtons::toolCount; ++tool)
        buttons[tool]->setBounds ((int)tool * width, 0, width,
                                  getHeight() - UiScale::pixels (bottomMargin, uiScale));
}
