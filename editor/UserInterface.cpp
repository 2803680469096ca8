#include "editor/UserInterface.h"

#include "BinaryData.h"
#include "editor/DesignCanvas.h"
#include "editor/Shadow.h"
#include "graph/ColourScheme.h"
#include "graph/FocusRing.h"

namespace
{
using ColourScheme::accent;
using ColourScheme::dimGrey;
using ColourScheme::textGrey;

// Data that cannot be parsed as an image or SVG gives a null pointer, so code that uses an icon
// tests for null before drawing it.
std::unique_ptr<juce::Drawable> drawableFrom (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t)size);
}

// Builds the face from the font file in memory, so nothing has to be installed on the user's
// system.
juce::Typeface::Ptr typefaceFrom (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
}

constexpr float disabledIconOpacity = 0.25f;

// These names are keys for getTypefaceForFont, not font families. Only the first is compared
// there; a font with another name gets the regular face.
const juce::String boldFontName{"Bold"};
const juce::String regularFontName{"Regular"};

// Sizes at the default window size, drawn at the window's scale.
// The framework's label font, which a slider's text box is made with.
constexpr float textBoxFontHeight = 15.0f;
// The text on a modulation depth bar.
constexpr float depthTextHeight = 14.0f;
// The largest icons of the transform buttons: the clear cross, and the two envelope pictures.
constexpr float clearIconSide = 13.0f, envelopeIconSide = 8.5f;
constexpr float chevronThickness = 2.0f;
// The room a slider keeps for itself beside its text box, and above or below it.
constexpr float sliderRoomAcross = 30.0f, sliderRoomUpDown = 15.0f;
// A linear slider's thumb and its track's thickness.
constexpr float linearThumbSize = 12.0f, linearTrackWidth = 6.0f;
// A text button's largest text.
constexpr float buttonFontHeight = 16.0f;
// A toggle's largest text, the tick box's place and the gap after it.
constexpr float toggleFontHeight = 15.0f;
constexpr float tickBoxX = 4.0f, toggleTextGap = 10.0f, toggleRightMargin = 2.0f;
constexpr float tickBoxCorner = 4.0f, tickInsetX = 4.0f, tickInsetY = 5.0f;

// Label texts that getLabelFont sets in the bold face. The whole text must match, upper and lower
// case included: "MIX" is bold, "Mix" or "MIX 2" is not.
const juce::StringArray boldLabelTexts{"AMP",   "SYNC",    "PAN",       "MIX",      "CUTOFF",   "RESONANCE",
                                       "GAIN",  "DRIVE",   "FEEDFWD",   "FEEDBACK", "GLIDE",    "TIME",
                                       "HAAS",  "SHUFFLE", "WIDTH",     "RATE",     "DEPTH",    "CENTRE",
                                       "DELAY", "Q",       "FREQUENCY", "AMOUNT",   "HARMONICS"};

// Button colours that turn a text button into an outlined one.
bool isOutlineColour (juce::Colour colour)
{
    // The comparison covers all 32 bits, alpha included, so one of these colours at a different
    // opacity no longer counts and the button is drawn in another style.
    for (auto argb : {0xff18e7e7u, 0xff8c87fcu, 0xffebab08u, 0xffe9166bu})
        if (colour.getARGB() == argb)
            return true;
    return false;
}

// Buttons drawn entirely as an icon or a chevron, recognised by component name.
bool isNamedButton (const juce::String& name)
{
    // Each name here needs its own branch in drawNamedButton, because the last choice there is the
    // redo icon: a name added only to this list would be drawn as "Redo".
    return juce::StringArray{"Settings", "Save Button", "Bin", "Undo", "Redo", "Last Preset", "Next Preset"}
        .contains (name);
}

// Dark buttons whose text stands for an icon.
bool isIconText (const juce::String& text)
{
    // drawDarkButton maps "x" and "x2" to their icons and gives whatever else passes this test the
    // copy icon. drawButtonText uses the same test to leave the text itself out.
    return text == "x" || text == "x2" || text == "/2";
}

