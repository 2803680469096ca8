#include "editor/EditorFixture.h"
#include "editor/MessageWindow.h"
#include "editor/UserInterface.h"
#include "graph/GraphPoint.h"
#include "support/FactoryPresetNames.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/PointEditing.h"

#include <cmath>
#include <functional>
#include <vector>

// The window draws everything at one scale: texts, handles, the floating toolbar, the drag readout, the
// message window and the menus grow and shrink with it, and nothing is cut or overlaps at any size the
// window can take.

using testing_support::mouseAt;
using testing_support::runMessageLoop;

namespace
{
struct WindowSize
{
    int width, height;
    // The canvas's height over its height in the default window: the window's height, or a third of its
    // width where that is less.
    float scale;
};

const WindowSize windowSizes[] = {
    {350, 116, 116.0f / 333.0f},
    {1000, 333, 1.0f},
    {1500, 500, 500.0f / 333.0f},
};

juce::String describe (const WindowSize& size)
{
    return juce::String (size.width) + " x " + juce::String (size.height);
}

// Whether a text drawn fitted into a box, as the look and feel draws it, shows whole: every character
// drawn (an elided text ends in dots instead) and every glyph, its full font height included, inside the
// box.
::testing::AssertionResult showsWhole (const juce::String& text, const juce::Font& font,
                                       juce::Rectangle<int> box, int maximumLines = 1)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, (float)box.getX(), (float)box.getY(), (float)box.getWidth(),
                          (float)box.getHeight(), juce::Justification::centred, maximumLines);

    juce::String drawn;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        drawn += juce::String::charToString (glyphs.getGlyph (i).getCharacter());
    if (drawn.removeCharacters (" ") != text.removeCharacters (" "))
        return ::testing::AssertionFailure() << "\"" << text << "\" is drawn as \"" << drawn << "\"";

    const auto inked = glyphs.getBoundingBox (0, -1, true);
    // A hundredth of a pixel for the rounding of the glyph positions.
    if (!box.toFloat().expanded (0.01f).contains (inked))
        return ::testing::AssertionFailure()
               << "\"" << text << "\" takes " << inked.toString() << ", outside its box " << box.toString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult labelShowsWhole (juce::Label& label, UserInterface& ui)
{
    const auto font = ui.getLabelFont (label);
    // As the look and feel draws a label: as many lines as the font fits into its height.
    const auto lines = juce::jmax (1, (int)((float)label.getHeight() / font.getHeight()));
    return showsWhole (label.getText(), font, label.getLocalBounds(), lines);
}

juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// A length at the default size, at a scale, within a pixel either way for the rounding of the layout.
void expectScaled (int actual, float atDefaultSize, float scale, const char* what)
{
    EXPECT_NEAR ((float)actual, atDefaultSize * scale, 1.0f) << what;
}
} // namespace

class WindowScaleTest : public EditorTest
{
protected:
    UserInterface& ui() { return dynamic_cast<UserInterface&> (editor->getLookAndFeel()); }

    std::vector<SliderAutomation*> valueControls()
    {
        std::vector<SliderAutomation*> controls;
        for (auto* component : editor->getChildren())
            if (auto* control = dynamic_cast<SliderAutomation*> (component))
                controls.push_back (control);
        return controls;
    }
};

