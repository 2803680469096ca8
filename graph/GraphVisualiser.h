#pragma once

#include "engine/LockFreeQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

// The part of the graph that shows playback: the playhead colouring of the envelope path and one cycle of
// output and input levels under it. The graph forwards its size, colours, the play position and the level
// queues here and calls the two drawing functions from its paint. Message thread only.
class GraphVisualiser
{
public:
    GraphVisualiser();

    // Both rebuild the playhead gradient (and the level paths when they exist) at once, so the gradient
    // always matches the current play position, colours and size.
    void setColours (juce::Colour highlight, juce::Colour path);
    // `scale` is the window's (1 at its default size), which the strokes and corners follow.
    void setGeometry (int width, int height, int handleSize, float scale = 1.0f);

    // Clamps to 0..1 (NaN and negatives are 0). Returns whether the playhead gradient changed, so a stopped
    // host does not cost a repaint every frame.
    bool setPlayPos (float position);

    // Takes the new level rows from the queues while the visualiser is on; with it off nothing is read.
    // When it starts reading (the first call with the visualiser on, or the first after it was off) the
    // queues may still hold rows from before: those and the history shown are dropped, so the view starts
    // empty and fills with the rows the audio thread hands over from now on.
    // Returns true when something visible changed: new levels, the first build, or the switch itself.
    bool updateHistory (LockFreeQueue* output, LockFreeQueue* input, bool visualiser);
    // Where the drawn levels changed at the last updateHistory that said so, in graph units: a row from the
    // audio thread renews only the columns played since the one before, and of those only the rows between
    // the old and the new levels (above both only the background shows, below both the same fills); nothing
    // when everything may have: the first levels, the switch, a new size.
    const std::optional<std::vector<juce::Rectangle<float>>>& getChangedAreas() const { return changedAreas; }

    void drawLevels (juce::Graphics& g) const;
    // The same pixels as drawLevels within the span of graph x (the levels are not drawn right beyond it),
    // from the columns that reach into it alone: a new row renews a few dozen of the 256 columns, and
    // stroking every column for each would cost most of a playing frame.
    void drawLevelsWithin (juce::Graphics& g, juce::Range<float> span) const;
    void strokePath (juce::Graphics& g, const juce::Path& path) const;
    // Where the path's colour differs from the plain path colour: full-height strips around the playhead
    // and its tail (empty with the visualiser off).
    juce::RectangleList<int> getHighlightArea() const;

    // How the envelope's path is stroked.
    juce::PathStrokeType pathStroke() const;
    // The fill strokePath uses: the playhead gradient with the visualiser on, the plain path colour off.
    void applyPathFill (juce::Graphics& g) const;

    float getPlayPosition() const { return playPosition; }
    bool isVisualiserOn() const { return visualiserOn; }
    const juce::ColourGradient& getPlayheadGradient() const { return playheadGradient; }
    juce::Colour getHighlightColour() const { return highlightColour; }
    juce::Colour getPathColour() const { return pathColour; }

    // The level drawn at column 0..255 of the cycle, and the output level's outline as drawn.
    float getDrawnOutputLevel (int column) const;
    float getDrawnInputLevel (int column) const;
    const juce::Path& getOutputLine() const
    {
        buildLevelPathsIfStale();
        return outputLine;
    }

    // Four rows of the feed; only the newest row is drawn.
    static constexpr int historyLength = 1024;
    static constexpr int drawnColumns = 256;
    static constexpr float tailLength = 0.2f;
    static constexpr float leadLength = 0.01f;

private:
    void rebuildPlayheadGradient();
    // The whole level paths are wanted only to draw every level at once, after a new size or a switch;
    // a row that renews a few columns has those drawn on their own. They are built when next wanted.
    void rebuildLevelPaths();
    void buildLevelPathsIfStale() const;
    void buildLevelPath (const juce::Array<float>& history, int writeIndex, juce::Path& fill,
                         juce::Path& line) const;
    // The level outline through the points of columns first..last (the last column's level runs on to
    // point drawnColumns), before its corners are rounded.
    void addLevelPoints (juce::Path& target, const juce::Array<float>& history, int writeIndex, int first,
                         int last) const;
    void paintLevels (juce::Graphics& g, const juce::Path& inputLevelLine, const juce::Path& inputLevelFill,
                      const juce::Path& outputLevelLine, const juce::Path& outputLevelFill) const;
    float drawnLevel (const juce::Array<float>& history, int writeIndex, int column) const;
    void findChangedSpans (const std::vector<float>& outputBefore, const std::vector<float>& inputBefore);

    float playPosition = 0.0f;
    juce::Colour highlightColour{juce::Colours::dimgrey};
    juce::Colour pathColour{0xff505050};
    juce::ColourGradient lookupGradient, playheadGradient;

    int width = 0, height = 0, handleSize = 28;
    float uiScale = 1.0f;
    juce::AffineTransform levelToGraph;

    juce::Array<float> outputHistory, inputHistory;
    int outputWriteIndex = 0, inputWriteIndex = 0;
    bool visualiserOn = true;
    bool reading = false;
    bool historyBuilt = false;

    std::optional<std::vector<juce::Rectangle<float>>> changedAreas;
    std::vector<float> outputBefore, inputBefore;

    mutable bool levelPathsStale = false;
    mutable juce::Path unrounded;
    mutable juce::Path outputFill, inputFill, outputLine, inputLine;
};
