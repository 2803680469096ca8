#include "graph/GraphToolbar.h"
#include "graph/ColourScheme.h"
#include "graph/GraphMenuToolbar.h"
#include "state/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

using testing_support::runMessageLoop;

namespace
{
// Links a button to the two places that hold its setting. The member pointer lets one constant
// table serve the processor of each test, through processor.*setting.mirror. Button name and key
// can differ, as in Grid Snap and Snap.
struct ToolSetting
{
    const char* buttonName;
    std::atomic<float> HalvexAudioProcessor::*mirror;
    const char* key;
};

// The order is the buttons' order from left to right. The layout test computes positions from the
// index and expectedStates is listed in the same order, so a reordering affects both.
const ToolSetting toolSettings[] = {
    {"Pencil", &HalvexAudioProcessor::pencil, "Pencil"},
    {"Eraser", &HalvexAudioProcessor::eraser, "Eraser"},
    {"Grid Snap", &HalvexAudioProcessor::snap, "Snap"},
    {"Curve Snap", &HalvexAudioProcessor::curveSnap, "CurveSnap"},
};

// Looks among the direct children by component name, since the floating toolbar's buttons have no
// text. A missing button throws, which ends the test with a failure, as a reference cannot be
// empty.
juce::TextButton& buttonNamed (juce::Component& toolbar, const juce::String& name)
{
    for (auto* child : toolbar.getChildren())
        if (child->getName() == name)
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                return *button;

    throw std::runtime_error ("no button named " + name.toStdString());
}

// A click as the user makes it: delivered by the message loop, toggling the button first.
void click (juce::Button& button)
{
    const bool before = button.getToggleState();
    // triggerClick only posts a message, so the loop has to run until the toggle state flips.
    // After 2 seconds it gives up without an error, and the caller's own expectation then fails.
    button.triggerClick();
    const auto end = juce::Time::getMillisecondCounterHiRes() + 2000.0;
    while (button.getToggleState() == before && juce::Time::getMillisecondCounterHiRes() < end)
        runMessageLoop (5);
}

// Presses at a point of the component and drags by the given amount in one move.
void drag (juce::Component& component, juce::Point<float> pressAt, juce::Point<float> by)
{
    component.mouseDown (testing_support::mouseAt (component, pressAt, pressAt));
    component.mouseDrag (testing_support::mouseAt (component, pressAt + by, pressAt));
}

// Records every toggle change the buttons announce, with the snap settings at that moment: what the
// editor's relay sees when it copies the settings into the menu toolbar.
struct ToggleLog : juce::Button::Listener
{
    explicit ToggleLog (HalvexAudioProcessor& p) : processor (p) {}

    void watch (juce::Button& button)
    {
        // Notes the current state before listening, so that the first real change is compared with
        // the button's true state and not with the map's default of false.
        lastState[&button] = button.getToggleState();
        button.addListener (this);
    }

    void buttonClicked (juce::Button*) override {}
    // JUCE calls this for hovering and pressing as well, so a call with an unchanged toggle state
    // is dropped. A real change is logged with the settings as they are inside the callback, which
    // shows whether they were stored before or after the announcement.
    void buttonStateChanged (juce::Button* button) override
    {
        const auto on = button->getToggleState();
        if (lastState[button] == on)
            return;
        lastState[button] = on;
        entries.push_back (button->getName() + (on ? " on" : " off") + ", Snap " +
                           juce::String (processor.snap.load()) + ", CurveSnap " +
                           juce::String (processor.curveSnap.load()));
    }

    HalvexAudioProcessor& processor;
    // Keyed by address, because both toolbars have buttons of the same names.
    std::map<juce::Button*, bool> lastState;
    std::vector<juce::String> entries;
};

class GraphToolbarTest : public UserFoldersTest
{
protected:
    bool mirror (const ToolSetting& setting) { return (processor.*setting.mirror).load() != 0.0f; }
    bool storedKey (const ToolSetting& setting) { return processor.settings->getBoolValue (setting.key); }

