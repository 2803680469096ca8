#include "graph/Graph.h"

#include "engine/PluginProcessor.h"
#include "graph/EnvelopeDocument.h"
#include "state/ExternalText.h"
#include "state/VarkelPresets.h"

// Envelopes dropped onto the graph: dragged inside the plug-in's window ("Draggable" sources carrying the
// document in their properties) or as files from the desktop. The drop region follows the mouse: its start
// is the grid column under it, its length grows with the mouse's height above the lowest grid line.

namespace
{
const juce::String dragDescription{"Draggable"};
const juce::String binarySource{"binary"};
constexpr const char* presetExtension = ".tvrn2preset";

bool isPresetFile (const juce::File& file)
{
    return file.hasFileExtension (presetExtension);
}

bool isEnvelopeFile (const juce::File& file)
{
    return file.hasFileExtension (EnvelopeDocument::fileExtension) || file.hasFileExtension (".xml");
}

// The envelope a drag source carries, if it can be read.
std::optional<std::vector<PointValues>> envelopeOf (const juce::Component* source)
{
    // The drag holds its source weakly, so a component deleted during the drag arrives here as
    // null.
    if (source == nullptr)
        return std::nullopt;

    const auto& properties = source->getProperties();
    const auto filePath = properties["FilePath"].toString();
    // "FilePath" holds either a path or the word "binary", which says that the document itself is
    // in the "Binary" property. That property gives a null block when it holds no binary data.
    if (filePath == binarySource)
    {
        const auto* block = properties["Binary"].getBinaryData();
        if (block == nullptr)
            return std::nullopt;
        return EnvelopeDocument::parse (ExternalText::decode (block->getData(), block->getSize()));
    }
    return EnvelopeDocument::readPath (filePath);
}
} // namespace

//==============================================================================
void Graph::updateDropRegion (juce::Point<int> mouse)
{
    // Without columns there is no step to divide by, and the last region stays.
    if (gridX <= 0)
        return;

    const auto width = getWidth(), height = getHeight();
    const auto half = handleSize / 2;
    const auto stepX = (double)(width - handleSize) / gridX;
    // The height is split by the number of columns, not rows, because it picks a length in
    // columns. In a graph of 508 by 348 with 16 columns the steps are 30 and 20 pixels: a mouse at
    // x 110 and 120 above the bottom gives start column 3 and length 6, so a rectangle from x 104,
    // 180 wide.
    const auto stepY = (double)(height - handleSize) / gridX;

    // Both are set on every move, so a mouse near the left or bottom edge still gives a column.
    dropStartColumn = 0;
    dropLength = 1;
    for (int i = 0; i < gridX; ++i)
    {
        if (mouse.x > half + i * stepX)
            dropStartColumn = i;
        if (height - mouse.y > half + i * stepY)
            dropLength = i + 1;
    }

    const auto previous = dropRectangle;
    dropRectangle = {(int)(half + dropStartColumn * stepX), half, (int)(dropLength * stepX),
                     height - handleSize};
    // Most moves stay within one grid cell and give the same rectangle, which needs no repaint.
    if (dropRectangle != previous)
        repaintNeeded = true;
}

void Graph::hideDropRegion()
{
    if (dropRectangle.getWidth() != 0)
        repaintNeeded = true;
    // A width of 0 means that no region is shown. The start column and length keep their values.
    dropRectangle.setWidth (0);
}

bool Graph::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == dragDescription;
}

void Graph::itemDragMove (const SourceDetails& details)
{
    wakeFrames();
    updateDropRegion (details.localPosition);
}

void Graph::itemDragExit (const SourceDetails&)
{
    wakeFrames();
    hideDropRegion();
}

void Graph::itemDropped (const SourceDetails& details)
{
    wakeFrames();
    updateDropRegion (details.localPosition);
    if (const auto envelope = envelopeOf (details.sourceComponent.get()))
    {
        const auto& carried = details.sourceComponent->getProperties();
        mergeDroppedEnvelope (*envelope, (bool)carried["InvertX"], (bool)carried["InvertY"]);
    }
    hideDropRegion();
}

//==============================================================================
bool Graph::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Exactly one file is accepted, which is what lets the other file callbacks read files[0]
    // without checking.
    if (files.size() != 1)
        return false;
    const juce::File file (files[0]);
    return isPresetFile (file) || isEnvelopeFile (file);
}

void Graph::fileDragMove (const juce::StringArray& files, int x, int y)
{
    wakeFrames();
    if (isEnvelopeFile (juce::File (files[0])))
        updateDropRegion ({x, y});
}

void Graph::fileDragExit (const juce::StringArray&)
{
    wakeFrames();
    hideDropRegion();
}

void Graph::filesDropped (const juce::StringArray& files, int x, int y)
{
    wakeFrames();
    const juce::File file (files[0]);
    hideDropRegion();
    if (isPresetFile (file))
    {
        processor.presetManager->loadPresetFile (file);
        return;
    }

    updateDropRegion ({x, y});
    if (const auto envelope = EnvelopeDocument::read (file))
        mergeDroppedEnvelope (*envelope, false, false);
    hideDropRegion();
}

