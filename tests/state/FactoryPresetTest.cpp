#include "state/FactoryPresets.h"
#include "state/PresetFile.h"
#include "state/ProcessorFixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace
{
// Within a preset the points run from left to right, starting at x = 0. Two neighbours may share
// an x, which draws a vertical step, as at 0.625 in "Let's Dance".
struct Point
{
    double x, y;
    // Compared with the stored "cType". In the table, 1 marks a curved point, which has an entry
    // in curveHandles, and 0 a point that has none.
    int type;
};

struct Handle
{
    // Zero-based index into the preset's points, which is also the number that begins the ids: 2
    // leads to "2cve1X" and "2cve1Y".
    int point;
    double x, y;
};

// One row of expectations. Only what differs between presets is here; the settings that all of
// them share are listed in the test that walks the table.
struct FactoryPreset
{
    const char* name;
    int sync, mode;
    double cut, cutMod, res, amp, ampMod;
    // Empty means that the file has a "mixMod" child without a value attribute, which differs from
    // a stored 0 or -1.
    std::optional<double> mixMod;
    // Points past the end of this list must still be in the file, switched off and holding fixed
    // filler values.
    std::vector<Point> points;
    std::vector<Handle> curveHandles; // control point 1 of every curved point
};

const auto none = std::nullopt;

// The factory presets as published: what each one must sound and look like.
// clang-format off
const std::vector<FactoryPreset> factoryPresets{
    {"Init", 7, 0, 15000, 0, 10, 0, 100, none, {{0, 0, 0}, {0.5, 1, 1}}, {{1, 0.5, 0}}},
    {"2 Bar Riser +", 16, 1, 20, 100, 7, 100, 0, none, {{0, 0, 0}, {0.8125, 1, 0}, {0.875, 0, 0}, {0.9375, 1, 0}}, {}},
    {"4 Bar Uplifter", 17, 1, 20, 100, 23, 100, 0, none, {{0, 0, 0}, {0.9968503713607788, 1, 0}}, {}},
    {"Beating Sub", 15, 0, 15000, 0, 10, 0, 100, -1, {{0, 0, 0}, {0.03125, 1, 0}, {0.25, 1, 1}}, {{2, 0.5, 0.25}}},
    {"Croydub 2010", 5, 1, 20, 100, 41, 100, 0, -1, {{0, 0, 0}, {0.5, 0.3125, 1}}, {{1, 0.8125, 1}}},
    {"Dotted Francis", 12, 1, 20, 100, 23, 100, 0, 0, {{0, 0.375, 1}, {0.5, 0, 1}}, {{0, 0, 0}, {1, 0.625, 0.625}}},
    {"Fakechain 1", 10, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 1}, {0.25, 1, 0}, {0.9375, 1, 1}}, {{0, 0.25, 0.1875}, {2, 1, 1}}},
    {"Fakechain 2", 10, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 0}, {0.25, 0.0625, 1}, {0.5, 1, 0}, {0.9375, 1, 1}}, {{1, 0.25, 1}, {3, 1, 1}}},
    {"Fakechain 3", 10, 0, 15000, 0, 10, 0, 100, 0, {{0, 1, 1}, {0.25, 0, 1}}, {{0, 0.125, 0.6875}, {1, 0.9375, 0}}},
    {"Fakechain 4", 10, 0, 15000, 0, 0, 0, 100, 0, {{0, 0, 1}, {0.5, 1, 0}, {0.9375, 1, 1}}, {{0, 0.5, 0}, {2, 1, 1}}},
    {"Funky Goat Horns", 7, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 1}, {0.125, 1, 1}, {0.5, 0, 1}, {0.875, 1, 1}}, {{0, 0.0625, 0.625}, {1, 0.125, 0}, {2, 0.875, 0}, {3, 0.9375, 0.625}}},
    {"Gate Triplet", 5, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 0}, {0.006299212574958801, 1, 0}, {0.125, 1, 1}, {0.5, 0, 0}}, {{2, 0.125, 0}}},
    {"Gentle Vocal Chop", 4, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 0}, {0.125, 1, 1}}, {{1, 0.5625, 0.1875}}},
    {"Laser Shots", 7, 1, 20, 100, 49, 100, 0, 0, {{0, 0, 0}, {0.0625, 1, 1}}, {{1, 0.25, 0}}},
    {"Let's Dance", 13, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 0}, {0.1874015778303146, 0.3125, 0}, {0.25, 1, 0}, {0.5, 1, 0}, {0.625, 0, 0}, {0.625, 1, 0}, {0.75, 0, 0}, {0.75, 1, 0}, {0.875, 0, 0}, {0.875, 1, 0}}, {}},
    {"Mau6 Pads", 7, 1, 20, 100, 0, 100, 0, 0, {{0, 0, 1}, {0.0625, 1, 1}, {0.9375, 0.25, 0}}, {{0, 0, 0.4375}, {1, 0.25, 0}}},
    {"Pancake Rise", 15, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 1}, {0.4960629940032959, 1, 0}, {0.5, 0, 1}, {0.6236220598220825, 0, 0}, {0.6267716288566589, 1, 1}, {0.75, 0, 1}, {0.8125, 1, 1}, {0.875, 0, 0}, {0.9375, 1, 1}}, {{0, 0.125, 1}, {2, 0.5625, 1}, {4, 0.75, 0.1875}, {5, 0.75, 0.4375}, {6, 0.875, 0.625}, {8, 1, 0.75}}},
    {"Pumping HPF", 10, 3, 20, 100, 6, 100, 0, 0, {{0, 1, 1}, {0.9375, 0, 0}}, {{0, 0.25, 0.3125}}},
    {"Subchain", 10, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 1}, {0.125, 0.125, 0}, {0.15625, 1, 0}, {0.9375, 1, 1}}, {{0, 0.125, 0}, {3, 1, 0.5625}}},
    {"Trip Swing", 10, 0, 15000, 0, 10, 0, 100, 0, {{0, 0, 0}, {0.625, 0, 1}, {0.8125, 1, 1}}, {{1, 0.8125, 0.3125}, {2, 1, 0.75}}},
    {"Wuw Cha Chaa", 13, 1, 20, 100, 16, 100, 0, none, {{0, 0.25, 1}, {0.3748031556606293, 0, 1}, {0.3905511796474457, 1, 0}, {0.7496063113212585, 0.25, 0}, {0.7637795209884644, 1, 0}}, {{0, 0.25, 0.625}, {1, 0.3763779401779175, 0.5366795063018799}}},
    {"Wuw Cha Chaa 2", 13, 1, 20, 100, 16, 100, 0, none, {{0, 0.25, 1}, {0.3748031556606293, 0, 1}, {0.3905511796474457, 1, 1}, {0.5625, 0, 0}, {0.6875, 1, 0}, {0.7496063113212585, 0.25, 0}, {0.7574803233146667, 1, 0}, {0.875, 0.25, 1}}, {{0, 0.1875, 1}, {1, 0.3763779401779175, 0.5366795063018799}, {2, 0.3905511796474457, 0.5}, {7, 0.875, 0.9375}}},
};
// clang-format on