// The step buttons the framework makes for a slider with increment and decrement buttons, named "+" and "-".
bool isStepButton (const juce::Button& button)
{
    return (button.getName() == "+" || button.getName() == "-") &&
           dynamic_cast<const juce::Slider*> (button.getParentComponent()) != nullptr;
}

// A plus or minus drawn as bars half as long as the button's shorter side: a font's "+" and "-" at the
// size of these buttons are a few pixels across.
void drawStepSymbol (juce::Graphics& g, const juce::Button& button, juce::Colour colour)
{
    const auto centre = button.getLocalBounds().toFloat().getCentre();
    const auto half = 0.25f * (float)juce::jmin (button.getWidth(), button.getHeight());
    constexpr float thickness = 2.0f;
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (2.0f * half, thickness).withCentre (centre));
    if (button.getName() == "+")
        g.fillRect (juce::Rectangle<float> (thickness, 2.0f * half).withCentre (centre));
}

bool isEmpty (const juce::Component& component)
{
    // Sizes of zero occur before a component has been laid out; the draw methods return early
    // then, as the arithmetic below them assumes positive sizes.
    return component.getWidth() <= 0 || component.getHeight() <= 0;
}

void drawIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> area, float opacity)
{
    // A missing icon or an area with no width or height is skipped, so callers can pass sizes
    // worked out by subtraction. The icon keeps its proportions and is centred, so it may not fill
    // the area.
    if (icon != nullptr && !area.isEmpty())
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}

void strokeChevron (juce::Graphics& g, juce::Point<float> start, juce::Point<float> tip,
                    juce::Point<float> end, juce::Colour colour, float scale)
{
    juce::Path chevron;
    chevron.startNewSubPath (start);
    chevron.lineTo (tip);
    chevron.lineTo (end);
    g.setColour (colour);
    g.strokePath (chevron, juce::PathStrokeType (chevronThickness * scale, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));
}

// A dark rounded bar whose value part grows from the centre to the value (horizontal) or fills it all.
void fillValueBar (juce::Graphics& g, juce::Rectangle<float> area, float proportion, bool horizontal)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff151516), area.getY(),
                                                       juce::Colour (0xff0b0b0c), area.getBottom()));
    g.fillRoundedRectangle (area, 3.0f);

    // The one-pixel inset leaves the dark track visible as a border. Clamping at zero keeps a bar
    // under two pixels wide or high from getting a negative size.
    const juce::Rectangle<float> inner (area.getX() + 1.0f, area.getY() + 1.0f,
                                        juce::jmax (area.getWidth() - 2.0f, 0.0f),
                                        juce::jmax (area.getHeight() - 2.0f, 0.0f));
    auto bar = inner;

    if (horizontal)
    {
        // For an area 102 wide starting at 0, the inner part runs from 1 to 101 with its centre at
        // 51. A proportion of 0.75 fills from 51 to 76, and 0.25 fills from 26 to 51; taking the
        // smaller and larger x keeps the rectangle's width positive on both sides.
        const auto centre = inner.getCentreX();
        const auto value = inner.getX() + proportion * inner.getWidth();
        bar = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (centre, value), inner.getY(),
                                                          juce::jmax (centre, value), inner.getBottom());
    }

    // A horizontal bar at proportion 0.5 has no width, so only the empty track shows.
    if (bar.isEmpty())
        return;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff9691ff), bar.getY(),
                                                       juce::Colour (0xff7f79f8), bar.getBottom()));
    g.fillRoundedRectangle (bar, 2.0f);
}

// A circle made of four cubic curves, as the knob's artwork expects.
juce::Path circleIn (juce::Rectangle<float> square)
{
    const auto c = square.getCentre();
    // Only the width is used for the radius, so the rectangle passed in has to be square.
    const auto r = square.getWidth() * 0.5f;
    // A cubic curve comes close to a quarter circle when its control points lie about 0.55 of the
    // radius from its ends.
    const auto k = 0.55f * r;

    juce::Path circle;
    circle.startNewSubPath (c.x, c.y - r);
    circle.cubicTo (c.x + k, c.y - r, c.x + r, c.y - k, c.x + r, c.y);
    circle.cubicTo (c.x + r, c.y + k, c.x + k, c.y + r, c.x, c.y + r);
    circle.cubicTo (c.x - k, c.y + r, c.x - r, c.y + k, c.x - r, c.y);
    circle.cubicTo (c.x - r, c.y - k, c.x - k, c.y - r, c.x, c.y - r);
    circle.closeSubPath();
    return circle;
}

