#include "graph/ToolbarUI.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* name;
    bool on, hovered;
    int size;
    bool drawsIcon;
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

// The envelope's colour, 0xffe9166b, and the hover light: the menu text colour 0xffb3b7bf at alpha 0x0d.
const juce::Colour tileColour (0xffe9166b);
constexpr int hoverAlpha = 0x0d;

bool isWhite (juce::Colour c)
{
    return c.getAlpha() > 0xf0 && c.getRed() > 0xe8 && c.getGreen() > 0xe8 && c.getBlue() > 0xe8;
}
} // namespace

// Which tools are on must show at a glance: an active tool is a solid tile of the envelope's colour with a
// white icon, an inactive one a faded coloured icon on nothing.
TEST_P (ToolButtonLook, ActiveToolIsASolidTileWithAWhiteIcon)
{
    const auto& c = GetParam();
    juce::TextButton button;
    button.setName (c.name);
    button.setSize (c.size, c.size);
    button.setToggleState (c.on, juce::dontSendNotification);
    if (c.hovered)
        button.setState (juce::Button::buttonOver);

    const auto image = paint (button);

    // Between the tile's edge (1 px in) and the icon (4 px in): the tile, the hover light, or nothing.
    const auto edge = image.getPixelAt (c.size / 2, 2);
    const auto hover = c.hovered ? (float)hoverAlpha / 255.0f : 0.0f;
    if (c.on)
    {
        EXPECT_EQ (edge.getAlpha(), 0xff);
        EXPECT_NEAR (edge.getRed(), tileColour.getRed() + hover * (0xb3 - tileColour.getRed()), 2);
        EXPECT_NEAR (edge.getGreen(), tileColour.getGreen() + hover * (0xb7 - tileColour.getGreen()), 2);
        EXPECT_NEAR (edge.getBlue(), tileColour.getBlue() + hover * (0xbf - tileColour.getBlue()), 2);
    }
    else
    {
        EXPECT_NEAR (edge.getAlpha(), c.hovered ? hoverAlpha : 0, 1);
    }

    int whitePixels = 0;
    juce::Colour strongest;
    for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            whitePixels += isWhite (pixel) ? 1 : 0;
            if (pixel.getAlpha() > strongest.getAlpha())
                strongest = pixel;
        }

    // The icons are opaque strokes thick enough to cover whole pixels.
    EXPECT_EQ (whitePixels > 0, c.drawsIcon && c.on);
    if (c.drawsIcon && !c.on)
    {
        // The faded icon, opacity 0.6, under the hover light of strength a: alpha a + 0.6 (1 - a).
        EXPECT_NEAR (strongest.getAlpha(), 255.0f * (hover + 0.6f * (1.0f - hover)), 3.0f);
        EXPECT_GT (strongest.getRed() - strongest.getGreen(), 0x80);
    }
}

INSTANTIATE_TEST_SUITE_P (
    ToolbarUI, ToolButtonLook,
    ::testing::Values (Case{"Pencil", true, false, 40, true}, Case{"Eraser", false, false, 40, true},
                       Case{"Grid Snap", true, true, 40, true}, Case{"Curve Snap", false, true, 40, true},
                       Case{"Curve Snap", true, false, 40, true}, Case{"Other", true, false, 40, false},
                       Case{"Other", false, true, 40, false}, Case{"Pencil", true, false, 6, false}));
