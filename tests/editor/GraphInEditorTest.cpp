#include "editor/EditorFixture.h"
#include "editor/MessageWindow.h"
#include "graph/GraphFixture.h"
#include "graph/GraphMenuToolbar.h"
#include "state/SettingsStore.h"

#include <cmath>

// The graph inside the window: its place, the stored tools, the two toolbars and the window's frames.

using testing_support::runMessageLoop;

TEST_F (EditorTest, GraphTakesItsAreaAndAppliesTheStoredTools)
{
    EXPECT_EQ (editor->getGraph().getBounds(), juce::Rectangle<int> (331, 42, 663, 287));

    processor->eraser = 1.0f;
    processor->showToolbar = 1.0f;
    processor->curveSnap = 1.0f;
    editor = openEditor();

    {
        auto& graph = editor->getGraph();
        EXPECT_TRUE (graph.isEraserMode());
        EXPECT_FALSE (graph.isPencilMode());
        EXPECT_TRUE (graph.getToolbar().isVisible());
        // A stored eraser works on the nodes from the first click.
        EXPECT_TRUE (graph.getPoint (3).node.eraser);
        EXPECT_TRUE (graph.getPoint (3).curve1.snap);
        for (auto* toolbarButton : {&graph.getToolbar().eraserButton, &editor->getToolToolbar().eraserButton,
                                    &graph.getToolbar().curveSnapButton})
            EXPECT_TRUE (toolbarButton->getToggleState());
    }

    // Both drawing tools on, as an older version could store them: the pencil stays, the eraser goes off,
    // in the graph, on both toolbars and in the store.
    processor->pencil = 1.0f;
    editor = openEditor();
    auto& graph = editor->getGraph();
    EXPECT_TRUE (graph.isPencilMode());
    EXPECT_FALSE (graph.isEraserMode());
    EXPECT_FALSE (graph.getPoint (3).node.eraser);
    EXPECT_TRUE (editor->getToolToolbar().pencilButton.getToggleState());
    EXPECT_FALSE (editor->getToolToolbar().eraserButton.getToggleState());
    EXPECT_FALSE (graph.getToolbar().eraserButton.getToggleState());
    EXPECT_FALSE (processor->settings->getBoolValue (SettingsStore::eraserKey, true));
}