void fillWithVerticalGradient (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> area,
                               juce::uint32 top, juce::uint32 bottom)
{
    // The gradient runs over the height of the given area, so each disc of the knob shows its full
    // range of colours whatever its size.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (top), area.getY(), juce::Colour (bottom),
                                                       area.getBottom()));
    g.fillPath (path);
}
} // namespace

// Decoding happens here because paint calls are frequent; the results are kept for the life of the
// object.
UserInterface::UserInterface()
    : settingsIcon (drawableFrom (BinaryData::setting_svg, BinaryData::setting_svgSize)),
      deleteIcon (drawableFrom (BinaryData::delete_svg, BinaryData::delete_svgSize)),
      saveIcon (drawableFrom (BinaryData::save_svg, BinaryData::save_svgSize)),
      undoIcon (drawableFrom (BinaryData::Undo_svg, BinaryData::Undo_svgSize)),
      redoIcon (drawableFrom (BinaryData::Redo_svg, BinaryData::Redo_svgSize)),
      shortenIcon (drawableFrom (BinaryData::ShortenGraph_svg, BinaryData::ShortenGraph_svgSize)),
      clearIcon (drawableFrom (BinaryData::Clear_svg, BinaryData::Clear_svgSize)),
      copyIcon (drawableFrom (BinaryData::CopyGraph_svg, BinaryData::CopyGraph_svgSize)),
      resizerIcon (drawableFrom (BinaryData::zoom_svg, BinaryData::zoom_svgSize)),
      boldTypeface (typefaceFrom (BinaryData::OpenSansBold_ttf, BinaryData::OpenSansBold_ttfSize)),
      regularTypeface (typefaceFrom (BinaryData::OpenSans_ttf, BinaryData::OpenSans_ttfSize))
{
    applyColourScheme (*this);
}

// SharedLookAndFeel's destructor has already restored the framework's default when it releases the
// last reference, so the test below is false in that case. It matters when the object is destroyed
// while still installed.
UserInterface::~UserInterface()
{
    // The framework keeps the default look and feel by weak reference and falls back to its own; faces
    // resolved through this one must not stay in its caches after it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::Typeface::clearTypefaceCache();
}

void UserInterface::installAsDefault()
{
    // Cleared before the switch, because changing the default makes components refresh themselves,
    // and text laid out then must look its face up through getTypefaceForFont instead of finding
    // one cached earlier. This runs for every SharedLookAndFeel created, not just the first.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

//==============================================================================
juce::Typeface::Ptr UserInterface::getTypefaceForFont (const juce::Font& font)
{
    // Bold is asked for by name; the style flag alone does not pick the bold face.
    return font.getTypefaceName() == boldFontName ? boldTypeface : regularTypeface;
}

juce::Font UserInterface::getLabelFont (juce::Label& label)
{
    const auto& name = boldLabelTexts.contains (label.getText(), false) ? boldFontName : regularFontName;
    // A slider's text box is made by the framework, at the framework's font; here it follows the window,
    // never taller than the box, whose height is rounded down. Every other label has the font its owner
    // gave it.
    const auto height =
        dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr
            ? juce::jmin (textBoxFontHeight * DesignCanvas::uiScaleFor (label), (float)label.getHeight())
            : label.getFont().getHeight();
    return juce::Font (name, height, juce::Font::plain);
}

juce::Font UserInterface::getComboBoxFont (juce::ComboBox& box)
{
    // A box 38 pixels high gets a font height of 20. The lower limit keeps the height above zero
    // for a box that has no size yet.
    return juce::Font (juce::jlimit (0.1f, 10000.0f, (float)box.getHeight() / 1.9f));
}

void UserInterface::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Half the height stays free at each end, which equals the radius of the pill's round ends in
    // drawComboBox. A box of 120 by 24 gets a label at x 12 that is 96 wide and 22 high.
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    label.setBounds (h / 2, 1, w - h, h - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Component* UserInterface::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Null when the options name no parent, in which case the menu opens in a window of its own.
    return options.getParentComponent();
}

//==============================================================================
void UserInterface::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                          const juce::Colour& backgroundColour,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The order of the tests matters: an outline colour wins over a button's name, and whatever
    // matches neither is a dark button. The mouse resting on a button lights an outlined one and
    // dims a named one, but leaves a dark one unchanged.
    if (isEmpty (button))
        return;

    if (isOutlineColour (backgroundColour))
        drawOutlineButton (g, button, backgroundColour,
                           button.getToggleState() || shouldDrawButtonAsDown ||
                               shouldDrawButtonAsHighlighted);
    else if (isNamedButton (button.getName()))
        drawNamedButton (g, button, shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown);
    else
        drawDarkButton (g, button, button.getToggleState() || shouldDrawButtonAsDown);
}

