/*
 * Paints a button into an off-screen image through ToolbarUI and measures the resulting pixels.
 * Each Case gives the button's name, state and size with the icon opacity and overlay alpha to
 * expect. A pixel near the corner shows the overlay alone, while the strongest pixel of the image
 * shows icon and overlay combined.
 */
#include "graph/ToolbarUI.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* name;
    bool on, hovered;
    int size;
    float iconOpacity; // 0: no icon
    int overlayAlpha;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name << (c.on ? " on" : " off") << (c.hovered ? " hovered" : "") << " " << c.size << " px";
}

class ToolButtonLook : public ::testing::TestWithParam<Case>
{
protected:
    juce::Image paint (juce::Button& button)
    {
        button.setLookAndFeel (&toolbarUI);
        // Cleared to transparent, so any alpha read later comes from the button's own painting.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            // The inner block ends the Graphics before the image is handed back, so no drawing is
            // still pending.
            juce::Graphics g (image);
            button.paintEntireComponent (g, false);
        }
        button.setLookAndFeel (nullptr);
        return image;
    }

    ToolbarUI toolbarUI;
};
} // namespace

// The icons are opaque accent strokes thick enough to cover whole pixels, so the strongest icon pixel shows
// the icon's opacity o under the overlay of strength a: alpha a + o (1 - a).
TEST_P (ToolButtonLook, IconStrengthAndOverlayFollowTheToolState)
{
    const auto& c = GetParam();
    juce::TextButton button;
    button.setName (c.name);
    button.setSize (c.size, c.size);
    button.setToggleState (c.on, juce::dontSendNotification);
    if (c.hovered)
        button.setState (juce::Button::buttonOver);

    const auto image = paint (button);

    // The overlay covers the whole button; the icon keeps 4 pixels off the edges.
    const auto corner = image.getPixelAt (1, 1);
    EXPECT_NEAR (corner.getAlpha(), c.overlayAlpha, 1);
    if (c.overlayAlpha > 0)
    {
        // The tolerance is wide because colours are stored premultiplied: at alpha 13 one step of
        // stored red is about 20 steps of the colour read back.
        EXPECT_NEAR (corner.getRed(), 0xb3, 12);
    }

    // Starts as transparent black, so the first pixel with any alpha replaces it.
    juce::Colour strongest;
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);

    const auto overlay = (float)c.overlayAlpha / 255.0f;
    // For opacity 0.6 under overlay 13 this gives 13 + 0.6 * 242, about 158.
    EXPECT_NEAR (strongest.getAlpha(), 255.0f * (overlay + c.iconOpacity * (1.0f - overlay)), 3.0f);
    if (c.iconOpacity > 0.0f)
    {
        EXPECT_GT (strongest.getRed() - strongest.getGreen(), 0x80); // the accent-coloured artwork
    }
}

// Hovering gives 0x0d even when the tool is on. At 6 pixels the 4 pixel margins leave no room for
// an icon, so only the overlay remains.
INSTANTIATE_TEST_SUITE_P (ToolbarUI, ToolButtonLook,
                          ::testing::Values (Case{"Pencil", true, false, 40, 1.0f, 0x1a},
                                             Case{"Eraser", false, false, 40, 0.6f, 0},
                                             Case{"Grid Snap", true, true, 40, 1.0f, 0x0d},
                                             Case{"Curve Snap", false, true, 40, 0.6f, 0x0d},
                                             Case{"Curve Snap", true, false, 40, 1.0f, 0x1a},
                                             Case{"Other", true, false, 40, 0.0f, 0},
                                             Case{"Other", false, true, 40, 0.0f, 0x0d},
                                             Case{"Pencil", true, false, 6, 0.0f, 0x1a}));
