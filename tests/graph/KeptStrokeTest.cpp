#include "graph/KeptStroke.h"

#include <gtest/gtest.h>

#include <vector>

// A kept stroke picture that is drawn again only in the strips a change reaches must show exactly what
// drawing every piece anew shows, and must not change a pixel outside the strips it reports.

namespace
{
using Piece = KeptStroke::Piece;
constexpr int width = 663, height = 287;

// Joined pieces through `nodes`, each of the given type, with control points made from the node pair.
std::vector<Piece> joinedThrough (const std::vector<juce::Point<float>>& nodes, const std::vector<int>& types,
                                  juce::Random& random)
{
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
    {
        Piece piece;
        piece.start = nodes[i];
        piece.end = nodes[i + 1];
        piece.type = types[i % types.size()];
        const auto spanX = piece.end.x - piece.start.x;
        piece.control1 = {piece.start.x + spanX * random.nextFloat(), (float)height * random.nextFloat()};
        piece.control2 = {piece.start.x + spanX * random.nextFloat(), (float)height * random.nextFloat()};
        pieces.push_back (piece);
    }
    return pieces;
}

// A zig-zag of `count` nodes across the width; every `coincidentEvery`th node repeats the one before it
// (a segment of no length, which the stroke folds into the next one).
std::vector<juce::Point<float>> zigZag (int count, int coincidentEvery)
{
    std::vector<juce::Point<float>> nodes;
    for (int i = 0; i < count; ++i)
    {
        if (coincidentEvery > 0 && i % coincidentEvery == coincidentEvery - 1)
        {
            nodes.push_back (nodes.back());
            continue;
        }
        nodes.push_back (
            {14.0f + (float)i * (width - 28.0f) / (float)(count - 1), i % 2 == 0 ? 40.0f : 250.0f});
    }
    return nodes;
}

// Moves node `index` to `to`: the pieces on either side of it change, as when a point is dragged.
void moveNode (std::vector<Piece>& pieces, size_t index, juce::Point<float> to)
{
    if (index > 0)
        pieces[index - 1].end = to;
    if (index < pieces.size())
        pieces[index].start = to;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> outside = {})
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!outside.contains (x, y) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

juce::Image drawnFromScratch (const KeptStroke& kind, const std::vector<Piece>& pieces, float scale,
                              const juce::PathStrokeType& stroke)
{
    auto fresh = kind;
    fresh.invalidate();
    fresh.update (pieces, {width, height}, scale, juce::Colours::white, stroke);
    return fresh.getImage();
}
} // namespace