TEST_F (WindowScaleTest, EveryTextShowsWholeAtTheSmallestDefaultAndLargestSize)
{
    const auto checkValueControl = [this] (SliderAutomation& control)
    {
        SCOPED_TRACE (control.getLabel().getText());
        EXPECT_TRUE (labelShowsWhole (control.getLabel(), ui()));

        // The value box at the ends and the middle of the knob's range, the longest texts among them.
        auto& knob = control.getKnob();
        auto* valueBox = textBoxOf (knob);
        ASSERT_NE (valueBox, nullptr);
        for (const auto proportion : {0.0, 0.5, 1.0})
        {
            knob.setValue (knob.proportionOfLengthToValue (proportion), juce::sendNotificationSync);
            EXPECT_TRUE (labelShowsWhole (*valueBox, ui())) << knob.getTextValueSuffix();
        }

        if (!control.isModulated())
            return;
        auto& depth = control.getModulationSlider();
        for (const auto amount : {-100.0, 0.0, 100.0})
            EXPECT_TRUE (showsWhole (depth.getTextFromValue (amount), ui().getDepthBarFont (depth),
                                     depth.getLocalBounds()));
    };

    // An entry of a box in the box's text area.
    const auto checkEntries = [this] (juce::ComboBox& box, const juce::StringArray& entries)
    {
        auto* text = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (text, nullptr);
        for (const auto& entry : entries)
        {
            text->setText (entry, juce::dontSendNotification);
            EXPECT_TRUE (labelShowsWhole (*text, ui()));
        }
    };

    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);

        for (auto* control : valueControls())
            checkValueControl (*control);
        // The SYNC knob again in free time.
        child<juce::Button> ("Sync").triggerClick();
        runMessageLoop (30);
        ASSERT_EQ (control ("SYNC").getKnob().getTextValueSuffix(), "ms");
        checkValueControl (control ("SYNC"));
        child<juce::Button> ("Sync").triggerClick();
        runMessageLoop (30);

        for (const auto* name : {"Restart mode", "Filter mode"})
        {
            auto& box = child<juce::ComboBox> (name);
            juce::StringArray entries;
            for (int item = 0; item < box.getNumItems(); ++item)
                entries.add (box.getItemText (item));
            checkEntries (box, entries);
        }
        // A changed preset's name carries a star.
        juce::StringArray presetNames;
        for (const auto& name : expectedFactoryPresetNames)
            presetNames.add (name + "*");
        checkEntries (child<juce::ComboBox> ("Presets"), presetNames);
    }
}

