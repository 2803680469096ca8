/*
 * Checks how the settings file and the processor's atomic flags stay in step: defaults on the
 * first run, stored values on opening, and a save a little later or when the store closes. The
 * file is read back as name and value pairs in file order, so the comparisons cover order and
 * spelling too. Where closing must do the saving, the processor or store is destroyed before the
 * file is read.
 */
#include "state/SettingsStore.h"
#include "state/ProcessorFixture.h"
#include "support/MessageLoop.h"

using testing_support::runMessageLoop;

namespace
{
struct StoredValue
{
    juce::String name, value;
    bool operator== (const StoredValue& other) const { return name == other.name && value == other.value; }
};

// A missing or damaged file gives an empty list, so the comparison fails there instead of passing
// unnoticed.
std::vector<StoredValue> readSettingsFile (const juce::File& file)
{
    std::vector<StoredValue> values;
    if (auto xml = juce::parseXML (file))
    {
        EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
        for (auto* child : xml->getChildWithTagNameIterator ("VALUE"))
            values.push_back ({child->getStringAttribute ("name"), child->getStringAttribute ("val")});
    }
    return values;
}

// The order is part of the check, and a later test changes entries 4 (Pencil) and 6 (openGL) by
// position.
const std::vector<StoredValue> defaults{{"Visualiser", "1"},  {"Snap", "1"},   {"CurveSnap", "0"},
                                        {"ShowToolbar", "0"}, {"Pencil", "0"}, {"Eraser", "0"},
                                        {"openGL", "1"}};

void writeSettings (const juce::File& file, const juce::String& values)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values +
                          "</PROPERTIES>\n");
}
} // namespace

TEST_F (UserFoldersTest, FirstRunWritesTheSevenDefaultsShortlyAfterOpening)
{
    const auto file = folders.settingsFile();
    {
        HalvexAudioProcessor processor;
        EXPECT_EQ (processor.visualiser.load(), 1.0f);
        EXPECT_EQ (processor.snap.load(), 1.0f);
        EXPECT_EQ (processor.curveSnap.load(), 0.0f);
        EXPECT_EQ (processor.showToolbar.load(), 0.0f);
        EXPECT_EQ (processor.pencil.load(), 0.0f);
        EXPECT_EQ (processor.eraser.load(), 0.0f);
        EXPECT_TRUE (processor.settings->getBoolValue ("openGL"));

        // Opening alone writes nothing; the file appears once the message loop has had time to
        // run.
        EXPECT_FALSE (file.exists());
        runMessageLoop (300);
        EXPECT_EQ (readSettingsFile (file), defaults);
    }
    EXPECT_TRUE (file.loadFileAsString().startsWith (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>"));
}

TEST_F (UserFoldersTest, StoredKeysAreFoundIgnoringCaseAndReadAsIntegers)
{
    const auto file = folders.settingsFile();
    writeSettings (file, "<VALUE name=\"visualiser\" val=\"0\"/><VALUE name=\"Snap\" val=\"true\"/>"
                         "<VALUE name=\"pencil\" val=\"5\"/><VALUE name=\"Colour\" val=\"red\"/>");

    {
        HalvexAudioProcessor processor;
        EXPECT_EQ (processor.visualiser.load(), 0.0f);
        EXPECT_EQ (processor.snap.load(), 0.0f); // "true" is not an integer
        // 5 is read as a switch that is on, so the flag is 1 and not 5, while the file keeps its
        // 5.
        EXPECT_EQ (processor.pencil.load(), 1.0f);
        EXPECT_EQ (processor.eraser.load(), 0.0f);
    }

    // The stored spellings stay, no second key is added for them, and unknown keys are kept.
    const std::vector<StoredValue> expected{{"visualiser", "0"}, {"Snap", "true"},   {"pencil", "5"},
                                            {"Colour", "red"},   {"CurveSnap", "0"}, {"ShowToolbar", "0"},
                                            {"Eraser", "0"},     {"openGL", "1"}};
    EXPECT_EQ (readSettingsFile (file), expected);
}

TEST_F (UserFoldersTest, UnreadableSettingsFileGivesDefaultsAndIsReplaced)
{
    const auto file = folders.settingsFile();
    // Cut off inside a tag, whole but with a foreign root, and not XML at all. The first two say
    // Snap is 0 while the default is 1, so a true Snap shows that nothing was taken from them.
    for (const char* content : {"<PROPERTIES><VALUE name=\"Snap\" val=\"0\"",
                                "<OTHER><VALUE name=\"Snap\" val=\"0\"/></OTHER>", "\x01\x02 binary junk"})
    {
        SCOPED_TRACE (content);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);

        auto store = SettingsStore::open (file);
        EXPECT_TRUE (store->getBoolValue ("Snap"));
        EXPECT_TRUE (store->getBoolValue ("openGL"));
        // Closing the store writes the defaults; no message loop runs here that could do it
        // earlier.
        store.reset();
        EXPECT_EQ (readSettingsFile (file), defaults);
    }
}

TEST_F (UserFoldersTest, ChangeIsSavedWhenTheStoreCloses)
{
    const auto file = folders.settingsFile();
    {
        HalvexAudioProcessor processor;
        runMessageLoop (300);
        processor.writeSetting (&processor.pencil, SettingsStore::pencilKey, true);
        EXPECT_EQ (processor.pencil.load(), 1.0f);
        EXPECT_TRUE (processor.settings->getBoolValue ("Pencil"));
        // With null there is no flag to update, so the value goes into the store alone.
        processor.writeSetting (nullptr, SettingsStore::openGLKey, false);
    }

    auto expected = defaults;
    expected[4].value = "1";
    expected[6].value = "0";
    EXPECT_EQ (readSettingsFile (file), expected);
}
