/*
 * Checks the artwork compiled into the program: drawings, background pictures and fonts. Each test
 * finds its files in BinaryData by original file name, copies the bytes into a memory block and
 * hands them to the JUCE decoder for that kind. A name that is not embedded yields an empty block,
 * so decoding fails and the test reports it. The silhouette test goes further and compares two
 * renderings pixel by pixel through their alpha.
 */
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <set>

namespace
{
// The drawings the window and its toolbars look up by name: a missing one only shows as an empty button.
const char* const requiredDrawings[] = {"setting.svg",
                                        "delete.svg",
                                        "save.svg",
                                        "Undo.svg",
                                        "Redo.svg",
                                        "ShortenGraph.svg",
                                        "Clear.svg",
                                        "CopyGraph.svg",
                                        "zoom.svg",
                                        "PencilToolbar.svg",
                                        "EraserToolbar.svg",
                                        "SnapToolbar.svg",
                                        "CurveSnapToolbar.svg",
                                        "LogoA.svg"};

// namedResourceList and originalFilenames share their index, which leads from a file name to the
// identifier getNamedResource wants. The returned block holds its own copy of the bytes.
juce::MemoryBlock resourceForFile (const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName == BinaryData::originalFilenames[i])
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            return {data, (size_t)size};
        }
    }
    return {};
}

juce::Image blankImage()
{
    // Starts fully transparent, so alpha afterwards shows just what was drawn.
    return juce::Image (juce::Image::ARGB, 96, 96, true);
}

// Pixels whose coverage differs by more than half between two renderings of the same shape.
int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    // The casts to int let the difference go negative before abs. Alpha 200 against 60 differs by
    // 140 and counts; 200 against 100 does not.
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count +=
                std::abs ((int)a.getPixelAt (x, y).getAlpha() - (int)b.getPixelAt (x, y).getAlpha()) > 128;
    return count;
}

int countCoveredPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 128;
    return count;
}
} // namespace

TEST (Artwork, EveryEmbeddedDrawingParsesIntoAVisibleShape)
{
    std::set<juce::String> embedded;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);
        if (!fileName.endsWithIgnoreCase (".svg"))
            continue;

        SCOPED_TRACE (fileName);
        embedded.insert (fileName);
        const auto data = resourceForFile (fileName);
        const auto drawable = juce::Drawable::createFromImageData (data.getData(), data.getSize());
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // A drawing can have bounds and still no outline, for example when it holds just a
        // picture, and the graph buttons draw the outline.
        EXPECT_FALSE (drawable->getOutlineAsPath().getBounds().isEmpty());
    }

    for (const auto* name : requiredDrawings)
        EXPECT_EQ (embedded.count (name), 1u) << name;
}

// The graph buttons fill their icon's outline in one colour, so strokes must not cancel each other
// where they overlap: the filled outline has to cover what the drawing itself covers.
TEST (Artwork, GraphButtonIconsKeepTheirShapeAsOneColourSilhouette)
{
    // Leaves a margin of 4 pixels on each side of the 96 pixel image, so edges are not clipped.
    const juce::Rectangle<float> area (4.0f, 4.0f, 88.0f, 88.0f);
    for (const auto* name : {"Clear.svg", "ShortenGraph.svg", "CopyGraph.svg"})
    {
        SCOPED_TRACE (name);
        const auto data = resourceForFile (name);
        const auto drawable = juce::Drawable::createFromImageData (data.getData(), data.getSize());
        ASSERT_NE (drawable, nullptr);

        auto drawn = blankImage();
        {
            juce::Graphics g (drawn);
            drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        }

        auto outline = drawable->getOutlineAsPath();
        // Scaled with its proportions kept, as drawWithin does for the drawing, so both renderings
        // lie on top of each other.
        outline.applyTransform (outline.getTransformToScaleToFit (area, true));
        auto silhouette = blankImage();
        {
            juce::Graphics g (silhouette);
            g.setColour (juce::Colours::white);
            g.fillPath (outline);
        }

        const int covered = countCoveredPixels (drawn);
        // At least 461 of the 9216 pixels must be covered, which also keeps the next limit
        // meaningful: 461 / 50 allows fewer than 9 differing pixels.
        EXPECT_GT (covered, 96 * 96 / 20);
        EXPECT_LT (countDifferentPixels (drawn, silhouette), covered / 50);
    }
}

TEST (Artwork, BackgroundPicturesDecodeAtTheirDesignSizes)
{
    struct Case
    {
        const char* fileName;
        int width, height;
    };
    // The window background covers the 3840 x 1280 design canvas; the graph's panel covers the graph's
    // 2550 x 1106 rectangle on it.
    for (const auto& c :
         {Case{"iOS Graph Background Alt.png", 3840, 1280}, Case{"ScreenBackground.png", 2550, 1106}})
    {
        SCOPED_TRACE (c.fileName);
        const auto data = resourceForFile (c.fileName);
        const auto image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        // Size checks mean nothing for a picture that failed to decode, so the test stops here.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }
}

TEST (Artwork, BothFontsLoadWithRealGlyphsAndBoldIsWider)
{
    float widths[2] = {};
    // Regular first: the last check relies on this order.
    const char* const fonts[] = {"OpenSans.ttf", "OpenSansBold.ttf"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (fonts[i]);
        const auto data = resourceForFile (fonts[i]);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        ASSERT_NE (typeface, nullptr);

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions ("AMP", glyphs, offsets);
        // One glyph for each letter; each must have an outline, which a blank glyph would lack.
        ASSERT_EQ (glyphs.size(), 3);
        for (auto glyph : glyphs)
        {
            juce::Path outline;
            typeface->getOutlineForGlyph (glyph, outline);
            EXPECT_FALSE (outline.getBounds().isEmpty()) << glyph;
        }
        widths[i] = typeface->getStringWidth ("AMP");
        EXPECT_GT (widths[i], 0.0f);
    }
    // Equal widths would point to both names giving the same face.
    EXPECT_GT (widths[1], widths[0]);
}