    HalvexAudioProcessor processor;
};
} // namespace

TEST_F (GraphToolbarTest, FloatingClickStoresOnlyItsOwnToolSetting)
{
    GraphToolbar toolbar (processor);

    for (const auto& clicked : toolSettings)
    {
        SCOPED_TRACE (clicked.buttonName);
        auto& button = buttonNamed (toolbar, clicked.buttonName);

        // With grid snapping on by default, no click here drags another setting along.
        for (int round = 0; round < 2; ++round)
        {
            // Two rounds bring each button back to where it began, so grid snap is on again when
            // Curve Snap gets its turn. Were it off, switching curve snap on would switch it on
            // too.
            std::vector<bool> before;
            for (const auto& setting : toolSettings)
                before.push_back (mirror (setting));

            const bool expected = !button.getToggleState();
            click (button);

            EXPECT_EQ (button.getToggleState(), expected);
            for (size_t i = 0; i < std::size (toolSettings); ++i)
            {
                const bool isClicked = &toolSettings[i] == &clicked;
                EXPECT_EQ (mirror (toolSettings[i]), isClicked ? expected : before[i]) << toolSettings[i].key;
                EXPECT_EQ (storedKey (toolSettings[i]), isClicked ? expected : before[i])
                    << toolSettings[i].key;
            }
        }
    }
}

TEST_F (GraphToolbarTest, CurveSnapOnTurnsGridSnapOnFirstAndCurveSnapOffLeavesItOn)
{
    processor.writeSetting (&processor.snap, "Snap", false);
    GraphToolbar toolbar (processor);
    auto& gridSnap = buttonNamed (toolbar, "Grid Snap");
    auto& curveSnap = buttonNamed (toolbar, "Curve Snap");
    ASSERT_FALSE (gridSnap.getToggleState());

    ToggleLog log (processor);
    log.watch (gridSnap);
    log.watch (curveSnap);

    click (curveSnap);

    EXPECT_TRUE (curveSnap.getToggleState());
    EXPECT_TRUE (gridSnap.getToggleState());
    EXPECT_EQ (processor.snap.load(), 1.0f);
    EXPECT_TRUE (processor.settings->getBoolValue ("Snap"));
    EXPECT_EQ (processor.curveSnap.load(), 1.0f);
    EXPECT_TRUE (processor.settings->getBoolValue ("CurveSnap"));
    // Grid Snap announces its change inside Curve Snap's action, and both settings are stored by then.
    EXPECT_EQ (log.entries, (std::vector<juce::String>{"Grid Snap on, Snap 1, CurveSnap 1",
                                                       "Curve Snap on, Snap 1, CurveSnap 1"}));

    click (curveSnap);

    EXPECT_FALSE (curveSnap.getToggleState());
    EXPECT_EQ (processor.curveSnap.load(), 0.0f);
    EXPECT_FALSE (processor.settings->getBoolValue ("CurveSnap"));
    EXPECT_TRUE (gridSnap.getToggleState());
    EXPECT_EQ (processor.snap.load(), 1.0f);
    EXPECT_TRUE (processor.settings->getBoolValue ("Snap"));

    // The log is destroyed before the toolbar, so the buttons must let go of it first.
    gridSnap.removeListener (&log);
    curveSnap.removeListener (&log);
}

