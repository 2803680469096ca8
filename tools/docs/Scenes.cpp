#include "Scenes.h"

#include "Snapshot.h"

#include "editor/PluginEditor.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "state/VarkelPresets.h"

#include <memory>
#include <stdexcept>

namespace
{
namespace id = ParameterIds;

// The window at its default size for the overview pictures, at its largest for the close-ups.
constexpr int defaultWidth = 1000, defaultHeight = 333, largeWidth = 1500, largeHeight = 500;
const juce::String overviewPreset ("Laser Shots");

// One point of the demonstration envelope, in the graph's units (0..1, level upwards); curve handles
// are absolute positions, as the point parameters hold them.
struct DemoPoint
{
    float x, y;
    int type; // 0 straight, 1 quadratic, 2 cubic
    juce::Point<float> curve1, curve2;
};

// A rise, a bend, a fall and a dip: every kind of segment, and straight ones with their resting handles.
const DemoPoint demoEnvelope[] = {
    {0.0f, 0.15f, 2, {0.06f, 0.85f}, {0.14f, 0.95f}},  {0.25f, 0.9f, 1, {0.42f, 0.92f}, {0.42f, 0.92f}},
    {0.5f, 0.3f, 0, {0.5625f, 0.5f}, {0.5625f, 0.5f}}, {0.625f, 0.7f, 2, {0.66f, 0.15f}, {0.74f, 0.2f}},
    {0.8125f, 0.45f, 0, {0.9f, 0.3f}, {0.9f, 0.3f}},
};
constexpr int draggedPoint = 2, selectionFirstPoint = 3;

class Window
{
public:
    Window (int width, int height)
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<HalvexAudioProcessorEditor*> (processor.createEditor()));
        if (editor == nullptr)
            throw std::runtime_error ("the plug-in made no window");
        editor->setSize (width, height);
        editor->finishLoadingBackground();
    }

    // Puts the window on the display, for what only opens from a window on screen (the settings menu).
    void show()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        docs::runMessageLoop (200);
        if (!editor->isShowing())
            throw std::runtime_error ("the window cannot be shown: is there a display?");
    }

    ~Window() { editor.reset(); }

    void loadPreset (const juce::String& name)
    {
        processor.presetManager->loadPreset (name, false);
        settle();
    }

    void setPlain (const char* parameterId, float value)
    {
        auto* parameter = processor.parameters.getParameter (parameterId);
        if (parameter == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void drawDemoEnvelope()
    {
        const auto set = [] (juce::RangedAudioParameter* parameter, float value)
        { parameter->setValueNotifyingHost (parameter->convertTo0to1 (value)); };
        for (size_t slot = 0; slot < processor.paramPointers.size(); ++slot)
        {
            const auto& record = processor.paramPointers[slot];
            const auto used = slot < std::size (demoEnvelope);
            const auto point =
                used ? demoEnvelope[slot] : DemoPoint{1.0f, 1.0f, 0, {1.0f, 1.0f}, {1.0f, 1.0f}};
            set (record.en, used ? 1.0f : 0.0f);
            set (record.nodeX, point.x);
            set (record.nodeY, point.y);
            set (record.cve1X, point.curve1.x);
            set (record.cve1Y, point.curve1.y);
            set (record.cve2X, point.curve2.x);
            set (record.cve2Y, point.curve2.y);
            set (record.cType, (float)point.type);
        }
        processor.sortParamPointers (false);
        settle();
    }

    void showToolbar()
    {
        processor.showToolbar = 1.0f;
        graph().setShowToolbar (true);
        settle();
    }

    Graph& graph() { return editor->getGraph(); }
    juce::Rectangle<int> graphArea() { return docs::areaIn (*editor, graph()); }
    juce::Image picture (juce::Rectangle<int> area) { return docs::snapshot (*editor, area); }
    juce::Image wholeWindow() { return picture (editor->getLocalBounds()); }

    // Lets the window take in what changed, as its frame timer would.
    void settle()
    {
        graph().update();
        docs::runMessageLoop (100);
        graph().update();
    }

    HalvexAudioProcessor processor;
    std::unique_ptr<HalvexAudioProcessorEditor> editor;
};

ManualPicture overview()
{
    Window window (defaultWidth, defaultHeight);
    window.loadPreset (overviewPreset);
    return {"window.png", window.wholeWindow()};
}

ManualPicture handles()
{
    Window window (largeWidth, largeHeight);
    window.drawDemoEnvelope();
    window.showToolbar();
    return {"graph-handles.png", window.picture (window.graphArea())};
}

// A point held mid-drag: the readout beside it gives its time in the cycle and its level.
ManualPicture dragReadout()
{
    Window window (largeWidth, largeHeight);
    window.drawDemoEnvelope();
    auto& node = window.graph().getPoint (draggedPoint).node;
    const auto downAt = node.getLocalBounds().getCentre().toFloat();
    const auto start = node.getPosition().toFloat() + downAt;
    const juce::Point<float> offset (60.0f, -110.0f);
    node.mouseDown (docs::mouseAt (node, downAt, downAt));
    constexpr int steps = 6;
    for (int step = 1; step <= steps; ++step)
    {
        const auto inGraph = start + offset * ((float)step / (float)steps);
        node.mouseDrag (docs::mouseAt (node, inGraph - node.getPosition().toFloat(), downAt));
    }
    window.settle();
    auto picture = window.picture (window.graphArea());
    node.mouseUp (docs::mouseAt (node, start + offset - node.getPosition().toFloat(), downAt));
    return {"graph-drag.png", picture};
}

// A rubber band dragged across the last points: they and their active curve handles light up.
ManualPicture selection()
{
    Window window (largeWidth, largeHeight);
    window.drawDemoEnvelope();
    auto& graph = window.graph();
    const auto first = graph.getPoint (selectionFirstPoint).node.getBounds().toFloat();
    const juce::Point<float> from (first.getX() - 25.0f, 12.0f);
    const juce::Point<float> to ((float)graph.getWidth() - 12.0f, (float)graph.getHeight() - 12.0f);
    graph.mouseDown (docs::mouseAt (graph, from, from));
    constexpr int steps = 4;
    for (int step = 1; step <= steps; ++step)
        graph.mouseDrag (docs::mouseAt (graph, from + (to - from) * ((float)step / (float)steps), from));
    window.settle();
    auto picture = window.picture (window.graphArea());
    graph.mouseUp (docs::mouseAt (graph, to, from));
    return {"graph-selection.png", picture};
}

// The menu is taller than the window at its default size, so the window is at its largest here.
ManualPicture settingsMenu()
{
    Window window (largeWidth, largeHeight);
    window.loadPreset (overviewPreset);
    window.show();
    auto& settingsButton = dynamic_cast<juce::Button&> (docs::find (*window.editor, "Settings"));
    // The menu opens inside the window, as a new child of it. An open menu closes itself at its first check
    // when no window of the process has the keyboard focus, as on a display without a window manager; so
    // the picture is taken as soon as the menu is there.
    const auto childrenBefore = window.editor->getNumChildComponents();
    const auto isOpen = [&] { return window.editor->getNumChildComponents() > childrenBefore; };
    settingsButton.triggerClick();
    const auto end = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (!isOpen() && juce::Time::getMillisecondCounterHiRes() < end)
        docs::dispatchOneMessage();
    if (!isOpen())
        throw std::runtime_error ("the settings menu did not open");
    auto picture = window.wholeWindow();
    juce::PopupMenu::dismissAllActiveMenus();
    docs::runMessageLoop (100);
    return {"settings-menu.png", picture};
}

// CUTOFF moved up by the envelope and RESONANCE moved down: each wedge is the range the envelope sweeps.
ManualPicture modulationWedges()
{
    Window window (largeWidth, largeHeight);
    window.setPlain (id::cut, 1200.0f);
    window.setPlain (id::cutMod, 60.0f);
    window.setPlain (id::res, 70.0f);
    window.setPlain (id::resMod, -50.0f);
    window.settle();
    juce::Rectangle<int> area;
    for (const auto* name : {"CUTOFF", "RESONANCE"})
    {
        auto* control = docs::find (*window.editor, name).getParentComponent();
        if (control == nullptr)
            throw std::runtime_error (std::string ("the ") + name + " knob is not inside a control");
        area = area.isEmpty() ? docs::areaIn (*window.editor, *control)
                              : area.getUnion (docs::areaIn (*window.editor, *control));
    }
    return {"knob-wedge.png",
            window.picture (area.expanded (12).getIntersection (window.editor->getLocalBounds()))};
}

// Audio triggering at work: the trigger panel open, a hit on the meter over the threshold, and the graph's
// mark of the restart it fired, a moment after it fired.
ManualPicture audioTrigger()
{
    Window window (largeWidth, largeHeight);
    window.loadPreset (overviewPreset);
    window.setPlain (id::trigger, (float)id::triggerFromAudio);
    window.setPlain (id::midi, (float)id::retrigger);
    window.setPlain (id::triggerThreshold, -30.0f);
    window.setPlain (id::triggerBand, (float)id::lowBand);
    window.setPlain (id::triggerHold, 80.0f);
    window.editor->getTriggerButton().setToggleState (true, juce::sendNotificationSync);
    window.processor.triggerLevelDb = -12.0f;
    window.settle();
    // The level falls back from the hit while its peak holds.
    window.processor.triggerLevelDb = -19.0f;
    ++window.processor.audioTriggersFired;
    docs::runMessageLoop (40);
    return {"audio-trigger.png", window.wholeWindow()};
}
} // namespace

std::vector<ManualPicture> takeManualPictures()
{
    std::vector<ManualPicture> pictures;
    for (auto take :
         {overview, handles, dragReadout, selection, settingsMenu, modulationWedges, audioTrigger})
        pictures.push_back (take());
    return pictures;
}