TEST_F (EditorTest, PencilAndEraserAreOneChoiceOnBothToolbars)
{
    auto& graph = editor->getGraph();
    auto& floating = graph.getToolbar();
    auto& menu = editor->getToolToolbar();

    struct Step
    {
        const char* name;
        juce::Button* clicked;
        bool pencil, eraser;
    };
    const Step steps[] = {
        {"pencil on the menu", &menu.pencilButton, true, false},
        {"eraser on the menu", &menu.eraserButton, false, true},
        {"pencil on the floating toolbar", &floating.pencilButton, true, false},
        {"eraser on the floating toolbar", &floating.eraserButton, false, true},
        {"eraser off again", &floating.eraserButton, false, false},
        {"eraser on the menu again", &menu.eraserButton, false, true},
        {"pencil on the floating toolbar again", &floating.pencilButton, true, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.clicked->triggerClick();
        runMessageLoop (30);

        EXPECT_EQ (graph.isPencilMode(), step.pencil);
        EXPECT_EQ (graph.isEraserMode(), step.eraser);
        EXPECT_EQ (graph.getPoint (1).node.eraser, step.eraser);
        for (const auto& [pencil, eraser] : std::initializer_list<std::pair<juce::Button*, juce::Button*>>{
                 {&floating.pencilButton, &floating.eraserButton}, {&menu.pencilButton, &menu.eraserButton}})
        {
            EXPECT_EQ (pencil->getToggleState(), step.pencil);
            EXPECT_EQ (eraser->getToggleState(), step.eraser);
        }
        EXPECT_EQ (processor->settings->getBoolValue (SettingsStore::pencilKey, !step.pencil), step.pencil);
        EXPECT_EQ (processor->settings->getBoolValue (SettingsStore::eraserKey, !step.eraser), step.eraser);
    }
}

TEST_F (EditorTest, FloatingToolbarClicksReachTheGraphThroughTheMenuToolbar)
{
    auto& graph = editor->getGraph();
    auto& floating = graph.getToolbar();
    auto& menu = editor->getToolToolbar();
    const auto storedEraser = [this]
    { return processor->settings->getBoolValue (SettingsStore::eraserKey, false); };

    floating.eraserButton.triggerClick();
    runMessageLoop (30);
    EXPECT_TRUE (graph.isEraserMode());
    EXPECT_TRUE (menu.eraserButton.getToggleState());
    EXPECT_TRUE (storedEraser());

    floating.eraserButton.triggerClick();
    runMessageLoop (30);
    EXPECT_FALSE (graph.isEraserMode());
    EXPECT_FALSE (menu.eraserButton.getToggleState());
    EXPECT_FALSE (storedEraser());

    // Curve snap on the floating toolbar brings grid snap with it; on the menu toolbar it does not.
    processor->snap = 0.0f;
    graph.setGridSnapping (false, false);
    menu.curveSnapButton.triggerClick();
    runMessageLoop (30);
    EXPECT_FALSE (graph.isGridSnapOn());
    EXPECT_FALSE (graph.getPoint (1).curve1.snap);
    menu.curveSnapButton.triggerClick();
    runMessageLoop (30);

    floating.curveSnapButton.triggerClick();
    runMessageLoop (30);
    EXPECT_TRUE (graph.isGridSnapOn());
    EXPECT_TRUE (menu.gridSnapButton.getToggleState());
    EXPECT_TRUE (graph.getPoint (1).curve1.snap);
}

TEST_F (EditorTest, GraphIsDrawableBeforeTheAudioStarts)
{
    // A Standalone without an audio device never prepares the processor.
    ASSERT_FALSE (processor->graphReady);
    auto& graph = editor->getGraph();
    const auto before = graph.getPath();

    graph.mouseDoubleClick (mouseAt (graph, {400.0f, 60.0f}, {400.0f, 60.0f}, 2));
    runMessageLoop (50);

    EXPECT_FALSE (processor->graphReady);
    EXPECT_FALSE (graph.getPath() == before);
    int visibleNodes = 0;
    for (int slot = 0; slot < graph.getNumPoints(); ++slot)
        visibleNodes += graph.getPoint (slot).node.isVisible() ? 1 : 0;
    EXPECT_EQ (visibleNodes, 3); // the default ramp's two points and the new one
}

TEST_F (EditorTest, UndoButtonRestoresTheGraphAndForgetsTheSelection)
{
    processor->prepareToPlay (48000.0, 512);
    auto& graph = editor->getGraph();
    runMessageLoop (50);
    processor->undoManager.clearUndoHistory();
    const auto before = allValues (*processor);

    graph.mouseDown (mouseAt (graph, {1.0f, 1.0f}, {1.0f, 1.0f}));
    graph.mouseDrag (mouseAt (graph, {660.0f, 280.0f}, {1.0f, 1.0f}));
    graph.mouseUp (mouseAt (graph, {660.0f, 280.0f}, {1.0f, 1.0f}));
    graph.update();
    ASSERT_FALSE (graph.getSelectedPoints().empty());

    graph.mouseDoubleClick (mouseAt (graph, {200.0f, 60.0f}, {200.0f, 60.0f}, 2));
    child<juce::Button> ("Undo").triggerClick();
    runMessageLoop (30);

    EXPECT_EQ (allValues (*processor), before);
    EXPECT_TRUE (graph.getSelectedPoints().empty());
    EXPECT_TRUE (processor->graphReady);
}

TEST_F (EditorTest, TimerHandsThePlayPositionToTheGraph)
{
    processor->playPosition = 0.3f;
    // A frame every 16 ms; a busy machine may take much longer to run one.
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    while (editor->getGraph().getVisualiser().getPlayPosition() == 0.0f &&
           juce::Time::getMillisecondCounter() < end)
        runMessageLoop (20);
    EXPECT_FLOAT_EQ (editor->getGraph().getVisualiser().getPlayPosition(), 0.3f);
}

// The audio thread follows the levels only while the window shows them. When the view starts reading it
// first drops the rows the queues still hold from before, so it never shows levels of an earlier time.
TEST_F (EditorTest, LevelViewAsksForLevelsOnlyWhileItShows)
{
    processor->prepareToPlay (48000.0, 512);
    std::vector<float> staleRow (256, 1.0f);
    for (auto* queue : {&processor->outputLevelQueue, &processor->inputLevelQueue})
        queue->push (staleRow.data(), (int)staleRow.size());

    processor->visualiser = 1.0f;
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([this] { return processor->levelViewOpen.load(); }));
    EXPECT_EQ (processor->outputLevelQueue.getNumReady(), 0);
    EXPECT_EQ (processor->inputLevelQueue.getNumReady(), 0);
    for (int column = 0; column < 256; column += 15)
    {
        EXPECT_EQ (editor->getGraph().getVisualiser().getDrawnOutputLevel (column), 0.0f) << column;
        EXPECT_EQ (editor->getGraph().getVisualiser().getDrawnInputLevel (column), 0.0f) << column;
    }

    processor->visualiser = 0.0f;
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([this] { return !processor->levelViewOpen.load(); }));

    processor->visualiser = 1.0f;
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([this] { return processor->levelViewOpen.load(); }));
    editor.reset();
    EXPECT_FALSE (processor->levelViewOpen.load());
}