TEST_F (GraphToolbarTest, DraggingByTheGripKeepsTheToolbarWhollyInsideItsParent)
{
    struct Case
    {
        const char* name;
        float dx, dy;
        int x, y;
    };
    // Parent 663 x 287; the toolbar, 138 x 30, starts at (663 - 168, 30) = (495, 30). Flush positions:
    // right 663 - 138 = 525, bottom 287 - 30 = 257.
    const Case cases[] = {
        {"inside", -45.0f, 20.0f, 450, 50},          {"past left", -600.0f, 0.0f, 0, 30},
        {"past top", 0.0f, -100.0f, 495, 0},         {"past right", 400.0f, 5.0f, 525, 35},
        {"past bottom", -5.0f, 400.0f, 490, 257},    {"past bottom left", -900.0f, 900.0f, 0, 257},
        {"past top right", 900.0f, -900.0f, 525, 0},
    };

    juce::Component graph;
    graph.setSize (663, 287);
    GraphToolbar toolbar (processor);
    graph.addAndMakeVisible (toolbar);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Back to the start each time, so no case depends on the one before. Each axis is limited
        // on its own: in "past right", x stops at 525 instead of 895 while y still moves from 30
        // to 35.
        toolbar.setBounds (495, 30, 138, 30);

        drag (toolbar, {129.0f, 15.0f}, {c.dx, c.dy});

        EXPECT_EQ (toolbar.getBounds(), juce::Rectangle<int> (c.x, c.y, 138, 30));
        EXPECT_TRUE (graph.getLocalBounds().contains (toolbar.getBounds()));
    }
}

TEST_F (GraphToolbarTest, ButtonsSitSideBySideFromTheLeftInBothToolbars)
{
    GraphToolbar floating (processor);
    floating.setSize (138, 30);
    // getComponentAt finds nothing in a hidden component, and a component starts hidden. The menu
    // toolbar is not probed that way here, so it can stay hidden.
    floating.setVisible (true);
    GraphMenuToolbar menu (processor);
    menu.setSize (150, 30);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (toolSettings[i].buttonName);
        // 138 / 4.6 = 30 wide squares; 150 / 4 = 37 wide, 2 px short of the menu entry's height.
        const auto& floatingButton = buttonNamed (floating, toolSettings[i].buttonName);
        EXPECT_EQ (floatingButton.getBounds(), juce::Rectangle<int> (30 * i, 0, 30, 30));
        EXPECT_TRUE (floatingButton.getButtonText().isEmpty());
        EXPECT_FALSE (floatingButton.getTitle().isEmpty());
        EXPECT_EQ (buttonNamed (menu, toolSettings[i].buttonName).getBounds(),
                   juce::Rectangle<int> (37 * i, 0, 37, 28));
    }

    // The strip x = 120 .. 138 belongs to the toolbar itself: presses there drag it.
    for (const auto& gripPoint :
         {juce::Point<int> (120, 0), juce::Point<int> (129, 15), juce::Point<int> (137, 29)})
        EXPECT_EQ (floating.getComponentAt (gripPoint), &floating);

    EXPECT_EQ (floating.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_EQ (menu.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
}

TEST_F (GraphToolbarTest, FloatingToolbarIsTranslucentWithSolidGripDots)
{
    juce::LookAndFeel_V4 editorLook;
    applyColourScheme (editorLook);
    GraphToolbar toolbar (processor);
    toolbar.setLookAndFeel (&editorLook);
    toolbar.setSize (138, 30);

    const auto image = toolbar.createComponentSnapshot (toolbar.getLocalBounds());
    toolbar.setLookAndFeel (nullptr);

    // The image holds colours multiplied by alpha in 8 bits, so reading them back loses a little.
    // Red 0x29 = 41 at alpha 178 is 28.6; stored as 28 it comes back as 40. Hence the tolerance of
    // 2 for the colours and 1 for the alpha.
    const auto expectColour = [&image] (int x, int y, juce::uint32 argb)
    {
        const juce::Colour expected (argb), actual = image.getPixelAt (x, y);
        EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 1) << x << ", " << y;
        EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << x << ", " << y;
        EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << x << ", " << y;
        EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << x << ", " << y;
    };

    // The menu background 0xff292a2d at alpha 0xb2, in the grip strip around and between the dots.
    for (const auto& [x, y] :
         {std::pair (122, 2), std::pair (125, 15), std::pair (129, 11), std::pair (129, 19)})
        expectColour (x, y, 0xb2292a2d);

    // Dots of diameter 4 with left edge 138 - 9 - 2 = 127 and top edges 13.5, 6 and 21: these pixels lie
    // wholly inside them and take the opaque menu text colour.
    for (const auto& [x, y] : {std::pair (128, 15), std::pair (129, 7), std::pair (128, 22)})
        expectColour (x, y, 0xffb3b7bf);
}

