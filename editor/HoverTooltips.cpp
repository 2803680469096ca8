#include "editor/HoverTooltips.h"

HoverTooltips::HoverTooltips (juce::Component& windowToWatch) : window (windowToWatch)
{
    window.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    cancelPendingUpdate();
    window.removeMouseListener (this);
}

void HoverTooltips::show()
{
    if (popup == nullptr)
        popup = std::make_unique<TooltipPopup> (window);
}

void HoverTooltips::handleAsyncUpdate()
{
    if (!window.isMouseOverOrDragging (true))
        popup.reset();
}