TEST_F (WindowScaleTest, NoTextRunsIntoAnotherAndNoControlIntoAnother)
{
    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);

        // The window's own controls; the pictures behind them and the framework's corner resizer aside.
        std::vector<juce::Component*> controls;
        for (auto* component : editor->getChildren())
            if (component->isVisible() && dynamic_cast<juce::Drawable*> (component) == nullptr &&
                dynamic_cast<juce::ResizableCornerComponent*> (component) == nullptr)
                controls.push_back (component);
        ASSERT_GE (controls.size(), 20u);

        // What draws, in window pixels: a value control draws only through its title, knob and depth bar
        // (its wedge lies behind the knob on purpose). Two of them are apart, or one lies wholly on the
        // other by design (the preset arrows on the preset box).
        struct Drawn
        {
            juce::Rectangle<int> area;
            juce::Component* control;
            juce::String name;
        };
        std::vector<Drawn> drawn;
        for (auto* component : controls)
        {
            if (auto* control = dynamic_cast<SliderAutomation*> (component))
            {
                for (juce::Component* part :
                     {(juce::Component*)&control->getLabel(), (juce::Component*)&control->getKnob(),
                      (juce::Component*)&control->getModulationSlider()})
                    if (part->isVisible() && part->getParentComponent() == control)
                        drawn.push_back ({editor->getLocalArea (control, part->getBounds()), control,
                                          control->getLabel().getText() + " " + part->getTitle()});
            }
            else
            {
                drawn.push_back (
                    {component->getBounds(), component, component->getName() + component->getTitle()});
            }
        }
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t j = i + 1; j < drawn.size(); ++j)
            {
                const auto &a = drawn[i], &b = drawn[j];
                if (!a.area.contains (b.area) && !b.area.contains (a.area))
                {
                    EXPECT_FALSE (a.area.intersects (b.area))
                        << a.name << " " << a.area.toString() << " overlaps " << b.name << " "
                        << b.area.toString();
                }
            }

        // Every text where it is drawn, in window pixels, with the control of the window it belongs to.
        std::vector<std::pair<juce::Rectangle<float>, juce::Component*>> texts;
        const auto addText = [&] (juce::Component& drawnIn, juce::Component& owner, const juce::String& text,
                                  const juce::Font& font, int lines = 1)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (font, text, 0.0f, 0.0f, (float)drawnIn.getWidth(),
                                  (float)drawnIn.getHeight(), juce::Justification::centred, lines);
            texts.emplace_back (editor->getLocalArea (&drawnIn, glyphs.getBoundingBox (0, -1, false)),
                                &owner);
        };
        for (auto* control : valueControls())
        {
            auto& title = control->getLabel();
            const auto titleFont = ui().getLabelFont (title);
            addText (title, *control, title.getText(), titleFont,
                     juce::jmax (1, (int)((float)title.getHeight() / titleFont.getHeight())));
            auto& knob = control->getKnob();
            knob.setValue (knob.getMaximum(), juce::sendNotificationSync);
            auto* valueBox = textBoxOf (knob);
            ASSERT_NE (valueBox, nullptr);
            addText (*valueBox, *control, valueBox->getText(), ui().getLabelFont (*valueBox));
            if (control->isModulated())
            {
                auto& depth = control->getModulationSlider();
                addText (depth, *control, depth.getTextFromValue (-100.0), ui().getDepthBarFont (depth));
            }
        }
        for (auto* box : {&child<juce::ComboBox> ("Presets"), &child<juce::ComboBox> ("Restart mode"),
                          &child<juce::ComboBox> ("Filter mode")})
        {
            auto* label = dynamic_cast<juce::Label*> (box->getChildComponent (0));
            ASSERT_NE (label, nullptr);
            addText (*label, *box, label->getText(), ui().getLabelFont (*label));
        }
        auto& sync = child<juce::TextButton> ("Sync");
        addText (sync, sync, sync.getButtonText(), ui().getTextButtonFont (sync, sync.getHeight()));

        for (size_t i = 0; i < texts.size(); ++i)
        {
            const auto& [area, owner] = texts[i];
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE (area.intersects (texts[j].first))
                    << area.toString() << " and " << texts[j].first.toString();
            // Nor under another control, unless that lies under the whole of the text's own.
            for (const auto& other : drawn)
                if (other.control != owner && !other.area.contains (owner->getBounds()))
                {
                    EXPECT_FALSE (area.intersects (other.area.toFloat()))
                        << area.toString() << " runs under " << other.name << " " << other.area.toString();
                }
        }

        // Inside a knob: its circle above its value.
        for (auto* control : valueControls())
        {
            auto& knob = control->getKnob();
            const auto layout = ui().getSliderLayout (knob);
            EXPECT_FALSE (layout.sliderBounds.intersects (layout.textBoxBounds))
                << layout.sliderBounds.toString() << " and " << layout.textBoxBounds.toString();
        }
    }
}