const std::vector<std::string> globalOrder{"amp",     "ampMod", "barOff", "beatOff", "chain",    "cut",
                                           "cutMod",  "mCC",    "mCh",    "mE",      "midi",     "mode",
                                           "qoffset", "res",    "resMod", "smooth",  "sqoffset", "sync",
                                           "syncEn",  "time",   "mix",    "mixMod"};

// Point IDs sorted as text ("0cType" ... "10cType" ... "9nodeY"), then the others in their fixed order.
std::vector<std::string> expectedChildOrder()
{
    // 100 points with 8 fields each give 800 ids, and the 22 global ones bring the total to 822,
    // the child count that the tests expect.
    std::vector<std::string> ids;
    for (int point = 0; point < 100; ++point)
        for (const char* field : {"en", "nodeX", "nodeY", "cType", "cve1X", "cve1Y", "cve2X", "cve2Y"})
            ids.push_back (std::to_string (point) + field);
    // Text order puts point 10 ahead of point 1, because in "10cType" and "1cType" the second
    // characters compare as '0' before 'c'. A numeric sort would give a different file order.
    std::sort (ids.begin(), ids.end());
    // Appended after the sort, since this list isn't alphabetical throughout: "mix" and "mixMod"
    // come after "time".
    ids.insert (ids.end(), globalOrder.begin(), globalOrder.end());
    return ids;
}