TEST (KeptStroke, StripsRedrawnAfterMovesMatchAWholeRedrawPixelForPixel)
{
    const juce::PathStrokeType outlineStroke (4.0f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded);
    struct Case
    {
        const char* name;
        int nodes;
        std::vector<int> types;
        int coincidentEvery;
        float scale;
    };
    const Case cases[] = {
        {"100 cubic points", 100, {2}, 0, 1.0f},
        {"100 cubic points on a denser display", 100, {2}, 0, 1.5f},
        {"mixed segments", 40, {0, 1, 2, 0, 2}, 0, 1.0f},
        {"straight segments, some of no length", 60, {0}, 7, 1.0f},
        {"mixed segments, some of no length, scaled", 50, {2, 0, 1}, 5, 2.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Random random (42);
        const auto nodes = zigZag (c.nodes, c.coincidentEvery);
        auto pieces = joinedThrough (nodes, c.types, random);

        KeptStroke kept (KeptStroke::Kind::joined, 0.0f);
        kept.update (pieces, {width, height}, c.scale, juce::Colours::white, outlineStroke);

        // Drags of single points, and of two far apart at once (a selection), in small and large steps.
        for (int move = 0; move < 12; ++move)
        {
            const auto before = kept.getImage().createCopy();
            const auto previous = pieces;
            const auto dragged = (size_t)random.nextInt ((int)pieces.size() + 1);
            const auto step = move % 3 == 0 ? 60.0f : 3.0f;
            auto at = dragged < pieces.size() ? pieces[dragged].start : pieces.back().end;
            moveNode (pieces, dragged,
                      at + juce::Point<float> (step * (random.nextFloat() - 0.5f),
                                               step * (random.nextFloat() - 0.5f)));
            if (move % 4 == 3)
                moveNode (pieces, (dragged + pieces.size() / 2) % pieces.size(), {330.0f, 140.0f});

            const auto strips =
                kept.update (pieces, {width, height}, c.scale, juce::Colours::white, outlineStroke);
            EXPECT_EQ (
                differingPixels (kept.getImage(), drawnFromScratch (kept, pieces, c.scale, outlineStroke)), 0)
                << "move " << move;

            // What was not redrawn is what it was, and what changed lies in the spans the graph repaints.
            auto unchanged = before.createCopy();
            for (const auto& strip : strips)
                unchanged.clear (strip);
            auto now = kept.getImage().createCopy();
            for (const auto& strip : strips)
                now.clear (strip);
            EXPECT_EQ (differingPixels (unchanged, now), 0) << "move " << move;

            const auto spans = KeptStroke::changedSpans (previous, pieces, KeptStroke::Kind::joined,
                                                         kept.reachOf (outlineStroke));
            ASSERT_TRUE (spans.has_value());
            auto outsideSpans = before.createCopy(), nowOutside = kept.getImage().createCopy();
            for (const auto& span : *spans)
            {
                const auto left = (int)std::floor (span.getStart() * c.scale);
                const juce::Rectangle<int> strip (left, 0, (int)std::ceil (span.getEnd() * c.scale) - left,
                                                  before.getHeight());
                outsideSpans.clear (strip);
                nowOutside.clear (strip);
            }
            EXPECT_EQ (differingPixels (outsideSpans, nowOutside), 0) << "move " << move;
        }
    }
}

TEST (KeptStroke, SeparateDashedLinesRedrawOnlyWhereTheyMoved)
{
    const auto dash = [] (juce::Path& target, const Piece& line)
    {
        const float dashes[] = {1.0f, 8.0f};
        juce::Path single, dashed;
        single.startNewSubPath (line.start);
        single.lineTo (line.end);
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, single, dashes, 2);
        target.addPath (dashed);
    };
    const juce::PathStrokeType stroke (1.0f);
    juce::Random random (7);
    std::vector<Piece> lines;
    for (int i = 0; i < 200; ++i)
    {
        const auto x = 14.0f + (float)(i / 2) * 6.4f;
        lines.push_back (
            {{x + 2.0f, 20.0f + 240.0f * random.nextFloat()}, {}, {}, {x, i % 2 == 0 ? 40.0f : 250.0f}, 0});
    }

    KeptStroke kept (KeptStroke::Kind::separate, 1.0f, dash);
    kept.update (lines, {width, height}, 1.0f, juce::Colours::violet, stroke);
    for (int move = 0; move < 8; ++move)
    {
        auto& line = lines[(size_t)random.nextInt ((int)lines.size())];
        line.start += juce::Point<float> (10.0f * random.nextFloat(), 30.0f * (random.nextFloat() - 0.5f));
        const auto strips = kept.update (lines, {width, height}, 1.0f, juce::Colours::violet, stroke);
        EXPECT_LT (strips.getBounds().getWidth(), width / 4);

        auto fresh = KeptStroke (KeptStroke::Kind::separate, 1.0f, dash);
        fresh.update (lines, {width, height}, 1.0f, juce::Colours::violet, stroke);
        EXPECT_EQ (differingPixels (kept.getImage(), fresh.getImage()), 0) << "move " << move;
    }
}

TEST (KeptStroke, ADifferentSizeScaleColourStrokeOrCountIsDrawnWhole)
{
    juce::Random random (3);
    auto pieces = joinedThrough (zigZag (20, 0), {2}, random);
    const juce::PathStrokeType stroke (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::Rectangle<int> size (width, height);
    const auto whole = [] (const juce::RectangleList<int>& strips, const juce::Image& image)
    { return strips.getBounds() == image.getBounds(); };

    KeptStroke kept (KeptStroke::Kind::joined, 0.0f);
    EXPECT_TRUE (whole (kept.update (pieces, size, 1.0f, juce::Colours::white, stroke), kept.getImage()));
    EXPECT_TRUE (kept.update (pieces, size, 1.0f, juce::Colours::white, stroke).isEmpty());

    EXPECT_TRUE (whole (kept.update (pieces, size.withWidth (500), 1.0f, juce::Colours::white, stroke),
                        kept.getImage()));
    EXPECT_EQ (kept.getImage().getWidth(), 500);
    EXPECT_TRUE (whole (kept.update (pieces, size, 1.25f, juce::Colours::white, stroke), kept.getImage()));
    EXPECT_EQ (kept.getImage().getWidth(), juce::roundToInt (width * 1.25f));
    EXPECT_TRUE (whole (kept.update (pieces, size, 1.25f, juce::Colours::red, stroke), kept.getImage()));
    EXPECT_TRUE (whole (kept.update (pieces, size, 1.25f, juce::Colours::red, juce::PathStrokeType (6.0f)),
                        kept.getImage()));
    pieces.pop_back();
    EXPECT_TRUE (whole (kept.update (pieces, size, 1.25f, juce::Colours::red, juce::PathStrokeType (6.0f)),
                        kept.getImage()));
    kept.invalidate();
    EXPECT_TRUE (whole (kept.update (pieces, size, 1.25f, juce::Colours::red, juce::PathStrokeType (6.0f)),
                        kept.getImage()));
}
