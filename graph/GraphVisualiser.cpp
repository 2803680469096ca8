#include "graph/GraphVisualiser.h"

#include <cmath>
#include <utility>

namespace
{
constexpr float levelCornerRadius = 10.0f;
constexpr float levelStrokeThickness = 2.0f;
constexpr float envelopeStrokeThickness = 4.0f;
constexpr juce::uint8 inputLevelAlpha = 0x13;
constexpr juce::uint8 outputLevelAlpha = 0x26;
// A column's level moves the rounded corners of the two columns on either side of it.
constexpr int cornerColumns = 2;
// Beyond those corners, the level line's stroke and the edges' smoothing.
constexpr float levelReach = levelStrokeThickness + 2.0f;
} // namespace

GraphVisualiser::GraphVisualiser()
{
    outputHistory.insertMultiple (0, 0.0f, historyLength);
    inputHistory.insertMultiple (0, 0.0f, historyLength);
    // One level path is drawnColumns + 1 points of three floats each; clear() keeps this storage.
    unrounded.preallocateSpace (3 * (drawnColumns + 1));
    outputBefore.resize (drawnColumns);
    inputBefore.resize (drawnColumns);
    setColours (highlightColour, pathColour);
    setGeometry (width, height, handleSize);
}

void GraphVisualiser::setColours (juce::Colour highlight, juce::Colour path)
{
    highlightColour = highlight;
    pathColour = path;
    // Only used to mix the two colours for the playhead gradient's end colour.
    lookupGradient = juce::ColourGradient (pathColour, 0.0f, 0.0f, highlightColour, 100.0f, 0.0f, false);
    rebuildPlayheadGradient();
}

void GraphVisualiser::setGeometry (int newWidth, int newHeight, int newHandleSize, float scale)
{
    width = newWidth;
    height = newHeight;
    handleSize = newHandleSize;
    uiScale = scale;

    // Column 0 and column 256 sit on the outermost node centres. Level 0 lies a level line's width below
    // the lowest node centre line, inside the strip that drawLevels clips away, so silence leaves no trace;
    // level 1 lies half that above the highest centre line.
    const auto half = (float)handleSize * 0.5f;
    const auto silentY = (float)height - half + levelStrokeThickness * uiScale;
    using Point = juce::Point<float>;
    levelToGraph = juce::AffineTransform::fromTargetPoints (
        Point (0.0f, 0.0f), Point (half, silentY), Point ((float)drawnColumns, 0.0f),
        Point ((float)width - half, silentY), Point (0.0f, 1.0f),
        Point (half, half - levelStrokeThickness * 0.5f * uiScale));

    rebuildPlayheadGradient();
    if (historyBuilt)
        rebuildLevelPaths();
}

bool GraphVisualiser::setPlayPos (float position)
{
    const auto clamped = position > 0.0f ? juce::jmin (position, 1.0f) : 0.0f;
    // The gradient is rebuilt whenever colours or size change, so an equal position means an equal gradient.
    if (clamped == playPosition)
        return false;

    playPosition = clamped;
    rebuildPlayheadGradient();
    return true;
}

void GraphVisualiser::rebuildPlayheadGradient()
{
    // The tail behind the playhead wraps round to the right end of the path; the colour it has reached
    // there is the colour at both ends.
    auto endColour = pathColour;
    if (playPosition < tailLength)
    {
        const auto mix = 1.0 - (double)playPosition / (double)tailLength;
        if (mix > 0.0)
            endColour = lookupGradient.getColourAtPosition (mix);
    }

    const auto half = (float)handleSize * 0.5f;
    juce::ColourGradient gradient (endColour, half, 0.0f, endColour, (float)width - half, 0.0f, false);

    auto tailStart = playPosition - tailLength;
    if (tailStart < 0.0f)
        tailStart += 1.0f;
    auto leadEnd = playPosition + leadLength;
    if (leadEnd > 1.0f)
        leadEnd -= 1.0f;

    // A stop at 0 replaces the end colour there; a play position of 0 so shows the highlight at the left.
    gradient.addColour (tailStart, pathColour);
    gradient.addColour (leadEnd, pathColour);
    gradient.addColour (playPosition, highlightColour);
    playheadGradient = std::move (gradient);
}

