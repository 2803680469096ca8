#include "state/ProcessorFixture.h"
#include "support/MessageLoop.h"

#include <set>
#include <thread>

using testing_support::runMessageLoop;

namespace
{
// A user preset that differs from everything else only in its cutoff, so loading it shows.
void writeUserPreset (const juce::File& file, float cutoff)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tovrin2>\r\n  <PARAM id=\"cut\" value=\"" +
        juce::String (cutoff, 1) + "\"/>\r\n</Tovrin2>\r\n");
}

struct MenuEntry
{
    juce::String path; // sub-menu names and the item text, joined by "/"
    int id;
};

// Walks the menu depth first and so keeps its order. A sub-menu adds its text to the prefix but no
// entry of its own, and items with ID 0, such as separators, are left out.
void collect (const juce::PopupMenu& menu, const juce::String& prefix, std::vector<MenuEntry>& entries)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collect (*item.subMenu, prefix + item.text + "/", entries);
        else if (item.itemID != 0)
            entries.push_back ({prefix + item.text, item.itemID});
    }
}

std::vector<MenuEntry> entriesOf (juce::ComboBox& box)
{
    std::vector<MenuEntry> entries;
    collect (*box.getRootMenu(), "", entries);
    return entries;
}

// Stands in for the editor's panels while saving: records what is asked and told, and answers later.
struct RecordedQuestions
{
    struct Asked
    {
        juce::String title, text, confirmText;
        std::function<void (const juce::String&)> onName;
    };
    struct Confirm
    {
        juce::String title, message, yesText, noText;
        std::function<void()> onYes;
    };
    struct Told
    {
        juce::String title, message;
        std::function<void()> afterwards;
    };

    std::vector<Asked> names;
    std::vector<Confirm> confirms;
    std::vector<Told> told;

    VarkelPresets::Questions questions()
    {
        VarkelPresets::Questions q;
        q.askForName = [this] (const juce::String& title, const juce::String& text,
                               const juce::String& confirm, std::function<void (const juce::String&)> onName)
        {
            names.push_back ({title, text, confirm, std::move (onName)});
        };
        q.askToConfirm = [this] (const juce::String& title, const juce::String& message,
                                 const juce::String& yes, const juce::String& no, std::function<void()> onYes)
        {
            confirms.push_back ({title, message, yes, no, std::move (onYes)});
        };
        q.tell = [this] (const juce::String& title, const juce::String& message,
                         std::function<void()> afterwards) {
            told.push_back ({title, message, std::move (afterwards)});
        };
        return q;
    }
};

// Every file under a folder, by path relative to it.
std::set<juce::String> filesUnder (const juce::File& folder)
{
    std::set<juce::String> paths;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.insert (entry.getFile().getRelativePathFrom (folder));
    return paths;
}

// The folders member of the base is built before the processor and destroyed after it, so the
// environment already points at the temporary folders when the processor starts and still does
// when it shuts down.
class PresetManagerTest : public UserFoldersTest
{
protected:
    VarkelPresets& presets() { return *processor->presetManager; }

    std::unique_ptr<HalvexAudioProcessor> processor = std::make_unique<HalvexAudioProcessor>();
    std::shared_ptr<juce::ComboBox> box = std::make_shared<juce::ComboBox>();
};
} // namespace

