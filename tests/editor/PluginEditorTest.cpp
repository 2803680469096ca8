#include "editor/DesignCanvas.h"
#include "editor/EditorFixture.h"
#include "editor/MessageWindow.h"
#include "editor/UserInterface.h"
#include "support/MessageLoop.h"

using testing_support::runMessageLoop;

namespace
{
const juce::Colour windowFill (0xff161518);

// Writes a preset that holds a single parameter, so tests that load it can rely on the state of
// Sync and the file's name, and on nothing else.
void writeUserPreset (const juce::File& file, bool syncOn)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tovrin2>\n  <PARAM id=\"syncEn\" value=\"" +
        juce::String (syncOn ? 1 : 0) + "\"/>\n</Tovrin2>\n");
}
// The parameter tree records changes for undo on its own timer, which slows down to half a second while
// nothing changes: wait until the change is recorded.
void waitUntilUndoable (HalvexAudioProcessor& processor)
{
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    // Sleeping here would starve the timer being waited for; each pass runs the loop for 20 ms and
    // looks again. The limit of 3 seconds turns a change that never arrives into a failure rather
    // than a hang.
    while (!processor.undoManager.canUndo() && juce::Time::getMillisecondCounter() < end)
        runMessageLoop (20);
    // A fatal assertion leaves just this helper, not the test that called it, and it needs the
    // function to return void.
    ASSERT_TRUE (processor.undoManager.canUndo());
}
} // namespace

TEST_F (EditorTest, OpensAtItsDefaultSizeWithinItsLimits)
{
    // The heights are a third of the widths cut to whole pixels: 1000 / 3 gives 333 and the
    // smallest width 350 gives 116, while 1500 / 3 is exactly 500.
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 333);
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 350);
    EXPECT_EQ (constrainer->getMinimumHeight(), 116);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1500);
    EXPECT_EQ (constrainer->getMaximumHeight(), 500);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 3.0);
}

TEST_F (EditorTest, LaysOutTheDesignCanvasOverTheLargestCentred3To1Area)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> graph, settings, transformRows[3];
    };
    // Worked by hand: scale = content width / 3840, origin = half the window (whole pixels) minus half the
    // content, every value truncated.
    const Case cases[] = {
        // 999 x 333 content at (0.5, -0.5), scale 0.26015625.
        {1000,
         333,
         {331, 42, 663, 287},
         {888, 12, 91, 18},
         {{252, 215, 32, 28}, {252, 252, 32, 28}, {252, 289, 32, 28}}},
        // The largest window: scale 0.390625 exactly.
        {1500,
         500,
         {497, 64, 996, 432},
         {1333, 19, 136, 27},
         {{378, 324, 49, 43}, {378, 379, 49, 43}, {378, 434, 49, 43}}},
        // A host forcing a wider window: 900 x 300 content at x 150, scale 0.234375.
        {1200,
         300,
         {448, 38, 597, 259},
         {950, 11, 82, 16},
         {{376, 194, 29, 26}, {376, 227, 29, 26}, {376, 260, 29, 26}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // setSize goes past the constrainer, which is how the 1200 x 300 case gets a shape other
        // than 3:1. There the height decides: 300 * 3 = 900 wide, 900 / 3840 = 0.234375, and the
        // left edge lies at 600 - 450 = 150.
        editor->setSize (c.width, c.height);
        EXPECT_EQ (editor->getGraphArea(), c.graph);
        EXPECT_EQ (child ("Settings").getBounds(), c.settings);
        EXPECT_EQ (child ("/2").getBounds(), c.transformRows[0]);
        EXPECT_EQ (child ("x2").getBounds(), c.transformRows[1]);
        EXPECT_EQ (child ("x").getBounds(), c.transformRows[2]);
    }
}

TEST_F (EditorTest, AZeroSizedWindowLeavesEveryChildWhereItWas)
{
    // The framework keeps its corner resizer in the corner; everything the layout places stays put.
    const auto placed = [this]
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* component : editor->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (component) == nullptr)
                bounds.push_back (component->getBounds());
        return bounds;
    };
    const auto before = placed();

    editor->setSize (0, 0);
    // With a height of 0 the largest 3:1 area is empty although the width is not, so a check of
    // the width alone would not be enough.
    editor->setSize (500, 0);
    EXPECT_EQ (placed(), before);
}

TEST_F (EditorTest, BandsBesideTheContentShowOnlyTheWindowFill)
{
    // The background picture arrives by itself shortly after the window opens (decoded on a worker
    // thread, which a busy machine can keep waiting for seconds).
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (!editor->hasBackground() && juce::Time::getMillisecondCounter() < end)
        runMessageLoop (10);
    ASSERT_TRUE (editor->hasBackground());

    editor->setSize (1200, 300);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    // The content is 900 wide and starts at 150, so it covers x 150 to 1049. The samples take the
    // outer edge, the middle and the inner end of both bands.
    for (const int x : {0, 75, 149, 1051, 1125, 1199})
        for (const int y : {0, 150, 299})
            EXPECT_EQ (image.getPixelAt (x, y), windowFill) << x << ", " << y;

    // The background picture covers the content area and is not plain fill everywhere.
    int differing = 0;
    for (int x = 160; x < 1040; x += 8)
        for (int y = 5; y < 295; y += 8)
            differing += image.getPixelAt (x, y) != windowFill ? 1 : 0;
    EXPECT_GT (differing, 0);
}

