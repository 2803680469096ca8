#include "state/PresetFile.h"
#include "state/ProcessorFixture.h"
#include "state/SettingsStore.h"

#include <cmath>
#include <random>
#include <regex>

namespace
{
constexpr unsigned fixedSeed = 0xbad5;

// How a broken file may be taken: not at all, or (when only its very end is missing) whole.
enum class Outcome
{
    ignored,
    wholeOrIgnored,
    legalValues // for absurd content: whatever is taken must be a usable value
};

const std::string stallingText ("processing instruction followed by text");
const std::string overlongUtf8 ("over-long UTF-8 in every value");

struct CorruptFile
{
    std::string name;
    std::string bytes;
    Outcome outcome;
};

std::string randomBytes (size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::string bytes (count, '\0');
    for (auto& byte : bytes)
        byte = (char)std::uniform_int_distribution<int> (0, 255) (random);
    return bytes;
}

std::string withEveryAttribute (const std::string& text, const char* attribute, const std::string& value)
{
    return std::regex_replace (text, std::regex (std::string (attribute) + "=\"[^\"]*\""),
                               std::string (attribute) + "=\"" + value + "\"");
}

// A good file cut short at telling places, and other damage, with what must come of it. `rootTag` is the
// root element's name; `valueAttribute` the attribute holding each value.
std::vector<CorruptFile> corruptionsOf (const std::string& good, const std::string& rootTag,
                                        const char* valueAttribute)
{
    const auto rootStart = good.find ("<" + rootTag);
    const auto rootEnd = good.find ('>', rootStart) + 1;
    const auto middle = good.size() / 2;
    const auto closing = good.rfind ("</" + rootTag + ">");
    const auto valueText = std::string (valueAttribute) + "=\"";

    const std::vector<std::pair<std::string, size_t>> cuts{
        {"nothing but a byte", 1},
        {"inside the declaration", 20},
        {"right after the declaration", rootStart},
        {"inside the root tag's name", rootStart + 3},
        {"right after the root tag's name", rootStart + 1 + rootTag.size()},
        {"right after the root tag", rootEnd},
        {"inside a name", good.find ("=\"", middle) + 3},
        {"inside a value", good.find (valueText, middle) + valueText.size() + 1},
        {"between two children", good.find ("/>", middle) + 2},
        {"right before the closing tag", closing},
        {"inside the closing tag", closing + rootTag.size()},
        {"without the last line break", good.size() - 1},
    };

    std::vector<CorruptFile> files;
    for (const auto& [where, length] : cuts)
        files.push_back ({"cut " + where, good.substr (0, length),
                          length < closing ? Outcome::ignored : Outcome::wholeOrIgnored});

    auto otherRoot = good;
    otherRoot.replace (rootStart + 1, rootTag.size(), "Something");
    otherRoot.replace (otherRoot.rfind ("</") + 2, rootTag.size(), "Something");

    const auto declaration = good.substr (0, rootStart);
    files.push_back ({"empty", "", Outcome::ignored});
    files.push_back ({"binary garbage", randomBytes (4096, fixedSeed), Outcome::ignored});
    files.push_back (
        {"garbage after the declaration", declaration + randomBytes (4096, fixedSeed + 1), Outcome::ignored});
    files.push_back ({"another root tag", otherRoot, Outcome::ignored});
    files.push_back ({"NUL bytes in place of the text", std::string (good.size(), '\0'), Outcome::ignored});
    files.push_back (
        {"huge numbers", withEveryAttribute (good, valueAttribute, "1e39"), Outcome::legalValues});
    files.push_back (
        {"huge negative numbers", withEveryAttribute (good, valueAttribute, "-1e300"), Outcome::legalValues});
    files.push_back ({"endless digits", withEveryAttribute (good, valueAttribute, std::string (400, '9')),
                      Outcome::legalValues});
    // Text the framework's own parser never finishes, and UTF-8 in a form the standard forbids (a zero in
    // two bytes), which the framework's strings keep and later copy past their end.
    files.push_back (
        {stallingText, good.substr (0, rootEnd) + "<?x?>text" + good.substr (rootEnd), Outcome::ignored});
    files.push_back ({overlongUtf8, withEveryAttribute (good, valueAttribute, std::string ("0\xc0\x80", 3)),
                      Outcome::legalValues});
    return files;
}

std::string contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    if (bytes.isEmpty())
        return {};
    return std::string ((const char*)bytes.getData(), bytes.getSize());
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    file.create();
    if (!bytes.empty())
        file.appendData (bytes.data(), bytes.size());
}

// Plain values, as a preset stores them (a normalised value of a switch may sit anywhere on its side).
std::vector<float> plainValues (HalvexAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    }
    return values;
}

bool everyValueLegal (HalvexAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto plain = ranged->convertFrom0to1 (ranged->getValue());
        const auto& range = ranged->getNormalisableRange();
        if (!std::isfinite (plain) || plain < range.start || plain > range.end)
            return false;
    }
    return true;
}