TEST_F (PresetManagerTest, MenuHasInitFactoryAndUserEntriesEachWithItsOwnId)
{
    writeUserPreset (folders.userPresetFolder().getChildFile ("Top.tvrn2preset"), 101);
    writeUserPreset (folders.userPresetFolder().getChildFile ("A/a1.tvrn2preset"), 102);
    writeUserPreset (folders.userPresetFolder().getChildFile ("A/a2.tvrn2preset"), 103);
    writeUserPreset (folders.userPresetFolder().getChildFile ("B/b1.tvrn2preset"), 104);
    writeUserPreset (folders.userPresetFolder().getChildFile ("B/b2.tvrn2preset"), 105);
    writeUserPreset (folders.productFolder().getChildFile ("Loose.tvrn2preset"), 106);
    writeUserPreset (folders.productFolder().getChildFile ("Extra/e1.tvrn2preset"), 107);
    // Three things that must stay out of the menu: an empty folder, a file with another extension
    // and a preset two folders deep. Of the eight presets written, seven are therefore listed.
    folders.userPresetFolder().getChildFile ("Empty").createDirectory();
    folders.userPresetFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");
    writeUserPreset (folders.userPresetFolder().getChildFile ("A/deeper/d1.tvrn2preset"), 108);

    presets().setPresetBox (box);
    const auto entries = entriesOf (*box);

    ASSERT_EQ (entries.size(), 22u + 7u);
    EXPECT_EQ (entries[0].path, "Init");
    EXPECT_EQ (entries[1].path, "Factory/2 Bar Riser +");
    EXPECT_EQ (entries[21].path, "Factory/Wuw Cha Chaa 2");
    // IDs run in menu order without a gap: Init has 1, the last factory preset 22, and the user
    // entries 23 to 29. They start at 1 because a combo box uses 0 for no selection.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (entries[i].id, (int)i + 1) << entries[i].path;

    std::set<juce::String> userEntries;
    for (size_t i = 22; i < entries.size(); ++i)
        userEntries.insert (entries[i].path);
    const std::set<juce::String> expected{"User/Top",  "User/A/a1",  "User/A/a2",    "User/B/b1",
                                          "User/B/b2", "User/Loose", "User/Extra/e1"};
    EXPECT_EQ (userEntries, expected);
    EXPECT_EQ (box->getNumItems(), 29);
    EXPECT_EQ (box->getText(), "Init");

    // Stepping from the last factory preset visits every user entry once, loading the file each stands
    // for (the ones in sub-folders and in the product folder included), and stops at the end.
    presets().loadPreset ("Wuw Cha Chaa 2", false);
    runMessageLoop (20);
    std::set<float> cutoffs;
    // Ten steps for seven entries: the three extra ones would leave the last entry if stepping
    // wrapped round, which the selected ID of 29 rules out.
    for (int i = 0; i < 10; ++i)
    {
        presets().loadNextPreset();
        cutoffs.insert (plainValue (*processor, "cut"));
    }
    EXPECT_EQ (cutoffs, (std::set<float>{101, 102, 103, 104, 105, 106, 107}));
    EXPECT_EQ (box->getSelectedId(), 29);
}

TEST_F (PresetManagerTest, SteppingStopsAtBothEndsAndIgnoresTheMarker)
{
    presets().setPresetBox (box);

    presets().loadPreset ("Init", false);
    runMessageLoop (20);
    presets().loadPreviousPreset();
    EXPECT_EQ (presets().getPresetName(), "Init");

    presets().loadPreset ("Wuw Cha Chaa 2", false);
    runMessageLoop (20);
    presets().loadNextPreset();
    EXPECT_EQ (presets().getPresetName(), "Wuw Cha Chaa 2");

    // Sets the name without loading anything. The step must look past the star and go on from
    // Laser Shots; the sync value then shows that Let's Dance was loaded and not just named.
    presets().setPresetName ("Laser Shots*");
    runMessageLoop (20);
    presets().loadNextPreset();
    EXPECT_EQ (presets().getPresetName(), "Let's Dance");
    EXPECT_FLOAT_EQ (plainValue (*processor, "sync"), 13.0f);

    // A name with no menu entry has no place in the list: stepping back stays put, and stepping
    // forward starts at the first entry, which is Init with ID 1.
    presets().setPresetName ("*deleted*");
    runMessageLoop (20);
    presets().loadPreviousPreset();
    EXPECT_EQ (presets().getPresetName(), "*deleted*");
    presets().loadNextPreset();
    EXPECT_EQ (presets().getPresetName(), "Init");
    EXPECT_EQ (box->getSelectedId(), 1);
}

TEST_F (PresetManagerTest, NameIsMarkedOnceForChangesMoreThan200MsAfterALoad)
{
    presets().setPresetBox (box);
    presets().loadPreset ("Laser Shots", false);
    runMessageLoop (20);
    EXPECT_EQ (box->getText(), "Laser Shots");

    // Within 200 ms of the load: not marked.
    setPlainValue (*processor, "cut", 300.0f);
    EXPECT_EQ (presets().getPresetName(), "Laser Shots");

    runMessageLoop (250);
    setPlainValue (*processor, "cut", 400.0f);
    // A change made on this thread marks the name before the call returns, with no turn of the
    // message loop in between.
    EXPECT_EQ (presets().getPresetName(), "Laser Shots*");
    setPlainValue (*processor, "res", 3.0f);
    EXPECT_EQ (presets().getPresetName(), "Laser Shots*");
    runMessageLoop (150);
    EXPECT_EQ (box->getText(), "Laser Shots*");
}

