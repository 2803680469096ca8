/*
 * Checks how the look and feel draws JUCE controls by painting real components into cleared ARGB
 * images and examining the pixels. Most tests configure a control, render it through the fixture,
 * and then classify pixels by colour, probe chosen coordinates or compare two images. The expected
 * positions are worked out from the control sizes, so changing a size means recalculating its
 * coordinates. Font selection is checked by asking the look and feel directly, and once more by
 * installing it as the process default. The zero-size test calls the drawing methods themselves on
 * one shared image.
 */
#include "editor/UserInterface.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// These are the opaque colours expected in the images, and each falls in just one of the ink
// classes below. The grey has blue minus green of 0xbf - 0xb7 = 8; the accent has 0xfc - 0x87 =
// 0x75.
const juce::Colour textGrey{0xffb3b7bf};
const juce::Colour accent{0xff8c87fc};

// Pixel classes that stay apart however the ink is blended with the dark button face.
bool isAccentInk (juce::Colour c)
{
    // Blending with a neutral face shrinks the gap between blue and green in proportion to
    // coverage, so the limit is well below the accent's own 0x75 (117). At half coverage about 58
    // remains, still above 0x30 (48). Fainter edge pixels may fall in neither class.
    return c.getAlpha() > 0 && c.getBlue() - c.getGreen() > 0x30;
}

bool isGreyInk (juce::Colour c)
{
    // The red minimum keeps the dark face itself from counting as ink. Accent passes that minimum
    // with red 0x8c, but its blue to green gap of 0x75 rules it out. Gaps from 0x10 to 0x30 belong
    // to neither class, which keeps the two counts independent.
    return c.getAlpha() > 0 && c.getRed() >= 0x60 && std::abs (c.getBlue() - c.getGreen()) < 0x10;
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& matches)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Grows a box pixel by pixel, starting from the first match so that the image origin is not drawn
// into it. Matches at (55, 15) and (64, 24) give a 10 x 10 box at (55, 15). With no match the
// result is empty, which callers must check before using its position.
juce::Rectangle<int> inkBounds (const juce::Image& image, const std::function<bool (juce::Colour)>& matches)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches (image.getPixelAt (x, y)))
                bounds =
                    bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({x, y, 1, 1});
    return bounds;
}

// Exact comparison with no tolerance, walked over the size of a only. Both images must therefore
// have the same size, as they do when they come from one component or one set of bounds.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The image starts fully transparent, so alpha 0 in the result means that nothing was painted
// there. The component needs a width and height above zero before the call, because the image
// takes its size from it.
juce::Image snapshot (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

class UserInterfaceTest : public ::testing::Test
{
protected:
    // Paints the component through the look and feel under test, leaving the process default alone.
    juce::Image paint (juce::Component& component)
    {
        component.setLookAndFeel (&ui);
        auto image = snapshot (component);
        // Painting has finished by the time snapshot returns, so detaching here cannot affect the
        // image. It leaves the component with no pointer to ui, and a second paint attaches it
        // afresh.
        component.setLookAndFeel (nullptr);
        return image;
    }

    UserInterface ui;
};
} // namespace

TEST_F (UserInterfaceTest, DarkButtonTextAndIconsAreAccentWhenOnAndGreyWhenOff)
{
    struct Case
    {
        const char* text;
        bool toggled, down, expectAccent;
    };
    // Accent is expected when the button is toggled on or held down. The rows that are off but
    // down cover the second condition alone, so a drawing routine that looks only at the toggle
    // state fails on them.
    const Case cases[] = {
        {"Sync", false, false, false}, {"Sync", true, false, true}, {"Sync", false, true, true},
        {"x", true, false, true},      {"x", false, false, false},  {"x2", true, false, true},
        {"x2", false, false, false},   {"/2", true, false, true},   {"/2", false, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.toggled ? " on" : " off") + (c.down ? " down" : ""));
        juce::TextButton button (c.text);
        button.setSize (120, 40);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        if (c.down)
            button.setState (juce::Button::buttonDown);

        const auto image = paint (button);
        // The two counts are checked as a pair: one class must be present and the other absent. A
        // blank button fails one of the checks, and so does a button that mixes both colours.
        EXPECT_EQ (countPixels (image, isAccentInk) > 0, c.expectAccent);
        EXPECT_EQ (countPixels (image, isGreyInk) > 0, !c.expectAccent);
    }
}