//==============================================================================
std::vector<PointValues> Graph::placeInDropRegion (const std::vector<PointValues>& envelope, bool invertX,
                                                   bool invertY)
{
    // Cuts the region at the grid's right end but leaves at least one column: start 12 and length
    // 8 on 16 columns give end 16 and length 4. The result goes back into dropLength because the
    // caller works out the region's end from it.
    const auto endColumn = juce::jmax (dropStartColumn + 1, juce::jmin (dropStartColumn + dropLength, gridX));
    dropLength = endColumn - dropStartColumn;
    const auto start = (float)dropStartColumn / (float)gridX;
    const auto end = start + (float)dropLength / (float)gridX;
    const auto range = end - start;
    // Maps the envelope's 0..1 onto the region: with start 0.75 and range 0.25, x 0.5 lands on
    // 0.875.
    const auto place = [start, range] (float x) { return x * range + start; };

    std::vector<PointValues> records;
    const auto count = envelope.size();
    if (!invertX)
    {
        for (const auto& point : envelope)
            records.push_back ({place (point.x), point.y, place (point.curve1X), point.curve1Y,
                                place (point.curve2X), point.curve2Y, true, point.curveType});
        // Back to the envelope's start level at the region's end.
        records.push_back ({end, envelope.front().y, 1.0f, 0.0f, end, 0.0f, true, 0});
    }
    else
    {
        // Mirrored in time: it starts at the region's start at the level of its last point, and each segment
        // takes the control points and kind of the segment it mirrors.
        const auto mirrored = [&] (float x) { return place (1.0f - x); };
        // Yields one record more than the envelope has points. Over the full width, points at 0,
        // 0.25 and 0.5 become records at 0, 0.5, 0.75 and 1.
        for (size_t k = 0; k <= count; ++k)
        {
            PointValues record{k == 0 ? start : mirrored (envelope[count - k].x),
                               k == 0 ? envelope[count - 1].y : envelope[count - k].y,
                               1.0f,
                               0.0f,
                               1.0f,
                               0.0f,
                               true,
                               0};
            // A point holds the control points of the segment that leaves it. The last record has
            // no mirrored segment, and the test also keeps the unsigned index below from wrapping.
            if (k < count)
            {
                const auto& segment = envelope[count - 1 - k];
                record.curve1X = mirrored (segment.curve1X);
                record.curve1Y = segment.curve1Y;
                record.curve2X = mirrored (segment.curve2X);
                record.curve2Y = segment.curve2Y;
                record.curveType = segment.curveType;
            }
            records.push_back (record);
        }
    }

    // Done on the finished records, so the added start or closing level is flipped along with the
    // rest: 0.25 becomes 0.75.
    if (invertY)
        for (size_t i = 0; i < records.size(); ++i)
        {
            auto& record = records[i];
            record.y = 1.0f - record.y;
            // The closing and the last mirrored record carry placeholder control points, which stay as they
            // are.
            const bool placeholder = i + 1 == records.size();
            if (!placeholder)
            {
                record.curve1Y = 1.0f - record.curve1Y;
                record.curve2Y = 1.0f - record.curve2Y;
            }
        }
    return records;
}

void Graph::mergeDroppedEnvelope (const std::vector<PointValues>& envelope, bool invertX, bool invertY)
{
    // The placing reads the first or last point and divides by gridX, so both must exist.
    if (envelope.empty() || gridX <= 0)
        return;

    const ScopedGraphRewrite rewrite (processor);
    processor.beginEditTransaction ("Graph Dropped");

    // Has to run before the end is worked out below, since it may shorten dropLength.
    auto records = placeInDropRegion (envelope, invertX, invertY);
    const auto start = (float)dropStartColumn / (float)gridX;
    const auto end = start + (float)dropLength / (float)gridX;

    // Points before the region keep their slots; the dropped ones follow, then the points after the region.
    size_t insertion = 1;
    bool regionFound = false;
    std::vector<PointValues> after;
    // Relies on the enabled points lying in X order by slot; disabled slots are passed over.
    for (size_t slot = 0; slot < points.size(); ++slot)
    {
        const auto& state = *points[slot];
        if (!state.node.isEnabledPoint())
            continue;

        const auto x = state.node.getXValue();
        // A point exactly at the start stays in front of the region, except in slot 0, which a
        // region starting there replaces.
        if (x > start || (slot == 0 && x >= start))
        {
            if (!regionFound)
                insertion = slot;
            regionFound = true;
            // A point at the region's end is kept unless the end is 1, where the closing record
            // takes its place. For a region of 0.25 to 0.5, points at 0.25 and 0.5 stay and one at
            // 0.4 goes. The values are copied now because the slots are overwritten below.
            if (x > end || (x >= end && end < 1.0f))
                after.push_back (state.getValues());
        }
        else if (!regionFound)
        {
            // With no point inside or behind the region, the records follow the last point in
            // front of it.
            insertion = slot + 1;
        }
    }
    records.insert (records.end(), after.begin(), after.end());

    // Slots before the insertion are not written. Records beyond the last slot are left out,
    // starting from the end of the list.
    for (size_t slot = insertion; slot < points.size(); ++slot)
    {
        auto& state = *points[slot];
        if (slot - insertion < records.size())
        {
            state.resetParamValues (records[slot - insertion]);
        }
        else if (state.node.isEnabledPoint())
        {
            if (auto* enabled = state.node.getEnabledBinding())
                enabled->setValueAsCompleteGesture (0.0f);
            // The slot is empty already, so a pending request must not make the next frame delete
            // it again.
            state.node.deleteRequest = false;
        }
    }

    processor.sortParamPointers (false);
    // The selection points at handles, and after the rewrite those handles may stand for other
    // points.
    clearSelection();
}

void Graph::replaceEnvelope (const std::vector<PointValues>& envelope)
{
    // An empty envelope keeps the current one; going on would empty every slot.
    if (envelope.empty())
        return;

    const ScopedGraphRewrite rewrite (processor);
    processor.beginEditTransaction ("Envelope Imported");
    writeAllSlots (envelope);
    processor.sortParamPointers (false);
}