TEST_F (WindowScaleTest, HandlesToolbarReadoutAndTitlesFollowTheWindow)
{
    processor->prepareToPlay (48000.0, 512);
    PointEditing::setPoints (*processor,
                             {{1, 0.0f, 0.2f, 0, 0, 0, 0, 0}, {1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0}});
    auto& graph = editor->getGraph();
    graph.setShowToolbar (true);

    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);
        graph.update();
        const auto s = size.scale;

        auto& node = graph.getPoint (1).node;
        expectScaled (node.getWidth(), 28.0f, s, "handle");
        expectScaled (graph.getPoint (1).curve1.getWidth(), 28.0f, s, "curve handle");

        // The toolbar keeps its place in from the graph's top right corner.
        const auto toolbar = graph.getToolbar().getBounds();
        expectScaled (toolbar.getWidth(), 138.0f, s, "toolbar width");
        expectScaled (toolbar.getHeight(), 30.0f, s, "toolbar height");
        expectScaled (graph.getWidth() - toolbar.getX(), 168.0f, s, "toolbar inset");
        expectScaled (toolbar.getY(), 30.0f, s, "toolbar top");
        expectScaled (graph.getToolbar().pencilButton.getWidth(), 30.0f, s, "tool button");

        EXPECT_FLOAT_EQ (control ("RESONANCE").getLabel().getFont().getHeight(), 15.0f * s);

        // The readout while the node is dragged a little.
        const auto centre = node.getLocalBounds().getCentre().toFloat();
        node.mouseDown (mouseAt (node, centre, centre));
        node.mouseDrag (mouseAt (node, centre + juce::Point<float> (0.0f, 2.0f), centre));
        const auto& readout = graph.getReadout();
        ASSERT_TRUE (readout.isVisible());
        EXPECT_FLOAT_EQ (readout.getFont().getHeight(), 13.0f * s);
        expectScaled (readout.getHeight(), 20.0f, s, "readout height");
        EXPECT_TRUE (showsWhole (readout.getText(), readout.getFont(), readout.getLocalBounds()));
        EXPECT_TRUE (graph.getLocalBounds().contains (readout.getBounds()));
        node.mouseUp (mouseAt (node, centre, centre));
    }
}

TEST_F (WindowScaleTest, APressOnAPointUnderTheFloatingToolbarReachesThePoint)
{
    processor->prepareToPlay (48000.0, 512);
    auto& graph = editor->getGraph();
    graph.setShowToolbar (true);
    graph.setGridSnapping (false, false);

    for (const auto& size : {windowSizes[0], windowSizes[1]})
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);

        // A point whose centre lies on the toolbar's pencil button.
        const auto hs = (float)graph.getPoint (1).node.getWidth();
        const auto& toolbar = graph.getToolbar();
        const auto target = toolbar.getBounds().getTopLeft() + toolbar.pencilButton.getBounds().getCentre();
        const auto x = ((float)target.x - hs / 2.0f) / ((float)graph.getWidth() - hs);
        const auto y = 1.0f - ((float)target.y - hs / 2.0f) / ((float)graph.getHeight() - hs);
        PointEditing::setPoints (*processor, {{1, 0.0f, 0.2f, 0, 0, 0, 0, 0}, {1, x, y, x, y, x, y, 0}});
        graph.update();

        auto& node = graph.getPoint (1).node;
        ASSERT_TRUE (toolbar.getBounds().contains (node.getBounds().getCentre()));

        // The mouse goes to whatever the graph finds under it, as on screen.
        auto* pressed = graph.getComponentAt (node.getBounds().getCentre());
        ASSERT_EQ (pressed, &node);

        // Dragged down out from under the toolbar by a third of the graph's height, it follows the mouse.
        const auto drop = graph.getHeight() / 3;
        const auto before = node.getBounds().getCentre();
        const auto centre = node.getLocalBounds().getCentre().toFloat();
        node.mouseDown (mouseAt (node, centre, centre));
        node.mouseDrag (mouseAt (node, centre + juce::Point<float> (0.0f, (float)drop), centre));
        node.mouseUp (mouseAt (node, centre + juce::Point<float> (0.0f, (float)drop), centre));
        EXPECT_EQ (node.getBounds().getCentre(), before + juce::Point<int> (0, drop));
        EXPECT_LT (PointEditing::readPoint (*processor, 1).nodeY, y - 0.2f);

        // Where no point lies the toolbar works as before.
        EXPECT_EQ (graph.getComponentAt (target), &toolbar.pencilButton);
        const auto grip = toolbar.getBounds().getTopRight() + juce::Point<int> (-3, 3);
        EXPECT_EQ (graph.getComponentAt (grip), &toolbar);
    }
}

