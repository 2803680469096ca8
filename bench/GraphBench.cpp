#include "bench/CubicEnvelope.h"
#include "engine/PluginProcessor.h"
#include "graph/Graph.h"
#include "tests/support/MouseEvents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

// What one frame of the envelope graph costs the host, in software rendering at the window's default size:
// the frame step and, when something changed, the paint of the graph with its handles.
namespace
{
constexpr int width = 663, height = 287;
constexpr int levelRow = 256;

struct GraphFrames
{
    explicit GraphFrames (int count = 100)
    {
        processor.prepareToPlay (48000.0, 512);
        drawCubicPoints (processor, count);
        graph = std::make_unique<Graph> (processor, processor.parameters);
        graph->setSize (width, height);
        graph->finishLoadingBackground();
        graph->setHighlightColour (juce::Colour (0xffe9166b));
        graph->update();
        graph->takeRepaintArea();
    }

    // One frame as the timers run it: the editor's hand-over, the graph's step, the paint if needed. While
    // playing the position moves on; a new row of levels arrives once a cycle.
    // `moved` is what the framework repaints besides: the old and new places of components that moved.
    bool frame (bool playing, bool newLevels = false, const juce::RectangleList<int>& moved = {})
    {
        if (playing)
            position = position + 0.005f >= 1.0f ? 0.0f : position + 0.005f;
        if (newLevels)
        {
            for (auto* queue : {&processor.outputLevelQueue, &processor.inputLevelQueue})
            {
                float row[levelRow];
                for (int i = 0; i < levelRow; ++i)
                    row[i] = 0.5f + 0.4f * std::sin ((float)i * 0.1f + position * 6.0f);
                queue->push (row, levelRow);
            }
        }
        graph->setPlayPos (position);
        graph->updateHistory (&processor.outputLevelQueue, &processor.inputLevelQueue, true);
        graph->update();
        auto area = graph->takeRepaintArea();
        area.add (moved);
        if (area.isEmpty())
            return false;

        // As a repaint of that area would: clipped to it, the graph and every handle within it.
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        graph->paintEntireComponent (g, true);
        return true;
    }

    HalvexAudioProcessor processor;
    std::unique_ptr<Graph> graph;
    juce::Image image{juce::Image::ARGB, width, height, true};
    float position = 0.0f;
};

// The default cycle, an eighth note at 120 bpm, lasts 250 ms: a new row of levels every 15th frame.
constexpr int framesPerCycle = 15;

GraphFrames& withFullHistory (GraphFrames& frames)
{
    for (int i = 0; i < 8; ++i)
        frames.frame (true, true);
    return frames;
}

void playingFrame (benchmark::State& state)
{
    GraphFrames frames ((int)state.range (0));
    withFullHistory (frames);
    int count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (frames.frame (true, ++count % framesPerCycle == 0));
}

// A frame as the window's own benchmark plays it: a cycle of an eighth note at 120 bpm seen at 30 frames a
// second, so the playhead moves on by 2/15 of the cycle each frame, and a row of levels that renews the 34
// columns played since the one before arrives every frame.
void windowPaceFrame (benchmark::State& state)
{
    GraphFrames frames;
    withFullHistory (frames);
    constexpr float step = 2.0f / 15.0f;
    constexpr int renewedColumns = 34;
    std::vector<float> row ((size_t)levelRow, 0.5f);
    juce::Random noise (3);
    int column = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < renewedColumns; ++i)
            row[(size_t)((column + i) % levelRow)] = 0.4f + 0.2f * noise.nextFloat();
        column = (column + renewedColumns) % levelRow;
        for (auto* queue : {&frames.processor.outputLevelQueue, &frames.processor.inputLevelQueue})
            queue->push (row.data(), levelRow);
        frames.position = std::fmod (frames.position + step - 0.005f, 1.0f);
        benchmark::DoNotOptimize (frames.frame (true));
    }
}

void fullFrame (benchmark::State& state)
{
    GraphFrames frames;
    withFullHistory (frames);
    for (auto _ : state)
    {
        frames.frame (true);
        juce::Graphics g (frames.image);
        frames.graph->paintEntireComponent (g, true);
    }
}

void newLevelsFrame (benchmark::State& state)
{
    GraphFrames frames;
    withFullHistory (frames);
    for (auto _ : state)
        benchmark::DoNotOptimize (frames.frame (true, true));
}

// A drag of a point in the middle of the envelope up and down by 40 pixels, one step a frame, with the mouse
// events the window would deliver. Its two segments and their handle lines change.
void draggedFrame (benchmark::State& state)
{
    GraphFrames frames;
    withFullHistory (frames);
    auto& node = frames.graph->getPoint (50).node;
    const auto downAt = node.getLocalBounds().getCentre().toFloat();
    const auto start = node.getPosition().toFloat() + downAt;
    node.mouseDown (testing_support::mouseAt (node, downAt, downAt));
    int count = 0;
    for (auto _ : state)
    {
        juce::RectangleList<int> moved (node.getBounds());
        moved.add (frames.graph->getReadout().getBounds());
        const auto to = start + juce::Point<float> (0.0f, ++count % 2 == 0 ? 0.0f : -40.0f);
        node.mouseDrag (testing_support::mouseAt (node, to - node.getPosition().toFloat(), downAt));
        moved.add (node.getBounds());
        moved.add (frames.graph->getReadout().getBounds());
        benchmark::DoNotOptimize (frames.frame (true, false, moved));
    }
    node.mouseUp (testing_support::mouseAt (node, downAt, downAt));
}

void stoppedFrame (benchmark::State& state)
{
    GraphFrames frames;
    frames.frame (true);
    frames.frame (false);
    for (auto _ : state)
        benchmark::DoNotOptimize (frames.frame (false));
}

// Each case three times; the fastest says what a frame costs when nothing else gets in the way.
void registerFastestOfThree (const char* name, void (*function) (benchmark::State&), benchmark::TimeUnit unit,
                             std::vector<int64_t> arguments = {})
{
    auto* bench = benchmark::RegisterBenchmark (name, function);
    for (auto argument : arguments)
        bench->Arg (argument);
    bench->Unit (unit)
        ->Repetitions (3)
        ->ComputeStatistics ("fastest", [] (const std::vector<double>& times)
                             { return *std::min_element (times.begin(), times.end()); })
        ->ReportAggregatesOnly (true);
}

void registerCases()
{
    registerFastestOfThree ("graph frame, N cubic points, playing, 663 x 287", playingFrame,
                            benchmark::kMillisecond, {100, 10});
    registerFastestOfThree ("graph frame, 100 cubic points, playing at the window benchmark's pace",
                            windowPaceFrame, benchmark::kMillisecond);
    registerFastestOfThree ("graph frame, 100 cubic points, playing, whole graph repainted", fullFrame,
                            benchmark::kMillisecond);
    registerFastestOfThree ("graph frame, 100 cubic points, playing, with a new cycle of levels",
                            newLevelsFrame, benchmark::kMillisecond);
    registerFastestOfThree ("graph frame, 100 cubic points, playing, while a point is dragged", draggedFrame,
                            benchmark::kMillisecond);
    registerFastestOfThree ("graph frame, 100 cubic points, stopped and unchanged", stoppedFrame,
                            benchmark::kMicrosecond);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    registerCases();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
