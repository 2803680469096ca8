#include "editor/EditorFixture.h"
#include "editor/ParameterMenu.h"
#include "engine/ParameterIds.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

// The value knobs and depth bars in the window: typed values, and what a right-click opens.

using testing_support::mouseWith;
using testing_support::runMessageLoop;

namespace
{
namespace id = ParameterIds;

juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// A host that offers a menu for every parameter and records where it was asked to show it.
struct FakeHost : juce::AudioProcessorEditorHostContext
{
    struct Shown
    {
        const juce::AudioProcessorParameter* parameter;
        juce::Point<int> position;
    };

    struct Menu : juce::HostProvidedContextMenu
    {
        Menu (std::vector<Shown>& shownTo, const juce::AudioProcessorParameter* forParameter)
            : shown (shownTo), parameter (forParameter)
        {
        }
        juce::PopupMenu getEquivalentPopupMenu() const override { return {}; }
        void showNativeMenu (juce::Point<int> position) const override
        {
            shown.push_back ({parameter, position});
        }

        std::vector<Shown>& shown;
        const juce::AudioProcessorParameter* parameter;
    };

    std::unique_ptr<juce::HostProvidedContextMenu>
    getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override
    {
        if (!offersMenus)
            return nullptr;
        return std::make_unique<Menu> (shown, parameter);
    }

    bool offersMenus = true;
    mutable std::vector<Shown> shown;
};
} // namespace

TEST_F (EditorTest, ValueBoxesTakeWhatPeopleTypeAndIgnoreWhatIsNoValue)
{
    struct Case
    {
        const char* control;
        const char* parameter;
        float before;
        const char* typed;
        float after;
        const char* shown;
    };
    const Case cases[] = {
        {"MIX", id::mix, 87.0f, "abc", 87.0f, "87%"},
        {"MIX", id::mix, 87.0f, "", 87.0f, "87%"},
        {"MIX", id::mix, 87.0f, "50 %", 50.0f, "50%"},
        {"MIX", id::mix, 87.0f, "150", 100.0f, "100%"}, // clamped to the range
        {"CUTOFF", id::cut, 15000.0f, "2k", 2000.0f, "2000.0Hz"},
        {"CUTOFF", id::cut, 15000.0f, "500 Hz", 500.0f, "500.0Hz"},
        {"CUTOFF", id::cut, 15000.0f, "500hz", 500.0f, "500.0Hz"},
        {"CUTOFF", id::cut, 15000.0f, "2.5kHz", 2500.0f, "2500.0Hz"},
        {"CUTOFF", id::cut, 15000.0f, "50k", 22000.0f, "22000.0Hz"},
        {"CUTOFF", id::cut, 15000.0f, "5", 20.0f, "20.0Hz"},
        {"CUTOFF", id::cut, 15000.0f, "1/4", 15000.0f, "15000.0Hz"},
        {"RESONANCE", id::res, 10.0f, "-5", 0.0f, "0%"},
        {"AMP", id::amp, 100.0f, "12.5%", 13.0f, "13%"}, // whole percent steps
        {"SYNC", id::sync, 7.0f, "1/4", 10.0f, "1/4"},
        {"SYNC", id::sync, 7.0f, "2 bars", 16.0f, "2 Bars"},
        {"SYNC", id::sync, 7.0f, "1/3", 7.0f, "1/8"},
        {"SYNC", id::sync, 7.0f, "12", 7.0f, "1/8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + " '" + c.typed + "'");
        setPlainValue (*processor, c.parameter, c.before);
        auto& knob = control (c.control).getKnob();
        auto* box = textBoxOf (knob);
        ASSERT_NE (box, nullptr);

        box->setText (c.typed, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plainValue (*processor, c.parameter), c.after);
        EXPECT_EQ (box->getText(), c.shown);
    }

    // With Sync off the same knob reads times.
    setPlainValue (*processor, id::syncEnable, 0.0f);
    runMessageLoop (30);
    auto* box = textBoxOf (control ("SYNC").getKnob());
    ASSERT_NE (box, nullptr);
    const std::pair<const char*, float> times[] = {{"120 ms", 120.0f}, {"1.5 s", 1500.0f}, {"1/4", 1500.0f}};
    for (const auto& [typed, after] : times)
    {
        box->setText (typed, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (plainValue (*processor, id::time), after) << typed;
    }
}

TEST_F (EditorTest, RightClickOpensTheHostsMenuForTheParameterAtTheMouse)
{
    FakeHost host;
    editor->setHostContext (&host);

    struct Case
    {
        const char* control;
        bool depthBar;
        const char* parameter;
    };
    const Case cases[] = {{"CUTOFF", false, id::cut},      {"CUTOFF", true, id::cutMod},
                          {"RESONANCE", true, id::resMod}, {"MIX", false, id::mix},
                          {"AMP", true, id::ampMod},       {"SYNC", false, id::sync}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.control) + (c.depthBar ? " depth" : ""));
        auto& automation = control (c.control);
        auto& slider = c.depthBar ? automation.getModulationSlider() : automation.getKnob();
        const auto before = allValues (*processor);

        // Pressed with the right button and dragged: the menu opens, nothing moves.
        const juce::Point<float> at (10.0f, 5.0f);
        const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
        slider.mouseDown (mouseWith (slider, rightButton, at, at));
        slider.mouseDrag (mouseWith (slider, rightButton, at.translated (40.0f, -40.0f), at));
        slider.mouseUp (mouseWith (slider, rightButton, at.translated (40.0f, -40.0f), at));

        ASSERT_EQ (host.shown.size(), 1u);
        EXPECT_EQ (host.shown[0].parameter, processor->parameters.getParameter (c.parameter));
        // Relative to the editor's top left corner, where the host places its menu.
        const auto sliderInEditor = slider.getBounds().getPosition() + automation.getPosition();
        EXPECT_EQ (host.shown[0].position, sliderInEditor + juce::Point<int> (10, 5));
        EXPECT_EQ (allValues (*processor), before);
        host.shown.clear();
    }

    editor->setHostContext (nullptr);

    // A host without a menu for the parameter gets ours, again without the value moving. Our menu is a
    // window of its own, which needs a display (the test script starts a virtual one).
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    editor->setHostContext (&host);
    host.offersMenus = false;
    auto& knob = control ("CUTOFF").getKnob();
    const auto before = allValues (*processor);
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    knob.mouseDown (mouseWith (knob, rightButton, {10.0f, 5.0f}, {10.0f, 5.0f}));
    knob.mouseUp (mouseWith (knob, rightButton, {10.0f, 5.0f}, {10.0f, 5.0f}));
    EXPECT_TRUE (host.shown.empty());
    EXPECT_EQ (allValues (*processor), before);
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoop (30);
    editor->setHostContext (nullptr);
}

