#include "editor/EditorFixture.h"
#include "editor/MessageWindow.h"
#include "graph/EnvelopeDocument.h"
#include "state/SettingsStore.h"
#include "support/MessageLoop.h"

// The settings menu's controls, the envelope's export and import, and the keyboard.

using testing_support::runMessageLoop;

TEST_F (EditorTest, GridSlidersSetTheGraphAndEveryHandle)
{
    auto& menu = editor->getSettingsMenu();
    auto& graph = editor->getGraph();
    EXPECT_EQ (menu.xGridSlider.getValue(), 16.0);

    menu.xGridSlider.setValue (6.0, juce::sendNotificationSync);
    menu.yGridSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (processor->gridX, 6);
    EXPECT_EQ (processor->gridY, 3);
    EXPECT_EQ (graph.getGridX(), 6);
    EXPECT_EQ (graph.getGridY(), 3);
    EXPECT_EQ (graph.getPoint (42).node.getGridX(), 6);
    EXPECT_EQ (graph.getPoint (42).curve2.getGridY(), 3);

    // Sizes the sliders cannot show, from an old project: the graph follows what the sliders show.
    processor->gridX = 0;
    // Both 0 and 2 lie below smallestGrid, which is at most 3 because the slider accepted 3 above.
    // Reopening builds the sliders from these values, and the graph takes what the sliders limited
    // them to.
    processor->gridY = 2;
    editor = openEditor();
    EXPECT_EQ (editor->getGraph().getGridX(), SettingsMenu::smallestGrid);
    EXPECT_EQ (editor->getGraph().getGridY(), SettingsMenu::smallestGrid);
}

TEST_F (EditorTest, TogglesStoreTheirSettings)
{
    auto& menu = editor->getSettingsMenu();
    // A key that was never stored reads as false, so the true reading after the first click is
    // what proves that the toggle writes.
    const auto stored = [this] (const char* key) { return processor->settings->getBoolValue (key, false); };

    menu.showToolbarToggle.triggerClick();
    runMessageLoop (20);
    EXPECT_TRUE (editor->getGraph().getToolbar().isVisible());
    EXPECT_TRUE (stored (SettingsStore::showToolbarKey));
    menu.showToolbarToggle.triggerClick();
    runMessageLoop (20);
    EXPECT_FALSE (editor->getGraph().getToolbar().isVisible());
    EXPECT_FALSE (stored (SettingsStore::showToolbarKey));

    menu.visualiserToggle.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (processor->visualiser.load(), 0.0f);
    EXPECT_FALSE (stored (SettingsStore::visualiserKey));

    // OpenGL: stored, and the window says that it takes effect on the next opening.
    const auto wasOn = stored (SettingsStore::openGLKey);
    // Taken before the click, because the window must go on drawing the way it was opened while
    // the stored value flips. Comparing with earlier values keeps the test independent of the
    // default.
    const auto drawnWithOpenGL = editor->isDrawnWithOpenGL();
    menu.openGLToggle.triggerClick();
    runMessageLoop (20);
    EXPECT_NE (stored (SettingsStore::openGLKey), wasOn);
    EXPECT_EQ (editor->isDrawnWithOpenGL(), drawnWithOpenGL);
    auto& notice = child<MessageWindow>();
    EXPECT_EQ (notice.title, "OpenGL Setting Changed");
    EXPECT_EQ (notice.message, "For this change to take effect, please restart the plugin.");

    // Bound to parameters.
    menu.sidechainToggle.triggerClick();
    runMessageLoop (20);
    EXPECT_EQ (plainValue (*processor, "chain"), 1.0f);
}

TEST_F (EditorTest, MenuRowsWorkTheirControlsWithoutClosingTheMenu)
{
    // Every control row is a custom item that a click does not trigger; the envelope entries do.
    int rows = 0, actions = 0;
    const std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            if (item.subMenu != nullptr)
                walk (*item.subMenu);
            if (item.customComponent != nullptr)
            {
                ++rows;
                EXPECT_FALSE (item.customComponent->isTriggeredAutomatically());
            }
            if (item.action != nullptr)
                ++actions;
        }
    };
    walk (editor->getSettingsMenu().getMenu());
    // Eleven controls and the line saying what draws the window.
    EXPECT_EQ (rows, 12);
    EXPECT_EQ (actions, 2);
}

TEST_F (EditorTest, MenuEndsWithTheBuildsVersion)
{
    // The version comes from the build's project version; the last line shows it and does nothing.
    juce::PopupMenu::Item last;
    for (juce::PopupMenu::MenuItemIterator items (editor->getSettingsMenu().getMenu()); items.next();)
        last = items.getItem();
    EXPECT_EQ (last.text, juce::String ("Tovrin 2 ") + TOVRIN_VERSION);
    EXPECT_FALSE (last.isEnabled);
    EXPECT_EQ (last.action, nullptr);
}

