#include "editor/SliderAutomation.h"
#include "engine/ParameterIds.h"
#include "state/ProcessorFixture.h"
#include "support/MouseEvents.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
namespace id = ParameterIds;

const juce::Colour accent (0xFFE9166B);

// The processor is a member, so a test gets fresh parameters at their defaults; expectations such
// as amp 100 or sync 7 rest on that.
class SliderAutomationTest : public UserFoldersTest
{
protected:
    float plain (const juce::String& parameterId) { return plainValue (processor, parameterId); }
    void set (const juce::String& parameterId, float value) { setPlainValue (processor, parameterId, value); }
    juce::AudioProcessorValueTreeState& tree() { return processor.parameters; }

    HalvexAudioProcessor processor; // outlives every control a test builds on its tree
};

// The image starts fully transparent and the view is painted without its parent, so a visible
// pixel can come from nothing but the view.
juce::Image paintView (AutomationView& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, false);
    return image;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                 std::function<bool (juce::Colour)> matches)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// Calls the slider's mouse handlers directly, so the value has changed when this returns. The
// start point goes along with each event as the place where the button went down.
void dragHorizontally (juce::Slider& slider, float distance)
{
    const auto start = slider.getLocalBounds().getCentre().toFloat();
    const auto end = start.translated (distance, 0.0f);
    slider.mouseDown (testing_support::mouseAt (slider, start, start));
    slider.mouseDrag (testing_support::mouseAt (slider, end, start));
    slider.mouseUp (testing_support::mouseAt (slider, end, start));
}

// A slider keeps its text box as a child label; null means it has none, as with NoTextBox.
juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}
} // namespace

TEST_F (SliderAutomationTest, ArcSpansFromTheKnobValueAsFarAsTheAmountReaches)
{
    SliderAutomation control (tree(), "AMP", id::amp, "%", true);
    const auto& view = control.getView();

    // Amp runs 0..100 without skew: a positive amount covers that fraction of the way from the value up to
    // 100, a negative one that fraction of the way down to 0.
    struct Case
    {
        float amp, amount, start, end;
    };
    // The start is the smaller end whichever way the amount points: amp 20 with -50 falls by 0.5 *
    // 20 to 10, so the arc runs from 0.1 to 0.2. At amp 100 there is no room above, and +30 leaves
    // an empty arc at 1.
    const Case cases[] = {{50, 50, 0.5f, 0.75f}, {50, -50, 0.25f, 0.5f}, {50, 0, 0.5f, 0.5f},
                          {50, 100, 0.5f, 1.0f}, {50, -100, 0.0f, 0.5f}, {20, 50, 0.2f, 0.6f},
                          {20, -50, 0.1f, 0.2f}, {100, 30, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.amp) + " / " + juce::String (c.amount));
        set (id::amp, c.amp);
        set (id::ampMod, c.amount);
        EXPECT_NEAR (view.getStartProportion(), c.start, 1e-6f);
        EXPECT_NEAR (view.getEndProportion(), c.end, 1e-6f);
    }

    // Turning the knob moves the arc with it: 40 + 0.3 * 60 = 58.
    set (id::amp, 40);
    // The depth is still 30 from the last case, and the view must follow the knob without the
    // depth being written again.
    EXPECT_NEAR (view.getStartProportion(), 0.4f, 1e-6f);
    EXPECT_NEAR (view.getEndProportion(), 0.58f, 1e-6f);
}

