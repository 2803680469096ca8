#include "editor/EditorFixture.h"
#include "graph/ColourScheme.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

// The audio trigger panel: opened from the header, every control bound to its parameter both ways, typed
// values read by the one parser, the meter drawing the level against the threshold, and the graph's mark
// following the count of audio triggers.

using testing_support::mouseAt;
using testing_support::runMessageLoopUntil;

class TriggerPanelTest : public EditorTest
{
protected:
    TriggerPanel& panel() { return editor->getTriggerPanel(); }

    void openPanel()
    {
        editor->getTriggerButton().triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([this] { return panel().isVisible(); }));
    }
};

TEST_F (TriggerPanelTest, OpensFromTheHeaderAndClosesByItsButtonOrEscape)
{
    auto& button = editor->getTriggerButton();
    EXPECT_FALSE (panel().isVisible());
    openPanel();
    EXPECT_TRUE (button.getToggleState());

    // Beside the restart mode box, and the panel below the header, clear of the graph the restarts show in.
    const auto modeBox = child<juce::ComboBox> ("Restart mode").getBounds();
    EXPECT_EQ (button.getY(), modeBox.getY());
    EXPECT_LT (button.getX() - modeBox.getRight(), button.getWidth());
    EXPECT_GE (panel().getY(), modeBox.getBottom());
    EXPECT_FALSE (panel().getBounds().intersects (editor->getGraphArea()));

    EXPECT_TRUE (panel().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE (button.getToggleState());

    openPanel();
    panel().closeButton.triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ([this] { return !panel().isVisible(); }));
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (TriggerPanelTest, EveryControlFollowsItsParameterAndMovesIt)
{
    struct Box
    {
        const char* id;
        juce::ComboBox& box;
        int fromHost, fromWindow;
    };
    for (const auto& [id, box, fromHost, fromWindow] :
         {Box{"trig", panel().sourceBox, 2, 1}, Box{"trigIn", panel().inputBox, 1, 0},
          Box{"trigBand", panel().bandBox, 2, 1}})
    {
        SCOPED_TRACE (id);
        setPlainValue (*processor, id, (float)fromHost);
        EXPECT_EQ (box.getSelectedItemIndex(), fromHost);
        box.setSelectedItemIndex (fromWindow, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plainValue (*processor, id), (float)fromWindow);
    }

    struct Slider
    {
        const char* id;
        juce::Slider& slider;
        float fromHost, fromWindow;
    };
    for (const auto& [id, slider, fromHost, fromWindow] :
         {Slider{"trigThr", panel().thresholdSlider, -36.0f, -12.5f},
          Slider{"trigHold", panel().holdSlider, 120.0f, 400.0f},
          Slider{"look", panel().lookaheadSlider, 5.0f, 2.5f}})
    {
        SCOPED_TRACE (id);
        setPlainValue (*processor, id, fromHost);
        EXPECT_NEAR (slider.getValue(), fromHost, 0.01);
        slider.setValue (fromWindow, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (*processor, id), fromWindow, 0.01f);
    }
}

TEST_F (TriggerPanelTest, TypedValuesGoThroughTheOneParserAndAreClamped)
{
    auto& threshold = panel().thresholdSlider;
    threshold.setValue (-24.0, juce::sendNotificationSync);
    struct Case
    {
        juce::Slider& slider;
        const char* text;
        double expected;
    };
    for (const auto& [slider, text, expected] : {
             Case{threshold, "-30 dB", -30.0},
             Case{threshold, "-18db", -18.0},
             Case{threshold, "-90", -60.0},
             Case{threshold, "loud", -24.0},
             Case{panel().holdSlider, "0.2 s", 200.0},
             Case{panel().holdSlider, "2000ms", 1000.0},
             Case{panel().lookaheadSlider, "5 ms", 5.0},
         })
        EXPECT_NEAR (slider.getValueFromText (text), expected, 1e-9) << text;
}

TEST_F (TriggerPanelTest, AudioControlsAreDimmedButWorkWhileOnlyMidiTriggers)
{
    setPlainValue (*processor, "trig", 0.0f);
    EXPECT_FALSE (editor->getTriggerButton().isAudioTriggering());
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &panel().inputBox, &panel().thresholdSlider, &panel().getMeter(), &panel().lookaheadSlider})
    {
        EXPECT_NEAR (control->getAlpha(), TriggerPanel::dimmedAlpha, 0.01f) << control->getTitle();
        EXPECT_TRUE (control->isEnabled()) << control->getTitle();
    }
    EXPECT_FLOAT_EQ (panel().sourceBox.getAlpha(), 1.0f);

    setPlainValue (*processor, "trig", 2.0f);
    EXPECT_TRUE (editor->getTriggerButton().isAudioTriggering());
    EXPECT_FLOAT_EQ (panel().inputBox.getAlpha(), 1.0f);
}

