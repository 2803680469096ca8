#include "graph/KeptStroke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Shorter than this, a piece's flattened lines may be folded into the next piece's by the stroke.
constexpr float tinyExtent = 0.5f;
// Beyond the stroke's own width: the edges' smoothing and a pixel of rounding to spare.
constexpr float smoothingReach = 2.0f;
// A miter may stick out this many stroke widths beyond a joint before the framework blunts it.
constexpr float miterReach = 3.0f;
// Strips covering more of the picture than this are not worth telling apart from a whole redraw.
constexpr float largestStripShare = 0.6f;

std::vector<juce::uint8> copyColumn (const juce::Image& image, int x)
{
    const juce::Image::BitmapData pixels (image, x, 0, 1, image.getHeight());
    std::vector<juce::uint8> column ((size_t)(pixels.pixelStride * image.getHeight()));
    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (column.data() + y * pixels.pixelStride, pixels.getLinePointer (y),
                     (size_t)pixels.pixelStride);
    return column;
}

void pasteColumn (juce::Image& image, int x, const std::vector<juce::uint8>& column)
{
    const juce::Image::BitmapData pixels (image, x, 0, 1, image.getHeight(),
                                          juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        std::memcpy (pixels.getLinePointer (y), column.data() + y * pixels.pixelStride,
                     (size_t)pixels.pixelStride);
}

std::vector<juce::Range<float>> merged (std::vector<juce::Range<float>> spans, float gap)
{
    std::sort (spans.begin(), spans.end(),
               [] (const auto& a, const auto& b) { return a.getStart() < b.getStart(); });
    std::vector<juce::Range<float>> result;
    for (const auto& span : spans)
    {
        if (!result.empty() && span.getStart() <= result.back().getEnd() + gap)
            result.back() = result.back().getUnionWith (span);
        else
            result.push_back (span);
    }
    return result;
}
} // namespace

bool KeptStroke::Piece::operator== (const Piece& other) const
{
    if (type != other.type || start != other.start || end != other.end)
        return false;
    if (type >= 1 && control1 != other.control1)
        return false;
    return type < 2 || control2 == other.control2;
}

juce::Range<float> KeptStroke::Piece::xRange() const
{
    auto range = juce::Range<float>::between (start.x, end.x);
    if (type >= 1)
        range = range.getUnionWith (control1.x);
    if (type >= 2)
        range = range.getUnionWith (control2.x);
    return range;
}

bool KeptStroke::Piece::isTiny() const
{
    auto area = juce::Rectangle<float> (start, end);
    if (type >= 1)
        area = area.getUnion (juce::Rectangle<float> (control1, control1));
    if (type >= 2)
        area = area.getUnion (juce::Rectangle<float> (control2, control2));
    return juce::jmax (area.getWidth(), area.getHeight()) < tinyExtent;
}

void KeptStroke::Piece::appendTo (juce::Path& path) const
{
    if (type == 1)
        path.quadraticTo (control1, end);
    else if (type == 2)
        path.cubicTo (control1, control2, end);
    else
        path.lineTo (end);
}

//==============================================================================
KeptStroke::KeptStroke (Kind kindToUse, float widthOfPiece, MakePiece pieceMaker)
    : kind (kindToUse), pieceWidth (widthOfPiece), makePiece (std::move (pieceMaker))
{
}

float KeptStroke::reachOf (const juce::PathStrokeType& stroke) const
{
    const auto thickness = stroke.getStrokeThickness();
    const auto joints =
        stroke.getJointStyle() == juce::PathStrokeType::mitered ? miterReach * thickness : thickness;
    return pieceWidth + joints + smoothingReach;
}

std::optional<std::vector<juce::Range<float>>> KeptStroke::changedSpans (const std::vector<Piece>& before,
                                                                         const std::vector<Piece>& after,
                                                                         Kind kind, float reach)
{
    if (before.size() != after.size())
        return std::nullopt;

    const auto count = (int)before.size();
    const auto tiny = [&] (int i) { return before[(size_t)i].isTiny() || after[(size_t)i].isTiny(); };
    std::vector<bool> marked ((size_t)count, false);
    for (int changed = 0; changed < count; ++changed)
    {
        if (before[(size_t)changed] == after[(size_t)changed])
            continue;
        marked[(size_t)changed] = true;
        if (kind == Kind::separate)
            continue;

        // A joint belongs to both pieces it joins. A tiny piece passes the change on to the next one.
        for (int i = changed; i + 1 < count;)
        {
            marked[(size_t)++i] = true;
            if (!tiny (i - 1))
                break;
        }
        for (int i = changed; i > 0;)
        {
            marked[(size_t)--i] = true;
            if (!tiny (i))
                break;
        }
    }

    std::vector<juce::Range<float>> spans;
    for (int i = 0; i < count; ++i)
    {
        if (!marked[(size_t)i])
            continue;
        const auto range = before[(size_t)i].xRange().getUnionWith (after[(size_t)i].xRange());
        spans.push_back ({range.getStart() - reach, range.getEnd() + reach});
    }
    return merged (std::move (spans), reach);
}