// A child without a value appears in ids but not in values. A repeated id would show up twice in
// ids, while the map would keep just its last value.
struct ParsedPreset
{
    std::vector<std::string> ids;
    std::map<std::string, juce::String> values; // only children with a value
};

ParsedPreset parse (const juce::String& text)
{
    ParsedPreset parsed;
    // Text that isn't XML gives an empty result, which then fails the callers' comparison of ids.
    const auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return parsed;
    for (auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id").toStdString();
        parsed.ids.push_back (id);
        if (child->hasAttribute ("value"))
            parsed.values[id] = child->getStringAttribute ("value");
    }
    return parsed;
}

float valueOf (const ParsedPreset& preset, const std::string& id)
{
    // at() throws when the child is absent or has no value, so a missing number ends the test
    // instead of passing for zero.
    return preset.values.at (id).getFloatValue();
}

std::string pointId (int point, const char* field)
{
    return std::to_string (point) + field;
}

// Text form of every line: CR LF ends, two-space indented PARAM lines, whole numbers with ".0".
void expectPresetFileFormat (const juce::String& text, int children)
{
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tovrin2>\r\n"));
    EXPECT_TRUE (text.endsWith ("</Tovrin2>\r\n"));
    // With the CR LF pairs taken out, a leftover LF or CR would be a line end of the wrong kind.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    juce::StringArray lines;
    // Splitting at LF alone leaves the CR on each line, which is why the PARAM check below looks
    // for "/>\r".
    lines.addTokens (text, "\n", "");
    // The argument false keeps lines made up of whitespace. The blank second line is just "\r"
    // here and has to survive for the count below.
    lines.removeEmptyStrings (false); // the piece after the final line end
    // The declaration and the blank line, the opening root tag, the children and the closing root
    // tag: 826 lines for 822 children. A mismatch leaves this function only, and the calling test
    // goes on.
    ASSERT_EQ (lines.size(), 2 + 1 + children + 1);
    // The first three lines are the header, so the PARAM lines start at index 3.
    for (int i = 3; i < 3 + children; ++i)
    {
        const auto& line = lines[i];
        EXPECT_TRUE (line.startsWith ("  <PARAM id=\"") && line.endsWith ("/>\r")) << line;
        const auto value =
            line.fromFirstOccurrenceOf ("value=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        // Children without a value, such as "mix" in the embedded presets, have no number to
        // check.
        if (line.contains ("value=\""))
        {
            EXPECT_TRUE (value.containsChar ('.')) << line;
        }
    }
}
} // namespace