TEST_F (TriggerPanelTest, MeterDrawsTheLevelAgainstTheThreshold)
{
    openPanel();
    auto& meter = panel().getMeter();
    ASSERT_GE (meter.getWidth(), 60);
    const auto y = meter.getHeight() / 2;
    const auto at = [&meter, y] (float db)
    { return meter.createComponentSnapshot (meter.getLocalBounds()).getPixelAt ((int)meter.xOf (db), y); };
    const auto background = juce::Colour (0xff0b0b0c), quiet = juce::Colour (0xff6b6e75);

    setPlainValue (*processor, "trigThr", -24.0f);
    meter.setLevel (-12.0f, 1000.0);
    // A hit over the threshold lights the bar over it in the envelope's colour, and grey below it.
    EXPECT_EQ (at (-18.0f), ColourScheme::graphAccent);
    EXPECT_EQ (at (-36.0f), quiet);
    EXPECT_EQ (at (-6.0f), background);
    EXPECT_EQ (at (-24.0f), juce::Colours::white);

    // Long after, a quieter signal: the bar and the peak have fallen to it and nothing is over the line.
    meter.setLevel (-40.0f, 10000.0);
    EXPECT_FLOAT_EQ (meter.getShownLevel(), -40.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), -40.0f);
    EXPECT_EQ (at (-50.0f), quiet);
    EXPECT_EQ (at (-30.0f), background);
    EXPECT_EQ (at (-18.0f), background);

    // The line follows the threshold, and what is over it now lights.
    setPlainValue (*processor, "trigThr", -48.0f);
    EXPECT_EQ (at (-48.0f), juce::Colours::white);
    EXPECT_NE (at (-24.0f), juce::Colours::white);
    EXPECT_EQ (at (-44.0f), ColourScheme::graphAccent);
}

TEST_F (TriggerPanelTest, APeakHoldsAMomentThenFalls)
{
    auto& meter = panel().getMeter();
    meter.setLevel (-6.0f, 0.0);
    meter.setLevel (-100.0f, 100.0);
    EXPECT_FLOAT_EQ (meter.getPeak(), -6.0f);
    EXPECT_LT (meter.getShownLevel(), -6.0f);
    EXPECT_GT (meter.getShownLevel(), -12.0f) << "the bar falls, not drops";
    meter.setLevel (-100.0f, TriggerMeter::peakHoldMs / 2.0);
    EXPECT_FLOAT_EQ (meter.getPeak(), -6.0f);
    meter.setLevel (-100.0f, TriggerMeter::peakHoldMs + 500.0);
    EXPECT_LT (meter.getPeak(), -6.0f);
    // Hostile values read as silence.
    meter.setLevel (std::numeric_limits<float>::quiet_NaN(), 60000.0);
    EXPECT_FLOAT_EQ (meter.getShownLevel(), TriggerMeter::floorDb);
    EXPECT_FLOAT_EQ (meter.getPeak(), TriggerMeter::floorDb);
}

TEST_F (TriggerPanelTest, PressingAndDraggingOnTheMeterSetsTheThresholdInOneGesture)
{
    openPanel();
    auto& meter = panel().getMeter();
    const auto down = juce::Point<float> (meter.xOf (-12.0f), 4.0f);
    meter.mouseDown (mouseAt (meter, down, down));
    EXPECT_NEAR (plainValue (*processor, "trigThr"), -12.0f, 0.5f);
    meter.mouseDrag (mouseAt (meter, {meter.xOf (-42.0f), 4.0f}, down));
    EXPECT_NEAR (plainValue (*processor, "trigThr"), -42.0f, 0.5f);
    // Past the end it stops at the range's end.
    meter.mouseDrag (mouseAt (meter, {-50.0f, 4.0f}, down));
    meter.mouseUp (mouseAt (meter, {-50.0f, 4.0f}, down));
    EXPECT_FLOAT_EQ (plainValue (*processor, "trigThr"), -60.0f);
    EXPECT_NEAR (panel().thresholdSlider.getValue(), -60.0, 1e-6);
}

TEST_F (TriggerPanelTest, TheWindowFeedsTheMeterAndFlashesTheGraphOnATrigger)
{
    openPanel();
    processor->triggerLevelDb = -9.0f;
    EXPECT_TRUE (runMessageLoopUntil ([this] { return panel().getMeter().getPeak() == -9.0f; }));

    auto& mark = editor->getTriggerMark();
    EXPECT_FALSE (mark.isVisible());
    EXPECT_EQ (mark.getX(), editor->getGraphArea().getX());
    ++processor->audioTriggersFired;
    ASSERT_TRUE (runMessageLoopUntil ([&mark] { return mark.isVisible(); }));
    // Drawn over the graph, at its left edge, where the cycle starts again.
    const auto edge = juce::Point<int> (mark.getX(), mark.getBounds().getCentreY());
    const auto flashed =
        editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (edge.x, edge.y);
    EXPECT_GT (flashed.getRed(), 150) << flashed.toDisplayString (true);

    EXPECT_TRUE (runMessageLoopUntil ([&mark] { return !mark.isVisible(); }, 2000));
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds()).getPixelAt (edge.x, edge.y);
    EXPECT_LT (after.getRed(), 120) << after.toDisplayString (true);
}