TEST_F (WindowScaleTest, MessageWindowIsLaidOutAtTheWindowsScale)
{
    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);
        MessageWindow::show (*editor, "Delete Preset", "Are you sure you want to delete 'Mine'?", "Yes", "No",
                             nullptr);
        auto& window = child<MessageWindow>();
        const auto s = size.scale;

        // 290 x 155 with its text column 200 from the top and 100 x 25 buttons at the default size.
        const auto box = window.getBoxBounds();
        expectScaled (box.getWidth(), 290.0f, s, "box width");
        expectScaled (box.getHeight(), 155.0f, s, "box height");
        expectScaled (window.textArea.getY(), 200.0f, s, "text column top");
        EXPECT_TRUE (window.getLocalBounds().contains (box));
        for (auto* button : {&window.cancelButton, &window.confirmButton})
        {
            expectScaled (button->getWidth(), 100.0f, s, "button width");
            expectScaled (button->getHeight(), 25.0f, s, "button height");
            EXPECT_TRUE (box.contains (button->getBounds()));
            EXPECT_TRUE (showsWhole (button->getButtonText(),
                                     ui().getTextButtonFont (*button, button->getHeight()),
                                     button->getLocalBounds()));
        }

        // The window follows the editor when it is resized while it asks.
        editor->setSize (size.width, size.height + 1);
        EXPECT_EQ (window.getBounds(), editor->getLocalBounds());
        const juce::Component::SafePointer<MessageWindow> dismissed (&window);
        window.exitModalState (0);
        runMessageLoop (20);
        EXPECT_EQ (dismissed, nullptr);
    }
}

TEST_F (WindowScaleTest, SettingsMenuRowsAndMenuTextsFollowTheWindow)
{
    auto& settings = editor->getSettingsMenu();
    auto& button = child<juce::Button> ("Settings");

    const auto rowSizes = [&settings]
    {
        std::vector<juce::Point<int>> sizes;
        const std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& menu)
        {
            for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            {
                const auto& item = items.getItem();
                if (item.subMenu != nullptr)
                    walk (*item.subMenu);
                if (item.customComponent != nullptr)
                {
                    int w = 0, h = 0;
                    item.customComponent->getIdealSize (w, h);
                    sizes.push_back ({w, h});
                }
            }
        };
        walk (settings.getMenu());
        return sizes;
    };

    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);
        settings.showFor (button);
        runMessageLoop (20);
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop (20);
        const auto s = size.scale;

        // Rows 150 wide, 30 high for a switch, 40 for a slider and 36 for the two-line rendering note, at the
        // default size.
        const auto rows = rowSizes();
        ASSERT_EQ (rows.size(), 12u);
        for (const auto& row : rows)
        {
            expectScaled (row.x, 150.0f, s, "row width");
            EXPECT_TRUE (std::abs ((float)row.y - 30.0f * s) <= 1.0f ||
                         std::abs ((float)row.y - 40.0f * s) <= 1.0f ||
                         std::abs ((float)row.y - 36.0f * s) <= 1.0f)
                << row.y;
        }
        expectScaled (settings.xGridSlider.getTextBoxHeight(), 20.0f, s, "value box height");
        // Each slider's value shows whole beside its buttons (those of the menu's first column, which
        // opened).
        for (auto* slider : {&settings.xGridSlider, &settings.yGridSlider, &settings.smoothingSlider})
        {
            auto* valueBox = textBoxOf (*slider);
            ASSERT_NE (valueBox, nullptr);
            EXPECT_TRUE (labelShowsWhole (*valueBox, ui())) << slider->getTitle();
        }

        // A plain entry's height and a combo box list's entry width both follow the menu font.
        int width = 0, height = 0;
        ui().getIdealPopupMenuItemSizeWithOptions (
            "Export envelope", false, 0, width, height,
            juce::PopupMenu::Options().withParentComponent (editor.get()));
        expectScaled (height, 22.0f, s, "entry height");

        auto& modes = child<juce::ComboBox> ("Filter mode");
        int listWidth = 0, listHeight = 0;
        // An entry as tall as this leaves the font as it is; the width is the text's and twice the height.
        ui().getIdealPopupMenuItemSizeWithOptions ("Band-Pass", false, 100, listWidth, listHeight,
                                                   juce::PopupMenu::Options().withTargetComponent (&modes));
        const auto atDefault = juce::Font (17.0f).getStringWidthFloat ("Band-Pass");
        EXPECT_NEAR ((float)(listWidth - 2 * listHeight), atDefault * s, 1.0f);
    }
}