TEST_F (SliderAutomationTest, SkewedKnobBendsTheAmountSoEitherEndReachesTheSameFraction)
{
    // A plain slider with its own skewed range takes the knob's place, as amp has no skew; just
    // the depth comes from a parameter.
    juce::Slider knob;
    knob.setNormalisableRange ({0.0, 100.0, 0.0, 0.5});
    AutomationView view;
    view.setSlider (&knob);
    view.setModulationParameter (tree().getParameter (id::ampMod));

    // With skew 0.5 a value v sits at proportion sqrt (v / 100); the amount d becomes d^2 going up and
    // -(1 - (1 - |d|)^2) going down.
    struct Case
    {
        double value;
        float amount, start, end;
    };
    // From 0 with +50 and from 100 with -50 the arc reaches value 25 both times, which is
    // proportion sqrt (0.25) = 0.5. From 25 with -50 it reaches 25 - 18.75 = 6.25, proportion
    // 0.25.
    const Case cases[] = {{0, 50, 0.0f, 0.5f},                                     // 0 + 0.25 * 100 = 25
                          {100, -50, 0.5f, 1.0f},                                  // 100 - 0.75 * 100 = 25
                          {25, 50, 0.5f, static_cast<float> (std::sqrt (0.4375))}, // 25 + 0.25 * 75
                          {25, -50, 0.25f, 0.5f},                                  // 25 - 0.75 * 25
                          {25, 0, 0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " / " + juce::String (c.amount));
        knob.setValue (c.value);
        set (id::ampMod, c.amount);
        EXPECT_NEAR (view.getStartProportion(), c.start, 1e-5f);
        EXPECT_NEAR (view.getEndProportion(), c.end, 1e-5f);
    }
}

TEST_F (SliderAutomationTest, ArcIsPaintedBehindTheKnobOnTheSideTheAmountPointsTo)
{
    SliderAutomation control (tree(), "AMP", id::amp, "%", true);
    control.setSize (200, 400);
    auto& view = control.getView();
    // Children are painted in index order, so the lower index puts the arc behind the knob.
    EXPECT_LT (control.getIndexOfChildComponent (&view),
               control.getIndexOfChildComponent (&control.getKnob()));

    // The view is 160 x 264 with a 60-pixel text box below the knob: circle centre (80, 102), radius
    // min (204 / 2, 160 / 2) = 80, wedge radius 0.9 * 80 - 1 = 71. Amp at 50 puts the value at 12 o'clock.
    const juce::Point<float> centre (80.0f, 102.0f);
    // Turns an angle measured from 12 o'clock into a pixel. The y part is negative because y grows
    // downwards: 0 degrees at radius 50 gives (80, 52).
    const auto pointAt = [&] (float degreesClockwiseFromTop, float radius)
    {
        const auto angle = juce::degreesToRadians (degreesClockwiseFromTop);
        return (centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle))).toInt();
    };
    const auto isAccent = [] (juce::Colour colour) { return colour == accent; };
    // Columns 79 to 81 belong to neither half, because the wedge's edge runs along x = 80 at 12
    // o'clock and its smoothed pixels would blur the count.
    const juce::Rectangle<int> leftHalf (0, 0, 79, 264), rightHalf (82, 0, 78, 264);

    struct Case
    {
        float amount;
        int side;               // -1 left of 12 o'clock, +1 right of it, 0 nothing drawn
        float middleOfTheWedge; // degrees clockwise from 12 o'clock
    };
    // The knob's travel is 288 degrees, so an amount of 50 % from the middle sweeps 72 degrees.
    const Case cases[] = {{50, 1, 36}, {-50, -1, -36}, {100, 1, 72}, {-100, -1, -72}, {0, 0, 0}};
    set (id::amp, 50);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amount);
        set (id::ampMod, c.amount);
        const auto image = paintView (view);

        // With no depth the view must paint nothing at all, not even a thin line at the value.
        if (c.side == 0)
        {
            EXPECT_EQ (
                countPixels (image, image.getBounds(), [] (juce::Colour p) { return !p.isTransparent(); }),
                0);
            continue;
        }
        // A wedge of 72 degrees with radius 71 has about 3167 pixels (0.2 * pi * 71 * 71), so it
        // passes 1000 easily while a thin outline would fail.
        EXPECT_GT (countPixels (image, c.side > 0 ? rightHalf : leftHalf, isAccent), 1000);
        EXPECT_EQ (countPixels (image, c.side > 0 ? leftHalf : rightHalf, isAccent), 0);

        // Radius 50 lies inside the wedge radius of 71 and 75 beyond it. The mirrored point would
        // be coloured if the sign of the amount were lost.
        const auto inside = pointAt (c.middleOfTheWedge, 50.0f);
        const auto beyondTheRim = pointAt (c.middleOfTheWedge, 75.0f);
        const auto mirrored = pointAt (-c.middleOfTheWedge, 50.0f);
        EXPECT_EQ (image.getPixelAt (inside.x, inside.y), accent);
        EXPECT_TRUE (image.getPixelAt (beyondTheRim.x, beyondTheRim.y).isTransparent());
        EXPECT_TRUE (image.getPixelAt (mirrored.x, mirrored.y).isTransparent());
    }
}

