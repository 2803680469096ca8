#include "state/PresetFile.h"
#include "state/FactoryPresets.h"
#include "state/ProcessorFixture.h"

namespace
{
// Pastes root and children in unescaped and uses root for both tags, so the result is well-formed
// only if the caller's children are.
juce::String presetText (const juce::String& root, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + children + "</" + root + ">";
}

// Looks at direct children of the state tree only. An ID with no child gives an invalid tree,
// whose properties read as 0 or as empty text, so a missing child fails the comparison instead of
// crashing.
juce::ValueTree childWithId (HalvexAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.state.getChildWithProperty ("id", id);
}
} // namespace

TEST_F (UserFoldersTest, PresetIsAppliedOnlyWhenItsRootTagIsTheTreeTypeInAnyCase)
{
    struct Case
    {
        juce::String text;
        bool applied;
    };
    // The two accepted texts differ in the case of the root alone. The refused ones are a
    // well-formed foreign root, a root that is never closed, empty text and text that is not XML.
    const Case cases[] = {
        {presetText ("Tovrin2", "<PARAM id=\"cut\" value=\"500.0\"/>"), true},
        {presetText ("TOVRIN2", "<PARAM id=\"cut\" value=\"500.0\"/>"), true},
        {presetText ("PROPERTIES", "<PARAM id=\"cut\" value=\"500.0\"/>"), false},
        {"<Tovrin2><PARAM id=\"cut\" value=\"500.0\"/>", false},
        {"", false},
        {"cut=500", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        HalvexAudioProcessor processor;
        const auto before = allValues (processor);

        EXPECT_EQ (PresetFile::applyText (processor.parameters, c.text), c.applied);

        if (c.applied)
        {
            EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 500.0f);
            // TOVRIN2 in the text must not rename the tree, because a later save takes its tag
            // from there.
            EXPECT_EQ (processor.parameters.state.getType().toString(), "Tovrin2");
        }
        else
        {
            EXPECT_EQ (allValues (processor), before);
        }
    }
}

TEST_F (UserFoldersTest, SingleChildPresetChangesOnlyThatParameter)
{
    HalvexAudioProcessor processor;
    setPlainValue (processor, "res", 55.0f);
    setPlainValue (processor, "3nodeY", 0.25f);
    auto before = allValues (processor);

    ASSERT_TRUE (PresetFile::applyText (processor.parameters,
                                        presetText ("Tovrin2", "<PARAM id=\"cut\" value=\"500\"/>"
                                                               "<PARAM id=\"someOtherId\" value=\"7\"/>")));

    EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 500.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "res"), 55.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "3nodeY"), 0.25f);
    const auto cutIndex = processor.parameters.getParameter ("cut")->getParameterIndex();
    before[(size_t)cutIndex] = processor.parameters.getParameter ("cut")->getValue();
    EXPECT_EQ (allValues (processor), before);

    // Every parameter has a child again, and the unknown one is kept to be written with the next save.
    EXPECT_EQ (processor.parameters.state.getNumChildren(), 818 + 6 + 1);
    EXPECT_FLOAT_EQ ((float)childWithId (processor, "res").getProperty ("value"), 55.0f);
    EXPECT_EQ (childWithId (processor, "someOtherId").getProperty ("value").toString(), "7");

    const auto file = folders.home().getChildFile ("kept.tvrn2preset");
    ASSERT_TRUE (PresetFile::write (processor.parameters, file));
    EXPECT_TRUE (file.loadFileAsString().contains ("<PARAM id=\"someOtherId\" value=\"7\"/>"));
}

TEST_F (UserFoldersTest, ValuelessChildrenTakeDefaultsAndNonNumbersAreRefused)
{
    HalvexAudioProcessor processor;
    // Moved off 100 so that the reset to the default shows.
    setPlainValue (processor, "mix", 30.0f);
    setPlainValue (processor, "cut", 800.0f);
    setPlainValue (processor, "amp", 20.0f);

    // "Init" stores "mix" without a value: loading it brings back the default of 100.
    ASSERT_TRUE (PresetFile::applyText (processor.parameters, FactoryPresets::findText ("Init")));
    EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 100.0f);

    // A value that reads as NaN or infinity must not reach a parameter: it counts as absent.
    ASSERT_TRUE (PresetFile::applyText (processor.parameters,
                                        presetText ("Tovrin2", "<PARAM id=\"mix\" value=\"60.0\"/>"
                                                               "<PARAM id=\"cut\" value=\"nan\"/>"
                                                               "<PARAM id=\"amp\" value=\"-inf\"/>")));
    EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 60.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 15000.0f);
    // amp is 0 after Init, so 100 here is the default put in place of -inf, not a value left
    // alone.
    EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 100.0f);
}

TEST_F (UserFoldersTest, PresetSavedAfterInitKeepsForeignChildrenAndValuelessMixMod)
{
    HalvexAudioProcessor processor;
    processor.presetManager->loadPreset ("Init", false);

    const auto file = folders.home().getChildFile ("after init.tvrn2preset");
    ASSERT_TRUE (PresetFile::write (processor.parameters, file));
    const auto text = file.loadFileAsString();

    for (const char* id : {"barOff", "beatOff", "qoffset", "sqoffset"})
        EXPECT_TRUE (text.contains ("<PARAM id=\"" + juce::String (id) + "\" value=\"0.0\"/>")) << id;
    // Init holds mixMod without a value, and the save keeps it that way until the parameter is
    // changed.
    EXPECT_TRUE (text.contains ("<PARAM id=\"mixMod\"/>"));

    setPlainValue (processor, "mixMod", -40.0f);
    ASSERT_TRUE (PresetFile::write (processor.parameters, file));
    EXPECT_TRUE (file.loadFileAsString().contains ("<PARAM id=\"mixMod\" value=\"-40.0\"/>"));
}

TEST_F (UserFoldersTest, FailedWriteLeavesNoFileBehind)
{
    HalvexAudioProcessor processor;
    const auto missingFolder = folders.home().getChildFile ("no such folder");
    EXPECT_FALSE (PresetFile::write (processor.parameters, missingFolder.getChildFile ("x.tvrn2preset")));
    EXPECT_FALSE (missingFolder.exists());

    // A folder in the way is not replaced, and no temporary file is left next to it.
    const auto folder = folders.home().getChildFile ("taken.tvrn2preset");
    // create() also makes the folder above the file, so the preset's own path is now a non-empty
    // folder.
    ASSERT_TRUE (folder.getChildFile ("inside").create());
    EXPECT_FALSE (PresetFile::write (processor.parameters, folder));
    EXPECT_TRUE (folder.isDirectory());
    // Counts files directly in home: the preset path is a folder and "inside" lies one level
    // deeper, so neither counts, but a leftover temporary file would.
    EXPECT_EQ (folders.home().getNumberOfChildFiles (juce::File::findFiles), 0);

    // Unreadable input applies nothing.
    EXPECT_FALSE (
        PresetFile::applyFile (processor.parameters, folders.home().getChildFile ("absent.tvrn2preset")));
    EXPECT_FALSE (PresetFile::applyFile (processor.parameters, folder));
}