TEST_F (EditorTest, ControlsAreBoundToTheirParameters)
{
    setPlainValue (*processor, "mode", 2.0f);
    setPlainValue (*processor, "midi", 1.0f);
    setPlainValue (*processor, "cut", 800.0f);
    EXPECT_EQ (child<juce::ComboBox> ("Filter mode").getText(), "Band-Pass");
    EXPECT_EQ (child<juce::ComboBox> ("Restart mode").getText(), "One-Shot");
    EXPECT_NEAR (control ("CUTOFF").getKnob().getValue(), 800.0, 0.1);

    child<juce::ComboBox> ("Filter mode").setSelectedId (4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (*processor, "mode"), 3.0f);
    control ("AMP").getKnob().setValue (25.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (*processor, "amp"), 25.0f);
    control ("MIX").getModulationSlider().setValue (-40.0, juce::sendNotificationSync);
    EXPECT_NEAR (plainValue (*processor, "mixMod"), -40.0f, 0.01f);
}

//==============================================================================
// The sync knob follows "sync" while Sync is on and "time" (in ms) while it is off, however "syncEn" changes.
class SyncSwitchingTest : public EditorTest
{
protected:
    // Finds out which parameter the knob is attached to by writing 432 to "time" and looking
    // whether the knob shows it, which relies on the sync value being nowhere near 432. Suffix and
    // button are then checked against the answer. The call leaves "time" at 432.
    bool knobShowsTime()
    {
        auto& knob = control ("SYNC").getKnob();
        setPlainValue (*processor, "time", 432.0f);
        const bool followsTime = std::abs (knob.getValue() - 432.0) < 0.05;
        EXPECT_EQ (knob.getTextValueSuffix(), followsTime ? "ms" : "");
        EXPECT_EQ (child<juce::Button> ("Sync").getToggleState(), !followsTime);
        return followsTime;
    }
};

TEST_F (SyncSwitchingTest, AClickSwitchesBothWays)
{
    ASSERT_FALSE (knobShowsTime());

    auto& button = child<juce::Button> ("Sync");
    for (const bool expectTime : {true, false})
    {
        // The click is posted rather than carried out here, so the loop has to run before its
        // result is visible. The first pass turns Sync off and writes 0, the second turns it on
        // again.
        button.triggerClick();
        runMessageLoop (30);
        EXPECT_EQ (knobShowsTime(), expectTime);
        EXPECT_FLOAT_EQ (plainValue (*processor, "syncEn"), expectTime ? 0.0f : 1.0f);
    }
}

TEST_F (SyncSwitchingTest, FollowsChangesMadeWithoutAClick)
{
    // A preset, an undo and host automation each change "syncEn" while the window is open; the attachment
    // delivering the change must survive the switch it causes (an address sanitizer build checks this).
    writeUserPreset (folders.userPresetFolder().getChildFile ("Free.tvrn2preset"), false);
    auto& presetBox = child<juce::ComboBox> ("Presets");

    processor->presetManager->loadPreset ("Free", true);
    EXPECT_TRUE (knobShowsTime());
    presetBox.setText ("Init", juce::dontSendNotification);
    processor->presetManager->loadPresetFromComboBox();
    EXPECT_FALSE (knobShowsTime());

    // Clears what has been recorded so far and opens a new transaction, so that the undo further
    // down takes back the "syncEn" change and not a preset load.
    processor->undoManager.clearUndoHistory();
    processor->undoManager.beginNewTransaction();
    setPlainValue (*processor, "syncEn", 0.0f);
    waitUntilUndoable (*processor);
    EXPECT_TRUE (knobShowsTime());
    processor->undoManager.undo();
    EXPECT_FALSE (knobShowsTime());

    // From another thread the change arrives later, on the message thread.
    std::thread ([this] { setPlainValue (*processor, "syncEn", 0.0f); }).join();
    // After join() the value is written, but the window hears of it through a message, so the loop
    // must run first.
    runMessageLoop (50);
    EXPECT_TRUE (knobShowsTime());

    // A new window opens in the state the parameter says.
    editor = openEditor();
    // The probe looks the knob up afresh on each call and so reads the new window. References into
    // the old one, such as presetBox, died with it.
    EXPECT_TRUE (knobShowsTime());
}

