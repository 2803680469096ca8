#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

// What opening the plug-in's window costs the host, in software rendering at the default size: from
// createEditor to the first finished paint of the whole window, and a full repaint of an open window.
namespace
{
constexpr double openTargetMs = 100.0;

// Paints the whole window into an image, as the host's first frame would.
void paintOnce (juce::Component& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

struct OpeningTimes
{
    double firstPaintMs, completeMs; // the window painted; painted again with its background picture
};

OpeningTimes openAndPaint (HalvexAudioProcessor& processor)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    paintOnce (*editor);
    const auto firstPaint = juce::Time::getMillisecondCounterHiRes() - start;

    auto& window = dynamic_cast<HalvexAudioProcessorEditor&> (*editor);
    const bool backgroundWasIn = window.hasBackground();
    window.finishLoadingBackground();
    if (!backgroundWasIn)
        paintOnce (*editor);
    const auto complete = juce::Time::getMillisecondCounterHiRes() - start;
    editor.reset();
    return {firstPaint, complete};
}

double openAndPaintMs (HalvexAudioProcessor& processor)
{
    return openAndPaint (processor).firstPaintMs;
}

void openWindow (benchmark::State& state)
{
    HalvexAudioProcessor processor;
    for (auto _ : state)
        state.SetIterationTime (openAndPaintMs (processor) / 1000.0);
}

void repaintWindow (benchmark::State& state)
{
    HalvexAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    for (auto _ : state)
        paintOnce (*editor);
}

BENCHMARK (openWindow)
    ->Name ("open window and paint it once, 1000 x 333")
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (repaintWindow)->Name ("repaint the whole window, 1000 x 333")->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // The very first window of a process also loads the fonts and icons, and decodes the background picture
    // on a worker thread while it paints its controls; the picture follows in a second paint.
    OpeningTimes first{};
    {
        HalvexAudioProcessor processor;
        first = openAndPaint (processor);
    }
    std::printf ("First window of the process: painted after %.1f ms (target under %.0f ms): %s; "
                 "background picture in after %.1f ms\n",
                 first.firstPaintMs, openTargetMs, first.firstPaintMs < openTargetMs ? "met" : "NOT met",
                 first.completeMs);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
