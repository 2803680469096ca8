#pragma once

#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "graph/Graph.h"
#include "state/ProcessorFixture.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/PointEditing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testing_support::mouseAt;

// A prepared processor whose envelope the test sets, and a graph of the window's default size on it.
class GraphTest : public UserFoldersTest
{
protected:
    static constexpr int width = 663, height = 287, handle = Graph::defaultHandleSize;

    std::unique_ptr<HalvexAudioProcessor> processor = preparedProcessor();
    std::unique_ptr<Graph> graph;

    static std::unique_ptr<HalvexAudioProcessor> preparedProcessor()
    {
        auto prepared = std::make_unique<HalvexAudioProcessor>();
        prepared->prepareToPlay (48000.0, 512);
        return prepared;
    }

    void SetUp() override
    {
        // Tools off unless a test turns them on.
        processor->snap = 0.0f;
        setPoints ({{1, 0.0f, 0.2f, 0, 0, 0, 0, 0}, {1, 0.5f, 0.8f, 0.5f, 0.8f, 0.5f, 0.8f, 0}});
        graph = std::make_unique<Graph> (*processor, processor->parameters);
        graph->setSize (width, height);
        graph->setVisible (true);
        graph->update();
    }

    void TearDown() override
    {
        graph.reset();
        processor.reset();
    }

    void setPoints (const std::vector<PointEditing::Point>& points)
    {
        PointEditing::setPoints (*processor, points);
        // In the order every edit leaves them, so that no gesture's step holds a repair of the test's own.
        processor->sortParamPointers (false);
        flushUndo();
    }

    // Hands pending parameter changes to the undo manager, as its timer would.
    void flushUndo() { processor->parameters.copyState(); }

    PointEditing::Point point (int slot) const { return PointEditing::readPoint (*processor, slot); }

    int enabledCount() const
    {
        int count = 0;
        while (count < ParameterIds::numPoints && point (count).en != 0.0f)
            ++count;
        return count;
    }

    // The graph pixel at the centre of a handle placed at normalised (x, y).
    static juce::Point<float> pixelOf (float x, float y)
    {
        return {(float)(int)(x * (width - handle)) + handle / 2,
                (float)(int)((1.0f - y) * (height - handle)) + handle / 2};
    }

    // What a handle's top-left corner at (cornerX, cornerY) writes.
    static float xOfCorner (int cornerX)
    {
        return juce::jlimit (0.0f, 1.0f, (float)cornerX / (width - handle));
    }
    static float yOfCorner (int cornerY)
    {
        return juce::jlimit (0.0f, 1.0f, 1.0f - (float)cornerY / (height - handle));
    }

    void click (juce::Component& target, juce::Point<float> at)
    {
        target.mouseDown (mouseAt (target, at, at));
        target.mouseUp (mouseAt (target, at, at));
    }

    // Both presses go to whatever lies under the mouse at the time, as on screen: the first click may have
    // put a handle there. `at` is in the coordinates of `target`.
    void doubleClick (juce::Component& target, juce::Point<float> at)
    {
        const auto first = juce::Time::getCurrentTime();
        const auto press = [&] (int clicks, juce::Time when, bool isDouble)
        {
            auto* top = graph->getComponentAt (graph->getLocalPoint (&target, at).toInt());
            auto& receiver = top != nullptr ? *top : target;
            const auto local = receiver.getLocalPoint (&target, at);
            receiver.mouseDown (mouseAt (receiver, local, local, clicks, when));
            if (isDouble)
                receiver.mouseDoubleClick (mouseAt (receiver, local, local, clicks, when));
            receiver.mouseUp (mouseAt (receiver, local, local, clicks, when));
        };
        press (1, first, false);
        press (2, first + juce::RelativeTime::milliseconds (50), true);
    }

    // Presses on a handle's centre and drags by an offset in the given number of steps. Each event is given
    // in the handle's coordinates at the time, as the mouse source would deliver it.
    void dragHandle (juce::Component& target, juce::Point<float> offset, int steps = 4)
    {
        const auto downAt = target.getLocalBounds().getCentre().toFloat();
        const auto start = target.getPosition().toFloat() + downAt; // in the graph
        target.mouseDown (mouseAt (target, downAt, downAt));
        for (int step = 1; step <= steps; ++step)
        {
            const auto inGraph = start + offset * ((float)step / (float)steps);
            target.mouseDrag (mouseAt (target, inGraph - target.getPosition().toFloat(), downAt));
        }
        target.mouseUp (mouseAt (target, start + offset - target.getPosition().toFloat(), downAt));
    }

    // Presses on the graph itself and drags from one graph position to another.
    void dragOnGraph (juce::Point<float> from, juce::Point<float> to, int steps = 4)
    {
        graph->mouseDown (mouseAt (*graph, from, from));
        for (int step = 1; step <= steps; ++step)
            graph->mouseDrag (mouseAt (*graph, from + (to - from) * ((float)step / (float)steps), from));
        graph->mouseUp (mouseAt (*graph, to, from));
    }

    juce::Image paintGraph()
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        graph->paintEntireComponent (g, true);
        return image;
    }
};