TEST_F (PresetManagerTest, ChangesFromOtherThreadsAreMarkedByTheMessageThread)
{
    presets().setPresetBox (box);
    auto* cutoff = processor->parameters.getParameter ("cut");
    // Joins before it returns, so the change is complete when the next line runs. The value is
    // normalised, from 0 to 1.
    const auto changeOnAnotherThread = [cutoff] (float value)
    { std::thread ([cutoff, value] { cutoff->setValueNotifyingHost (value); }).join(); };

    // Early changes stay unmarked.
    presets().loadPreset ("Laser Shots", false);
    changeOnAnotherThread (0.2f);
    // Long enough for timer ticks to pass: the early change must stay unmarked even then, so what
    // counts is when the change came, not when the timer notices it.
    runMessageLoop (250);
    EXPECT_EQ (presets().getPresetName(), "Laser Shots");

    // A late one is marked on the next timer tick, not on the changing thread.
    changeOnAnotherThread (0.3f);
    EXPECT_EQ (presets().getPresetName(), "Laser Shots");
    runMessageLoop (150);
    EXPECT_EQ (presets().getPresetName(), "Laser Shots*");
    EXPECT_EQ (box->getText(), "Laser Shots*");

    // Saving the state right after such a change already carries the mark.
    presets().loadPreset ("Init", false);
    runMessageLoop (250);
    changeOnAnotherThread (0.4f);
    juce::MemoryBlock blob;
    // No message loop has run since the change, so the save itself has to turn the pending change
    // into a mark.
    processor->getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int)blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Preset"), "Init*");
}

TEST_F (PresetManagerTest, DeletingAsksFirstAndDeletesTheFileOnlyWhenConfirmed)
{
    const auto mine = folders.userPresetFolder().getChildFile ("Mine.tvrn2preset");
    const auto nested = folders.userPresetFolder().getChildFile ("A/Nested.tvrn2preset");
    writeUserPreset (mine, 500);
    writeUserPreset (nested, 600);
    presets().setPresetBox (box);

    // Stands in for the editor's panel: records the question and keeps the answer for later.
    struct Question
    {
        juce::String title, message, yesText, noText;
        std::function<void()> onYes;
    };
    std::vector<Question> asked;
    // Keeps onYes without calling it, so a question can be answered later or, like the first one,
    // not at all.
    const auto ask = [&asked] (const juce::String& title, const juce::String& message, const juce::String& yes,
                               const juce::String& no, std::function<void()> onYes)
    { asked.push_back ({title, message, yes, no, std::move (onYes)}); };

    // A factory preset has no file: nothing is asked.
    presets().loadPreset ("Init", false);
    presets().deletePreset (ask);
    EXPECT_TRUE (asked.empty());

    presets().loadPreset ("Mine", true);
    presets().deletePreset (ask);
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Delete Preset");
    EXPECT_EQ (asked[0].message, "Are you sure you want to delete 'Mine'?");
    EXPECT_EQ (asked[0].yesText, "Delete");
    EXPECT_EQ (asked[0].noText, "Cancel");

    // Not answering yes (the panel was cancelled) leaves everything as it was.
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_EQ (presets().getPresetName(), "Mine");

    // The answer comes later; it deletes the file the question named even if another preset is current.
    presets().deletePreset (ask);
    ASSERT_EQ (asked.size(), 2u);
    presets().loadPreset ("Laser Shots", false);
    // Mine is deleted although Laser Shots is current by now, so the callback has to remember its
    // file. The name becomes *deleted* all the same.
    asked[1].onYes();
    EXPECT_FALSE (mine.existsAsFile());
    EXPECT_EQ (presets().getPresetName(), "*deleted*");
    for (const auto& entry : entriesOf (*box))
        EXPECT_NE (entry.path, "User/Mine");

    // An entry from a sub-folder deletes its own file.
    box->setText ("Nested", juce::dontSendNotification);
    presets().loadPresetFromComboBox();
    EXPECT_FLOAT_EQ (plainValue (*processor, "cut"), 600.0f);
    presets().deletePreset (ask);
    ASSERT_EQ (asked.size(), 3u);
    asked[2].onYes();
    EXPECT_FALSE (nested.existsAsFile());
}