// Painting never sets a button's colours: that would repaint the button and every cached image above it.
// The text colours are worked out here instead, matching what drawButtonBackground shows.
void UserInterface::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (isEmpty (button))
        return;

    const auto background = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                       : juce::TextButton::buttonColourId);
    if (isOutlineColour (background) || isIconText (button.getButtonText()))
        return;

    if (isNamedButton (button.getName()))
    {
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const bool on = button.getToggleState() || shouldDrawButtonAsDown;
    if (isStepButton (button))
    {
        drawStepSymbol (g, button,
                        (on ? accent : textGrey).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
        return;
    }

    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour ((on ? accent : textGrey).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth,
                          button.getHeight() - yIndent * 2, juce::Justification::centred, 2);
}

juce::Font UserInterface::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    return juce::Font (
        juce::jmin (buttonFontHeight * DesignCanvas::uiScaleFor (button), (float)buttonHeight * 0.6f));
}

void UserInterface::drawOutlineButton (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool lit)
{
    const auto w = (float)button.getWidth();
    const auto h = (float)button.getHeight();
    // The outline is two pixels thick and centred on this rectangle's edge, so the inset of one
    // pixel keeps it from being clipped by the button's bounds.
    const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    // An unlit button uses the same colour at about half opacity. The text below is drawn with it
    // too, so outline and text brighten together.
    g.setColour (lit ? colour : colour.withAlpha ((juce::uint8)0x80));
    g.drawRoundedRectangle (area, 5.0f, 2.0f);
    g.setFont (juce::Font (boldFontName, area.getHeight() / 1.9f, juce::Font::plain));
    g.drawFittedText (button.getButtonText(), area.toNearestInt(), juce::Justification::centred, 1);
}

void UserInterface::drawNamedButton (juce::Graphics& g, juce::Button& button, bool dimmed)
{
    const auto w = (float)button.getWidth();
    const auto h = (float)button.getHeight();
    const auto name = button.getName();
    // A button that cannot be used is fainter still than one under the mouse.
    const auto opacity = !button.isEnabled() ? disabledIconOpacity : dimmed ? 0.5f : 1.0f;
    const auto colour = dimmed || !button.isEnabled() ? dimGrey : textGrey;

    if (name == "Settings")
    {
        drawIcon (g, settingsIcon.get(), {w - h + 2.0f, 2.0f, h - 4.0f, h - 4.0f}, opacity);
        g.setColour (colour);
        g.setFont (h);
        g.drawFittedText ("SETTINGS", juce::Rectangle<float> (0.0f, 0.0f, w - h, h).toNearestInt(),
                          juce::Justification::centred, 1);
    }
    else if (name == "Last Preset" || name == "Next Preset")
    {
        const float cx = w / 2.0f, cy = h / 2.0f, dx = w * 0.0625f, dy = h / 7.0f;
        const float side = name == "Next Preset" ? cx - dx : cx + dx;
        const float tip = name == "Next Preset" ? cx + dx : cx - dx;
        strokeChevron (g, {side, cy - dy}, {tip, cy}, {side, cy + dy}, colour,
                       DesignCanvas::uiScaleFor (button));
    }
    else
    {
        const auto* icon = name == "Save Button" ? saveIcon.get()
                           : name == "Bin"       ? deleteIcon.get()
                           : name == "Undo"      ? undoIcon.get()
                                                 : redoIcon.get();
        drawIcon (g, icon, {0.0f, 0.0f, w, h}, opacity);
    }
}