TEST_F (EditorTest, OwnMenuResetsToTheDefaultOrOpensTheValueBox)
{
    const auto items = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, std::function<void()>>> found;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            found.emplace_back (it.getItem().text, it.getItem().action);
        return found;
    };

    setPlainValue (*processor, id::cut, 500.0f);
    setPlainValue (*processor, id::cutMod, -40.0f);
    auto& cutoff = control ("CUTOFF");

    const auto knobMenu =
        items (ParameterMenu::makeOwnMenu (cutoff.getKnob(), *processor->parameters.getParameter (id::cut)));
    ASSERT_EQ (knobMenu.size(), 2u);
    EXPECT_EQ (knobMenu[0].first, "Reset to default");
    EXPECT_EQ (knobMenu[1].first, "Type a value...");
    knobMenu[0].second();
    EXPECT_FLOAT_EQ (plainValue (*processor, id::cut), 15000.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, id::cutMod), -40.0f);

    auto* box = textBoxOf (cutoff.getKnob());
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isBeingEdited());
    knobMenu[1].second();
    EXPECT_TRUE (box->isBeingEdited());
    box->hideEditor (true);

    // A depth bar has no value box to type into.
    const auto barMenu = items (ParameterMenu::makeOwnMenu (
        cutoff.getModulationSlider(), *processor->parameters.getParameter (id::cutMod)));
    ASSERT_EQ (barMenu.size(), 1u);
    EXPECT_EQ (barMenu[0].first, "Reset to default");
    barMenu[0].second();
    EXPECT_FLOAT_EQ (plainValue (*processor, id::cutMod), 0.0f);
}