TEST_F (PresetManagerTest, SavingWritesTheChosenFileAndMakesItCurrent)
{
    presets().setPresetBox (box);
    presets().loadPreset ("Laser Shots", false);
    runMessageLoop (250);
    setPlainValue (*processor, "cut", 321.0f);
    ASSERT_EQ (presets().getPresetName(), "Laser Shots*");

    // A cancelled dialog changes nothing.
    presets().saveChosenFile ({});
    EXPECT_EQ (presets().getPresetName(), "Laser Shots*");

    const auto file = folders.userPresetFolder().getChildFile ("New One.tvrn2preset");
    writeUserPreset (file, 999); // an earlier preset of that name is replaced
    presets().saveChosenFile (file);

    EXPECT_EQ (presets().getPresetName(), "New One");
    runMessageLoop (150);
    EXPECT_EQ (box->getText(), "New One");
    EXPECT_GT (box->getSelectedId(), 22);

    // A second processor has to find the values on disk: 321 and not the 999 of the replaced file.
    // sync was not touched after Laser Shots was loaded, so it shows that unedited parameters are
    // saved too.
    HalvexAudioProcessor other;
    other.presetManager->loadPreset ("New One", true);
    EXPECT_FLOAT_EQ (plainValue (other, "cut"), 321.0f);
    EXPECT_FLOAT_EQ (plainValue (other, "sync"), 7.0f);
}

TEST_F (PresetManagerTest, MissingOrForeignPresetsLoadNothingButTakeTheName)
{
    folders.userPresetFolder().createDirectory();
    folders.userPresetFolder().getChildFile ("Foreign.tvrn2preset").replaceWithText ("<PROPERTIES/>");
    // A name is never followed out of the user preset folder.
    writeUserPreset (folders.home().getChildFile ("outside.tvrn2preset"), 42);
    const auto before = allValues (*processor);

    // In turn: no such file, a file with a foreign root, a factory name in the wrong case, and a
    // path out of the folder. The user preset folder lies four levels below home, so the last one
    // does name the existing outside file; it must be refused, not merely missing.
    const std::vector<std::pair<juce::String, bool>> cases{
        {"Nope", true}, {"Foreign", true}, {"init", false}, {"../../../../outside", true}};
    for (const auto& [name, isUser] : cases)
    {
        presets().loadPreset (name, isUser);
        EXPECT_EQ (presets().getPresetName(), name);
        EXPECT_EQ (allValues (*processor), before) << name;
    }
}

TEST_F (PresetManagerTest, UserPresetNamedInitLoadsItsFileButStepsAsTheFactoryInit)
{
    writeUserPreset (folders.userPresetFolder().getChildFile ("Init.tvrn2preset"), 777);
    presets().setPresetBox (box);

    box->setSelectedId (23, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (*processor, "cut"), 777.0f);
    EXPECT_EQ (presets().getPresetName(), "Init");

    // The step goes by name, and Init is found first at the top of the menu, so the next entry is
    // number 2. Going by the selected ID of 23 would have stayed at the end of the list.
    presets().loadNextPreset();
    EXPECT_EQ (presets().getPresetName(), "2 Bar Riser +");
}

TEST_F (PresetManagerTest, SavingUnderATypedNameWritesAPresetFileThatIsListedAndSelected)
{
    presets().setPresetBox (box);
    RecordedQuestions recorded;

    struct Case
    {
        const char* typed;
        const char* fileName;
    };
    // "Init" is also a factory name: the box must still select the new user entry, not the factory one.
    const Case cases[] = {{"My Gate", "My Gate.tvrn2preset"},
                          {"My Gate 2.tvrn2preset", "My Gate 2.tvrn2preset"},
                          {"  Spaced Out  ", "Spaced Out.tvrn2preset"},
                          {"Loud.TVRN2PRESET", "Loud.tvrn2preset"},
                          {"Init", "Init.tvrn2preset"},
                          {"a.b", "a.b.tvrn2preset"}};
    float cutoff = 100.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        presets().loadPreset ("Laser Shots", false);
        setPlainValue (*processor, "cut", cutoff += 10.0f);

        presets().saveUnderName (c.typed, recorded.questions());
        const auto file = folders.userPresetFolder().getChildFile (c.fileName);
        ASSERT_TRUE (file.existsAsFile());
        const auto name = file.getFileNameWithoutExtension();
        EXPECT_EQ (presets().getPresetName(), name);
        EXPECT_EQ (box->getText(), name);
        EXPECT_GT (box->getSelectedId(), 22) << "the user entry is selected";

        bool listed = false;
        for (const auto& entry : entriesOf (*box))
            listed = listed || (entry.path == "User/" + name && entry.id == box->getSelectedId());
        EXPECT_TRUE (listed);

        HalvexAudioProcessor other;
        other.presetManager->loadPreset (name, true);
        EXPECT_FLOAT_EQ (plainValue (other, "cut"), cutoff);
    }
    EXPECT_TRUE (recorded.confirms.empty());
    EXPECT_TRUE (recorded.told.empty());
    EXPECT_EQ (filesUnder (folders.userPresetFolder()).size(), std::size (cases));
}

