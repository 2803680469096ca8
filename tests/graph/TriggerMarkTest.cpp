#include "graph/TriggerMark.h"
#include "graph/ColourScheme.h"

#include <gtest/gtest.h>

// The graph's mark of an audio trigger: it flashes when the count of triggers moves on, fades and goes.

namespace
{
juce::Colour pixelOf (TriggerMark& mark, int x, int y)
{
    return mark.createComponentSnapshot (mark.getLocalBounds()).getPixelAt (x, y);
}
} // namespace

TEST (TriggerMark, FlashesOnANewTriggerFadesAndIsGoneAfterItsFade)
{
    TriggerMark mark;
    mark.setBounds (0, 0, TriggerMark::widthAtDefaultSize, 100);
    const auto edge = [&mark] { return pixelOf (mark, 0, 50); };

    // The count the window finds when it opens is no trigger of its own.
    mark.update (5, 1000.0);
    EXPECT_FALSE (mark.isVisible());
    EXPECT_EQ (edge().getAlpha(), 0);

    mark.update (6, 1000.0);
    ASSERT_TRUE (mark.isVisible());
    EXPECT_FALSE (mark.hitTest (0, 50)) << "clicks go through to the graph";
    const auto full = edge();
    EXPECT_EQ (full.getARGB(), ColourScheme::graphAccent.getARGB());
    // Brightest at the edge the cycle starts from, fading into the graph.
    EXPECT_LT (pixelOf (mark, TriggerMark::widthAtDefaultSize - 2, 50).getAlpha(), full.getAlpha() / 4);

    mark.update (6, 1000.0 + TriggerMark::fadeMs / 2.0);
    EXPECT_TRUE (mark.isVisible());
    const auto half = edge().getAlpha();
    EXPECT_GT (half, 0);
    EXPECT_LT (half, full.getAlpha());

    mark.update (6, 1000.0 + TriggerMark::fadeMs);
    EXPECT_FALSE (mark.isVisible());
    EXPECT_EQ (edge().getAlpha(), 0);

    // The next trigger flashes again, and two in one frame flash once.
    mark.update (8, 5000.0);
    EXPECT_TRUE (mark.isVisible());
    EXPECT_EQ (edge().getARGB(), ColourScheme::graphAccent.getARGB());
}