void UserInterface::drawDarkButton (juce::Graphics& g, juce::Button& button, bool on)
{
    const auto w = (float)button.getWidth();
    const auto h = (float)button.getHeight();
    auto area = juce::Rectangle<float> (0.0f, 0.0f, w, h);

    if (on)
    {
        // A lighter bottom line shows under the pressed face.
        g.setColour (juce::Colour (0xff323232));
        g.fillRoundedRectangle (area, 3.0f);
        area.setHeight (h - 1.0f);
    }

    g.setColour (juce::Colour (0xff0c0c0d));
    g.fillRoundedRectangle (area, 3.0f);

    const juce::Rectangle<float> inner (1.0f, 1.0f, juce::jmax (area.getWidth() - 2.0f, 0.0f),
                                        juce::jmax (area.getHeight() - 2.0f, 0.0f));
    if (on)
    {
        g.setGradientFill (juce::ColourGradient::vertical (
            juce::Colour (0xff272728), 1.0f, juce::Colour (0xff2e2e32), inner.getHeight() + 1.0f));
        g.fillRoundedRectangle (inner, 2.0f);
    }
    else
    {
        const auto topEdge = inner.withHeight (juce::jmax (inner.getHeight() - 1.0f, 0.0f));
        const auto face = juce::Rectangle<float> (1.0f, 2.0f, inner.getWidth(),
                                                  juce::jmax (inner.getHeight() - 2.0f, 0.0f));
        g.setColour (juce::Colour (0xff26262a));
        g.fillRoundedRectangle (inner, 2.0f);
        g.setColour (juce::Colour (0xff585a5c));
        g.fillRoundedRectangle (topEdge, 2.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff38393c), 2.0f,
                                                           juce::Colour (0xff303034), face.getBottom()));
        g.fillRoundedRectangle (face, 2.0f);
    }

    const auto text = button.getButtonText();
    if (!isIconText (text))
        return;

    const auto* icon = text == "x" ? clearIcon.get() : text == "x2" ? shortenIcon.get() : copyIcon.get();
    const auto scale = DesignCanvas::uiScaleFor (button);
    const auto side = text == "x" ? juce::jmin (0.7f * h, clearIconSide * scale)
                                  : juce::jmin (0.45f * h, envelopeIconSide * scale);
    if (icon == nullptr)
        return;

    auto outline = icon->getOutlineAsPath();
    const auto square = juce::Rectangle<float> (side, side).withCentre ({w * 0.5f, h * 0.5f});
    outline.applyTransform (outline.getTransformToScaleToFit (square, true));
    g.setColour (on ? accent : textGrey);
    g.fillPath (outline);
}

