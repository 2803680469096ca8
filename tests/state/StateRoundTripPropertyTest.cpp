#include "engine/ParameterIds.h"
#include "state/ProcessorFixture.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
constexpr unsigned fixedSeed = 0x7042;
constexpr int numberOfStates = 48;
// The first release's parameters and the six of audio triggering.
constexpr int expectedParameterCount = 18 + 100 * 8 + 6;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Normalised values whose decimal text is long, written in exponent form, or easily rounded to a
// neighbour on the way back. (Values within a rounding error of a parameter's previous value are left
// out: the framework's parameters do not pass such a change on to the tree that is saved.)
const float awkwardValues[] = {0.0f, 1.0f,    0.5f,    1.0f / 3.0f,
                               0.1f, 1.0e-5f, 1.0e-7f, 0.00000095367431640625f};

const int awkwardGrids[] = {16, 0, 1, -1, 3, 1000000, INT_MAX, INT_MIN};

// Characters a preset name can hold: plain text, XML's own markup characters, white space and line
// breaks, the modified marker, accented and non-Latin letters, a combining accent, a zero-width joiner and
// characters outside the basic plane.
const juce::juce_wchar nameCharacters[] = {
    'a',    'Z',   '7',    ' ',    '-',    '_',    '.',     '<',     '>',         '&',   '"',
    '\'',   '*',   '\t',   '\n',   '\r',   0xe9,   0xdf,    0xdc,    0x416,       0x3bb, 0x5e9,
    0x97f3, 0x301, 0x200d, 0xfeff, 0x2603, 0xff21, 0x1f3b9, 0x1d11e, 0x10ffff - 2};

const char* const fixedNames[] = {"", "Init", "*deleted*", "Laser Shots*", "   ", "\n", "a\"b'c<d>e&f;"};

struct SavedState
{
    std::vector<std::pair<juce::String, float>> plainValues; // every parameter by ID
    juce::String presetName;
    int gridX, gridY;
    juce::Uuid midiId;
};

class RandomStates
{
public:
    explicit RandomStates (unsigned seed) : random (seed) {}

    // A processor holding a random drawing, random controls, a random grid and a random preset name.
    void fill (HalvexAudioProcessor& processor, int caseIndex)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (randomNormalised());

        if (chance (0.5))
            drawPackedPoints (processor);

        processor.gridX = randomGrid();
        processor.gridY = randomGrid();
        // Last: a parameter change long enough after the last load would mark the name as modified.
        processor.presetManager->setPresetName (
            caseIndex < (int)std::size (fixedNames) ? fixedNames[caseIndex] : randomName());
    }

    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }

private:
    float randomNormalised()
    {
        if (chance (0.15))
            return awkwardValues[pick (std::size (awkwardValues))];
        return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
    }

    int randomGrid()
    {
        if (chance (0.3))
            return awkwardGrids[pick (std::size (awkwardGrids))];
        return std::uniform_int_distribution<int> (-64, 4096) (random);
    }

    juce::String randomName()
    {
        const auto length = std::uniform_int_distribution<int> (0, 40) (random);
        juce::String name;
        for (int i = 0; i < length; ++i)
            name += juce::String::charToString (nameCharacters[pick (std::size (nameCharacters))]);
        return name;
    }

    // The drawing as the editor keeps it: k enabled points in the lowest slots, ascending in X from 0, the
    // rest disabled at (1, 1). The other half of the cases keeps fully random slots, disabled points
    // scattered among enabled ones.
    void drawPackedPoints (HalvexAudioProcessor& processor)
    {
        const auto enabledCount = std::uniform_int_distribution<int> (1, ParameterIds::numPoints) (random);
        std::vector<float> xs ((size_t)enabledCount);
        for (auto& x : xs)
            x = randomNormalised();
        xs[0] = 0.0f;
        std::sort (xs.begin(), xs.end());

        const auto set = [&processor] (int point, const char* field, float normalised)
        {
            processor.parameters.getParameter (ParameterIds::point (point, field))
                ->setValueNotifyingHost (normalised);
        };

        for (int point = 0; point < ParameterIds::numPoints; ++point)
        {
            const bool enabled = point < enabledCount;
            set (point, ParameterIds::pointEnabled, enabled ? 1.0f : 0.0f);
            set (point, ParameterIds::pointNodeX, enabled ? xs[(size_t)point] : 1.0f);
            if (!enabled)
                set (point, ParameterIds::pointNodeY, 1.0f);
        }
    }

    size_t pick (size_t count) { return std::uniform_int_distribution<size_t> (0, count - 1) (random); }

    std::mt19937 random;
};

