#include "editor/EditorFixture.h"
#include "editor/OpenGLProbe.h"
#include "editor/SliderAutomation.h"
#include "state/SettingsStore.h"
#include "support/MessageLoop.h"

using testing_support::runMessageLoop;
using testing_support::runMessageLoopUntil;

namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The editor with a count of its paints, shown in a window of its own.
struct CountingEditor : HalvexAudioProcessorEditor
{
    using HalvexAudioProcessorEditor::HalvexAudioProcessorEditor;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        HalvexAudioProcessorEditor::paint (g);
    }

    int paints = 0;
};

class EditorOnScreenTest : public UserFoldersTest
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "needs a display (the test script starts a virtual one)";
    }

    std::unique_ptr<CountingEditor> show (bool openGL)
    {
        SettingsStore::write (*processor->settings, nullptr, SettingsStore::openGLKey, openGL);
        auto editor = std::make_unique<CountingEditor> (*processor, processor->parameters);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        return editor;
    }

    std::unique_ptr<HalvexAudioProcessor> processor = std::make_unique<HalvexAudioProcessor>();
};
} // namespace

TEST_F (EditorOnScreenTest, AnIdleWindowStopsPainting)
{
    auto editor = show (false);
    runMessageLoop (600);
    EXPECT_GT (editor->paints, 0);

    // A control that repaints itself for ever would paint the window about 30 times here; a busy machine
    // may still deliver one late expose or focus repaint.
    constexpr int lateRepaints = 2;
    editor->paints = 0;
    runMessageLoop (500);
    EXPECT_LE (editor->paints, lateRepaints);

    // A parameter change repaints its knob once; then the window is idle again.
    processor->parameters.getParameter ("amp")->setValueNotifyingHost (0.3f);
    runMessageLoop (200);
    editor->paints = 0;
    runMessageLoop (500);
    EXPECT_LE (editor->paints, lateRepaints);
}

TEST_F (EditorOnScreenTest, OpenGLIsUsedOnlyWhereAGraphicsProcessorDraws)
{
    auto off = show (false);
    EXPECT_FALSE (off->isDrawnWithOpenGL());
    EXPECT_EQ (off->getSettingsMenu().describeRendering(), "Drawn in software\nOpenGL is off");
    off.reset();

    // The display's own driver, as the probe finds it: Mesa's llvmpipe under the virtual X server the tests
    // run on, which GLX also reports as unaccelerated.
    const auto& renderer = OpenGLProbe::displayRenderer();
    if (renderer.canRender)
    {
        EXPECT_FALSE (renderer.name.empty());
    }
    if (juce::String (renderer.name).containsIgnoreCase ("llvmpipe"))
    {
        EXPECT_FALSE (renderer.isAccelerated());
        EXPECT_NE (renderer.glxAccelerated, std::optional<bool> (true));
    }

    auto editor = show (true);
    EXPECT_EQ (editor->isDrawnWithOpenGL(), renderer.isAccelerated());
    const auto description = editor->getSettingsMenu().describeRendering();
    if (!editor->isDrawnWithOpenGL())
    {
        EXPECT_TRUE (description.startsWith ("Drawn in software\n")) << description;
        if (renderer.canRender)
        {
            const auto firstWord = juce::String (renderer.name).upToFirstOccurrenceOf (" ", false, false);
            EXPECT_TRUE (description.contains (firstWord)) << description;
        }
        return;
    }

    // Drawn through a context that came up, or back to software: never a window nobody draws.
    const auto end = juce::Time::getMillisecondCounter() + 4000;
    while (juce::Time::getMillisecondCounter() < end && editor->isDrawnWithOpenGL() &&
           !editor->hasOpenGLStarted())
        runMessageLoop (50);
    EXPECT_TRUE (editor->hasOpenGLStarted() || !editor->isDrawnWithOpenGL());
}