//==============================================================================
void UserInterface::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (isEmpty (button))
        return;

    const auto name = button.getName();
    const bool on = button.getToggleState();

    if (name == "View Effect")
    {
        const auto r = (float)button.getWidth() / 5.0f;
        const auto cx = (float)(button.getWidth() / 2);
        const auto cy = (float)(button.getHeight() / 2);
        juce::Path triangle;
        if (on)
            triangle.addTriangle (cx - 0.866f * r, cy - r, cx - 0.866f * r, cy + r, cx + r, cy);
        else
            triangle.addTriangle (cx - r, cy - 0.866f * r, cx + r, cy - 0.866f * r, cx, cy + r);
        g.setColour (textGrey);
        g.fillPath (triangle);
    }
    else if (name == "Enable Effect")
    {
        const auto cx = (float)button.getWidth() * 0.5f;
        const auto cy = (float)button.getHeight() * 0.5f;
        const auto radius = juce::jmin (cx, cy) * 0.5f;
        juce::Path power;
        power.addPieSegment (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius,
                             juce::MathConstants<float>::pi / 8.0f,
                             15.0f * juce::MathConstants<float>::pi / 8.0f, 0.8f);
        power.addRectangle (cx - 0.1f * radius, cy - radius, 0.2f * radius, radius);
        g.setColour (on ? accent : textGrey);
        g.fillPath (power);
    }
    else
    {
        // The framework's toggle, with its largest text and its spacing at the window's scale.
        const auto scale = DesignCanvas::uiScaleFor (button);
        const auto fontSize = juce::jmin (toggleFontHeight * scale, (float)button.getHeight() * 0.75f);
        const auto tickWidth = fontSize * 1.1f;

        drawTickBox (g, button, tickBoxX * scale, ((float)button.getHeight() - tickWidth) * 0.5f, tickWidth,
                     tickWidth, on, button.isEnabled(), shouldDrawButtonAsHighlighted,
                     shouldDrawButtonAsDown);

        g.setColour (button.findColour (juce::ToggleButton::textColourId));
        g.setFont (fontSize);
        if (!button.isEnabled())
            g.setOpacity (0.5f);

        g.drawFittedText (
            button.getButtonText(),
            button.getLocalBounds()
                .withTrimmedLeft (juce::roundToInt (tickWidth) + juce::roundToInt (toggleTextGap * scale))
                .withTrimmedRight (juce::roundToInt (toggleRightMargin * scale)),
            juce::Justification::centredLeft, 10);
    }
}

void UserInterface::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                 float h, bool ticked, bool, bool, bool)
{
    const auto scale = DesignCanvas::uiScaleFor (component);
    const juce::Rectangle<float> tickBounds (x, y, w, h);

    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (tickBounds, tickBoxCorner * scale, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        const auto tickArea = tickBounds.reduced (tickInsetX * scale, tickInsetY * scale);
        if (!tickArea.isEmpty())
            g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, false));
    }
}

//==============================================================================
void UserInterface::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                  juce::ComboBox& box)
{
    if (width <= 0 || height <= 0)
        return;

    // A pill with no fill of its own: the panel behind shows through, recessed by two inner shadows.
    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, (float)width, (float)height, (float)height * 0.5f);
    Shadow::drawInnerShadow (g, juce::Colour (0x99585a5e), pill, height / 4, {0, -height / 20});
    Shadow::drawInnerShadow (g, juce::Colour (0x80000000), pill, height / 4, {0, height / 10});

    if (box.getName() == "Presets")
        return;

    const auto xc = (float)(width - height + height / 2);
    const auto yc = (float)(height / 2);
    const auto h = (float)height;
    strokeChevron (g, {xc - h / 3.0f, yc - h * 0.0625f}, {xc - h / 6.0f, yc + h * 0.0625f},
                   {xc, yc - h * 0.0625f}, textGrey, DesignCanvas::uiScaleFor (box));
}

void UserInterface::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (isEmpty (label))
        return;

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While a label is being edited its text editor shows the text, so only the background and the
    // outline are drawn here.
    if (!label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        // The same lookup that the framework uses through getLabelFont, so the bold label texts
        // apply here too.
        const auto font = getLabelFont (label);
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // The label's height decides how many lines the text may take: 40 pixels with a font
        // height of 15 allow two, and a label lower than its font still gets one.
        g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(),
                          juce::jmax (1, (int)((float)label.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void UserInterface::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        fillValueBar (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPos / (float)width,
                      style == juce::Slider::LinearBar);
    else if (style == juce::Slider::LinearHorizontal)
        drawHorizontalSlider (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPos, slider);
    else
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                          style, slider);
}

void UserInterface::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (width <= 0 || height <= 0)
        return;

    const juce::Rectangle<int> area (x, y, width, height);

    if (slider.getName() != "mod")
    {
        drawKnob (g, area.toFloat(), sliderPos, rotaryStartAngle, rotaryEndAngle);
        return;
    }

    // The modulation amount is bipolar: a bar from the centre, with its value written over it.
    fillValueBar (g, area.toFloat(), sliderPos, width > height);
    g.setColour (textGrey);
    g.setFont (getDepthBarFont (slider));
    g.drawFittedText (slider.getTextFromValue (slider.getValue()), area, juce::Justification::centred, 1);
}

