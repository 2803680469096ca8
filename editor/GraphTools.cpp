#include "editor/GraphTools.h"

#include "engine/PluginProcessor.h"
#include "graph/Graph.h"
#include "graph/GraphMenuToolbar.h"
#include "graph/ToolButtons.h"

using ToolButtons::Tool;

GraphTools::GraphTools (HalvexAudioProcessor& processorToUse, Graph& graphToUse, GraphMenuToolbar& toolbar)
    : processor (processorToUse), graph (graphToUse), menuToolbar (toolbar)
{
    const auto menuButtons = ToolButtons::of (menuToolbar);
    const auto install = [this, &menuButtons] (Tool tool, std::function<void()> applyToGraph)
    {
        auto* button = menuButtons[tool];
        button->onClick = [this, tool, button, apply = std::move (applyToGraph)]
        {
            ToolButtons::storeSetting (processor, tool, button->getToggleState());
            apply();
        };
    };

    install (ToolButtons::pencil, [this] { applyDrawingTools(); });
    install (ToolButtons::eraser, [this] { applyDrawingTools(); });
    install (ToolButtons::gridSnap, [this] { applySnapping(); });
    install (ToolButtons::curveSnap, [this] { applySnapping(); });
    menuToolbar.showSettings();

    for (auto* button : ToolButtons::of (graph.getToolbar()))
        button->addListener (this);
}

GraphTools::~GraphTools()
{
    for (auto* button : ToolButtons::of (graph.getToolbar()))
        button->removeListener (this);
}

void GraphTools::applySnapping()
{
    graph.setGridSnapping (processor.snap != 0.0f, processor.curveSnap != 0.0f);
}

void GraphTools::applyDrawingTools()
{
    // Either switch may have turned the other tool off; both toolbars show it (the graph's own toolbar
    // follows the graph).
    graph.setPencilMode (processor.pencil != 0.0f);
    graph.setEraserMode (processor.eraser != 0.0f);
    menuToolbar.showSettings();
}

void GraphTools::applyStoredSettings()
{
    ToolButtons::settleDrawingTools (processor);
    applySnapping();
    graph.setShowToolbar (processor.showToolbar != 0.0f);
    // The nodes too, so that a stored eraser works from the first click.
    applyDrawingTools();
}

void GraphTools::buttonStateChanged (juce::Button* button)
{
    const auto floating = ToolButtons::of (graph.getToolbar());
    const auto menu = ToolButtons::of (menuToolbar);
    // The index serves both toolbars and the Tool enum, so all three must share one order. This
    // callback also runs when the mouse merely enters or leaves a button; setToggleState() sends a
    // click only if the state differs, so those calls change nothing.
    for (size_t tool = 0; tool < floating.size(); ++tool)
        if (floating[tool] == button)
            menu[tool]->setToggleState (ToolButtons::isOn (processor, (Tool)tool), juce::sendNotification);
}
