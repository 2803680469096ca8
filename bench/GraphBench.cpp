#include "engine/PluginProcessor.h"
#include "graph/Graph.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// What one frame of the envelope graph costs the host, in software rendering at the window's default size:
// the frame step and, when something changed, the paint of the graph with its handles.
namespace
{
constexpr int width = 663, height = 287;
constexpr int levelRow = 256;

// `count` points, every segment cubic, its control points inside the segment.
void drawCubicPoints (HalvexAudioProcessor& processor, int count)
{
    for (int i = 0; i < 100; ++i)
    {
        const auto x = (float)i / (float)count, next = (float)(i + 1) / (float)count;
        const auto set = [&] (const char* field, float value)
        {
            auto* parameter = processor.parameters.getParameter (juce::String (i) + field);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };
        set ("en", i < count ? 1.0f : 0.0f);
        set ("nodeX", x);
        set ("nodeY", i % 2 == 0 ? 0.15f : 0.85f);
        set ("cve1X", x + (next - x) / 3.0f);
        set ("cve1Y", 0.95f);
        set ("cve2X", x + 2.0f * (next - x) / 3.0f);
        set ("cve2Y", 0.05f);
        set ("cType", 2.0f);
    }
}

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
    bool frame (bool playing, bool newLevels = false)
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
        const auto area = graph->takeRepaintArea();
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

void editedFrame (benchmark::State& state)
{
    GraphFrames frames;
    withFullHistory (frames);
    auto* parameter = frames.processor.parameters.getParameter ("50nodeY");
    int count = 0;
    for (auto _ : state)
    {
        parameter->setValueNotifyingHost ((float)(++count % 2) * 0.5f + 0.2f);
        benchmark::DoNotOptimize (frames.frame (true));
    }
}

void stoppedFrame (benchmark::State& state)
{
    GraphFrames frames;
    frames.frame (true);
    frames.frame (false);
    for (auto _ : state)
        benchmark::DoNotOptimize (frames.frame (false));
}

BENCHMARK (playingFrame)
    ->Name ("graph frame, N cubic points, playing, 663 x 287")
    ->Arg (100)
    ->Arg (10)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (fullFrame)
    ->Name ("graph frame, 100 cubic points, playing, whole graph repainted")
    ->Unit (benchmark::kMillisecond);
BENCHMARK (newLevelsFrame)
    ->Name ("graph frame, 100 cubic points, playing, with a new cycle of levels")
    ->Unit (benchmark::kMillisecond);
BENCHMARK (editedFrame)
    ->Name ("graph frame, 100 cubic points, playing, while a point moves")
    ->Unit (benchmark::kMillisecond);
BENCHMARK (stoppedFrame)
    ->Name ("graph frame, 100 cubic points, stopped and unchanged")
    ->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