TEST_F (GraphToolbarTest, MenuToolbarShowsTheSettingsButNeitherStoresClicksNorMoves)
{
    processor.writeSetting (&processor.pencil, "Pencil", true);
    processor.writeSetting (&processor.snap, "Snap", false);

    juce::Component editor;
    editor.setSize (663, 287);
    GraphMenuToolbar menu (processor);
    editor.addAndMakeVisible (menu);
    menu.setBounds (100, 100, 150, 30);

    const bool expectedStates[] = {true, false, false, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (buttonNamed (menu, toolSettings[i].buttonName).getToggleState(), expectedStates[i])
            << toolSettings[i].buttonName;

    // The tool switches belong to the editor; without them a click only toggles the button.
    auto& pencil = buttonNamed (menu, "Pencil");
    click (pencil);
    EXPECT_FALSE (pencil.getToggleState());
    EXPECT_EQ (processor.pencil.load(), 1.0f);
    EXPECT_TRUE (processor.settings->getBoolValue ("Pencil"));

    // Four buttons of 37 px end at x = 148, so the press at x = 149 is on the toolbar itself and
    // no button could have swallowed it. The bounds must stay all the same.
    drag (menu, {149.0f, 29.0f}, {-80.0f, -80.0f});
    EXPECT_EQ (menu.getBounds(), juce::Rectangle<int> (100, 100, 150, 30));
}

TEST_F (GraphToolbarTest, ShowSettingsSetsBothToolbarsFromTheMirrorsSilently)
{
    GraphToolbar floating (processor);
    GraphMenuToolbar menu (processor);
    ToggleLog log (processor);
    for (auto* toolbar : std::initializer_list<juce::Component*>{&floating, &menu})
        for (const auto& setting : toolSettings)
            log.watch (buttonNamed (*toolbar, setting.buttonName));

    // Every setting flipped behind the toolbars' backs, as the graph's own switches do.
    for (const auto& setting : toolSettings)
        processor.writeSetting (&(processor.*setting.mirror), setting.key, !mirror (setting));

    // With the defaults flipped, curve snap is on and grid snap off, a pair that switching on
    // Curve Snap by a click does not produce. showSettings must show it as it stands and not
    // switch grid snap on with it.
    floating.showSettings();
    menu.showSettings();

    for (auto* toolbar : std::initializer_list<juce::Component*>{&floating, &menu})
        for (const auto& setting : toolSettings)
        {
            auto& button = buttonNamed (*toolbar, setting.buttonName);
            EXPECT_EQ (button.getToggleState(), mirror (setting)) << setting.buttonName;
            button.removeListener (&log);
        }
    // An announced change would look like a user's switch to the listeners, which could then act
    // on it.
    EXPECT_TRUE (log.entries.empty());
}

TEST_F (GraphToolbarTest, StoredPlaceIsKeptInsideTheParentAndNonsenseIsIgnored)
{
    struct Case
    {
        const char* name;
        const char *x, *y; // nullptr: not stored
        juce::Point<int> expected;
    };
    // Parent 663 x 287, toolbar 138 x 30: room 525 x 257; the default place is (495, 30).
    const Case cases[] = {
        {"never moved", nullptr, nullptr, {495, 30}},
        {"inside", "0.4", "0.6", {210, 154}},
        {"corners", "1", "0", {525, 0}},
        {"past the edges", "2.5", "-3", {525, 0}},
        {"one share missing", "0.2", nullptr, {495, 30}},
        {"text", "left", "0.5", {495, 30}},
        {"not a number", "nan", "0.5", {495, 30}},
        {"infinite", "0.5", "inf", {495, 30}},
        {"empty", "", "0.5", {495, 30}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& [key, value] : {std::pair ("ToolbarX", c.x), std::pair ("ToolbarY", c.y)})
        {
            if (value == nullptr)
                processor.settings->removeValue (key);
            else
                processor.settings->setValue (key, juce::String (value));
        }

        juce::Component graph;
        graph.setSize (663, 287);
        GraphToolbar toolbar (processor);
        graph.addAndMakeVisible (toolbar);
        toolbar.placeInParent ({495, 30}, 138, 30);

        EXPECT_EQ (toolbar.getBounds(), juce::Rectangle<int> (c.expected.x, c.expected.y, 138, 30));
    }
}

TEST_F (GraphToolbarTest, OnlyADragOfTheGripIsRemembered)
{
    processor.settings->removeValue ("ToolbarX");
    processor.settings->removeValue ("ToolbarY");
    juce::Component graph;
    graph.setSize (663, 287);
    GraphToolbar toolbar (processor);
    graph.addAndMakeVisible (toolbar);
    toolbar.placeInParent ({495, 30}, 138, 30);

    // A click on the grip is no move.
    toolbar.mouseDown (testing_support::mouseAt (toolbar, {129.0f, 15.0f}, {129.0f, 15.0f}));
    toolbar.mouseUp (testing_support::mouseAt (toolbar, {129.0f, 15.0f}, {129.0f, 15.0f}));
    EXPECT_FALSE (processor.settings->containsKey ("ToolbarX"));

    // Dragged flush against the left and bottom edges: shares 0 and 1.
    drag (toolbar, {129.0f, 15.0f}, {-900.0f, 900.0f});
    toolbar.mouseUp (testing_support::mouseAt (toolbar, {129.0f, 15.0f}, {129.0f, 15.0f}));
    EXPECT_EQ (processor.settings->getDoubleValue ("ToolbarX", -1.0), 0.0);
    EXPECT_EQ (processor.settings->getDoubleValue ("ToolbarY", -1.0), 1.0);
}

TEST_F (GraphToolbarTest, PencilAndEraserSwitchEachOtherOffAndOnlyTheActiveOneIsLit)
{
    juce::LookAndFeel_V4 editorLook;
    applyColourScheme (editorLook);
    GraphToolbar toolbar (processor);
    toolbar.setLookAndFeel (&editorLook);
    toolbar.setSize (138, 30);
    auto& pencil = buttonNamed (toolbar, "Pencil");
    auto& eraser = buttonNamed (toolbar, "Eraser");

    // A pixel of each button's tile, between its edge and its icon: the envelope's colour, 0xffe9166b, where
    // the tool is on (under the faint light of a button the mouse was last on, as after a click).
    const auto lit = [&toolbar] (const juce::Button& button)
    {
        const auto image = toolbar.createComponentSnapshot (toolbar.getLocalBounds());
        const auto pixel = image.getPixelAt (button.getX() + button.getWidth() / 2, button.getY() + 2);
        return pixel.getAlpha() == 0xff && std::abs (pixel.getRed() - 0xe9) <= 6 &&
               std::abs (pixel.getGreen() - 0x16) <= 10 && std::abs (pixel.getBlue() - 0x6b) <= 6;
    };

    click (pencil);
    EXPECT_TRUE (processor.pencil.load() != 0.0f);
    EXPECT_TRUE (lit (pencil));
    EXPECT_FALSE (lit (eraser));

    click (eraser);
    EXPECT_EQ (processor.pencil.load(), 0.0f);
    EXPECT_EQ (processor.eraser.load(), 1.0f);
    EXPECT_FALSE (processor.settings->getBoolValue ("Pencil"));
    EXPECT_TRUE (processor.settings->getBoolValue ("Eraser"));
    EXPECT_FALSE (pencil.getToggleState());
    EXPECT_FALSE (lit (pencil));
    EXPECT_TRUE (lit (eraser));

    // The snapping tools are not a choice of one: grid snap on leaves the eraser on.
    click (buttonNamed (toolbar, "Grid Snap"));
    click (buttonNamed (toolbar, "Grid Snap"));
    EXPECT_EQ (processor.eraser.load(), 1.0f);
    toolbar.setLookAndFeel (nullptr);
}