TEST_F (SliderAutomationTest, LayoutFollowsTheControlsSize)
{
    SliderAutomation control (tree(), "AMP", id::amp, "%", true);
    control.setSize (200, 400);

    const juce::Rectangle<int> knobArea (20, 68, 160, 264); // 0.1, 0.17, 0.8, 0.66 of 200 x 400
    EXPECT_EQ (control.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 200, 64));
    EXPECT_EQ (control.getKnob().getBounds(), knobArea);
    EXPECT_EQ (control.getView().getBounds(), knobArea);
    EXPECT_EQ (control.getModulationSlider().getBounds(), juce::Rectangle<int> (20, 340, 160, 60));

    auto& knob = control.getKnob();
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getTextBoxWidth(), 200);
    EXPECT_EQ (knob.getTextBoxHeight(), 60);

    auto& modulation = control.getModulationSlider();
    EXPECT_EQ (modulation.getName(), "mod");
    EXPECT_EQ (modulation.getTextBoxPosition(), juce::Slider::NoTextBox);

    // A drag across the depth bar's width, 160 pixels, takes the depth from the middle to an end: 40 pixels
    // right from the middle take it from 0 to a quarter of the way to 100, +25.
    dragHorizontally (modulation, 40.0f);
    EXPECT_FLOAT_EQ (plain (id::ampMod), 25.0f);
    EXPECT_NEAR (control.getView().getEndProportion(), 1.0f, 1e-6f); // amp 100 stays at the top
}