juce::Slider::SliderLayout UserInterface::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V4::getSliderLayout (slider);
    const auto position = slider.getTextBoxPosition();
    if (slider.isBar() || position == juce::Slider::NoTextBox)
        return layout;

    // The framework's layout, with the room the slider keeps beside or above its text box following the
    // window's scale: the settings menu's sliders keep their value boxes in a small window.
    const auto scale = DesignCanvas::uiScaleFor (slider);
    const auto sideways = position == juce::Slider::TextBoxLeft || position == juce::Slider::TextBoxRight;
    const auto bounds = slider.getLocalBounds();
    const auto roomAcross = sideways ? juce::roundToInt (sliderRoomAcross * scale) : 0;
    const auto roomUpDown = sideways ? 0 : juce::roundToInt (sliderRoomUpDown * scale);
    const auto width = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), bounds.getWidth() - roomAcross));
    const auto height =
        juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), bounds.getHeight() - roomUpDown));

    const auto x = position == juce::Slider::TextBoxLeft    ? 0
                   : position == juce::Slider::TextBoxRight ? bounds.getWidth() - width
                                                            : (bounds.getWidth() - width) / 2;
    const auto y = position == juce::Slider::TextBoxAbove   ? 0
                   : position == juce::Slider::TextBoxBelow ? bounds.getHeight() - height
                                                            : (bounds.getHeight() - height) / 2;
    layout.textBoxBounds = {x, y, width, height};

    layout.sliderBounds = bounds;
    if (position == juce::Slider::TextBoxLeft)
        layout.sliderBounds.removeFromLeft (width);
    else if (position == juce::Slider::TextBoxRight)
        layout.sliderBounds.removeFromRight (width);
    else if (position == juce::Slider::TextBoxAbove)
        layout.sliderBounds.removeFromTop (height);
    else
        layout.sliderBounds.removeFromBottom (height);

    const auto thumbIndent = getSliderThumbRadius (slider);
    if (slider.isHorizontal())
        layout.sliderBounds.reduce (thumbIndent, 0);
    else if (slider.isVertical())
        layout.sliderBounds.reduce (0, thumbIndent);
    return layout;
}

int UserInterface::getSliderThumbRadius (juce::Slider& slider)
{
    const auto across = slider.isHorizontal() ? slider.getHeight() : slider.getWidth();
    return juce::jmin (juce::roundToInt (linearThumbSize * DesignCanvas::uiScaleFor (slider)), across / 2);
}

// The framework's track and round thumb, drawn at the window's scale.
void UserInterface::drawHorizontalSlider (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                                          juce::Slider& slider)
{
    const auto trackWidth =
        juce::jmin (linearTrackWidth * DesignCanvas::uiScaleFor (slider), area.getHeight() * 0.25f);
    const juce::Point<float> start (area.getX(), area.getCentreY()), end (area.getRight(), area.getCentreY()),
        thumb (sliderPos, area.getCentreY());
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);

    juce::Path track;
    track.startNewSubPath (start);
    track.lineTo (end);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.strokePath (track, stroke);

    juce::Path value;
    value.startNewSubPath (start);
    value.lineTo (thumb);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.strokePath (value, stroke);

    const auto thumbSize = (float)getSliderThumbRadius (slider);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (thumbSize, thumbSize).withCentre (thumb));
}

juce::Font UserInterface::getDepthBarFont (juce::Slider& slider)
{
    return juce::Font (
        juce::jmin (depthTextHeight * DesignCanvas::uiScaleFor (slider), (float)slider.getHeight()));
}