std::vector<juce::Range<int>> KeptStroke::runsFor (const std::vector<Piece>& pieces, juce::Range<float> span,
                                                   Kind kind, float reach)
{
    const auto count = (int)pieces.size();
    const auto reaches = [&] (int i)
    {
        const auto range = pieces[(size_t)i].xRange();
        return range.getStart() - reach < span.getEnd() && span.getStart() < range.getEnd() + reach;
    };

    std::vector<juce::Range<int>> runs;
    for (int i = 0; i < count; ++i)
    {
        if (!reaches (i))
            continue;
        auto end = i + 1;
        if (kind == Kind::joined)
            while (end < count && reaches (end))
                ++end;
        runs.push_back ({i, end});
        i = end - 1;
    }
    if (kind == Kind::separate)
        return runs;

    // Each run is padded by two pieces or more on both sides, up to one that is not tiny: what the stroke
    // does at the run's ends (its caps, and the joints with pieces left out) stays beyond the padding's
    // inner piece, which lies clear of the span.
    for (auto& run : runs)
    {
        auto start = run.getStart(), end = run.getEnd();
        for (int added = 0; start > 0;)
        {
            --start;
            if (++added >= 2 && !pieces[(size_t)start].isTiny())
                break;
        }
        for (int added = 0; end < count;)
        {
            ++end;
            if (++added >= 2 && !pieces[(size_t)end - 1].isTiny())
                break;
        }
        run = {start, end};
    }

    std::vector<juce::Range<int>> joinedRuns;
    for (const auto& run : runs)
    {
        if (!joinedRuns.empty() && run.getStart() <= joinedRuns.back().getEnd())
            joinedRuns.back() = joinedRuns.back().getUnionWith (run);
        else
            joinedRuns.push_back (run);
    }
    return joinedRuns;
}

juce::Path KeptStroke::makePath (const std::vector<Piece>& pieces,
                                 const std::vector<juce::Range<int>>& runs) const
{
    juce::Path path;
    for (const auto& run : runs)
    {
        if (kind == Kind::joined && !run.isEmpty())
            path.startNewSubPath (pieces[(size_t)run.getStart()].start);
        for (auto i = run.getStart(); i < run.getEnd(); ++i)
        {
            const auto& piece = pieces[(size_t)i];
            if (kind == Kind::joined)
            {
                piece.appendTo (path);
            }
            else if (makePiece)
            {
                makePiece (path, piece);
            }
            else
            {
                path.startNewSubPath (piece.start);
                piece.appendTo (path);
            }
        }
    }
    return path;
}

void KeptStroke::drawWithin (juce::Image& image, juce::Rectangle<int> strip,
                             const std::function<void (juce::Graphics&)>& draw)
{
    const auto beyond = strip.getRight() < image.getWidth();
    const auto column = beyond ? copyColumn (image, strip.getRight()) : std::vector<juce::uint8>();
    {
        juce::Graphics g (image);
        g.reduceClipRegion (beyond ? strip.withWidth (strip.getWidth() + 1) : strip);
        draw (g);
    }
    if (beyond)
        pasteColumn (image, strip.getRight(), column);
}

void KeptStroke::draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                       const juce::PathStrokeType& stroke) const
{
    g.addTransform (juce::AffineTransform::scale (drawnScale));
    g.setColour (colour);
    g.strokePath (path, stroke);
}

juce::RectangleList<int> KeptStroke::update (const std::vector<Piece>& pieces, juce::Rectangle<int> size,
                                             float scale, juce::Colour colour,
                                             const juce::PathStrokeType& stroke)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float)size.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float)size.getHeight() * scale));
    const auto reach = reachOf (stroke);

    std::optional<std::vector<juce::Range<float>>> spans;
    const auto sameKind = image.isValid() && image.getWidth() == width && image.getHeight() == height &&
                          drawnScale == scale && drawnColour == colour && drawnStroke == stroke;
    if (!stale && sameKind)
        spans = changedSpans (drawnPieces, pieces, kind, reach);

    // Strips that meet after rounding to whole pixels are drawn as one.
    juce::RectangleList<int> strips;
    if (spans.has_value())
    {
        for (const auto& span : *spans)
        {
            const auto left = juce::jmax (0, (int)std::floor (span.getStart() * scale));
            const auto right = juce::jmin (width, (int)std::ceil (span.getEnd() * scale));
            if (right > left)
                strips.add ({left, 0, right - left, height});
        }
        strips.consolidate();
        int stripWidth = 0;
        for (const auto& strip : strips)
            stripWidth += strip.getWidth();
        if ((float)stripWidth > largestStripShare * (float)width)
            spans.reset();
    }

    if (spans.has_value())
    {
        for (const auto& strip : strips)
        {
            // The span the strip's whole pixels cover.
            const juce::Range<float> covered ((float)strip.getX() / scale, (float)strip.getRight() / scale);
            image.clear (strip);
            drawWithin (
                image, strip,
                [&] (juce::Graphics& g)
                { draw (g, makePath (pieces, runsFor (pieces, covered, kind, reach)), colour, stroke); });
        }
    }
    else
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        drawnScale = scale;
        strips = image.getBounds();
        juce::Graphics g (image);
        draw (g, makePath (pieces, {{0, (int)pieces.size()}}), colour, stroke);
    }

    drawnScale = scale;
    drawnColour = colour;
    drawnStroke = stroke;
    drawnPieces = pieces;
    stale = false;
    return strips;
}