TEST (FactoryPresets, EveryEmbeddedPresetMatchesItsPublishedContent)
{
    // Stops the test here if the counts differ, because the loop below uses the same index for
    // both lists. It also means that names() must follow the order of the table.
    ASSERT_EQ ((size_t)FactoryPresets::names().size(), factoryPresets.size());
    const auto order = expectedChildOrder();

    for (size_t index = 0; index < factoryPresets.size(); ++index)
    {
        const auto& expected = factoryPresets[index];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (FactoryPresets::names()[(int)index], expected.name);

        const auto text = FactoryPresets::findText (expected.name);
        expectPresetFileFormat (text, 822);
        const auto preset = parse (text);
        // Fatal on a mismatch, since the value lookups below throw on an id that isn't there.
        ASSERT_EQ (preset.ids, order);

        for (int point = 0; point < 100; ++point)
        {
            SCOPED_TRACE ("point " + std::to_string (point));
            // Enabled points fill the lowest indices without gaps: "Init" has two, so points 0 and
            // 1 must read 1 and points 2 to 99 must read 0.
            const auto enabled = point < (int)expected.points.size();
            EXPECT_EQ (valueOf (preset, pointId (point, "en")), enabled ? 1.0f : 0.0f);
            if (enabled)
            {
                const auto& p = expected.points[(size_t)point];
                EXPECT_EQ (valueOf (preset, pointId (point, "nodeX")), (float)p.x);
                EXPECT_EQ (valueOf (preset, pointId (point, "nodeY")), (float)p.y);
                EXPECT_EQ (valueOf (preset, pointId (point, "cType")), (float)p.type);

                // Every handle lies inside its segment, so the editor finds the drawing in order.
                const auto nextX = point + 1 < (int)expected.points.size()
                                       ? (float)expected.points[(size_t)point + 1].x
                                       : 1.0f;
                // For "Init", point 0 may have handles from 0 to 0.5 and its stored 0.499 fits;
                // point 1 is the last one, so its range runs from 0.5 to 1. The bounds are
                // inclusive, which lets a handle sit right on a point.
                for (const char* field : {"cve1X", "cve2X"})
                {
                    EXPECT_GE (valueOf (preset, pointId (point, field)), (float)p.x);
                    EXPECT_LE (valueOf (preset, pointId (point, field)), nextX);
                }
            }
            else
            {
                for (const char* field : {"nodeX", "nodeY", "cve1X", "cve1Y", "cve2X", "cve2Y"})
                    EXPECT_EQ (valueOf (preset, pointId (point, field)), 1.0f) << field;
                EXPECT_EQ (valueOf (preset, pointId (point, "cType")), 0.0f);
            }
        }

        // Only the first handle of curved points has a published position; the second is held to
        // the range check above.
        for (const auto& handle : expected.curveHandles)
        {
            EXPECT_EQ (valueOf (preset, pointId (handle.point, "cve1X")), (float)handle.x);
            EXPECT_EQ (valueOf (preset, pointId (handle.point, "cve1Y")), (float)handle.y);
        }

        // These 13 settings, the 7 in the next map and the two mix entries cover all 22 global
        // ids.
        const std::map<std::string, double> shared{
            {"barOff", 0},   {"beatOff", 0}, {"chain", 0},   {"mCC", 20},   {"mCh", 1},
            {"mE", 0},       {"midi", 0},    {"qoffset", 0}, {"resMod", 0}, {"smooth", 5},
            {"sqoffset", 0}, {"syncEn", 1},  {"time", 100}};
        for (const auto& [id, value] : shared)
            EXPECT_EQ (valueOf (preset, id), (float)value) << id;

        const std::map<std::string, double> own{{"sync", expected.sync},    {"mode", expected.mode},
                                                {"cut", expected.cut},      {"cutMod", expected.cutMod},
                                                {"res", expected.res},      {"amp", expected.amp},
                                                {"ampMod", expected.ampMod}};
        for (const auto& [id, value] : own)
            EXPECT_EQ (valueOf (preset, id), (float)value) << id;

        // No embedded preset stores a mix value, though the id order above requires the child
        // itself.
        EXPECT_EQ (preset.values.count ("mix"), 0u);
        EXPECT_EQ (preset.values.count ("mixMod"), expected.mixMod.has_value() ? 1u : 0u);
        if (expected.mixMod.has_value())
        {
            EXPECT_EQ (valueOf (preset, "mixMod"), (float)*expected.mixMod);
        }
    }
}