// Every settings key with the value that is not its default.
const std::vector<std::pair<const char*, bool>> nonDefaultSettings{
    {"Visualiser", false}, {"Snap", false},  {"CurveSnap", true}, {"ShowToolbar", true},
    {"Pencil", true},      {"Eraser", true}, {"openGL", false}};

bool holdsSettings (juce::PropertiesFile& store, bool stored)
{
    for (const auto& [key, nonDefault] : nonDefaultSettings)
        if (store.getBoolValue (key) != (stored ? nonDefault : !nonDefault))
            return false;
    return true;
}
} // namespace

// A user preset damaged on disk (a crash of some other program, a copy cut short) is listed and can be
// chosen, but it applies nothing (or, if only its very end is missing, all of it) and stays as it is.
TEST_F (UserFoldersTest, DamagedUserPresetIsLeftAsItIsAndNeverPartlyApplied)
{
    HalvexAudioProcessor source;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (0.25f);
    const auto goodFile = folders.home().getChildFile ("good.tvrn2preset");
    ASSERT_TRUE (PresetFile::write (source.parameters, goodFile));
    const auto presetValues = plainValues (source);

    const auto broken = folders.userPresetFolder().getChildFile ("Broken.tvrn2preset");
    for (const auto& corrupt : corruptionsOf (contentOf (goodFile), "Tovrin2", "value"))
    {
        SCOPED_TRACE (corrupt.name);
        writeBytes (broken, corrupt.bytes);

        HalvexAudioProcessor processor;
        auto box = std::make_shared<juce::ComboBox>();
        processor.presetManager->setPresetBox (box);
        const auto before = plainValues (processor);

        // Chosen from the "User" sub-menu, as a user would.
        box->setText ("Broken", juce::dontSendNotification);
        ASSERT_GT (box->getSelectedId(), 22);
        processor.presetManager->loadPresetFromComboBox();

        const auto after = plainValues (processor);
        switch (corrupt.outcome)
        {
        case Outcome::ignored:
            EXPECT_EQ (after, before);
            break;
        case Outcome::wholeOrIgnored:
            EXPECT_TRUE (after == before || after == presetValues);
            break;
        case Outcome::legalValues:
            EXPECT_TRUE (everyValueLegal (processor));
            break;
        }

        processor.presetManager->populatePresets();
        EXPECT_EQ (contentOf (broken), corrupt.bytes) << "the file itself is never touched";
    }
}

// A damaged settings file gives every default (or, if only its very end is missing, every stored value),
// never a mixture, and the next save replaces it with a whole file.
TEST_F (UserFoldersTest, DamagedSettingsFileGivesDefaultsAndIsReplacedWhole)
{
    const auto file = folders.settingsFile();
    {
        auto store = SettingsStore::open (file);
        for (const auto& [key, value] : nonDefaultSettings)
            SettingsStore::write (*store, nullptr, key, value);
        ASSERT_TRUE (store->save());
    }
    const auto good = contentOf (file);

    auto corruptions = corruptionsOf (good, "PROPERTIES", "val");
    // The framework also reads its binary formats; damaged ones must not get further.
    std::string binaryCount ("PROP\xff\xff\xff\x7f", 8);
    corruptions.push_back (
        {"binary format claiming two billion keys", binaryCount + "Snap", Outcome::legalValues});
    corruptions.push_back ({"compressed binary format of garbage", "CPRP" + randomBytes (512, fixedSeed + 2),
                            Outcome::legalValues});

    for (const auto& corrupt : corruptions)
    {
        SCOPED_TRACE (corrupt.name);
        writeBytes (file, corrupt.bytes);

        auto store = SettingsStore::open (file);
        switch (corrupt.outcome)
        {
        case Outcome::ignored:
            EXPECT_TRUE (holdsSettings (*store, false));
            break;
        case Outcome::wholeOrIgnored:
            EXPECT_TRUE (holdsSettings (*store, false) || holdsSettings (*store, true));
            break;
        case Outcome::legalValues:
            // Each key reads as a boolean, whichever it is; opening at all is the point.
            break;
        }

        const auto keyCount = store->getAllProperties().size();
        EXPECT_GE (keyCount, 7);
        store.reset();

        // What the framework's reader cannot safely be given is kept aside, as it was.
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
        const bool unsafe = corrupt.name == stallingText || corrupt.name == overlongUtf8;
        EXPECT_TRUE (aside.existsAsFile() || !unsafe) << "handed to the framework's reader";
        if (aside.existsAsFile())
        {
            EXPECT_EQ (contentOf (aside), corrupt.bytes);
            aside.deleteFile();
        }

        // Whatever the store held is now on disk, readable.
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
        EXPECT_EQ (xml->getNumChildElements(), keyCount);
    }
}