TEST_F (EditorTest, EnvelopeFilesOfTheFirstFormStillImportAndDrop)
{
    // Written before each point had an element of its own: every attribute numbered on the root element.
    const auto file =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Old.tvrn2env");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Envelope"
                          " 0enabled=\"1\" 0nodeX=\"0\" 0nodeY=\"0.25\" 0curve1X=\"0.125\" 0curve1Y=\"0.5\""
                          " 0curve2X=\"0.25\" 0curve2Y=\"0.75\" 0cType=\"2\""
                          " 1enabled=\"1\" 1nodeX=\"0.5\" 1nodeY=\"1\" 1cType=\"0\"/>\n");
    auto& graph = editor->getGraph();
    const auto heights = [this]
    {
        std::vector<std::pair<float, float>> points;
        for (const auto& point : EnvelopeDocument::readPoints (*processor))
            points.emplace_back (point.x, point.y);
        return points;
    };

    ASSERT_TRUE (editor->getEnvelopeFiles().importFrom (file));
    const auto imported = EnvelopeDocument::readPoints (*processor);
    ASSERT_EQ (imported.size(), 2u);
    EXPECT_EQ (imported[0].curveType, 2);
    EXPECT_EQ (imported[0].curve1X, 0.125f);
    EXPECT_EQ (imported[0].curve2Y, 0.75f);
    EXPECT_EQ (heights(), (std::vector<std::pair<float, float>>{{0.0f, 0.25f}, {0.5f, 1.0f}}));

    // Dropped from the desktop over the whole graph: the two points and the closing one at the cycle's end.
    processor->presetManager->loadPreset ("Init", false);
    graph.setGrid (4, 4);
    const juce::StringArray files{file.getFullPathName()};
    graph.fileDragMove (files, 20, 5);
    graph.filesDropped (files, 20, 5);
    EXPECT_EQ (heights(), (std::vector<std::pair<float, float>>{{0.0f, 0.25f}, {0.5f, 1.0f}, {1.0f, 0.25f}}));
}

TEST_F (EditorTest, ExportedEnvelopeImportsAndDropsBackUnchanged)
{
    processor->prepareToPlay (48000.0, 512);
    processor->presetManager->loadPreset ("Funky Goat Horns", false);
    const auto file =
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Goat.tvrn2env");
    auto& files = editor->getEnvelopeFiles();
    ASSERT_TRUE (files.exportTo (file));
    const auto exported = allValues (*processor);

    processor->presetManager->loadPreset ("Init", false);
    // If both presets had the same values, the import below would pass without doing anything.
    ASSERT_NE (allValues (*processor), exported);
    // Copying the state makes the tree take over parameter changes that still wait for its timer.
    // Without it, the preset load could be recorded after the history was cleared and mix with the
    // import.
    processor->parameters.copyState();
    processor->undoManager.clearUndoHistory();
    ASSERT_TRUE (files.importFrom (file));
    EXPECT_EQ (allValues (*processor), exported);
    processor->parameters.copyState();
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "Envelope Imported");

    // Dropped over the whole graph, the same envelope comes back too (the closing point lands on the
    // cycle's end, where the envelope returns to its start level anyway).
    processor->presetManager->loadPreset ("Init", false);
    auto& graph = editor->getGraph();
    graph.setGrid (4, 4);
    juce::Component source;
    source.getProperties().set ("FilePath", file.getFullPathName());
    // The calls come in the order of a real drag, move and then drop. The file's path travels in
    // the source component's "FilePath" property, so the component has to live until the drop is
    // done.
    graph.itemDragMove ({"Draggable", &source, {20, 5}});
    graph.itemDropped ({"Draggable", &source, {20, 5}});
    const auto imported = EnvelopeDocument::readPoints (*processor);
    const auto original = EnvelopeDocument::read (file);
    ASSERT_TRUE (original.has_value());
    // The extra point is the closing one at the end; the loop runs over the original's points and
    // leaves it out.
    ASSERT_EQ (imported.size(), original->size() + 1);
    for (size_t i = 0; i < original->size(); ++i)
    {
        EXPECT_FLOAT_EQ (imported[i].x, (*original)[i].x);
        EXPECT_FLOAT_EQ (imported[i].y, (*original)[i].y);
        EXPECT_EQ (imported[i].curveType, (*original)[i].curveType);
    }

    // A file that is not an envelope changes nothing and says so.
    const auto before = allValues (*processor);
    EXPECT_FALSE (files.importFrom (file.getSiblingFile ("missing.tvrn2env")));
    EXPECT_EQ (allValues (*processor), before);
    EXPECT_EQ (child<MessageWindow>().title, "Import Failed");
}

TEST_F (EditorTest, KeyboardUndoesAndRedoes)
{
    processor->prepareToPlay (48000.0, 512);
    runMessageLoop (30);
    processor->undoManager.clearUndoHistory();
    const auto before = allValues (*processor);
    editor->getGraph().clearGraph();
    const auto cleared = allValues (*processor);
    ASSERT_NE (cleared, before);

    constexpr int command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // The rows build on each other and must stay in this order: refused keys leave the cleared
    // graph, then undo and redo alternate between the state before and the cleared one. The
    // expected values are pointers, so both vectors have to outlive the table.
    const std::tuple<const char*, juce::KeyPress, bool, const std::vector<float>*> keys[] = {
        {"Z alone", juce::KeyPress ('z', 0, 0), false, &cleared},
        {"ctrl+shift+Y", juce::KeyPress ('y', command | shift, 0), false, &cleared},
        {"ctrl+alt+Z", juce::KeyPress ('z', command | juce::ModifierKeys::altModifier, 0), false, &cleared},
        {"ctrl+Z", juce::KeyPress ('z', command, 0), true, &before},
        {"ctrl+Y", juce::KeyPress ('y', command, 0), true, &cleared},
        {"ctrl+Z upper case", juce::KeyPress ('Z', command, 0), true, &before},
        {"ctrl+shift+Z", juce::KeyPress ('Z', command | shift, 0), true, &cleared},
    };
    for (const auto& [name, key, consumed, expected] : keys)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (editor->keyPressed (key, editor.get()), consumed);
        EXPECT_EQ (allValues (*processor), *expected);
        EXPECT_TRUE (processor->graphReady);
    }
}