TEST_F (SliderAutomationTest, SyncControlFollowsOnlyTheParameterItIsSwitchedTo)
{
    SliderAutomation control (tree(), "SYNC", id::sync, "", false);
    auto& knob = control.getKnob();
    EXPECT_EQ (knob.getValue(), 7.0); // "1/8"

    struct Case
    {
        const char* parameter;
        const char* suffix;
        const char* previous;
        float written, previousWritten, dragged;
    };
    const Case cases[] = {{id::time, "ms", id::sync, 250.0f, 3.0f, 800.0f},
                          {id::sync, "", id::time, 12.0f, 400.0f, 5.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        // Read before the switch, since the knob gets a new range and value there; if it were
        // still attached to the old parameter, that value would be written into it.
        const auto previousBefore = plain (c.previous);
        control.setEffect ("SYNC", c.parameter, c.suffix);

        EXPECT_EQ (plain (c.previous), previousBefore) << "switching must not write the old parameter";
        EXPECT_EQ (control.getParameterId(), c.parameter);
        EXPECT_EQ (knob.getTextValueSuffix(), c.suffix);
        EXPECT_NEAR (knob.getValue(), plain (c.parameter), 1e-3);

        // First pass in numbers: "time" set to 250 moves the knob, "sync" set to 3 does not, and
        // turning the knob to 800 changes "time" while "sync" stays 3. The second pass switches
        // back and starts from these values.
        set (c.parameter, c.written);
        EXPECT_NEAR (knob.getValue(), c.written, 1e-3);
        set (c.previous, c.previousWritten);
        EXPECT_NEAR (knob.getValue(), c.written, 1e-3) << "the old parameter still moves the knob";

        knob.setValue (c.dragged, juce::sendNotificationSync);
        EXPECT_NEAR (plain (c.parameter), c.dragged, 1e-3);
        EXPECT_NEAR (plain (c.previous), c.previousWritten, 1e-3);
    }
}

TEST_F (SliderAutomationTest, ModulatedControlSwitchedToAnotherParameterRebindsKnobDepthAndArc)
{
    SliderAutomation control (tree(), "CUTOFF", id::cut, "Hz", true);
    set (id::res, 100.0f);
    set (id::resMod, -50.0f);
    const auto cutBefore = plain (id::cut);

    control.setEffect ("RESONANCE", id::res, "%");

    EXPECT_EQ (plain (id::cut), cutBefore);
    // The depth follows from the new id: id::res leads to id::resMod, and the view has to move to
    // it together with the depth slider.
    EXPECT_EQ (control.getView().getModulationParameter(), tree().getParameter (id::resMod));
    EXPECT_EQ (control.getKnob().getValue(), 100.0);
    EXPECT_EQ (control.getModulationSlider().getValue(), -50.0);
    // The knob only got clamped into the new range, without a value change to report, yet the arc
    // already shows resonance 100 reaching half-way down.
    EXPECT_NEAR (control.getView().getStartProportion(), 0.5f, 1e-6f);
    EXPECT_NEAR (control.getView().getEndProportion(), 1.0f, 1e-6f);

    set (id::res, 10.0f);
    set (id::resMod, 50.0f); // 10 + 0.5 * 90 = 55
    EXPECT_EQ (control.getModulationSlider().getValue(), 50.0);
    EXPECT_NEAR (control.getView().getStartProportion(), 0.1f, 1e-6f);
    EXPECT_NEAR (control.getView().getEndProportion(), 0.55f, 1e-6f);

    set (id::cut, 500.0f);
    set (id::cutMod, -100.0f);
    // The cutoff and its depth were written while the control was detached from them, so knob,
    // depth slider and arc must still show the resonance, with the arc ending at 55.
    EXPECT_EQ (control.getKnob().getValue(), 10.0);
    EXPECT_EQ (control.getModulationSlider().getValue(), 50.0);
    EXPECT_NEAR (control.getView().getEndProportion(), 0.55f, 1e-6f);

    // Back to the cutoff: its value reaches the knob without leaking into the resonance.
    control.setEffect ("CUTOFF", id::cut, "Hz");
    EXPECT_EQ (plain (id::res), 10.0f);
    EXPECT_NEAR (control.getKnob().getValue(), 500.0, 0.1);
    EXPECT_EQ (control.getModulationSlider().getValue(), -100.0);
}

TEST_F (SliderAutomationTest, KnobTextBoxShowsTheParameterTextWithTheSuffixOnce)
{
    struct Case
    {
        const char* name;
        const char* parameter;
        const char* suffix;
        bool modulated;
        const char* text;
    };
    // The suffix belongs to the control and the rest is the parameter's own text. "1/8" shows that
    // the text comes from the parameter and not from the knob's number, which is 7.
    const Case cases[] = {{"CUTOFF", id::cut, "Hz", true, "15000.0Hz"},
                          {"AMP", id::amp, "%", true, "100%"},
                          {"SYNC", id::sync, "", false, "1/8"},
                          {"SYNC", id::time, "ms", false, "100.0ms"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        SliderAutomation control (tree(), c.name, c.parameter, c.suffix, c.modulated);
        control.setSize (200, 400);
        auto* textBox = textBoxOf (control.getKnob());
        ASSERT_NE (textBox, nullptr);
        EXPECT_EQ (textBox->getText(), c.text);
    }
}

TEST_F (SliderAutomationTest, MissingParametersLeaveTheirSlidersUnattached)
{
    struct Case
    {
        const char* parameter;
        bool modulated;
        bool knobAttached;
    };
    // No parameter "smoothMod" exists; "noSuchParameter" exists neither as value nor as depth.
    const Case cases[] = {
        {id::smooth, true, true}, {"noSuchParameter", true, false}, {"noSuchParameter", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + (c.modulated ? " modulated" : ""));
        SliderAutomation control (tree(), "NAME", c.parameter, "", c.modulated);
        control.setSize (200, 400);
        auto& view = control.getView();
        EXPECT_EQ (view.getModulationParameter(), nullptr);
        EXPECT_FALSE (view.hasParameterAttachment());
        EXPECT_EQ (countPixels (paintView (view), view.getLocalBounds(),
                                [] (juce::Colour p) { return !p.isTransparent(); }),
                   0);

        // Snapshot of the parameters: a slider without an attachment can be moved to its maximum
        // and none of them may change.
        const auto before = allValues (processor);
        auto& modulation = control.getModulationSlider();
        modulation.setValue (modulation.getMaximum(), juce::sendNotificationSync);
        EXPECT_EQ (allValues (processor), before);

        auto& knob = control.getKnob();
        knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
        // An attached knob does change the processor, so here its parameter is checked; the
        // unchanged snapshot is expected just from an unattached one.
        if (c.knobAttached)
            EXPECT_EQ (plain (c.parameter), knob.getMaximum());
        else
            EXPECT_EQ (allValues (processor), before);

        // Pointed at parameters that exist, the control binds as usual.
        control.setEffect ("AMP", id::amp, "%");
        set (id::amp, 30.0f);
        EXPECT_EQ (knob.getValue(), 30.0);
        if (c.modulated)
        {
            EXPECT_EQ (view.getModulationParameter(), tree().getParameter (id::ampMod));
            EXPECT_TRUE (view.hasParameterAttachment());
        }
    }
}

TEST_F (SliderAutomationTest, ScreenReadersGetNamedSlidersInFocusOrder)
{
    SliderAutomation control (tree(), "CUTOFF", id::cut, "Hz", true);
    auto& knob = control.getKnob();
    auto& modulation = control.getModulationSlider();

    EXPECT_EQ (knob.getTitle(), "CUTOFF");
    EXPECT_EQ (modulation.getTitle(), "CUTOFF modulation");
    // The slider's accessible value is its text for the current value.
    set (id::cutMod, -25.0f);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "15000.0Hz");
    EXPECT_EQ (modulation.getTextFromValue (modulation.getValue()), "-25%");

    EXPECT_FALSE (control.getLabel().isAccessible());
    EXPECT_FALSE (control.getLabel().getWantsKeyboardFocus());

    // Knob before depth, whether or not the layout has placed them yet.
    for (const auto size : {juce::Point<int> (0, 0), juce::Point<int> (200, 400)})
    {
        // At 0 x 0 nothing has been placed and positions cannot decide the order, so it must come
        // from somewhere other than the layout.
        control.setSize (size.x, size.y);
        juce::KeyboardFocusTraverser traverser;
        const auto order = traverser.getAllComponents (&control);
        // A component that is not found gets the position order.size(), which the two assertions
        // catch before the order is compared.
        const auto position = [&] (juce::Component& c)
        { return std::find (order.begin(), order.end(), &c) - order.begin(); };
        ASSERT_LT (position (knob), static_cast<long> (order.size()));
        ASSERT_LT (position (modulation), static_cast<long> (order.size()));
        EXPECT_LT (position (knob), position (modulation));
        EXPECT_EQ (std::find (order.begin(), order.end(), &control.getLabel()), order.end());
    }

    // The titles have to change with the parameter, otherwise a screen reader would go on
    // announcing the old one.
    control.setEffect ("RESONANCE", id::res, "%");
    EXPECT_EQ (knob.getTitle(), "RESONANCE");
    EXPECT_EQ (modulation.getTitle(), "RESONANCE modulation");
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()), "10%");
}