TEST_F (EditorOnScreenTest, EveryControlHasATitleAValueAndAPlaceInTheFocusOrder)
{
    // Screen readers reach a control only once its window is on the screen.
    auto editor = show (false);
    std::vector<juce::Component*> focusable;
    for (auto* component : editor->getChildren())
    {
        if (auto* automation = dynamic_cast<SliderAutomation*> (component))
        {
            focusable.push_back (&automation->getKnob());
            if (automation->getModulationSlider().isVisible())
                focusable.push_back (&automation->getModulationSlider());
        }
        else if (dynamic_cast<juce::Button*> (component) != nullptr ||
                 dynamic_cast<juce::ComboBox*> (component) != nullptr)
            focusable.push_back (component);
    }
    ASSERT_EQ (focusable.size(), 9u + 15u);

    for (auto* component : focusable)
    {
        auto* handler = component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << component->getName();
        EXPECT_TRUE (handler->getTitle().isNotEmpty()) << component->getName();
        if (auto* value = handler->getValueInterface())
        {
            EXPECT_TRUE (value->getCurrentValueAsString().isNotEmpty()) << handler->getTitle();
        }
    }

    // Tab visits every control once, starting in the top row; a knob's editable value box is visited
    // right after its knob. A control that cannot be used now is passed over: Delete, while the preset
    // ("Init") has no file to delete.
    auto traverser = editor->createKeyboardFocusTraverser();
    const auto order = traverser->getAllComponents (editor.get());
    for (auto* component : focusable)
        EXPECT_EQ (std::count (order.begin(), order.end(), component), component->isEnabled() ? 1 : 0)
            << component->getTitle();
    EXPECT_EQ (std::count_if (focusable.begin(), focusable.end(), [] (auto* c) { return !c->isEnabled(); }),
               1);
    for (auto* component : order)
    {
        if (std::find (focusable.begin(), focusable.end(), component) == focusable.end())
        {
            EXPECT_NE (component->findParentComponentOfClass<juce::Slider>(), nullptr)
                << component->getTitle();
        }
    }
    ASSERT_FALSE (order.empty());
    EXPECT_EQ (order.front()->getTitle(), "Restart mode");
    EXPECT_EQ (order.back()->getTitle(), "Clear envelope");

    // The trigger panel, once open, comes right after its button, down the panel and then its close button;
    // every control in it has a title for screen readers.
    editor->getTriggerButton().triggerClick();
    auto& panel = editor->getTriggerPanel();
    ASSERT_TRUE (runMessageLoopUntil ([&panel] { return panel.isVisible(); }));
    const std::vector<juce::Component*> panelControls{
        &panel.sourceBox,  &panel.inputBox,        &panel.bandBox,    &panel.thresholdSlider,
        &panel.holdSlider, &panel.lookaheadSlider, &panel.closeButton};
    std::vector<juce::Component*> withPanel;
    for (auto* component : traverser->getAllComponents (editor.get()))
        if (component->findParentComponentOfClass<juce::Slider>() == nullptr)
            withPanel.push_back (component);
    const auto button = std::find (withPanel.begin(), withPanel.end(), &editor->getTriggerButton());
    ASSERT_NE (button, withPanel.end());
    ASSERT_GT (std::distance (button, withPanel.end()), (long)panelControls.size());
    for (size_t i = 0; i < panelControls.size(); ++i)
    {
        auto* handler = panelControls[i]->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_TRUE (handler->getTitle().isNotEmpty());
        EXPECT_EQ (*(button + 1 + (long)i), panelControls[i]) << handler->getTitle();
        EXPECT_TRUE (panelControls[i]->hasFocusOutline()) << handler->getTitle();
    }
    EXPECT_EQ (panel.getMeter().getAccessibilityHandler()->getTitle(), "Trigger level meter");
}

TEST_F (EditorOnScreenTest, AnOpenTriggerPanelWithASteadyLevelStopsPainting)
{
    auto editor = show (false);
    editor->getTriggerButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&editor] { return editor->getTriggerPanel().isVisible(); }));
    processor->triggerLevelDb = -20.0f;
    // Long enough for the bar to settle and the peak to stop falling onto it.
    runMessageLoop (1500);

    constexpr int lateRepaints = 2;
    editor->paints = 0;
    runMessageLoop (500);
    EXPECT_LE (editor->paints, lateRepaints);

    // A hit shows at once.
    processor->triggerLevelDb = -6.0f;
    runMessageLoop (100);
    EXPECT_GT (editor->paints, 0);
}

TEST_F (EditorOnScreenTest, TheTooltipWindowIsInTheWindowOnlyWhileTheMouseIsOverIt)
{
    auto editor = show (false);
    runMessageLoop (200);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // The mouse as the display reports it, moved in the window's own coordinates.
    const auto moveTo = [peer] (juce::Point<int> place)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, place.toFloat(), {},
                                juce::MouseInputSource::defaultPressure, 0.0f,
                                juce::Time::currentTimeMillis());
        runMessageLoop (100);
    };
    const auto away = juce::Point<int> (-50, -50);
    moveTo (away);
    EXPECT_EQ (editor->getTooltips().getPopup(), nullptr);

    moveTo (editor->getLocalBounds().getCentre());
    auto* popup = editor->getTooltips().getPopup();
    ASSERT_NE (popup, nullptr);
    // Inside the window, so that a plug-in shows tips without opening windows of its own.
    EXPECT_EQ (popup->getParentComponent(), editor.get());

    // From control to control it stays.
    for (auto* control :
         {(juce::Component*)&editor->getTriggerButton(), (juce::Component*)&editor->getGraph()})
    {
        moveTo (editor->getLocalPoint (control, control->getLocalBounds().getCentre()));
        EXPECT_EQ (editor->getTooltips().getPopup(), popup);
    }

    moveTo (away);
    EXPECT_EQ (editor->getTooltips().getPopup(), nullptr);
}