bool GraphVisualiser::updateHistory (LockFreeQueue* output, LockFreeQueue* input, bool visualiser)
{
    const auto switched = visualiser != visualiserOn;
    visualiserOn = visualiser;

    const auto startsReading = visualiser && !reading;
    if (startsReading)
    {
        for (auto* queue : {output, input})
            if (queue != nullptr)
                queue->discardReady();
        outputHistory.fill (0.0f);
        inputHistory.fill (0.0f);
        rebuildLevelPaths();
    }
    reading = visualiser;

    const auto ready = output != nullptr ? output->getNumReady() : 0;
    // With the visualiser off the queues are left alone; the audio side hands over no rows then.
    if ((ready == 0 && historyBuilt) || !visualiser)
    {
        changedAreas.reset();
        return switched || startsReading;
    }

    const auto onlyNewRows = historyBuilt && !switched && !startsReading;
    for (int column = 0; column < drawnColumns; ++column)
    {
        outputBefore[(size_t)column] = drawnLevel (outputHistory, outputWriteIndex, column);
        inputBefore[(size_t)column] = drawnLevel (inputHistory, inputWriteIndex, column);
    }

    if (output != nullptr)
        outputWriteIndex = (outputWriteIndex + output->writeToArray (&outputHistory, outputWriteIndex)) %
                           outputHistory.size();
    if (input != nullptr)
        inputWriteIndex =
            (inputWriteIndex + input->writeToArray (&inputHistory, inputWriteIndex)) % inputHistory.size();

    rebuildLevelPaths();
    if (onlyNewRows)
        findChangedSpans (outputBefore, inputBefore);
    else
        changedAreas.reset();
    return true;
}

void GraphVisualiser::findChangedSpans (const std::vector<float>& outputWas,
                                        const std::vector<float>& inputWas)
{
    std::vector<juce::Rectangle<float>> areas;
    const auto xOf = [this] (int column)
    {
        auto x = (float)juce::jlimit (0, drawnColumns, column), y = 0.0f;
        levelToGraph.transformPoint (x, y);
        return x;
    };
    const auto yOf = [this] (float level)
    {
        auto x = 0.0f, y = level;
        levelToGraph.transformPoint (x, y);
        return y;
    };
    // The levels, old and new, of every column whose corners the renewed ones move, bound the rows that
    // change; the rounded outline stays within them, its stroke, mitred joints and smoothing reach beyond.
    const auto rowsOf = [&] (int first, int last)
    {
        auto low = 1.0f, high = 0.0f;
        for (auto c = juce::jmax (0, first); c <= juce::jmin (drawnColumns - 1, last); ++c)
            for (const auto level : {drawnLevel (outputHistory, outputWriteIndex, c), outputWas[(size_t)c],
                                     drawnLevel (inputHistory, inputWriteIndex, c), inputWas[(size_t)c]})
            {
                low = juce::jmin (low, level);
                high = juce::jmax (high, level);
            }
        const auto reach = 4.0f * levelStrokeThickness * uiScale + 2.0f;
        return juce::Range<float> (yOf (juce::jmax (low, high)) - reach, yOf (low) + reach);
    };
    for (int column = 0; column < drawnColumns;)
    {
        const auto differs = [&] (int c)
        {
            return drawnLevel (outputHistory, outputWriteIndex, c) != outputWas[(size_t)c] ||
                   drawnLevel (inputHistory, inputWriteIndex, c) != inputWas[(size_t)c];
        };
        if (!differs (column))
        {
            ++column;
            continue;
        }
        auto end = column + 1;
        while (end < drawnColumns && differs (end))
            ++end;
        // The last column's level runs on to the right end.
        const auto right = end == drawnColumns ? drawnColumns : end + cornerColumns;
        const juce::Range<float> span (xOf (column - cornerColumns) - levelReach, xOf (right) + levelReach);
        const auto rows = rowsOf (column - cornerColumns - 1, right + 1);
        const juce::Rectangle<float> area (span.getStart(), rows.getStart(), span.getLength(),
                                           rows.getLength());
        if (!areas.empty() && span.getStart() <= areas.back().getRight())
            areas.back() = areas.back().getUnion (area);
        else
            areas.push_back (area);
        column = end;
    }
    changedAreas = std::move (areas);
}

