#include "graph/Graph.h"

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "graph/UiScale.h"

#include "BinaryData.h"

#include <cmath>

namespace
{
namespace id = ParameterIds;

// The inset is measured from the graph's right edge to the toolbar's left edge: 168 less the width
// of 138 leaves a gap of 30 pixels, the same as above it.
constexpr int toolbarRightInset = 168, toolbarTop = 30, toolbarWidth = 138, toolbarHeight = 30;
} // namespace

Graph::Graph (HalvexAudioProcessor& processorToEdit, juce::AudioProcessorValueTreeState& tree)
    : processor (processorToEdit), parameters (tree), toolbar (processorToEdit),
      backgroundPicture (BinaryData::ScreenBackground_png, BinaryData::ScreenBackground_pngSize,
                         [safeThis = juce::Component::SafePointer<Graph> (this)]
                         {
                             if (safeThis != nullptr)
                                 safeThis->showBackgroundIfDecoded();
                         }),
      outline (KeptStroke::Kind::joined, 0.0f),
      handleLinePicture (KeptStroke::Kind::separate, dashedLineWidth,
                         [this] (juce::Path& target, const KeptStroke::Piece& line)
                         { dashHandleLine (target, line); })
{
    changeGraph (true);
    setOpaque (true);
    setDefaultCurves();
    calculatePath();

    showBackgroundIfDecoded();
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    // Above every handle; a press on a handle under it goes to the handle, so no point hides beneath it.
    addAndMakeVisible (toolbar);
    toolbar.letsThrough = [this] (juce::Point<int> position) { return isHandleAt (position); };
    addChildComponent (readout);

    setPlayPos (0.0f);
    frames.setInterval (frameMs);
}

Graph::~Graph()
{
    for (auto& state : points)
        for (juce::Component* handle : {(juce::Component*)&state->node, (juce::Component*)&state->curve1,
                                        (juce::Component*)&state->curve2})
            handle->removeComponentListener (this);
}

void Graph::changeGraph (bool create)
{
    clearSelection();

    for (int slot = 0; slot < maximumPoints; ++slot)
    {
        if (create)
            points.push_back (std::make_unique<GraphState> (processor, *this, defaultHandleSize, slot == 0));

        auto& state = *points[(size_t)slot];
        juce::Component* handles[] = {&state.node, &state.curve1, &state.curve2};
        if (!create)
            for (auto* handle : handles)
                handle->removeComponentListener (this);

        const auto parameter = [this, slot] (const char* field)
        { return parameters.getParameter (id::point (slot, field)); };
        state.node.resetAttachments (parameter (id::pointNodeX), parameter (id::pointNodeY),
                                     parameter (id::pointEnabled));
        state.curve1.resetAttachments (parameter (id::pointCurve1X), parameter (id::pointCurve1Y),
                                       parameter (id::pointType), parameter (id::pointEnabled));
        state.curve2.resetAttachments (parameter (id::pointCurve2X), parameter (id::pointCurve2Y),
                                       parameter (id::pointType), parameter (id::pointEnabled));

        // A node lies above its curve handles, and later points above earlier ones.
        if (create)
            for (auto* handle : {(juce::Component*)&state.curve2, (juce::Component*)&state.curve1,
                                 (juce::Component*)&state.node})
                addAndMakeVisible (handle);

        state.node.sendInitialUpdates();
        state.curve1.sendInitialUpdates();
        state.curve2.sendInitialUpdates();

        for (auto* handle : handles)
            handle->addComponentListener (this);
    }

    setDefaultCurves();
}

void Graph::showBackgroundIfDecoded()
{
    // The constructor, the loader's callback and finishLoadingBackground can all come here; the
    // first valid picture stays and later calls do nothing.
    if (background != nullptr)
        return;

    if (const auto image = backgroundPicture.take(); image.isValid())
    {
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (image);
        background = std::move (drawable);
        renderBackground();
        repaint();
    }
}

void Graph::finishLoadingBackground()
{
    backgroundPicture.waitAndTake();
    showBackgroundIfDecoded();
}

//==============================================================================
void Graph::setUiScale (float scale)
{
    if (scale == uiScale)
        return;

    uiScale = scale;
    handleSize = UiScale::pixels (defaultHandleSize, scale);
    for (auto& state : points)
        state->setUiScale (scale);
    toolbar.setUiScale (scale);
    readout.setUiScale (scale);
    handleLinePicture.setPieceWidth (dashedLineWidth * scale);
    resized();
    repaint();
}

bool Graph::isHandleAt (juce::Point<int> position) const
{
    for (auto& state : points)
        for (const juce::Component* handle :
             {(const juce::Component*)&state->node, (const juce::Component*)&state->curve1,
              (const juce::Component*)&state->curve2})
            if (handle->isVisible() && handle->getBounds().contains (position))
                return true;
    return false;
}

//==============================================================================
void Graph::setGridSnapping (bool shouldSnapToGrid, bool shouldSnapCurves)
{
    gridSnap = shouldSnapToGrid;
    for (auto& state : points)
    {
        state->node.gridSnap = gridSnap;
        // Curve handles snap only when both switches are on: with the grid off and curves on, they
        // still move freely.
        state->curve1.snap = state->curve2.snap = gridSnap && shouldSnapCurves;
    }
    refreshToolbarButtons();
}

void Graph::setPencilMode (bool on)
{
    pencilMode = on;
    refreshToolbarButtons();
}

void Graph::setEraserMode (bool on)
{
    eraserMode = on;
    for (auto& state : points)
    {
        state->node.eraser = on;
        state->node.repaint();
    }
    refreshToolbarButtons();
}

