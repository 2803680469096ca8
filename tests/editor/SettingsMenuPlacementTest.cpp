#include "editor/EditorFixture.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <vector>

// Where the settings menu's sub-menus open, and the size of its sliders' buttons, measured in the menu as
// the framework lays it out in the window. The menus open and are measured at once: a test process is no
// foreground application, and an open menu closes itself at its next check for one.

using testing_support::runMessageLoop;

namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The menu windows open in the editor: its children that were not there before.
std::vector<juce::Component*> newChildren (juce::Component& parent,
                                           const std::vector<juce::Component*>& known)
{
    std::vector<juce::Component*> found;
    for (auto* child : parent.getChildren())
        if (std::find (known.begin(), known.end(), child) == known.end() && child->isVisible())
            found.push_back (child);
    return found;
}

// Opens the sub-menu of the next entry down, as the arrow keys do.
void openNextSubMenu (juce::Component& menuWindow)
{
    menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
}

// The framework's tick box beside a toggle's text: its side is 1.1 times the text height, which is 0.75
// of the toggle's height and at most 15.
float tickBoxSide (const juce::Component& toggle)
{
    return 1.1f * juce::jmin (15.0f, 0.75f * (float)toggle.getHeight());
}

class SettingsMenuPlacement : public EditorTest
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "popup menus are placed on a display (the test script starts a virtual one)";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop (20);
        EditorTest::TearDown();
    }

    juce::Rectangle<int> inEditor (juce::Component& component)
    {
        return editor->getLocalArea (&component, component.getLocalBounds());
    }

    void expectButtonsAtLeast (juce::Slider& slider, float side)
    {
        int buttons = 0;
        for (auto* child : slider.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isVisible())
            {
                ++buttons;
                EXPECT_GE ((float)button->getWidth(), side) << slider.getTitle();
                EXPECT_GE ((float)button->getHeight(), side) << slider.getTitle();

                // The symbol on it, read from its light pixels, spans at least half a tick box: a plus or
                // minus a few pixels across is hard to make out.
                const auto image = button->createComponentSnapshot (button->getLocalBounds());
                int left = image.getWidth(), right = -1;
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (image.getPixelAt (x, y).getBrightness() > 0.55f)
                        {
                            left = juce::jmin (left, x);
                            right = juce::jmax (right, x);
                        }
                EXPECT_GE ((float)(right - left + 1), 0.5f * side)
                    << slider.getTitle() << " " << button->getName();
            }
        EXPECT_EQ (buttons, 2) << slider.getTitle();
    }
};
} // namespace

TEST_F (SettingsMenuPlacement, SubMenusOpenBesideTheGeneralColumnInsideTheWindow)
{
    auto& menu = editor->getSettingsMenu();
    std::vector<juce::Component*> known (editor->getChildren().begin(), editor->getChildren().end());
    menu.showFor (child<juce::Button> ("Settings"));
    const auto opened = newChildren (*editor, known);
    ASSERT_EQ (opened.size(), 1u);
    auto& mainWindow = *opened.front();
    known.push_back (&mainWindow);

    // The GENERAL column: across, from its widest row; down, the whole menu.
    auto rows = inEditor (editor->getToolToolbar());
    for (auto* row : {menu.xGridSlider.getParentComponent(), menu.yGridSlider.getParentComponent(),
                      menu.smoothingSlider.getParentComponent(), (juce::Component*)&menu.showToolbarToggle})
        rows = rows.getUnion (inEditor (*row));
    const auto column = rows.withY (mainWindow.getY()).withHeight (mainWindow.getHeight());
    ASSERT_TRUE (mainWindow.getBounds().contains (rows));

    // The three sub-menus come first, in this order.
    for (const auto* name : {"MIDI", "Graphics", "Audio"})
    {
        SCOPED_TRACE (name);
        openNextSubMenu (mainWindow);

        const auto subMenus = newChildren (*editor, known);
        ASSERT_EQ (subMenus.size(), 1u);
        const auto bounds = subMenus.front()->getBounds();
        EXPECT_FALSE (bounds.intersects (column)) << bounds.toString() << " over " << column.toString();
        EXPECT_TRUE (editor->getLocalBounds().contains (bounds)) << bounds.toString();
    }
}

TEST_F (SettingsMenuPlacement, SliderButtonsAreAtLeastAsLargeAsTheTickBoxes)
{
    auto& menu = editor->getSettingsMenu();
    std::vector<juce::Component*> known (editor->getChildren().begin(), editor->getChildren().end());
    menu.showFor (child<juce::Button> ("Settings"));
    const auto opened = newChildren (*editor, known);
    ASSERT_EQ (opened.size(), 1u);
    known.push_back (opened.front());

    const auto side = tickBoxSide (menu.showToolbarToggle);
    ASSERT_GT (side, 10.0f);
    for (auto* slider : {&menu.xGridSlider, &menu.yGridSlider, &menu.smoothingSlider})
        expectButtonsAtLeast (*slider, side);

    // The MIDI rows, once their sub-menu has laid them out.
    openNextSubMenu (*opened.front());
    ASSERT_GT (menu.ccSlider.getWidth(), 0);
    for (auto* slider : {&menu.ccSlider, &menu.channelSlider})
        expectButtonsAtLeast (*slider, tickBoxSide (menu.midiToggle));
}