void GraphVisualiser::rebuildLevelPaths()
{
    levelPathsStale = true;
    historyBuilt = true;
}

void GraphVisualiser::buildLevelPathsIfStale() const
{
    if (!std::exchange (levelPathsStale, false))
        return;
    buildLevelPath (outputHistory, outputWriteIndex, outputFill, outputLine);
    buildLevelPath (inputHistory, inputWriteIndex, inputFill, inputLine);
}

float GraphVisualiser::drawnLevel (const juce::Array<float>& history, int writeIndex, int column) const
{
    // The feed delivers whole rows in column order, so the newest drawnColumns values are the newest row.
    auto first = writeIndex - drawnColumns;
    if (first < 0)
        first += history.size();
    return history[(first + column) % history.size()];
}

void GraphVisualiser::addLevelPoints (juce::Path& target, const juce::Array<float>& history, int writeIndex,
                                      int first, int last) const
{
    // The last column spans to the right node centre.
    const auto level = [&] (int point)
    { return drawnLevel (history, writeIndex, juce::jmin (point, drawnColumns - 1)); };
    target.startNewSubPath ((float)first, level (first));
    for (int point = first + 1; point <= last; ++point)
        target.lineTo ((float)point, level (point));
    target.applyTransform (levelToGraph);
}

void GraphVisualiser::buildLevelPath (const juce::Array<float>& history, int writeIndex, juce::Path& fill,
                                      juce::Path& line) const
{
    unrounded.clear();
    addLevelPoints (unrounded, history, writeIndex, 0, drawnColumns);

    auto rounded = unrounded.createPathWithRoundedCorners (levelCornerRadius * uiScale);
    line.clear();
    line.addPath (rounded);

    const auto half = (float)handleSize * 0.5f;
    fill.swapWithPath (rounded);
    fill.lineTo ((float)width - half, (float)height - half);
    fill.lineTo (half, (float)height - half);
    fill.closeSubPath();
}

float GraphVisualiser::getDrawnOutputLevel (int column) const
{
    return drawnLevel (outputHistory, outputWriteIndex, column);
}

float GraphVisualiser::getDrawnInputLevel (int column) const
{
    return drawnLevel (inputHistory, inputWriteIndex, column);
}

void GraphVisualiser::drawLevels (juce::Graphics& g) const
{
    buildLevelPathsIfStale();
    paintLevels (g, inputLine, inputFill, outputLine, outputFill);
}

void GraphVisualiser::drawLevelsWithin (juce::Graphics& g, juce::Range<float> span) const
{
    const auto half = (float)handleSize * 0.5f;
    const auto columnWidth = ((float)width - 2.0f * half) / (float)drawnColumns;
    if (!visualiserOn || !historyBuilt || columnWidth <= 0.0f)
        return;

    // Pixels within reach of the stroke's mitred joints and smoothing, and of the first and last column
    // kept, whose corners a partial outline leaves unrounded and whose ends it caps, lie outside the span.
    const auto reach =
        (3.0f * levelStrokeThickness * uiScale + 2.0f) / columnWidth + (float)cornerColumns + 1.0f;
    const auto first = juce::jmax (0, (int)std::floor ((span.getStart() - half) / columnWidth - reach));
    const auto last =
        juce::jmin (drawnColumns, (int)std::ceil ((span.getEnd() - half) / columnWidth + reach));
    if (first == 0 && last == drawnColumns)
    {
        drawLevels (g);
        return;
    }
    if (last <= first)
        return;

    const auto radius = levelCornerRadius * uiScale;
    const auto bottom = (float)height - half;
    juce::Path lines[2], fills[2];
    const juce::Array<float>* histories[] = {&inputHistory, &outputHistory};
    const int writeIndices[] = {inputWriteIndex, outputWriteIndex};
    for (int i = 0; i < 2; ++i)
    {
        juce::Path points;
        addLevelPoints (points, *histories[i], writeIndices[i], first, last);
        lines[i] = points.createPathWithRoundedCorners (radius);
        fills[i] = lines[i];
        auto right = (float)last, left = (float)first, y = 0.0f;
        levelToGraph.transformPoint (right, y);
        y = 0.0f;
        levelToGraph.transformPoint (left, y);
        fills[i].lineTo (right, bottom);
        fills[i].lineTo (left, bottom);
        fills[i].closeSubPath();
    }
    paintLevels (g, lines[0], fills[0], lines[1], fills[1]);
}