void Graph::setShowToolbar (bool show)
{
    showToolbar = show;
    toolbar.setVisible (show);
}

void Graph::refreshToolbarButtons()
{
    toolbar.showSettings();
}

void Graph::setGrid (int divisionsX, int divisionsY)
{
    gridX = divisionsX;
    gridY = divisionsY;
    for (auto& state : points)
        for (GraphHandle* handle :
             {(GraphHandle*)&state->node, (GraphHandle*)&state->curve1, (GraphHandle*)&state->curve2})
            handle->setGrid (divisionsX, divisionsY);
    renderBackground();
    repaint();
}

void Graph::setHighlightColour (juce::Colour colour)
{
    // The path colour is handed back unchanged, as the visualiser takes both colours in one call.
    visualiser.setColours (colour, visualiser.getPathColour());
    for (auto& state : points)
    {
        state->node.colour = colour;
        state->node.repaint();
    }
    layerDirty = true;
    repaintNeeded = true;
}

bool Graph::setPlayPos (float position)
{
    if (!visualiser.setPlayPos (position) || !visualiser.isVisualiserOn())
        return false;

    // Only the outline's pixels within the strips around the old and the new playhead change colour.
    const auto strips = visualiser.getHighlightArea();
    auto swept = strips;
    swept.add (lastHighlight);
    repaintArea.add (outlineRows.within (swept, renderScale));
    lastHighlight = strips;
    return true;
}

bool Graph::updateHistory (LockFreeQueue* output, LockFreeQueue* input, bool visualiserOn)
{
    if (!visualiser.updateHistory (output, input, visualiserOn))
        return false;

    // A new row renews the columns played since the one before, between their old and new levels: only
    // there are the levels drawn again.
    const auto& areas = visualiser.getChangedAreas();
    if (!areas.has_value())
    {
        layerDirty = true;
        repaintNeeded = true;
        return true;
    }
    const auto pixels = layerBounds();
    for (const auto& area : *areas)
    {
        // A pixel more above and below where a picture at another density is drawn resampled.
        const auto inPixels =
            (area * renderScale).getSmallestIntegerContainer().expanded (0, 1).getIntersection (pixels);
        if (!inPixels.isEmpty())
            levelStrips.add (inPixels);
        repaintArea.add (
            area.getSmallestIntegerContainer().expanded (0, 1).getIntersection (getLocalBounds()));
    }
    return true;
}

//==============================================================================
juce::RectangleList<int> Graph::takeRepaintArea()
{
    // A full repaint replaces any gathered strips. Both marks are cleared as they are read, so a
    // change is reported once, and the first call returns the whole graph because repaintNeeded
    // starts out true.
    if (std::exchange (repaintNeeded, false))
        repaintArea = getLocalBounds();
    return std::exchange (repaintArea, {});
}

void Graph::wakeFrames()
{
    editedSinceFrame = true;
    frames.hurry (frameMs);
}

void Graph::parentHierarchyChanged()
{
    frames.windowChanged();
}

void Graph::runFrame()
{
    auto animating = false;
    for (auto& step : frameSteps)
        animating = step() || animating;
    update();
    for (const auto& area : takeRepaintArea())
        repaint (area);

    const auto edited = std::exchange (editedSinceFrame, false);
    auto interval = frames.getInterval();
    if (edited || animating)
    {
        interval = edited ? frameMs : animationFrameMs;
        quietFrames = 0;
    }
    else if (++quietFrames >= framesBeforeIdle)
    {
        interval = idleFrameMs;
    }
    frames.setInterval (interval);
}

void Graph::resized()
{
    visualiser.setGeometry (getWidth(), getHeight(), handleSize, uiScale);

    const auto width = (float)getWidth(), height = (float)getHeight();
    const auto edge = juce::Colour (0x00ffffff), line = juce::Colour (0x1affffff);
    const auto half = (float)handleSize / 2.0f;
    horizontalLineGradient = juce::ColourGradient (edge, 0.0f, 0.0f, edge, width, 0.0f, false);
    verticalLineGradient = juce::ColourGradient (edge, 0.0f, 0.0f, edge, 0.0f, height, false);
    if (width > 0.0f && height > 0.0f)
    {
        horizontalLineGradient.addColour (half / width, line);
        horizontalLineGradient.addColour ((width - half) / width, line);
        verticalLineGradient.addColour (half / height, line);
        verticalLineGradient.addColour ((height - half) / height, line);
    }
    renderBackground();

    const auto scaled = [this] (int length) { return UiScale::pixels (length, uiScale); };
    toolbar.placeInParent ({getWidth() - scaled (toolbarRightInset), scaled (toolbarTop)},
                           scaled (toolbarWidth), scaled (toolbarHeight));

    // The handles hear of the new size only after this; the path is built from where they will be.
    for (auto& state : points)
    {
        state->node.repositionComponent();
        state->curve1.repositionComponent();
        state->curve2.repositionComponent();
    }
    setDefaultCurves();
    calculatePath();
}

//==============================================================================
void Graph::componentChildrenChanged (juce::Component& component)
{
    if (dynamic_cast<GraphPoint*> (&component) != nullptr)
        curvesNeedResting = true;
    wakeFrames();
}

void Graph::componentVisibilityChanged (juce::Component& component)
{
    if (dynamic_cast<GraphPoint*> (&component) != nullptr)
        curvesNeedResting = true;
    wakeFrames();
}

void Graph::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // The resting places follow the nodes once per frame: a preset, an undo or a sort moves every node,
    // and placing every curve handle again for each of them would cost a hundred times the work.
    if (dynamic_cast<GraphPoint*> (&component) != nullptr)
        curvesNeedResting = true;
    wakeFrames();
}