TEST_F (UserInterfaceTest, IconTextsShowTheirIconInsteadOfTheText)
{
    // The icon fits a centred square of this side; the text itself would be far wider.
    const std::pair<const char*, float> cases[] = {{"x", 13.0f}, {"x2", 8.5f}, {"/2", 8.5f}};

    for (auto [text, side] : cases)
    {
        SCOPED_TRACE (text);
        juce::TextButton button (text);
        button.setSize (120, 40);

        const auto ink = inkBounds (paint (button), isGreyInk);
        // An empty box would say nothing about where the icon sits, so the test stops here instead
        // of comparing positions.
        ASSERT_FALSE (ink.isEmpty());
        // The extra 2 gives one pixel of room on each side for anti-aliasing. For side 13 the
        // allowed square is 15 wide and runs from (52.5, 12.5) to (67.5, 27.5), centred in the 120
        // x 40 button.
        const auto allowed = juce::Rectangle<float> (side + 2.0f, side + 2.0f).withCentre ({60.0f, 20.0f});
        EXPECT_TRUE (allowed.contains (ink.toFloat())) << ink.toString();
    }
}

TEST_F (UserInterfaceTest, OutlineButtonsDrawOnlyInTheirOwnColourAtHalfStrengthUntilLit)
{
    for (auto argb : {0xff18e7e7u, 0xff8c87fcu, 0xffebab08u, 0xffe9166bu})
        for (bool hovered : {false, true})
        {
            SCOPED_TRACE (juce::String::toHexString ((int)argb) + (hovered ? " hovered" : ""));
            juce::TextButton button ("LOAD");
            button.setSize (120, 40);
            button.setColour (juce::TextButton::buttonColourId, juce::Colour (argb));
            if (hovered)
                button.setState (juce::Button::buttonOver);

            const auto image = paint (button);
            // Faint edge pixels lose their hue to rounding; only clearly drawn ones are compared.
            const juce::Colour own (argb);
            // The image stores colour multiplied by alpha in 8 bits, so reading it back magnifies
            // rounding. Just above alpha 0x40 (64) one stored step is about 255 / 65, or 4 levels,
            // which a tolerance of 6 absorbs. At much lower alpha the error would exceed it.
            const auto isOwn = [own] (juce::Colour c)
            {
                return std::abs (c.getRed() - own.getRed()) <= 6 &&
                       std::abs (c.getGreen() - own.getGreen()) <= 6 &&
                       std::abs (c.getBlue() - own.getBlue()) <= 6;
            };
            const auto sameHue = [&] (juce::Colour c) { return c.getAlpha() > 0x40 && isOwn (c); };
            const auto foreign = [&] (juce::Colour c) { return c.getAlpha() > 0x40 && !isOwn (c); };
            // A fully covered pixel carries the opacity of the drawing colour, so the highest
            // alpha measures the strength used. It also reveals overlapping translucent strokes:
            // 0x80 drawn over 0x80 gives about 0xc0, well outside the tolerance of 1.
            int maxAlpha = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 120; ++x)
                    maxAlpha = std::max (maxAlpha, (int)image.getPixelAt (x, y).getAlpha());

            // Text inside the outline, in the same colour.
            EXPECT_GT (countPixels (image.getClippedImage ({30, 8, 60, 24}), sameHue), 20);
            EXPECT_EQ (countPixels (image, foreign), 0);
            EXPECT_NEAR (maxAlpha, hovered ? 0xff : 0x80, 1);
        }
}

TEST_F (UserInterfaceTest, PaintingLeavesButtonColoursAlone)
{
    struct Case
    {
        const char* name;
        const char* text;
        juce::uint32 colour; // 0: the look and feel's own
        bool toggled;
    };
    // The rows reach the button drawing by its text, by a colour of its own and by its component
    // name, since each may take a different path.
    const Case cases[] = {
        {"", "x2", 0, true},          {"", "x2", 0, false},           {"", "Sync", 0, true},
        {"", "Sync", 0, false},       {"", "ALL", 0xff18e7e7, false}, {"Settings", "", 0, false},
        {"Next Preset", "", 0, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + c.text);
        juce::TextButton button (c.text);
        button.setName (c.name);
        button.setSize (120, 40);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        // The colour is set only when the row has one, so the other buttons are painted with
        // nothing specified on them.
        if (c.colour != 0)
            button.setColour (juce::TextButton::buttonColourId, juce::Colour (c.colour));

        const auto first = paint (button);
        // The second paint uses the same button in the same state, so anything the first one left
        // behind that alters the drawing shows up as a difference.
        const auto second = paint (button);

        // Setting a colour would repaint the button (and the editor's cached image) after every paint.
        EXPECT_FALSE (button.isColourSpecified (juce::TextButton::textColourOffId));
        EXPECT_FALSE (button.isColourSpecified (juce::TextButton::textColourOnId));
        EXPECT_TRUE (sameImages (first, second));
    }
}