TEST_F (PresetManagerTest, SavingAsksForANameProposingTheCurrentOne)
{
    RecordedQuestions recorded;
    const std::pair<juce::String, juce::String> cases[] = {
        {"Laser Shots*", "Laser Shots"}, {"Mine", "Mine"}, {"*deleted*", ""}};
    for (const auto& [current, proposed] : cases)
    {
        presets().setPresetName (current);
        presets().savePreset (recorded.questions());
        ASSERT_FALSE (recorded.names.empty());
        EXPECT_EQ (recorded.names.back().title, "Save Preset");
        EXPECT_EQ (recorded.names.back().text, proposed) << current;
        EXPECT_EQ (recorded.names.back().confirmText, "Save");
    }

    // Confirming the name saves under it; not confirming leaves no file.
    recorded.names.back().onName ("Fresh");
    EXPECT_TRUE (folders.userPresetFolder().getChildFile ("Fresh.tvrn2preset").existsAsFile());
    EXPECT_EQ (presets().getPresetName(), "Fresh");
    EXPECT_EQ (
        filesUnder (folders.home()).count ("Documents/Varkel Audio/Tovrin 2/User Presets/Fresh.tvrn2preset"),
        1u);
}

TEST_F (PresetManagerTest, SavingRefusesNamesThatCannotBeFileNamesAndAsksAgain)
{
    presets().setPresetBox (box);
    presets().loadPreset ("Laser Shots", false);
    folders.userPresetFolder().createDirectory();
    const auto before = filesUnder (folders.home());

    const char* names[] = {
        "",    "   ",      ".",    "..",    "...",       ". .",        "../outside", "../../../escape",
        "a/b", "/tmp/abs", "a\\b", "Gate*", "tab\there", "line\nbreak"};
    for (const auto* typed : names)
    {
        SCOPED_TRACE (juce::String ("'") + typed + "'");
        RecordedQuestions recorded;
        presets().saveUnderName (typed, recorded.questions());

        EXPECT_EQ (filesUnder (folders.home()), before) << "nothing written anywhere";
        EXPECT_FALSE (presets().userPresetFileFor (typed).has_value());
        EXPECT_EQ (presets().getPresetName(), "Laser Shots");
        ASSERT_EQ (recorded.told.size(), 1u);
        EXPECT_EQ (recorded.told[0].title, "Save Preset");
        EXPECT_TRUE (recorded.confirms.empty());

        // Once the message is read, the name is asked for again with the same text to mend.
        ASSERT_TRUE (recorded.names.empty());
        recorded.told[0].afterwards();
        ASSERT_EQ (recorded.names.size(), 1u);
        EXPECT_EQ (recorded.names[0].text, typed);
        recorded.names[0].onName ("Mended");
        EXPECT_EQ (presets().getPresetName(), "Mended");
        folders.userPresetFolder().getChildFile ("Mended.tvrn2preset").deleteFile();
        presets().loadPreset ("Laser Shots", false);
    }

    // An empty name asks for one; the others say what a name must not be.
    RecordedQuestions recorded;
    presets().saveUnderName ("", recorded.questions());
    presets().saveUnderName ("a/b", recorded.questions());
    EXPECT_EQ (recorded.told[0].message, "Please type a name for the preset.");
    EXPECT_TRUE (recorded.told[1].message.startsWith ("'a/b' cannot be a preset name"))
        << recorded.told[1].message;
}

