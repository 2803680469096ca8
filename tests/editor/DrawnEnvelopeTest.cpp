#include "editor/EditorFixture.h"
#include "graph/GraphFixture.h"
#include "support/ReferenceEngine.h"

// From the mouse to the sound: an envelope drawn with gestures in the window of a prepared processor is
// the envelope the audio follows, sample for sample.

namespace
{
using testing_support::runMessageLoop;

constexpr int graphWidth = 663, graphHeight = 287, handle = Graph::defaultHandleSize;
// At 48 kHz a 50 ms cycle lasts 2400 samples, about 4.69 blocks, so cycle ends fall inside blocks
// and not on their edges.
constexpr int blockSize = 512, cycleMs = 50;
constexpr double sampleRate = 48000.0;

// Converts the left edge of a handle to the range 0 to 1. The divisor is the travel of a handle
// kept whole inside the graph: corner 0 gives 0, corner graphWidth - handle gives 1.
float xOf (int cornerX)
{
    return (float)cornerX / (float)(graphWidth - handle);
}

// Pixels count downwards and levels upwards, hence the subtraction: corner 0 is level 1 and the
// lowest corner is level 0.
float yOf (int cornerY)
{
    return 1.0f - (float)cornerY / (float)(graphHeight - handle);
}

// Reads the parameters in plain units through a table that pairs each id with a pointer to the
// field it fills. The envelope points are not among them; the caller has to set those.
ReferenceEngine::Settings settingsOf (HalvexAudioProcessor& processor)
{
    ReferenceEngine::Settings s;
    const std::pair<const char*, float ReferenceEngine::Settings::*> globals[] = {
        {"mode", &ReferenceEngine::Settings::mode},       {"cut", &ReferenceEngine::Settings::cut},
        {"res", &ReferenceEngine::Settings::res},         {"cutMod", &ReferenceEngine::Settings::cutMod},
        {"resMod", &ReferenceEngine::Settings::resMod},   {"amp", &ReferenceEngine::Settings::amp},
        {"ampMod", &ReferenceEngine::Settings::ampMod},   {"mix", &ReferenceEngine::Settings::mix},
        {"mixMod", &ReferenceEngine::Settings::mixMod},   {"midi", &ReferenceEngine::Settings::midi},
        {"mE", &ReferenceEngine::Settings::midiEnable},   {"mCC", &ReferenceEngine::Settings::midiCC},
        {"mCh", &ReferenceEngine::Settings::midiChannel}, {"smooth", &ReferenceEngine::Settings::smooth},
        {"chain", &ReferenceEngine::Settings::chain},     {"sync", &ReferenceEngine::Settings::sync},
        {"time", &ReferenceEngine::Settings::time},       {"syncEn", &ReferenceEngine::Settings::syncEnable},
    };
    for (const auto& [id, field] : globals)
        s.*field = plainValue (processor, id);
    return s;
}
} // namespace