// The window's frames keep the pace of what moves and all but stop when nothing does: then they only look
// now and then for a playhead or levels on the move, which the audio thread cannot announce.
TEST_F (EditorTest, FramesSlowDownWhileNothingMovesAndPickUpWhenSomethingDoes)
{
    auto& graph = editor->getGraph();
    const auto paceBecomes = [&graph] (int interval)
    { return testing_support::runMessageLoopUntil ([&] { return graph.getFrameInterval() == interval; }); };

    processor->visualiser = 1.0f;
    EXPECT_TRUE (paceBecomes (Graph::idleFrameMs));

    auto position = 0.0f;
    EXPECT_TRUE (testing_support::runMessageLoopUntil (
        [&]
        {
            position = std::fmod (position + 0.001f, 1.0f);
            processor->playPosition = position;
            return graph.getFrameInterval() == Graph::animationFrameMs;
        }));
    // The transport stops.
    EXPECT_TRUE (paceBecomes (Graph::idleFrameMs));

    // A point moved from outside the window, by automation say: the editing pace, until all is still again.
    PointEditing::setPlain (
        processor->parameters.getParameter (ParameterIds::point (1, ParameterIds::pointNodeY)), 0.9f);
    EXPECT_TRUE (paceBecomes (Graph::frameMs));
    EXPECT_TRUE (paceBecomes (Graph::idleFrameMs));
}

TEST_F (EditorTest, RepeatButtonExplainsInTheWindowWhyALongEnvelopeStaysAsItIs)
{
    processor->prepareToPlay (48000.0, 512);
    std::vector<PointEditing::Point> envelope;
    for (int i = 0; i < 61; ++i)
        envelope.push_back ({1, (float)i / 61.0f, 0.5f});
    PointEditing::setPoints (*processor, envelope);
    processor->sortParamPointers (false);
    processor->parameters.copyState();
    processor->undoManager.clearUndoHistory();
    const auto before = allValues (*processor);

    child<juce::Button> ("/2").triggerClick();
    runMessageLoop (30);

    EXPECT_EQ (allValues (*processor), before);
    EXPECT_FALSE (processor->undoManager.canUndo());
    auto& notice = child<MessageWindow>();
    EXPECT_EQ (notice.title, "Envelope Too Long");
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.getBounds(), editor->getLocalBounds());
}

TEST_F (EditorTest, FloatingToolbarComesBackWhereItWasLeftAtAnySize)
{
    processor->showToolbar = 1.0f;
    editor = openEditor();
    auto* toolbar = &editor->getGraph().getToolbar();
    // The graph is 663 x 287 and the toolbar 138 x 30: it has 525 x 257 pixels of room. Dragged by its
    // grip from its first place, (495, 30), to (180, 180).
    const juce::Point<float> grip (129.0f, 15.0f);
    toolbar->mouseDown (mouseAt (*toolbar, grip, grip));
    toolbar->mouseDrag (mouseAt (*toolbar, grip + juce::Point<float> (-315.0f, 150.0f), grip));
    toolbar->mouseUp (mouseAt (*toolbar, grip + juce::Point<float> (-315.0f, 150.0f), grip));
    ASSERT_EQ (toolbar->getPosition(), juce::Point<int> (180, 180));

    // A new window, and the same window made larger: the same shares of the room.
    editor = openEditor();
    toolbar = &editor->getGraph().getToolbar();
    EXPECT_EQ (toolbar->getPosition(), juce::Point<int> (180, 180));

    editor->setSize (1500, 500);
    const auto& graph = editor->getGraph();
    const juce::Point<int> room (graph.getWidth() - toolbar->getWidth(),
                                 graph.getHeight() - toolbar->getHeight());
    ASSERT_GT (room.x, 525);
    EXPECT_EQ (toolbar->getPosition(), juce::Point<int> (juce::roundToInt (180.0f / 525.0f * (float)room.x),
                                                         juce::roundToInt (180.0f / 257.0f * (float)room.y)));
    EXPECT_TRUE (graph.getLocalBounds().contains (toolbar->getBounds()));
}
