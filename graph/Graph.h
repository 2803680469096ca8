#pragma once

#include "graph/BackgroundPicture.h"
#include "graph/FramePacer.h"
#include "graph/GraphState.h"
#include "graph/GraphToolbar.h"
#include "graph/GraphVisualiser.h"
#include "graph/KeptStroke.h"
#include "graph/OutlineRows.h"
#include "graph/PositionReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class HalvexAudioProcessor;
class LockFreeQueue;

// The envelope editor: one node and two curve handles per point, bound to the point parameters, the path
// through them, the grid, the playhead and the levels of the last cycle. The parameters are the model:
// the graph draws what they hold and writes them when the user edits. Each frame it carries out pending
// deletions and rebuilds the path, and repaints only what visibly changed.
//
// Every frame of the window is dispatched from one place, the graph's frames (runFrame, paced by `frames`,
// on the window's refresh while on screen): it runs the frame steps (the window's hand-over of the playhead
// and levels, and any other animation), then the graph's own step, then repaints what they reported. Its pace
// follows what moves: frameMs while the user edits, animationFrameMs while only playback or an animation
// moves, and once nothing has moved for a while, a look every idleFrameMs for a change that nothing
// announced.
class Graph : public juce::Component,
              public juce::ComponentListener,
              public juce::DragAndDropTarget,
              public juce::FileDragAndDropTarget,
              public HandleDragListener
{
public:
    Graph (HalvexAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree);
    ~Graph() override;

    static constexpr int maximumPoints = 100;
    // A handle's side at the default window size; getHandleSize() is the side at the current scale.
    static constexpr int defaultHandleSize = 28;
    static constexpr int frameMs = 16;
    static constexpr int animationFrameMs = 33;
    static constexpr int idleFrameMs = 100;
    // Frames with nothing moving before the pace drops to idleFrameMs.
    static constexpr int framesBeforeIdle = 8;

    // Work done at the start of every frame. It returns whether it moved something (and so repainted the
    // area it changed, through repaint() or the calls below): the frames keep the animation pace while any
    // step does. An animation that starts outside a frame (on a click, say) calls wakeFrames().
    using FrameStep = std::function<bool()>;
    void addFrameStep (FrameStep step) { frameSteps.push_back (std::move (step)); }
    // Brings the frames back to the editing pace at once, for a change made outside a frame.
    void wakeFrames();
    int getFrameInterval() const { return frames.getInterval(); }

    // The window's scale (1 at its default size): the handles, the toolbar, the readout and every line the
    // graph draws take their sizes from it. Lays the graph out again when it changes.
    void setUiScale (float scale);
    float getUiScale() const { return uiScale; }
    int getHandleSize() const { return handleSize; }

    // Binds every slot's handles to its parameters; `create` builds the handles first.
    void changeGraph (bool create);
    // Moves the control points a straight segment does not use to the middle of their segment.
    void setDefaultCurves();
    // Rebuilds the envelope path and the curve-handle lines from the handles.
    void calculatePath();
    // The frame step: selection flags, pending deletions, the path.
    void update();

    // Inserts a point centred on a graph position; returns its slot, or -1 when every slot is taken.
    int createPoint (juce::Point<int> position);

    // Whole-envelope rewrites, each one undo step: the envelope twice per cycle, its first half stretched
    // over the cycle, or a single flat point. An envelope whose two copies would not fit in the points is
    // not repeated: it stays as it is, with no undo step, and the graph tells the user why.
    void halveGraph();
    void doubleGraph();
    void clearGraph();

    // Merges an envelope into the drop region, mirrored in time or level when asked: one undo step.
    void mergeDroppedEnvelope (const std::vector<PointValues>& envelope, bool invertX, bool invertY);
    // Replaces the whole envelope: one undo step.
    void replaceEnvelope (const std::vector<PointValues>& envelope);
    // The drop region for a mouse position, in grid columns and pixels.
    void updateDropRegion (juce::Point<int> mouse);
    int getDropStartColumn() const { return dropStartColumn; }
    int getDropLength() const { return dropLength; }
    juce::Rectangle<int> getDropRectangle() const { return dropRectangle; }

    // How the graph tells the user something, in a title and a message; the window that holds it decides
    // where that shows. Without one the graph tells no one.
    using MessageHandler = std::function<void (const juce::String& title, const juce::String& message)>;
    void setMessageHandler (MessageHandler handler) { showMessage = std::move (handler); }

    // Tools.
    void setGridSnapping (bool gridSnap, bool curveSnap);
    void setPencilMode (bool on);
    void setEraserMode (bool on);
    void setShowToolbar (bool show);
    void setGrid (int divisionsX, int divisionsY);
    void setHighlightColour (juce::Colour colour);

    // Forgets the rubber-band selection; done whenever points move between slots.
    void clearSelection();

    // The playhead and levels, fed by the editor's frame step. Each returns whether something visible
    // changed.
    bool setPlayPos (float position);
    bool updateHistory (LockFreeQueue* output, LockFreeQueue* input, bool visualiser);

    GraphState& getPoint (int slot) { return *points[(size_t)slot]; }
    int getNumPoints() const { return (int)points.size(); }
    GraphToolbar& getToolbar() { return toolbar; }
    const juce::Path& getPath() const { return path; }
    const std::vector<GraphPoint*>& getSelectedPoints() const { return selectedPoints; }
    const std::vector<CurvePoint*>& getSelectedCurves() const { return selectedCurves; }
    bool isPencilMode() const { return pencilMode; }
    bool isEraserMode() const { return eraserMode; }
    bool isGridSnapOn() const { return gridSnap; }
    int getGridX() const { return gridX; }
    int getGridY() const { return gridY; }
    const GraphVisualiser& getVisualiser() const { return visualiser; }
    const PositionReadout& getReadout() const { return readout; }
    // The background picture arrives a moment after the graph opens; painting off screen waits for it.
    void finishLoadingBackground();
    bool hasBackground() const { return background != nullptr; }

    // Whether the layer and the outline are kept composed in one picture where they can be (on by default):
    // off, every paint draws them one over the other through the framework, as at other pixel densities.
    void setKeepsComposedPicture (bool keep) { keepsComposedPicture = keep; }

    // What changed visibly since the last call, in graph pixels: each frame repaints only that.
    juce::RectangleList<int> takeRepaintArea();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void componentChildrenChanged (juce::Component& component) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void handleDragStarted (GraphHandle& handle) override;
    void handleDragged (GraphHandle& handle) override;
    void handleDragEnded (GraphHandle& handle) override;

    void parentHierarchyChanged() override;

private:
    void runFrame();

    // Part of update: the handles' selected flags follow the selection vectors.
    void syncSelectionFlags();
    // Writes the records into slots 0.. and empties every slot after them.
    void writeAllSlots (const std::vector<PointValues>& records);
    std::vector<PointValues> placeInDropRegion (const std::vector<PointValues>& envelope, bool invertX,
                                                bool invertY);
    void hideDropRegion();
    // Part of update: deletes the requested points and packs the rest into the lowest slots.
    void deleteRequestedPoints();
    void selectWithin (juce::Rectangle<float> area);
    // Moves every selected handle but the dragged one by the dragged one's offset.
    void moveSelection (GraphHandle& dragged);
    void forEachSelected (const std::function<void (GraphHandle&)>& action);
    void addSegment (juce::Path& target, int slot, juce::Point<float> to);
    // Repaints where the outline or the handle lines may have changed, or everything without `spans`.
    void repaintSpans (const std::optional<std::vector<juce::Range<float>>>& spans);
    // A handle line as drawn: dashed from its own start, one pixel wide before it is stroked.
    void dashHandleLine (juce::Path& target, const KeptStroke::Piece& line) const;
    static constexpr float dashedLineWidth = 1.0f;
    juce::PathStrokeType handleLineStroke() const;
    void refreshToolbarButtons();
    void renderBackground();
    void renderLevels();
    // Everywhere, or right only within a span of graph x.
    void paintLevels (juce::Graphics& g, std::optional<juce::Range<float>> span = std::nullopt) const;
    void composeLayer (juce::Rectangle<int> area);
    void colourHighlight (const juce::RectangleList<int>& strips);
    // Brings the kept picture of the layer under the outline up to date in the given pixels; where neither
    // the layer nor the outline changed (`recolourOnly`), in the outline's own pixels alone.
    void composeScreen (const juce::RectangleList<int>& area, const juce::RectangleList<int>& highlighted,
                        bool recolourOnly);
    // The kept picture of layer and outline, where the paint's clip reaches.
    void drawScreenWithinClip (juce::Graphics& g) const;
    static constexpr int screenBandWidth = 32;
    juce::Rectangle<int> layerBounds() const;
    juce::Image makeLayer (juce::Image::PixelFormat format) const;
    void showReadout (GraphHandle& handle);
    void showBackgroundIfDecoded();

    juce::Point<float> centreOf (const juce::Component& component) const;
    // Whether a shown handle covers a graph position.
    bool isHandleAt (juce::Point<int> position) const;
    juce::Point<float> wrapPoint() const;

    HalvexAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    GraphToolbar toolbar;
    std::vector<std::unique_ptr<GraphState>> points;

    float uiScale = 1.0f;
    int handleSize = defaultHandleSize;

    int gridX = 16, gridY = 16;
    bool gridSnap = false, showToolbar = false, pencilMode = false, eraserMode = false;

    juce::Point<float> mouseDownPosition;
    juce::Rectangle<float> selectionRectangle;
    bool showSelection = false;
    int newPointIndex = -1;
    bool draggingNewPoint = false;

    std::vector<GraphPoint*> selectedPoints;
    std::vector<CurvePoint*> selectedCurves;

    juce::Path path, nextPath;
    // The path's segments and the curve-handle lines, kept to tell what a frame changed.
    std::vector<KeptStroke::Piece> segments, nextSegments, handleLines, nextHandleLines;

    GraphVisualiser visualiser;
    juce::ColourGradient verticalLineGradient, horizontalLineGradient;
    BackgroundPicture backgroundPicture;
    std::unique_ptr<juce::Drawable> background;
    // The picture in layers kept from frame to frame: the background and grid (redrawn for a new size or
    // grid), the levels over it (redrawn when they change), the dashed handle lines on those, and the
    // envelope's outline, through which each frame pours the playhead colours. The handle lines and the
    // outline are drawn again only where the handles moved.
    juce::Image backdrop, levels, layer, highlight;
    // At the screen's own pixel density, with neither a drop region nor a selection showing: the layer with
    // the outline over it in its colours, as the screen shows it; and the playhead strips it was composed
    // with, where the colours must change back once the playhead moves on.
    juce::Image screen;
    juce::RectangleList<int> composedHighlight;
    // Per column of the rectangle being composed, kept from frame to frame: its playhead colour, and
    // 0xff where that shows there.
    std::vector<juce::PixelARGB> composedColours;
    std::vector<juce::uint8> composedHighlights;
    bool keepsComposedPicture = true;
    KeptStroke outline, handleLinePicture;
    OutlineRows outlineRows;
    float renderScale = 1.0f;
    bool layerDirty = true;
    // Strips of the levels (in their pixels) that new rows renewed since the last paint.
    juce::RectangleList<int> levelStrips;
    juce::RectangleList<int> lastHighlight, repaintArea;

    juce::Rectangle<int> dropRectangle;
    int dropStartColumn = 0, dropLength = 0;

    PositionReadout readout;
    MessageHandler showMessage;
    bool repaintNeeded = true;
    bool curvesNeedResting = true;

    std::vector<FrameStep> frameSteps;
    // Whether the user changed something since the last frame; how many frames in a row nothing moved.
    bool editedSinceFrame = true;
    int quietFrames = 0;
    // Last, so that no frame runs while the members above are taken down.
    FramePacer frames{*this, [this] { runFrame(); }};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};