TEST_F (EditorTest, TheSoundFollowsTheEnvelopeDrawnWithTheMouse)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::stereo());
    // The second stereo input is the sidechain; its samples arrive in channels 2 and 3 of the
    // processed buffer.
    buses.inputBuses.add (juce::AudioChannelSet::stereo());
    buses.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (buses));
    processor->prepareToPlay (sampleRate, blockSize);
    runMessageLoop (50);

    // The gain alone follows the envelope, in free time; no grid.
    setPlainValue (*processor, "mode", 0.0f);
    setPlainValue (*processor, "ampMod", -100.0f);
    setPlainValue (*processor, "syncEn", 0.0f);
    setPlainValue (*processor, "time", (float)cycleMs);
    // Without snapping a point stays on the clicked pixel, which the expected positions rely on.
    editor->getGraph().setGridSnapping (false, false);

    auto& graph = editor->getGraph();
    ASSERT_EQ (graph.getBounds().getWidth(), graphWidth);
    ASSERT_EQ (graph.getBounds().getHeight(), graphHeight);

    // Clear the factory envelope: select everything and erase it; the start point stays.
    graph.mouseDown (mouseAt (graph, {1.0f, 1.0f}, {1.0f, 1.0f}));
    graph.mouseDrag (mouseAt (graph, {662.0f, 286.0f}, {1.0f, 1.0f}));
    graph.mouseUp (mouseAt (graph, {662.0f, 286.0f}, {1.0f, 1.0f}));
    graph.update();
    graph.setEraserMode (true);
    // Slot 0 is the start point, so the search begins at 1. It stops after one click on the first
    // visible node, which has to be enough to free slots 1 and 2 for the points added below.
    for (int slot = 1; slot < graph.getNumPoints(); ++slot)
        if (auto& node = graph.getPoint (slot).node; node.isVisible())
        {
            node.mouseDown (mouseAt (node, {14.0f, 14.0f}, {14.0f, 14.0f}));
            node.mouseUp (mouseAt (node, {14.0f, 14.0f}, {14.0f, 14.0f}));
            break;
        }
    graph.update();
    graph.setEraserMode (false);

    // The start point to the top, one point low in the middle, another at three quarters.
    auto& start = graph.getPoint (0).node;
    const auto startCentre = start.getLocalBounds().getCentre().toFloat();
    start.mouseDown (mouseAt (start, startCentre, startCentre));
    // 400 pixels is more than the graph's height of 287, so the point must stop at the top edge,
    // level 1. With no sideways movement it stays at x 0.
    start.mouseDrag (mouseAt (start, startCentre.translated (0.0f, -400.0f), startCentre));
    start.mouseUp (mouseAt (start, startCentre.translated (0.0f, -400.0f), startCentre));

    graph.mouseDoubleClick (mouseAt (graph, {330.0f, 250.0f}, {330.0f, 250.0f}, 2));
    graph.mouseDoubleClick (mouseAt (graph, {500.0f, 120.0f}, {500.0f, 120.0f}, 2));
    graph.update();

    // Bend the segment from the middle point: grab its first curve handle and pull it down by 20 pixels.
    auto& bend = graph.getPoint (1).curve1;
    // Taken before the drag moves the handle. It rests halfway between the two points: 85 pixels
    // right of the middle one, (500 - 330) / 2, and 65 above it, (250 - 120) / 2. The pull leaves
    // it 45 above.
    const auto resting = bend.getPosition();
    const auto bendCentre = bend.getLocalBounds().getCentre().toFloat();
    bend.mouseDown (mouseAt (bend, bendCentre, bendCentre));
    bend.mouseDrag (mouseAt (bend, bendCentre.translated (0.0f, 20.0f), bendCentre));
    bend.mouseUp (mouseAt (bend, bendCentre.translated (0.0f, 20.0f), bendCentre));
    graph.update();

    // What those gestures draw, worked out from the pixels.
    std::array<ReferenceEngine::Point, 100> drawn{};
    // A new point is centred on the click, but positions are measured from the handle's corner, so
    // half a handle comes off each coordinate.
    const auto middle = juce::Point<int> (330 - handle / 2, 250 - handle / 2);
    const auto late = juce::Point<int> (500 - handle / 2, 120 - handle / 2);
    drawn[0] = {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    drawn[1] = {1.0f,
                xOf (middle.x),
                yOf (middle.y),
                xOf (resting.x),
                yOf (resting.y + 20),
                xOf (middle.x),
                yOf (middle.y),
                1.0f};
    drawn[2] = {1.0f,         xOf (late.x), yOf (late.y), xOf (late.x),
                yOf (late.y), xOf (late.x), yOf (late.y), 0.0f};
    // The middle point's second control point was never touched; creation put it on the point.
    ASSERT_EQ (resting,
               juce::Point<int> (middle.x + (late.x - middle.x) / 2, late.y + (middle.y - late.y) / 2));

    for (int slot = 0; slot < 3; ++slot)
    {
        const auto actual = PointEditing::readPoint (*processor, slot);
        const auto& expected = drawn[(size_t)slot];
        SCOPED_TRACE (slot);
        EXPECT_EQ (actual.en, 1.0f);
        EXPECT_FLOAT_EQ (actual.nodeX, expected.nodeX);
        EXPECT_FLOAT_EQ (actual.nodeY, expected.nodeY);
        EXPECT_EQ ((float)actual.cType, expected.cType);
        // Control points are compared only for the curved segment; on the straight ones their
        // positions are not checked.
        if (expected.cType == 1.0f)
        {
            EXPECT_FLOAT_EQ (actual.cve1X, expected.cve1X);
            EXPECT_FLOAT_EQ (actual.cve1Y, expected.cve1Y);
        }
    }
    // A point left over from the factory envelope, or a third one made by the double clicks, would
    // show up here.
    EXPECT_EQ (PointEditing::readPoint (*processor, 3).en, 0.0f);

    // Audio: a constant input, so the output is the gain the envelope sets.
    auto settings = settingsOf (*processor);
    // The reference gets the points worked out from the pixels, so a wrongly stored point cannot
    // cancel itself out by reaching both sides.
    settings.points = drawn;
    // Three cycles are 7200 samples; the division rounds down to 14 whole blocks, or 7168 samples,
    // which still includes two complete cycles.
    const int blocks = (int)(3 * cycleMs * sampleRate / 1000.0) / blockSize;
    std::vector<ReferenceEngine::Block> reference;
    ReferenceEngine::Input input;
    input.main.assign (2, std::vector<float> ((size_t)(blocks * blockSize), 1.0f));
    input.sidechain.assign (2, std::vector<float> ((size_t)(blocks * blockSize), 0.0f));
    const auto shared = std::make_shared<const ReferenceEngine::Settings> (settings);
    for (int b = 0; b < blocks; ++b)
        reference.push_back ({blockSize, {false, 120.0, false, 0}, shared, {}, true});
    const auto expected = ReferenceEngine::run (sampleRate, {2, 2, 2}, reference, input);

    processor->setPlayHead (nullptr);
    // Both start at the opposite end of the range so that samples between 0 and 1 pull them apart.
    // The spread checked at the end rules out a match between two constant outputs.
    float lowest = 1.0f, highest = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        // Filled anew for each block, because processBlock writes its output over the input in
        // channels 0 and 1.
        for (int c = 0; c < 4; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), c < 2 ? 1.0f : 0.0f, blockSize);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample (c, i);
                ASSERT_NEAR (sample, expected[(size_t)b].output[(size_t)c][(size_t)i], 1e-6f)
                    << "block " << b << ", channel " << c << ", sample " << i;
                lowest = juce::jmin (lowest, sample);
                highest = juce::jmax (highest, sample);
            }
    }
    // And the drawing shows: the gain swings with it.
    EXPECT_GT (highest - lowest, 0.5f);
}