TEST_F (UserInterfaceTest, EffectTogglesDrawTheirSymbols)
{
    // "View Effect" 50 x 50: r = 10 round (25, 25); a right-pointing triangle reaches (32, 25), a downward
    // one (25, 31). "Enable Effect" 40 x 40: the ring of radii 8 and 10 round (20, 20) passes through (20,
    // 29).
    struct Case
    {
        const char* name;
        bool on;
        int size;
        juce::Point<int> inked, blank;
        juce::Colour colour;
    };
    // The two "View Effect" rows swap their inked and blank points, so each state also proves that
    // the other triangle is absent. For "Enable Effect" the points stay the same and only the
    // colour changes; the blank point is the centre of the ring.
    const Case cases[] = {{"View Effect", true, 50, {32, 25}, {25, 31}, textGrey},
                          {"View Effect", false, 50, {25, 31}, {32, 25}, textGrey},
                          {"Enable Effect", true, 40, {20, 29}, {20, 20}, accent},
                          {"Enable Effect", false, 40, {20, 29}, {20, 20}, textGrey}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.on ? " on" : " off"));
        juce::ToggleButton toggle;
        toggle.setName (c.name);
        toggle.setSize (c.size, c.size);
        toggle.setToggleState (c.on, juce::dontSendNotification);

        const auto image = paint (toggle);
        // The inked pixel is (almost) fully covered; its edges may leave a trace of anti-aliasing.
        const auto inked = image.getPixelAt (c.inked.x, c.inked.y);
        EXPECT_GT (inked.getAlpha(), 0xf0);
        EXPECT_NEAR (inked.getRed(), c.colour.getRed(), 2);
        EXPECT_NEAR (inked.getGreen(), c.colour.getGreen(), 2);
        EXPECT_NEAR (inked.getBlue(), c.colour.getBlue(), 2);
        EXPECT_EQ (image.getPixelAt (c.blank.x, c.blank.y).getAlpha(), 0);
    }
}

TEST_F (UserInterfaceTest, ComboBoxShowsAnArrowUnlessItIsThePresetBox)
{
    // 200 x 40: the chevron runs from (166.7, 17.5) down to (173.3, 22.5) and up to (180, 17.5).
    for (auto [name, hasArrow] : {std::pair{"Presets", false}, std::pair{"Rate", true}})
    {
        SCOPED_TRACE (name);
        juce::ComboBox box (name);
        box.setSize (200, 40);

        // The clip covers x 164 to 182 and y 14 to 26, which encloses the chevron with a small
        // margin and stays away from the shadows along the top and bottom edges.
        const auto chevron = paint (box).getClippedImage ({164, 14, 18, 12});
        const auto lit = [] (juce::Colour c) { return c.getAlpha() > 0x80 && c.getRed() > 0x80; };
        EXPECT_EQ (countPixels (chevron, lit) > 4, hasArrow);
    }
}

TEST_F (UserInterfaceTest, ComboBoxIsAnUnfilledPillWithShadowsInsideItsEdge)
{
    juce::ComboBox box ("Presets");
    box.setSize (200, 40);
    const auto image = paint (box);

    // Outside the pill's rounded ends nothing is drawn; its middle is left clear for the panel behind.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    // For ends of radius 20, half the height, the right end is centred on (180, 20). This pixel is
    // about 25 away from that centre, so it lies outside the curve although it is inside the
    // component.
    EXPECT_EQ (image.getPixelAt (198, 38).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (100, 20).getAlpha(), 0x10);

    // The black shadow is pushed down (dark under the top edge), the grey one up (light over the bottom).
    const auto top = image.getPixelAt (100, 1);
    const auto bottom = image.getPixelAt (100, 38);
    // Alpha has to be checked along with red, because an untouched pixel also reads as red 0 and
    // would pass as black shadow.
    EXPECT_GT (top.getAlpha(), 0x30);
    EXPECT_LT (top.getRed(), 0x20);
    EXPECT_GT (bottom.getAlpha(), 0x30);
    EXPECT_GT (bottom.getRed(), 0x40);
}

