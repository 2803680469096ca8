#include "graph/GraphHandle.h"

#include "engine/PluginProcessor.h"
#include "graph/GridSnap.h"
#include "graph/UiScale.h"

#include <map>
#include <tuple>

namespace
{
// Starting from 0 the glow takes three ticks, 0.15, 0.30, 0.45, and stops there because the limit
// is tested after the step. Fading uses half the step, so it takes about twice as long.
constexpr float glowStep = 0.15f, glowFadeStep = 0.075f, glowRest = 0.35f;

// Pictures of dots by colour, size, inset and pixel density. Message thread only; a handful of entries.
juce::Image dotPicture (juce::Colour colour, int width, int height, int inset, float scale)
{
    using Key = std::tuple<juce::uint32, int, int, int, int>;
    static std::map<Key, juce::Image> pictures;

    // The scale is keyed in hundredths, 1.25 as 125, so that tiny float differences don't each add
    // a picture.
    const Key key{colour.getARGB(), width, height, inset, juce::roundToInt (scale * 100.0f)};
    if (auto found = pictures.find (key); found != pictures.end())
        return found->second;

    // At least one pixel each way, because an image of zero size would be invalid.
    juce::Image picture (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float)width * scale)),
                         juce::jmax (1, juce::roundToInt ((float)height * scale)), true);
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (colour);
        g.fillEllipse ((float)inset, (float)inset, (float)juce::jmax (0, width - 2 * inset),
                       (float)juce::jmax (0, height - 2 * inset));
    }
    return pictures[key] = picture;
}

float valueOf (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr ? parameter->getValue() : 1.0f;
}
} // namespace

GraphHandle::GraphHandle (HalvexAudioProcessor& processorToUse, HandleDragListener& dragListener,
                          int handleSize)
    : processor (processorToUse), listener (dragListener), sizeAtDefaultScale (handleSize), size (handleSize)
{
    constrainer.setMinimumOnscreenAmounts (size, size, size, size);
    setSize (size, size);
    // Everything a handle draws lies inside it; a graph repaints hundreds of them per frame.
    setPaintingIsUnclipped (true);
}

GraphHandle::~GraphHandle() = default;

void GraphHandle::setUiScale (float scale)
{
    uiScale = scale;
    size = UiScale::pixels (sizeAtDefaultScale, scale);
    constrainer.setMinimumOnscreenAmounts (size, size, size, size);
    setSize (size, size);
}

float GraphHandle::getXValue() const
{
    return valueOf (xParameter);
}

float GraphHandle::getYValue() const
{
    return valueOf (yParameter);
}

void GraphHandle::setGrid (int divisionsX, int divisionsY)
{
    gridX = divisionsX;
    gridY = divisionsY;
}

// The range of the top-left corner: a 20 pixel handle in a parent 420 wide travels from 0 to 400.
// Without a parent this is zero, and the writers below return before dividing by it.
juce::Point<int> GraphHandle::parentArea() const
{
    if (auto* parent = getParentComponent())
        return {parent->getWidth() - size, parent->getHeight() - size};
    return {};
}

void GraphHandle::bindPosition (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y)
{
    // Closed while the old attachments still exist; once they are gone nothing could end a gesture
    // they had begun.
    setGesture (false);
    xBinding.reset();
    yBinding.reset();
    xParameter = x;
    yParameter = y;

    // Capturing this is fine because the handle owns the attachments. Creating them sends no
    // value, so the handle stays where it is until the bindings are resent or a parameter changes.
    const auto reposition = [this] (float) { repositionComponent(); };
    if (x != nullptr)
        xBinding = std::make_unique<juce::ParameterAttachment> (*x, reposition);
    if (y != nullptr)
        yBinding = std::make_unique<juce::ParameterAttachment> (*y, reposition);
}

void GraphHandle::placeAt (float x, float y)
{
    const auto area = parentArea();
    // The inverse of writeCorner(). In an area of 400 by 200 the position (0.25, 0.75) puts the
    // corner at (100, 50), as y runs upwards.
    moveWithin ({(int)(x * (float)area.x), (int)((1.0f - y) * (float)area.y), size, size});
}

void GraphHandle::moveWithin (juce::Rectangle<int> bounds)
{
    // The four false flags say that no edge is being stretched, so the constrainer shifts the
    // handle back inside instead of resizing it.
    constrainer.setBoundsForComponent (this, bounds, false, false, false, false);
}

void GraphHandle::writeCorner (juce::Point<int> corner, bool asPartOfGesture)
{
    const auto area = parentArea();
    if (area.x <= 0 || area.y <= 0)
        return;

    // The parameters clamp to 0..1, so a corner past an edge writes the edge.
    writeValues ((float)corner.x / (float)area.x, 1.0f - (float)corner.y / (float)area.y, asPartOfGesture);
}

void GraphHandle::writeSnapped (juce::Point<int> corner, bool asPartOfGesture)
{
    const auto area = parentArea();
    if (area.x <= 0 || area.y <= 0)
        return;

    const auto values = GridSnap::snappedValuesOfCorner (corner, area, gridX, gridY);
    writeValues (values.x, values.y, asPartOfGesture);
}