// Values are compared as strings here, so "15000" in place of "15000.0" would fail although the
// number is the same.
TEST (FactoryPresets, InitHoldsExactlyTheStartingValues)
{
    const auto preset = parse (FactoryPresets::findText ("Init"));

    std::map<std::string, juce::String> expected{
        {"0en", "1.0"},
        {"0nodeX", "0.0"},
        {"0nodeY", "0.0"},
        {"0cType", "0.0"},
        {"0cve1X", "0.4992125928401947"},
        {"0cve1Y", "0.0"},
        {"0cve2X", "0.4992125928401947"},
        {"0cve2Y", "0.19305020570755"},
        {"1en", "1.0"},
        {"1nodeX", "0.5"},
        {"1nodeY", "1.0"},
        {"1cType", "1.0"},
        {"1cve1X", "0.5"},
        {"1cve1Y", "0.0"},
        {"1cve2X", "0.5"},
        {"1cve2Y", "0.5328185558319092"},
        {"amp", "0.0"},
        {"ampMod", "100.0"},
        {"barOff", "0.0"},
        {"beatOff", "0.0"},
        {"chain", "0.0"},
        {"cut", "15000.0"},
        {"cutMod", "0.0"},
        {"mCC", "20.0"},
        {"mCh", "1.0"},
        {"mE", "0.0"},
        {"midi", "0.0"},
        {"mode", "0.0"},
        {"qoffset", "0.0"},
        {"res", "10.0"},
        {"resMod", "0.0"},
        {"smooth", "5.0"},
        {"sqoffset", "0.0"},
        {"sync", "7.0"},
        {"syncEn", "1.0"},
        {"time", "100.0"},
    };
    // The 98 unused points add 8 values each to the 36 written out above, making 820: all 822
    // children except the two mix entries.
    for (int point = 2; point < 100; ++point)
    {
        expected[pointId (point, "en")] = "0.0";
        expected[pointId (point, "cType")] = "0.0";
        for (const char* field : {"nodeX", "nodeY", "cve1X", "cve1Y", "cve2X", "cve2Y"})
            expected[pointId (point, field)] = "1.0";
    }

    // Comparing whole maps also catches a value that should not be there.
    EXPECT_EQ (preset.values, expected);
    EXPECT_EQ (preset.ids.size(), 822u); // "mix" and "mixMod" without a value
}

TEST (FactoryPresets, LookupIsByExactFileName)
{
    EXPECT_TRUE (FactoryPresets::findText ("Init").startsWith ("<?xml"));
    EXPECT_TRUE (FactoryPresets::findText ("Let's Dance").isNotEmpty());
    EXPECT_TRUE (FactoryPresets::findText ("2 Bar Riser +").isNotEmpty());
    // The misses are a name with its extension, another case, an empty name, the start of two real
    // names, and a leading space. An unknown name gives an empty string.
    for (const char* missing : {"Init.tvrn2preset", "init", "", "Wuw Cha", " Init"})
        EXPECT_TRUE (FactoryPresets::findText (missing).isEmpty()) << missing;
}

TEST_F (UserFoldersTest, EveryFactoryPresetRoundTripsThroughWriteAndRead)
{
    const auto file = folders.home().getChildFile ("round trip.tvrn2preset");

    for (const auto& name : FactoryPresets::names())
    {
        SCOPED_TRACE (name);
        HalvexAudioProcessor loaded;
        loaded.presetManager->loadPreset (name, false);
        ASSERT_EQ (loaded.presetManager->getPresetName(), name);
        ASSERT_TRUE (PresetFile::write (loaded.parameters, file));

        const auto written = file.loadFileAsString();
        // The factory presets predate audio triggering: saved now, its six parameters join them.
        expectPresetFileFormat (written, 822 + 6);

        // Same children in the same order, and the triggering ones at their defaults; every stored value
        // reads back to the same single-precision number, and value-less children stay so unless loading
        // changed their parameter.
        const auto factory = parse (FactoryPresets::findText (name));
        auto again = parse (written);
        const std::pair<std::string, float> triggeringDefaults[] = {{"trig", 0.0f},      {"trigIn", 0.0f},
                                                                    {"trigThr", -24.0f}, {"trigHold", 50.0f},
                                                                    {"trigBand", 0.0f},  {"look", 0.0f}};
        for (const auto& [id, value] : triggeringDefaults)
        {
            EXPECT_EQ (std::count (again.ids.begin(), again.ids.end(), id), 1) << id;
            // Without a value a child stands for the default.
            EXPECT_EQ (again.values.count (id) > 0 ? valueOf (again, id) : value, value) << id;
            again.ids.erase (std::remove (again.ids.begin(), again.ids.end(), id), again.ids.end());
        }
        EXPECT_EQ (again.ids, factory.ids);
        for (const auto& [id, value] : factory.values)
            EXPECT_EQ (again.values.count (id) ? again.values.at (id).getFloatValue() : -12345.0f,
                       value.getFloatValue())
                << id;

        HalvexAudioProcessor reloaded;
        setPlainValue (reloaded, "mix", 20.0f);
        ASSERT_TRUE (PresetFile::applyFile (reloaded.parameters, file));
        EXPECT_EQ (allValues (reloaded), allValues (loaded));
    }
}
