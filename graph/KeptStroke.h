#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <vector>

// A picture of stroked pieces (the segments of the envelope's outline, or the curve-handle lines) kept from
// frame to frame. When a few pieces change, as while a point is dragged, only the full-height strips that
// the change reaches are drawn again, from the pieces that reach into them: the same pixels as drawing
// every piece anew, at a fraction of the cost of stroking a hundred curves.
//
// Why the strips come out the same: a filled outline's pixels in a strip depend only on the outline's
// edges within the strip and on how many edges cross each row to the left of it. Pieces that stay clear of
// the strip make closed loops on one side of it, which cancel out on every row; a run of joined pieces is
// padded at both ends, so that its caps, and the joints that depend on pieces left out, lie outside too.
class KeptStroke
{
public:
    // One piece: a line, a quadratic (control1) or a cubic (control1, control2), as the path draws it.
    struct Piece
    {
        juce::Point<float> start, control1, control2, end;
        int type = 0;

        bool operator== (const Piece& other) const;
        bool operator!= (const Piece& other) const { return !operator== (other); }
        // The piece lies within its control polygon, so within this span of x.
        juce::Range<float> xRange() const;
        // So short that a stroke joins it to the pieces round it.
        bool isTiny() const;
        void appendTo (juce::Path& path) const;
    };

    // Joined pieces continue one another's subpath where they meet; separate pieces are drawn each alone,
    // through `makePiece` (which may dash it), with no joints between them.
    enum class Kind
    {
        joined,
        separate
    };
    using MakePiece = std::function<void (juce::Path& target, const Piece& piece)>;

    // `pieceWidth` is how far what makePiece makes of a piece reaches beyond the piece, before the stroke.
    KeptStroke (Kind kind, float pieceWidth, MakePiece makePiece = {});

    // Draws the picture anew on the next update.
    void invalidate() { stale = true; }

    // A new reach of what makePiece makes (the pieces drawn at another scale): drawn anew on the next update.
    void setPieceWidth (float width)
    {
        pieceWidth = width;
        stale = true;
    }

    // Brings the picture up to date with the pieces for a graph of `size` at `scale` pixels per unit, drawn
    // in `colour` with `stroke`. From scratch when it is stale, when size, scale, colour, stroke or the
    // number of pieces changed, or when the changes reach most of the width; else only in the strips the
    // changes reach. Returns the picture's pixels drawn again.
    juce::RectangleList<int> update (const std::vector<Piece>& pieces, juce::Rectangle<int> size, float scale,
                                     juce::Colour colour, const juce::PathStrokeType& stroke);

    const juce::Image& getImage() const { return image; }

    // Where (in graph units, as spans of x over the full height) a stroke of the pieces may differ between
    // two versions of them; nothing when they differ in number, which changes everything.
    static std::optional<std::vector<juce::Range<float>>>
    changedSpans (const std::vector<Piece>& before, const std::vector<Piece>& after, Kind kind, float reach);

    // How far beyond its pieces a stroke of this picture can change pixels.
    float reachOf (const juce::PathStrokeType& stroke) const;

    // Draws into the full-height `strip` of a kept picture exactly what drawing the whole picture with the
    // same calls puts there, and nothing outside it. The framework's filling gathers the edges beyond a
    // clip's right side into its last pixel, which so differs from the same pixel drawn unclipped: the
    // strip is drawn a pixel wider, and that column put back as it was.
    static void drawWithin (juce::Image& image, juce::Rectangle<int> strip,
                            const std::function<void (juce::Graphics&)>& draw);

    // The runs of pieces (index ranges) that redraw a span exactly.
    static std::vector<juce::Range<int>> runsFor (const std::vector<Piece>& pieces, juce::Range<float> span,
                                                  Kind kind, float reach);

private:
    juce::Path makePath (const std::vector<Piece>& pieces, const std::vector<juce::Range<int>>& runs) const;
    void draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
               const juce::PathStrokeType& stroke) const;

    Kind kind;
    float pieceWidth;
    MakePiece makePiece;

    juce::Image image;
    float drawnScale = 0.0f;
    juce::Colour drawnColour;
    juce::PathStrokeType drawnStroke{0.0f};
    std::vector<Piece> drawnPieces;
    bool stale = true;
};