TEST_F (PresetManagerTest, SavingOverATakenNameAsksBeforeReplacingIt)
{
    const auto mine = folders.userPresetFolder().getChildFile ("Mine.tvrn2preset");
    writeUserPreset (mine, 500);
    presets().setPresetBox (box);
    presets().loadPreset ("Laser Shots", false);
    setPlainValue (*processor, "cut", 321.0f);

    RecordedQuestions recorded;
    presets().saveUnderName ("Mine.tvrn2preset", recorded.questions());
    ASSERT_EQ (recorded.confirms.size(), 1u);
    EXPECT_EQ (recorded.confirms[0].title, "Replace Preset");
    EXPECT_EQ (recorded.confirms[0].message,
               "A preset named 'Mine' already exists. Do you want to replace it?");
    EXPECT_EQ (recorded.confirms[0].yesText, "Replace");
    EXPECT_EQ (recorded.confirms[0].noText, "Cancel");

    // Until the answer is yes the old preset stays, and the name too.
    const auto load = [] (const juce::File& file)
    {
        HalvexAudioProcessor other;
        other.presetManager->loadPresetFile (file);
        return plainValue (other, "cut");
    };
    EXPECT_FLOAT_EQ (load (mine), 500.0f);
    EXPECT_EQ (presets().getPresetName(), "Laser Shots");

    recorded.confirms[0].onYes();
    EXPECT_FLOAT_EQ (load (mine), 321.0f);
    EXPECT_EQ (presets().getPresetName(), "Mine");
    EXPECT_EQ (box->getText(), "Mine");
    EXPECT_TRUE (recorded.told.empty());

    // A folder of that name cannot be replaced by a preset: asking would only lead to a failed write.
    folders.userPresetFolder().getChildFile ("Folder.tvrn2preset").createDirectory();
    presets().saveUnderName ("Folder", recorded.questions());
    EXPECT_EQ (recorded.confirms.size(), 1u);
    ASSERT_EQ (recorded.told.size(), 1u);
    EXPECT_TRUE (recorded.told[0].message.startsWith ("The preset could not be written"))
        << recorded.told[0].message;
}

TEST_F (PresetManagerTest, AFailedSaveSaysSoAndKeepsTheCurrentName)
{
    presets().setPresetBox (box);
    presets().loadPreset ("Laser Shots", false);
    folders.userPresetFolder().createDirectory();
    const auto before = filesUnder (folders.home());

    // Longer than any file name may be: the write fails whoever runs the test.
    RecordedQuestions recorded;
    presets().saveUnderName (juce::String::repeatedString ("n", 300), recorded.questions());
    ASSERT_EQ (recorded.told.size(), 1u);
    EXPECT_TRUE (recorded.told[0].message.startsWith ("The preset could not be written"))
        << recorded.told[0].message;
    EXPECT_EQ (presets().getPresetName(), "Laser Shots");
    EXPECT_EQ (filesUnder (folders.home()), before);
}

TEST_F (PresetManagerTest, OnlyAPresetWithAFileCanBeDeleted)
{
    const auto mine = folders.userPresetFolder().getChildFile ("Mine.tvrn2preset");
    writeUserPreset (mine, 500);
    juce::TextButton bin;
    presets().setDeleteButton (&bin);
    EXPECT_FALSE (bin.isEnabled()) << "Init";

    RecordedQuestions recorded;
    const auto expectDeletable = [&] (bool deletable, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (presets().canDeleteCurrentPreset(), deletable);
        runMessageLoop (150);
        EXPECT_EQ (bin.isEnabled(), deletable);
        const auto asked = recorded.confirms.size();
        presets().deletePreset (recorded.questions().askToConfirm);
        EXPECT_EQ (recorded.confirms.size(), asked + (deletable ? 1u : 0u));
    };

    presets().loadPreset ("Laser Shots", false);
    expectDeletable (false, "a factory preset");
    presets().loadPreset ("Mine", true);
    expectDeletable (true, "a user preset");
    // Changed since it was loaded, it is still the preset of that file.
    runMessageLoop (250);
    setPlainValue (*processor, "cut", 1234.0f);
    ASSERT_EQ (presets().getPresetName(), "Mine*");
    expectDeletable (true, "a changed user preset");
    EXPECT_EQ (recorded.confirms.back().message, "Are you sure you want to delete 'Mine'?");
    presets().loadPreset ("Laser Shots", false);
    runMessageLoop (250);
    setPlainValue (*processor, "cut", 1234.0f);
    ASSERT_EQ (presets().getPresetName(), "Laser Shots*");
    expectDeletable (false, "a changed factory preset");

    // Deleting it from outside shows too.
    presets().loadPreset ("Mine", true);
    runMessageLoop (150);
    ASSERT_TRUE (bin.isEnabled());
    mine.deleteFile();
    expectDeletable (false, "a user preset whose file is gone");
}