TEST_F (UserInterfaceTest, ModulationSliderIsABipolarBarFromTheCentre)
{
    // 120 x 30: left half x 1..60, right half 60..119; the value text sits between y 8 and 22.
    const auto isBar = [] (juce::Colour c) { return c.getBlue() > 0xe0 && c.getRed() > 0x70; };
    struct Case
    {
        double value;
        bool leftBar, rightBar;
    };

    for (const auto& c : {Case{0.0, false, false}, Case{-100.0, true, false}, Case{100.0, false, true},
                          Case{-50.0, true, false}})
    {
        SCOPED_TRACE (c.value);
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        // The slider's style is rotary, and it is this name that goes with the bar expected here.
        // The zero-size test likewise sends a named and an unnamed slider through the same rotary
        // method.
        slider.setName ("mod");
        slider.setRange (-100.0, 100.0, 1.0);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setSize (120, 30);

        const auto image = paint (slider);
        EXPECT_EQ (isBar (image.getPixelAt (40, 4)), c.leftBar);
        EXPECT_EQ (isBar (image.getPixelAt (56, 26)), c.leftBar);
        // Only the full negative value reaches this far. At -50 the bar fills half of the left
        // side, from about x 30 to 60, so the probes at 40 and 56 are lit while x 6 stays dark.
        EXPECT_EQ (isBar (image.getPixelAt (6, 4)), c.leftBar && c.value == -100.0);
        EXPECT_EQ (isBar (image.getPixelAt (80, 4)), c.rightBar);
        EXPECT_EQ (isBar (image.getPixelAt (113, 26)), c.rightBar);
        // Dark track where no bar is, and the value written in grey over the middle.
        EXPECT_LT (image.getPixelAt (c.rightBar ? 20 : 100, 4).getBlue(), 0x20);
        EXPECT_GT (countPixels (image.getClippedImage ({30, 8, 60, 14}), isGreyInk), 3);
    }
}

TEST_F (UserInterfaceTest, TheListedLabelTextsAreBold)
{
    const juce::StringArray bold{"AMP",   "SYNC",    "PAN",       "MIX",      "CUTOFF",   "RESONANCE",
                                 "GAIN",  "DRIVE",   "FEEDFWD",   "FEEDBACK", "GLIDE",    "TIME",
                                 "HAAS",  "SHUFFLE", "WIDTH",     "RATE",     "DEPTH",    "CENTRE",
                                 "DELAY", "Q",       "FREQUENCY", "AMOUNT",   "HARMONICS"};
    // Near misses of the list: other letter case, a trailing space, an extra character and an
    // empty text. They pin the match to the whole text, exactly as written.
    const juce::StringArray regular{"q", "Amp", "Cutoff", "SYNC ", "MIX%", "", "1/4", "Sync", "QQ"};

    for (auto [texts, faceName] : {std::pair{&bold, "Bold"}, std::pair{&regular, "Regular"}})
        for (const auto& text : *texts)
        {
            SCOPED_TRACE (text);
            juce::Label label ({}, text);
            // The label asks for a bold style on purpose. The returned font must keep only the
            // height, expressing weight through the typeface name and leaving the style flags
            // plain.
            label.setFont (juce::Font (21.0f, juce::Font::bold));

            const auto font = ui.getLabelFont (label);
            EXPECT_EQ (font.getTypefaceName(), faceName);
            EXPECT_FLOAT_EQ (font.getHeight(), 21.0f);
            EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        }
}