TEST_F (SliderAutomationTest, DragsCoverTheRangeOverTheirSensitivityAndATenthOfItWithShift)
{
    // About the size the window gives a control at its default size.
    SliderAutomation control (tree(), "AMP", id::amp, "%", true);
    control.setSize (78, 114);
    auto& bar = control.getModulationSlider();
    auto& knob = control.getKnob();
    const auto barWidth = (float)bar.getWidth();
    ASSERT_GT (barWidth, 50.0f);

    const juce::ModifierKeys plainDrag (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shiftDrag (juce::ModifierKeys::leftButtonModifier |
                                        juce::ModifierKeys::shiftModifier);

    struct Step
    {
        juce::Point<float> offset;
        juce::ModifierKeys modifiers;
    };
    struct Case
    {
        const char* what;
        bool onBar;
        float start;
        std::vector<Step> steps;
        float expected, tolerance;
    };
    // A drag across the bar's width takes the depth from its middle to an end (0 to 100, the bar's filled
    // part growing at half the mouse's speed), the knob runs 0..100 across 250 pixels; right and up both
    // raise a value, and with shift a drag moves it a tenth as far.
    const Case cases[] = {
        {"bar, its width", true, 0.0f, {{{barWidth, 0.0f}, plainDrag}}, 100.0f, 4.0f},
        {"bar, twice its width", true, -100.0f, {{{2.0f * barWidth, 0.0f}, plainDrag}}, 100.0f, 4.0f},
        {"bar, half its width left", true, 0.0f, {{{-barWidth / 2.0f, 0.0f}, plainDrag}}, -50.0f, 4.0f},
        {"bar, 30 pixels", true, 0.0f, {{{30.0f, 0.0f}, plainDrag}}, 100.0f * 30.0f / barWidth, 4.0f},
        {"bar, its width with shift", true, 0.0f, {{{barWidth, 0.0f}, shiftDrag}}, 10.0f, 2.0f},
        {"bar, shift let go half way",
         true,
         0.0f,
         {{{barWidth / 2.0f, 0.0f}, shiftDrag}, {{barWidth / 2.0f, 0.0f}, plainDrag}},
         55.0f,
         4.0f},
        {"bar, beyond its end and back",
         true,
         0.0f,
         {{{3.0f * barWidth, 0.0f}, plainDrag}, {{-barWidth / 4.0f, 0.0f}, plainDrag}},
         75.0f,
         4.0f},
        {"knob, 250 pixels right", false, 0.0f, {{{250.0f, 0.0f}, plainDrag}}, 100.0f, 1.0f},
        {"knob, 100 pixels up", false, 0.0f, {{{0.0f, -100.0f}, plainDrag}}, 40.0f, 1.0f},
        {"knob, 250 pixels with shift", false, 0.0f, {{{250.0f, 0.0f}, shiftDrag}}, 10.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& slider = c.onBar ? bar : knob;
        const auto* parameter = c.onBar ? id::ampMod : id::amp;
        set (parameter, c.start);

        // Pressed in the middle and moved at most 3 pixels at a time, as a hand does.
        const auto down = slider.getLocalBounds().getCentre().toFloat();
        auto position = down;
        slider.mouseDown (testing_support::mouseWith (slider, c.steps.front().modifiers, position, down));
        for (const auto& step : c.steps)
        {
            const auto moves = (int)std::ceil (step.offset.getDistanceFromOrigin() / 3.0f);
            for (int i = 0; i < moves; ++i)
            {
                position += step.offset / (float)moves;
                slider.mouseDrag (testing_support::mouseWith (slider, step.modifiers, position, down));
            }
        }
        slider.mouseUp (testing_support::mouseWith (slider, c.steps.back().modifiers, position, down));
        EXPECT_NEAR (plain (parameter), c.expected, c.tolerance);
    }
}

TEST_F (SliderAutomationTest, DoubleClickReturnsKnobAndBarToTheirDefaults)
{
    SliderAutomation control (tree(), "CUTOFF", id::cut, "Hz", true);
    control.setSize (78, 114);
    set (id::cut, 500.0f);
    set (id::cutMod, 73.0f);

    for (auto* slider : {&control.getKnob(), &control.getModulationSlider()})
    {
        const auto centre = slider->getLocalBounds().getCentre().toFloat();
        slider->mouseDown (testing_support::mouseAt (*slider, centre, centre, 1));
        slider->mouseUp (testing_support::mouseAt (*slider, centre, centre, 1));
        slider->mouseDown (testing_support::mouseAt (*slider, centre, centre, 2));
        slider->mouseDoubleClick (testing_support::mouseAt (*slider, centre, centre, 2));
        slider->mouseUp (testing_support::mouseAt (*slider, centre, centre, 2));
    }
    EXPECT_FLOAT_EQ (plain (id::cut), 15000.0f);
    EXPECT_FLOAT_EQ (plain (id::cutMod), 0.0f);
}