TEST_F (WindowScaleTest, TriggerPanelShowsEveryTextWholeAndNothingOverlapsAtEverySize)
{
    editor->getTriggerButton().triggerClick();
    auto& panel = editor->getTriggerPanel();
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&panel] { return panel.isVisible(); }));

    for (const auto& size : windowSizes)
    {
        SCOPED_TRACE (describe (size));
        editor->setSize (size.width, size.height);
        const auto s = size.scale;

        // As large as the preset arrows, and the panel below the header and clear of the graph.
        auto& button = editor->getTriggerButton();
        EXPECT_EQ (button.getHeight(), child<juce::Button> ("Next Preset").getHeight());
        EXPECT_TRUE (editor->getLocalBounds().contains (panel.getBounds()));
        EXPECT_FALSE (panel.getBounds().intersects (editor->getGraphArea()));
        EXPECT_FALSE (panel.getBounds().intersects (button.getBounds()));
        expectScaled (editor->getTriggerMark().getWidth(), (float)TriggerMark::widthAtDefaultSize, s, "mark");
        EXPECT_FLOAT_EQ (panel.getLabels()[1].getFont().getHeight(), 15.0f * s);

        for (const auto& label : panel.getLabels())
            EXPECT_TRUE (labelShowsWhole (const_cast<juce::Label&> (label), ui()));
        for (auto* box : {&panel.sourceBox, &panel.inputBox, &panel.bandBox})
        {
            auto* text = dynamic_cast<juce::Label*> (box->getChildComponent (0));
            ASSERT_NE (text, nullptr);
            for (int item = 0; item < box->getNumItems(); ++item)
            {
                text->setText (box->getItemText (item), juce::dontSendNotification);
                EXPECT_TRUE (labelShowsWhole (*text, ui())) << box->getItemText (item);
            }
        }
        for (auto* slider : {&panel.thresholdSlider, &panel.holdSlider, &panel.lookaheadSlider})
        {
            auto* valueBox = textBoxOf (*slider);
            ASSERT_NE (valueBox, nullptr);
            for (const auto proportion : {0.0, 0.5, 1.0})
            {
                slider->setValue (slider->proportionOfLengthToValue (proportion), juce::sendNotificationSync);
                EXPECT_TRUE (labelShowsWhole (*valueBox, ui())) << slider->getTitle();
            }
            expectScaled (ui().getSliderThumbRadius (*slider), 12.0f, s, "thumb");
            // The track keeps room beside its value.
            const auto layout = ui().getSliderLayout (*slider);
            EXPECT_GE (layout.sliderBounds.getWidth(), 3 * layout.textBoxBounds.getWidth() / 2);
        }

        // Every part of the panel inside it and apart from every other; the meter lies under the threshold
        // slider's track.
        std::vector<juce::Component*> parts;
        for (auto* part : panel.getChildren())
            if (part->isVisible())
                parts.push_back (part);
        for (size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_TRUE (panel.getLocalBounds().contains (parts[i]->getBounds())) << parts[i]->getTitle();
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE (parts[i]->getBounds().intersects (parts[j]->getBounds()))
                    << parts[i]->getTitle() << parts[i]->getBounds().toString() << " and "
                    << parts[j]->getTitle() << parts[j]->getBounds().toString();
        }
        const auto& meter = panel.getMeter();
        const auto& threshold = panel.thresholdSlider;
        EXPECT_GE (meter.getY(), threshold.getBottom());
        EXPECT_GT (meter.getX(), threshold.getX());
        EXPECT_LT (meter.getRight(), threshold.getRight() - threshold.getTextBoxWidth());
    }
}