TEST_F (UserInterfaceTest, TypefaceIsChosenByNameNotByStyle)
{
    struct Case
    {
        juce::String name;
        int style;
        bool bold;
    };
    const Case cases[] = {{"Bold", juce::Font::plain, true},
                          {"Bold", juce::Font::bold, true},
                          {"Regular", juce::Font::bold, false},
                          {"bold", juce::Font::plain, false},
                          {juce::Font::getDefaultSansSerifFontName(), juce::Font::bold, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto face = ui.getTypefaceForFont (juce::Font (c.name, 14.0f, c.style));
        EXPECT_EQ (face, c.bold ? ui.boldTypeface : ui.regularTypeface);
    }
    // Without this check, two identical typefaces would let every row above pass whichever one was
    // chosen.
    EXPECT_NE (ui.boldTypeface, ui.regularTypeface);
}

// This test does without the fixture because the look and feel must be created after the caches
// have been filled, and destroyed before the last check.
TEST (UserInterfaceAsDefault, TextRendersInTheEmbeddedFacesEvenAfterTheFrameworksFacesWereCached)
{
    const float height = 24.0f;
    const juce::Rectangle<int> bounds (0, 0, 60, 30);

    // The same font names drawn first with the framework's own look and feel fill its typeface and glyph
    // caches with the system's faces.
    {
        juce::Image scratch (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (scratch);
        for (auto name : {"Bold", "Regular"})
        {
            g.setFont (juce::Font (name, height, juce::Font::plain));
            g.drawText ("Qq", bounds, juce::Justification::centred);
        }
    }

    auto ui = std::make_unique<UserInterface>();
    ui->installAsDefault();
    const auto bold = ui->boldTypeface;
    const auto regular = ui->regularTypeface;

    for (auto [text, isBold] : {std::pair{"Q", true}, std::pair{"q", false}})
    {
        SCOPED_TRACE (text);
        juce::Label label ({}, text);
        label.setFont (juce::Font (height));
        label.setBounds (bounds);
        // The label is rendered without being given a look and feel, so it has to find the
        // installed default by itself.
        const auto rendered = snapshot (label);

        const auto drawnIn = [&] (juce::Typeface::Ptr face)
        {
            juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
            juce::Graphics g (image);
            g.setColour (textGrey);
            // Building the font from the typeface object avoids any lookup by name, so the
            // reference image does not depend on the caches being tested. The remaining drawing
            // settings match the label's, which makes an exact pixel comparison possible.
            g.setFont (juce::Font (face).withHeight (height));
            g.drawFittedText (text, bounds, label.getJustificationType(), 1,
                              label.getMinimumHorizontalScale());
            return image;
        };
        EXPECT_TRUE (sameImages (rendered, drawnIn (isBold ? bold : regular)));
        // Comparing with the other face as well shows that the two differ for this text, so the
        // match above is meaningful.
        EXPECT_FALSE (sameImages (rendered, drawnIn (isBold ? regular : bold)));
    }

    EXPECT_EQ (juce::Font ("Regular", height, juce::Font::bold).getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font (height).getTypefacePtr(), regular);

    // Once the look and feel is gone, its faces leave the caches with it.
    ui.reset();
    EXPECT_NE (juce::Font ("Bold", height, juce::Font::plain).getTypefacePtr(), bold);
}

TEST_F (UserInterfaceTest, ZeroSizedControlsDrawNothing)
{
    // All sizes and controls draw into this one image, and it is examined once at the end. A stray
    // pixel from any of the calls therefore fails the test.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);

    juce::ComboBox box;
    juce::Slider mod, knob, bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    mod.setName ("mod");
    juce::Label label ({}, "Q");
    juce::ScrollBar scrollBar (true);

    // Having just one side at zero is tested separately from both, since a guard that looks at
    // only width or only height would let one of these cases through.
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 20}, std::pair{20, 0}})
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));

        for (auto [name, text, colour] :
             {std::tuple{"", "Sync", 0xff000000u}, std::tuple{"", "x2", 0xff000000u},
              std::tuple{"", "ALL", 0xff18e7e7u}, std::tuple{"Settings", "", 0xff000000u},
              std::tuple{"Bin", "", 0xff000000u}, std::tuple{"Next Preset", "", 0xff000000u}})
        {
            juce::TextButton button (text);
            button.setName (name);
            button.setSize (w, h);
            button.setToggleState (true, juce::dontSendNotification);
            // The drawing methods are called directly because snapshot would have to create an
            // image with no area.
            ui.drawButtonBackground (g, button, juce::Colour (colour), true, true);
            ui.drawButtonText (g, button, true, true);
        }

        for (auto name : {"View Effect", "Enable Effect", "Other"})
        {
            juce::ToggleButton toggle (name);
            toggle.setName (name);
            toggle.setSize (w, h);
            toggle.setToggleState (true, juce::dontSendNotification);
            ui.drawToggleButton (g, toggle, true, true);
        }

        for (auto* component : std::initializer_list<juce::Component*>{&box, &mod, &knob, &bar, &label})
            component->setSize (w, h);
        ui.drawComboBox (g, w, h, true, 0, 0, w, h, box);
        ui.drawRotarySlider (g, 0, 0, w, h, 0.2f, 0.0f, 5.0f, mod);
        ui.drawRotarySlider (g, 0, 0, w, h, 0.2f, 0.0f, 5.0f, knob);
        ui.drawLinearSlider (g, 0, 0, w, h, 0.0f, 0.0f, 0.0f, juce::Slider::LinearBar, bar);
        ui.drawLabel (g, label);
        ui.drawScrollbar (g, scrollBar, 0, 0, w, h, true, 0, h, true, false);
        ui.drawCornerResizer (g, w, h, true, false);
    }

    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}