void GraphHandle::writeValues (float x, float y, bool asPartOfGesture)
{
    // Attachments take values in the parameter's own range, while getXValue() and getYValue() read
    // normalised ones. The two agree as long as the position parameters run from 0 to 1.
    for (auto [binding, value] : {std::pair{xBinding.get(), x}, std::pair{yBinding.get(), y}})
    {
        if (binding == nullptr)
            continue;
        // Part of a gesture needs setGesture (true) beforehand; a complete gesture opens and
        // closes its own.
        if (asPartOfGesture)
            binding->setValueAsPartOfGesture (value);
        else
            binding->setValueAsCompleteGesture (value);
    }
}

juce::Point<int> GraphHandle::cornerCentredOn (juce::Point<int> graphPosition) const
{
    return graphPosition - juce::Point<int> (getWidth() / 2, getHeight() / 2);
}

//==============================================================================
void GraphHandle::beginDrag (const juce::MouseEvent& e, const juce::String& transactionName)
{
    // The transaction is opened before any value is written, so the whole drag belongs to it. The
    // listener is told last, when this handle's gesture is already open.
    processor.beginEditTransaction (transactionName);
    grabOffset = e.getPosition();
    setGesture (true);
    dragging = true;
    listener.handleDragStarted (*this);
}

void GraphHandle::continueDrag (const juce::MouseEvent& e, bool snapToGrid, bool pinToLeftEdge)
{
    if (!dragging)
        return;

    // The event is relative to the handle, which itself moves, so its position is added back. A
    // handle at 100 grabbed at 5 with the mouse now at 12 goes to 107.
    auto wanted = getPosition() + e.getPosition() - grabOffset;
    if (pinToLeftEdge)
        wanted.x = 0;

    // The offset is known before anything moves, so the rest of a selection follows this very step.
    if (selected)
    {
        movedInGroup = true;
        // Measured from the start of the drag and not from the previous step, so rounding doesn't
        // add up.
        groupDelta = wanted - groupOrigin;
    }

    const bool hasMoved = e.getDistanceFromDragStart() != 0;
    // A selection moves freely even with snapping on, which keeps the distances between its
    // members, and a press without movement doesn't make the handle jump to the grid.
    if (!snapToGrid || !hasMoved || selected)
    {
        moveWithin ({wanted.x, wanted.y, size, size});
        writeCorner (wanted, true);
    }
    else
    {
        // Only the values are written; the handle itself moves when the attachments report a
        // change, so it stays put until the mouse is nearer to another grid line.
        writeSnapped (wanted, true);
    }

    // The rest of a selection moves before the points are put in order again.
    listener.handleDragged (*this);
    processor.sortParamPointers (true);
}

void GraphHandle::setGesture (bool begin)
{
    // Repeated calls are harmless, which the graph relies on: it opens the gesture of each
    // selected handle, including the dragged one that has opened its own already.
    if (begin == inGesture)
        return;

    inGesture = begin;
    for (auto* binding : {xBinding.get(), yBinding.get()})
    {
        if (binding == nullptr)
            continue;
        if (begin)
            binding->beginGesture();
        else
            binding->endGesture();
    }
}

void GraphHandle::endDrag()
{
    if (!dragging)
        return;

    dragging = false;
    setGesture (false);
    processor.sortParamPointers (false);
    movedInGroup = false;
    // Told last, with this handle's gesture closed; the graph then closes those of the other
    // selected handles.
    listener.handleDragEnded (*this);
}

juce::Rectangle<float> GraphHandle::dotArea (int inset) const
{
    return {(float)inset, (float)inset, (float)juce::jmax (0, getWidth() - 2 * inset),
            (float)juce::jmax (0, getHeight() - 2 * inset)};
}

void GraphHandle::drawDot (juce::Graphics& g, int inset, juce::Colour colour) const
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale == 1.0f)
    {
        // A picture of the dot's square alone, which the framework copies without clipping it further
        // wherever the repaint area takes in the whole dot: the same pixels as the dot drawn at its inset.
        const auto side = dotArea (inset);
        g.drawImageAt (dotPicture (colour, (int)side.getWidth(), (int)side.getHeight(), 0, scale), inset,
                       inset);
        return;
    }
    const auto picture = dotPicture (colour, getWidth(), getHeight(), inset, scale);
    // Only the dot's square: the picture is clear around it. A picture scaled on its way may smear a pixel
    // further.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (dotArea (inset).getSmallestIntegerContainer().expanded (1));
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

//==============================================================================
void GraphHandle::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    // One timer serves both directions, and hover decides which way the glow goes, so leaving
    // halfway fades from the value reached.
    startTimer (hoverFrameMs);
}

void GraphHandle::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    startTimer (hoverFrameMs);
}

void GraphHandle::timerCallback()
{
    if (hover)
    {
        glow = (float)(glow + (double)glowStep);
        if (glow >= glowRest)
            stopTimer();
    }
    else
    {
        glow = (float)(glow - (double)glowFadeStep);
        if (glow <= 0.0f)
        {
            stopTimer();
            glow = 0.0f;
        }
    }
    repaint();
}

void GraphHandle::parentSizeChanged()
{
    // The parameters stay the same when the parent is resized but the pixels they stand for don't,
    // so the values are sent again to place the handle.
    resendBindings();
}