//==============================================================================
TEST_F (EditorTest, PresetBarStepsMarksAndDeletesAfterAskingInTheWindow)
{
    auto& presetBox = child<juce::ComboBox> ("Presets");
    EXPECT_EQ (presetBox.getText(), "Init");

    child<juce::Button> ("Next Preset").triggerClick();
    runMessageLoop (30);
    EXPECT_EQ (presetBox.getText(), "2 Bar Riser +");
    child<juce::Button> ("Last Preset").triggerClick();
    runMessageLoop (30);
    EXPECT_EQ (processor->presetManager->getPresetName(), "Init");

    // A change from the window well after the load marks the name, once.
    runMessageLoop (250);
    control ("CUTOFF").getKnob().setValue (1234.0, juce::sendNotificationSync);
    control ("AMP").getKnob().setValue (12.0, juce::sendNotificationSync);
    runMessageLoop (150);
    EXPECT_EQ (presetBox.getText(), "Init*");

    // Deleting a user preset asks in a panel over the window first.
    const auto file = folders.userPresetFolder().getChildFile ("Mine.tvrn2preset");
    writeUserPreset (file, true);
    processor->presetManager->loadPreset ("Mine", true);
    editor->setSize (350, 116);
    child<juce::Button> ("Bin").triggerClick();
    runMessageLoop (30);

    const auto findWindow = [this]() -> MessageWindow*
    {
        for (auto* component : editor->getChildren())
            if (auto* window = dynamic_cast<MessageWindow*> (component))
                return window;
        return nullptr;
    };
    auto* window = findWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->message, "Are you sure you want to delete 'Mine'?");
    EXPECT_EQ (window->getBounds(), editor->getLocalBounds());
    // The button's bounds are relative to the panel; adding the panel's position turns them into
    // editor coordinates before the two are compared.
    EXPECT_TRUE (editor->getLocalBounds().contains (window->confirmButton.getBoundsInParent() +
                                                    window->getPosition()));
    window->confirmButton.triggerClick();
    runMessageLoop (30);
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (presetBox.getText(), "*deleted*");
    // Searches again because the panel is gone once the question is answered, and the earlier
    // pointer must not be used.
    EXPECT_EQ (findWindow(), nullptr);
}

TEST_F (EditorTest, KeyboardUndoAndRedoWithExactModifiers)
{
    processor->graphReady = true;
    processor->undoManager.clearUndoHistory();
    processor->undoManager.beginNewTransaction();
    setPlainValue (*processor, "amp", 10.0f);
    waitUntilUndoable (*processor);
    processor->undoManager.beginNewTransaction();

    const auto press = [this] (int key, int modifiers)
    { return editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys (modifiers), 0), editor.get()); };
    constexpr int command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

    // Undo and redo answer to exact sets of modifiers: Z without any, Y with shift added and Z
    // with alt added are refused. Returning false leaves the key for others, and the value stays
    // at 10.
    EXPECT_FALSE (press ('z', 0));
    EXPECT_FALSE (press ('y', command | shift));
    EXPECT_FALSE (press ('z', command | juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ (plainValue (*processor, "amp"), 10.0f);

    // The upper case letter counts the same as the lower case one. Undo goes from 10 back to 100,
    // the value before the change, and either redo key brings back 10.
    EXPECT_TRUE (press ('Z', command));
    EXPECT_FLOAT_EQ (plainValue (*processor, "amp"), 100.0f);
    EXPECT_TRUE (press ('z', command | shift));
    EXPECT_FLOAT_EQ (plainValue (*processor, "amp"), 10.0f);
    EXPECT_TRUE (press ('z', command));
    EXPECT_TRUE (press ('y', command));
    EXPECT_FLOAT_EQ (plainValue (*processor, "amp"), 10.0f);
    EXPECT_TRUE (processor->graphReady);

    // An unprepared processor stays unprepared.
    processor->graphReady = false;
    // There is still one change to undo, because the last key was a redo, so the shortcut really
    // does its work here.
    EXPECT_TRUE (press ('z', command));
    EXPECT_FALSE (processor->graphReady);
}

//==============================================================================
TEST_F (EditorTest, EditorsShareOneLookAndFeelUntilTheLastCloses)
{
    auto* shared = dynamic_cast<UserInterface*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (shared, nullptr);

    // Declared before its editor, so that even an early exit destroys the editor first and the
    // processor after it.
    HalvexAudioProcessor otherProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> other (otherProcessor.createEditor());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    editor.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (&other->getLookAndFeel(), shared);
    // The remaining window still paints through it.
    const auto image = other->createComponentSnapshot (other->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1000);

    other.reset();
    // The shared object may be gone by now, so the check asks for the type of the current default
    // instead of comparing with the old address.
    EXPECT_EQ (dynamic_cast<UserInterface*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (EditorTest, ClosingTheWindowWhileItAsksCancelsTheQuestion)
{
    const auto file = folders.userPresetFolder().getChildFile ("Mine.tvrn2preset");
    writeUserPreset (file, true);
    processor->presetManager->loadPreset ("Mine", true);
    child<juce::Button> ("Bin").triggerClick();
    runMessageLoop (30);
    // Turns null by itself when the component is deleted, so the check after closing can ask for
    // the panel without touching freed memory.
    juce::Component::SafePointer<juce::Component> question (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (question, nullptr);

    editor.reset();
    runMessageLoop (50);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (question, nullptr) << "the question's panel outlived its window";
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->presetManager->getPresetName(), "Mine");
}