void GraphVisualiser::paintLevels (juce::Graphics& g, const juce::Path& inputLevelLine,
                                   const juce::Path& inputLevelFill, const juce::Path& outputLevelLine,
                                   const juce::Path& outputLevelFill) const
{
    if (!visualiserOn)
        return;

    const juce::Graphics::ScopedSaveState savedState (g);
    // Nothing is drawn below the lowest node centre line.
    const auto half = (float)handleSize * 0.5f;
    g.excludeClipRegion ({0, (int)((float)height - half), width, (int)half});
    if (g.isClipEmpty())
        return;

    const juce::PathStrokeType stroke (levelStrokeThickness * uiScale, juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::butt);
    const auto drawLevel = [&g, &stroke] (const juce::Path& line, const juce::Path& fill, juce::Colour colour)
    {
        g.setColour (colour);
        if (!line.isEmpty())
            g.strokePath (line, stroke);
        if (!fill.isEmpty())
            g.fillPath (fill);
    };

    drawLevel (inputLevelLine, inputLevelFill, juce::Colours::white.withAlpha (inputLevelAlpha));
    drawLevel (outputLevelLine, outputLevelFill, highlightColour.withAlpha (outputLevelAlpha));
}

juce::RectangleList<int> GraphVisualiser::getHighlightArea() const
{
    juce::RectangleList<int> area;
    if (!visualiserOn || width <= 0 || height <= 0)
        return area;

    // A couple of pixels round each strip for the edges' smoothing.
    constexpr int margin = 2;
    const auto half = (float)handleSize * 0.5f;
    const auto toX = [this, half] (float position) { return half + position * ((float)width - 2.0f * half); };
    const auto addStrip = [&] (float from, float to)
    {
        const auto left = juce::jmax (0, (int)std::floor (from) - margin);
        const auto right = juce::jmin (width, (int)std::ceil (to) + margin);
        if (right > left)
            area.add ({left, 0, right - left, height});
    };

    const auto start = playPosition - tailLength, end = playPosition + leadLength;
    // Beyond the outermost node centres the path takes the colour at the ends, which the wrapped tail
    // or lead may have reached.
    if (start < 0.0f)
    {
        addStrip (toX (start + 1.0f), (float)width);
        addStrip (0.0f, toX (end));
    }
    else if (end > 1.0f)
    {
        addStrip (toX (start), (float)width);
        addStrip (0.0f, toX (end - 1.0f));
    }
    else
    {
        addStrip (toX (start), toX (end));
    }
    return area;
}

juce::PathStrokeType GraphVisualiser::pathStroke() const
{
    return {envelopeStrokeThickness * uiScale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}

void GraphVisualiser::applyPathFill (juce::Graphics& g) const
{
    if (visualiserOn)
        g.setGradientFill (playheadGradient);
    else
        g.setColour (pathColour);
}

void GraphVisualiser::strokePath (juce::Graphics& g, const juce::Path& path) const
{
    applyPathFill (g);

    g.strokePath (path, pathStroke());
}