SavedState stateOf (HalvexAudioProcessor& processor)
{
    SavedState state{
        {}, processor.presetManager->getPresetName(), processor.gridX, processor.gridY, processor.midiId};
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        state.plainValues.emplace_back (ranged->paramID, ranged->convertFrom0to1 (ranged->getValue()));
    }
    return state;
}

// The shortest text that reads back as exactly this float.
juce::String exactText (float value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t)(end - text));
}

// Each differing parameter as "id: saved -> restored", so a failure names what was lost.
std::vector<juce::String> differences (const SavedState& saved, const SavedState& restored)
{
    std::vector<juce::String> result;
    if (saved.plainValues.size() != restored.plainValues.size())
        return {"parameter count " + juce::String (saved.plainValues.size()) + " -> " +
                juce::String (restored.plainValues.size())};

    for (size_t i = 0; i < saved.plainValues.size(); ++i)
    {
        const auto& [id, value] = saved.plainValues[i];
        const auto& [restoredId, restoredValue] = restored.plainValues[i];
        // Bit for bit: a saved drawing must not move, not even by the last digit.
        if (id != restoredId || std::memcmp (&value, &restoredValue, sizeof (float)) != 0)
            result.push_back (id + ": " + exactText (value) + " -> " + restoredId + " " +
                              exactText (restoredValue));
    }
    return result;
}

juce::String escaped (const juce::String& text)
{
    juce::String result;
    for (auto c : text)
        result += (c >= 32 && c < 127) ? juce::String::charToString (c)
                                       : "\\u{" + juce::String::toHexString ((int)c) + "}";
    return result;
}
} // namespace

// Whatever the plug-in saves comes back whole in a new instance, whichever order the host prepares and
// restores in: every parameter bit for bit (a restore reorders no points: even a drawing whose disabled
// points sit between enabled ones comes back slot for slot), the preset name, the grid and the identifier;
// and saving the restored instance again gives the same bytes.
TEST_F (UserFoldersTest, EverySavedStateRestoresCompletelyInAFreshInstance)
{
    RandomStates states (fixedSeed);

    for (int caseIndex = 0; caseIndex < numberOfStates; ++caseIndex)
    {
        const bool sourcePrepared = states.chance (0.5);
        const bool restoreBeforePrepare = states.chance (0.5);
        SCOPED_TRACE ("state " + std::to_string (caseIndex) + (sourcePrepared ? ", source prepared" : "") +
                      (restoreBeforePrepare ? ", restored before prepare" : ", restored after prepare"));

        HalvexAudioProcessor source;
        ASSERT_EQ (source.getParameters().size(), expectedParameterCount);
        if (sourcePrepared)
            source.prepareToPlay (sampleRate, blockSize);
        states.fill (source, caseIndex);
        const auto saved = stateOf (source);

        juce::MemoryBlock blob;
        source.getStateInformation (blob);

        HalvexAudioProcessor restored;
        if (!restoreBeforePrepare)
            restored.prepareToPlay (sampleRate, blockSize);
        restored.setStateInformation (blob.getData(), (int)blob.getSize());
        if (restoreBeforePrepare)
            restored.prepareToPlay (sampleRate, blockSize);

        const auto result = stateOf (restored);
        EXPECT_EQ (differences (saved, result), std::vector<juce::String>());
        EXPECT_EQ (escaped (result.presetName), escaped (saved.presetName));
        EXPECT_EQ (result.gridX, saved.gridX);
        EXPECT_EQ (result.gridY, saved.gridY);
        EXPECT_EQ (result.midiId, saved.midiId);

        juce::MemoryBlock savedAgain;
        restored.getStateInformation (savedAgain);
        EXPECT_TRUE (savedAgain == blob);
    }
}
