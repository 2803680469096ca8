#include "graph/FocusRing.h"

#include "graph/ColourScheme.h"

namespace FocusRing
{
namespace
{
constexpr float cornerSize = 4.0f;
// The framework reports a change of focus a moment after it happens, by which time a quick click has
// already been let go; a press this recent is taken to be what moved the focus.
constexpr int pressMoveFocusMs = 300;

bool pressGaveTheFocus()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return true;
    const auto sincePress = juce::Time::getCurrentTime() - mouse.getLastMouseDownTime();
    return sincePress.inMilliseconds() >= 0 && sincePress.inMilliseconds() < pressMoveFocusMs;
}

struct Ring : juce::FocusOutline::OutlineWindowProperties
{
    juce::Rectangle<int> getOutlineBounds (juce::Component& control) override
    {
        const auto area = areaAround (control);
        if (auto* parent = control.getParentComponent())
            return parent->localAreaToGlobal (area);
        return area;
    }

    void drawOutline (juce::Graphics& g, int width, int height) override
    {
        g.setColour (ColourScheme::accent);
        g.drawRoundedRectangle (
            juce::Rectangle<float> ((float)width, (float)height).reduced (thickness / 2.0f), cornerSize,
            thickness);
    }
};
} // namespace

std::unique_ptr<juce::FocusOutline> create (juce::Component& control)
{
    // The framework reports the focus again when the window gets it back (after a menu, say); the control
    // then keeps the ring, or the lack of one, it had.
    static juce::WeakReference<juce::Component> lastControl;
    static bool lastShown = false;
    if (lastControl.get() != &control)
    {
        lastControl = &control;
        lastShown = !pressGaveTheFocus();
    }
    if (!lastShown)
        return nullptr;
    return std::make_unique<juce::FocusOutline> (std::make_unique<Ring>());
}

juce::Rectangle<int> areaAround (const juce::Component& control)
{
    const auto around = control.getBounds().expanded (gap);
    if (auto* parent = control.getParentComponent())
        return around.getIntersection (parent->getLocalBounds());
    return around;
}

void enableWithin (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (child->getWantsKeyboardFocus())
            child->setHasFocusOutline (true);
        enableWithin (*child);
    }
}
} // namespace FocusRing
