#include "editor/TooltipPopup.h"

TooltipPopup::TooltipPopup (juce::Component& windowToUse)
    : juce::TooltipWindow (&windowToUse, delayMs), window (windowToUse)
{
}

juce::Component* TooltipPopup::findTipOwner (juce::Component& component) const
{
    for (auto* part = &component; part != nullptr && part != &window; part = part->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (part);
            client != nullptr && client->getTooltip().isNotEmpty())
            return part;
    return nullptr;
}

juce::String TooltipPopup::getTipFor (juce::Component& component)
{
    // The framework still decides whether a tip shows at all (not while a button is held, nor for a
    // control a modal window blocks).
    auto* owner = findTipOwner (component);
    return owner != nullptr ? juce::TooltipWindow::getTipFor (*owner) : juce::String();
}