void UserInterface::drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float sliderPos,
                              float startAngle, float endAngle)
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
    // All parts of the knob scale from the shorter side. With a side of 84 the margin is 10 and
    // the step 2, which makes the body 64, the rim 60 and the face 56 wide.
    const auto margin = side / 8.4f;
    const auto step = margin / 5.0f;

    const auto bodyArea = square.reduced (margin);
    const auto body = circleIn (bodyArea);
    // Drawn before the body, which then covers the middle and leaves the shadow only around its
    // edge. The radius is kept at 1 or more because the framework expects a positive one, and the
    // step falls below 1 on knobs smaller than 42.
    juce::DropShadow (juce::Colour (0x8014141a), (int)juce::jmax (1.0f, step), {0, (int)(margin * 0.25f)})
        .drawForPath (g, body);
    fillWithVerticalGradient (g, body, bodyArea, 0xff1b1b21, 0xff14141a);

    // Each further disc is smaller by one step all round, so a ring of the disc beneath remains
    // visible.
    const auto rimArea = bodyArea.reduced (step);
    fillWithVerticalGradient (g, circleIn (rimArea), rimArea, 0xff7a7a7e, 0xff343437);

    const auto faceArea = rimArea.reduced (step);
    fillWithVerticalGradient (g, circleIn (faceArea), faceArea, 0xff36373a, 0xff2a2a2d);

    // Angles are in radians, clockwise from the top. With a range of 1.2 pi to 2.8 pi, a position
    // of 0.5 gives 2 pi, which is straight up.
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto centre = faceArea.getCentre();
    juce::Path pointer;
    // The pointer is built upright and then turned about the centre of the face. With a step of 2
    // it starts 6 pixels below the top of the face and ends at 18, short of the centre at 28.
    pointer.startNewSubPath (centre.x, faceArea.getY() + 3.0f * step);
    pointer.lineTo (centre.x, faceArea.getY() + 9.0f * step);
    pointer.applyTransform (juce::AffineTransform::rotation (angle, centre.x, centre.y));
    g.setColour (textGrey);
    g.strokePath (pointer, juce::PathStrokeType (margin / 2.5f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

//==============================================================================
void UserInterface::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                   int height, bool isScrollbarVertical, int thumbStartPosition,
                                   int thumbSize, bool isMouseOver, bool)
{
    // Rounded corners of 4 need at least a few pixels; thinner parts are left out.
    const auto size = [] (int value) { return value < 3 ? 0 : value; };
    // Lightens a channel by 20 % of its distance to white: 255 - (255 - c) * 0.8, truncated.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) ((255 + 4 * (int)c) / 5); };

    g.setColour (scrollbar.findColour (juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle (
        juce::Rectangle<int> (x + 1, y + 1, size (width - 2), size (height - 2)).toFloat(), 4.0f);

    // Under the mouse each colour channel moves towards white, so 100 becomes (255 + 400) / 5 =
    // 131. The alpha is passed on as it is, which keeps a translucent thumb translucent.
    auto thumb = scrollbar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
        thumb = juce::Colour (lighten (thumb.getRed()), lighten (thumb.getGreen()), lighten (thumb.getBlue()),
                              thumb.getAlpha());

    // The thumb's start and size apply along the scrolling direction, and the other direction
    // fills the track. One pixel is kept free on each side: a size of 12 leaves 10, while a size
    // of 4 leaves 2, which becomes 0, so no thumb is drawn.
    const auto thumbArea =
        isScrollbarVertical
            ? juce::Rectangle<int> (x + 1, thumbStartPosition + 1, size (width - 2), size (thumbSize - 2))
            : juce::Rectangle<int> (thumbStartPosition + 1, y + 1, size (thumbSize - 2), size (height - 2));
    g.setColour (thumb);
    g.fillRoundedRectangle (thumbArea.toFloat(), 4.0f);
}

void UserInterface::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    // With a margin of 5 on each side, a corner of 10 pixels or less leaves an empty area, and
    // drawIcon then draws nothing.
    drawIcon (g, resizerIcon.get(), {5.0f, 5.0f, (float)w - 10.0f, (float)h - 10.0f}, 1.0f);
}

std::unique_ptr<juce::FocusOutline> UserInterface::createFocusOutlineForComponent (juce::Component& control)
{
    return FocusRing::create (control);
}
