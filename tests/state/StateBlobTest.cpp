#include "state/ProcessorFixture.h"
#include "support/FactoryPresetNames.h"

#include <cstring>
#include <functional>
#include <optional>

namespace
{
constexpr juce::uint32 magic = 0x21324356;

// Shifts instead of copying the integer, so the order is the same on any machine: 0x21324356 goes
// out as 56 43 32 21.
void appendLittleEndian (juce::MemoryBlock& block, juce::uint32 value)
{
    const unsigned char bytes[] = {(unsigned char)(value & 0xff), (unsigned char)((value >> 8) & 0xff),
                                   (unsigned char)((value >> 16) & 0xff), (unsigned char)(value >> 24)};
    block.append (bytes, 4);
}

// A blob wrapped by hand: magic, length field (the text length unless given), text, zero byte.
juce::MemoryBlock wrap (const std::string& text, std::optional<juce::uint32> lengthField = {},
                        juce::uint32 magicNumber = magic)
{
    juce::MemoryBlock block;
    appendLittleEndian (block, magicNumber);
    // A given length field is written as it is, even when it does not match the text; that is how
    // the tests build a lying header.
    appendLittleEndian (block, lengthField.value_or ((juce::uint32)text.size()));
    block.append (text.data(), text.size());
    // An empty literal still holds its terminator, so this adds one zero byte.
    block.append ("", 1);
    return block;
}

// The caller must leave four bytes from offset on. Unsigned bytes are widened before the shift, so
// a byte of 0x80 or more cannot spill a sign into the result.
juce::uint32 readLittleEndian (const juce::MemoryBlock& block, size_t offset)
{
    const auto* bytes = static_cast<const unsigned char*> (block.getData()) + offset;
    return (juce::uint32)bytes[0] | ((juce::uint32)bytes[1] << 8) | ((juce::uint32)bytes[2] << 16) |
           ((juce::uint32)bytes[3] << 24);
}

void restore (HalvexAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int)block.getSize());
}

// Ends in a space and not a line break, because the saved text is a single line.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST_F (UserFoldersTest, StateRoundTripRestoresParametersNameIdentifierAndGrid)
{
    HalvexAudioProcessor source;
    setPlainValue (source, "cut", 500.0f);
    setPlainValue (source, "5nodeX", 0.3f);
    setPlainValue (source, "mode", 3.0f);
    source.gridX = 8;
    source.gridY = 12;
    source.presetManager->setPresetName ("Laser Shots*");

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    HalvexAudioProcessor restored;
    // Something to undo, which a restore must clear.
    restored.undoManager.beginNewTransaction();
    restored.parameters.state.setProperty ("scratch", 1, &restored.undoManager);
    ASSERT_TRUE (restored.undoManager.canUndo());

    restore (restored, blob);

    // Compares without a tolerance, so the saved text must carry enough digits to give back the
    // very same float for every parameter.
    EXPECT_EQ (allValues (restored), allValues (source));
    EXPECT_FLOAT_EQ (plainValue (restored, "cut"), 500.0f);
    EXPECT_EQ (restored.presetManager->getPresetName(), "Laser Shots*");
    EXPECT_EQ (restored.midiId, source.midiId);
    EXPECT_EQ (restored.gridX, 8);
    EXPECT_EQ (restored.gridY, 12);
    EXPECT_FALSE (restored.firstLoad); // edited before its first prepare: no longer fresh
    EXPECT_FALSE (restored.undoManager.canUndo());
}

TEST_F (UserFoldersTest, StateBlobIsMagicLengthSingleLineXmlWithFiveAttributesAndZero)
{
    HalvexAudioProcessor processor;
    processor.gridX = 4;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    const auto size = blob.getSize();
    ASSERT_GT (size, 9u);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    EXPECT_EQ (readLittleEndian (blob, 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes) + 8, size - 9);
    EXPECT_EQ (text.rfind (declaration + "<Tovrin2 ", 0), 0u);
    EXPECT_EQ (text.substr (text.size() - 10), "</Tovrin2>");
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);

    const auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    const char* expectedAttributes[] = {"Preset", "MIDIID", "FirstLoad", "GridX", "GridY"};
    ASSERT_EQ (xml->getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (xml->getAttributeName (i), expectedAttributes[i]);

    EXPECT_EQ (xml->getStringAttribute ("Preset"), "Init");
    EXPECT_EQ (xml->getStringAttribute ("FirstLoad"), "1");
    EXPECT_EQ (xml->getStringAttribute ("GridX"), "4");
    EXPECT_EQ (xml->getStringAttribute ("GridY"), "16");

    const auto id = xml->getStringAttribute ("MIDIID");
    ASSERT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    const auto* raw = processor.midiId.getRawData();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (id.substring (2 * i, 2 * i + 2).getHexValue32(), raw[i]);

    EXPECT_EQ (xml->getNumChildElements(), 818 + 6); // the first release's, then audio triggering's
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("PARAM"));
}

TEST_F (UserFoldersTest, RejectedBlobsChangeNothing)
{
    // Name, grid, MIDIID and cut all differ from the state set up below, so a restore that takes
    // even one of them shows in the snapshot. The blobs must fail through their wrapping or broken
    // XML, not for lack of content.
    const std::string valid =
        declaration + "<Tovrin2 Preset=\"Other\" FirstLoad=\"0\" GridX=\"3\" GridY=\"3\" MIDIID=\"ff\">"
                      "<PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    const auto validBlob = wrap (valid);

    std::vector<Case> cases;
    cases.push_back ({"empty", {}});
    cases.push_back ({"eight bytes", juce::MemoryBlock (validBlob.getData(), 8)});
    cases.push_back ({"wrong magic", wrap (valid, {}, 0x21324357)});
    cases.push_back ({"zero length", wrap (valid, 0u)});
    cases.push_back ({"not XML", wrap ("this is not xml")});
    cases.push_back ({"unclosed root", wrap (valid.substr (0, valid.size() - 10))});
    // Loses the zero byte and the last 19 characters of the text while the header still gives the
    // full length, so the root is never closed.
    cases.push_back ({"cut short, length field beyond the data",
                      juce::MemoryBlock (validBlob.getData(), validBlob.getSize() - 20)});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HalvexAudioProcessor processor;
        setPlainValue (processor, "cut", 1234.0f);
        processor.gridX = 9;
        processor.presetManager->setPresetName ("Mine");
        // Taken after the edits, so it holds values no fresh processor has; a reset to defaults
        // would fail as well as a restore.
        const StateSnapshot before (processor);

        restore (processor, c.blob);

        EXPECT_TRUE (StateSnapshot (processor) == before);
    }
}

TEST_F (UserFoldersTest, LengthFieldBeyondTheDataStillRestoresCompleteText)
{
    HalvexAudioProcessor processor;
    // The header asks for 100000 bytes, far more than there are. Unlike the cut-off blob above,
    // the text itself is complete, so the restore goes ahead with what is there.
    restore (processor,
             wrap (declaration + "<Tovrin2 Preset=\"Far\"><PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>",
                   100000u));

    EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 500.0f);
    EXPECT_EQ (processor.presetManager->getPresetName(), "Far");
}

TEST_F (UserFoldersTest, ForeignRootTagTakesAttributesButNotParameters)
{
    HalvexAudioProcessor processor;
    const auto valuesBefore = allValues (processor);

    restore (processor,
             wrap ("<OtherPlugin Preset=\"Theirs\" FirstLoad=\"1\" GridX=\"4\" GridY=\"5\" "
                   "MIDIID=\"000102030405060708090a0b0c0d0e0f\"><PARAM id=\"cut\" value=\"500.0\"/>"
                   "</OtherPlugin>"));

    EXPECT_EQ (allValues (processor), valuesBefore);
    EXPECT_EQ (processor.presetManager->getPresetName(), "Theirs");
    EXPECT_TRUE (processor.firstLoad);
    EXPECT_EQ (processor.gridX, 4);
    EXPECT_EQ (processor.gridY, 5);
    // The hex text counts from 00 to 0f, so byte i has the value i, and a swapped or shifted byte
    // would show.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (processor.midiId.getRawData()[i], i);
}

TEST_F (UserFoldersTest, RootTagIsComparedIgnoringCaseAndSavedAsTheTreeType)
{
    HalvexAudioProcessor processor;
    restore (processor, wrap ("<tovrin2 Preset=\"x\"><PARAM id=\"cut\" value=\"500.0\"/></tovrin2>"));
    EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 500.0f);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const std::string text (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
    EXPECT_EQ (text.rfind (declaration + "<Tovrin2 ", 0), 0u);
}

TEST_F (UserFoldersTest, AttributeEdgeCases)
{
    struct Case
    {
        const char* attributes;
        juce::String presetName;
        int gridX, gridY;
        bool firstLoad;
        std::array<juce::uint8, 16> midiId; // all zero: unchanged (checked separately)
        bool midiIdChanged;
    };

    // A fresh processor has a 16 by 16 grid and firstLoad set, so a row that expects false without
    // naming FirstLoad shows that a missing one reads as false. GridX of "x" is present but no
    // number: it gives 0, and GridY is then used. Rows without Preset expect an empty name.
    const Case cases[] = {
        // One hex pair is one byte; the other fifteen are zero.
        {"Preset=\"P\" MIDIID=\"ab\"", "P", 16, 16, false, {0xab}, true},
        // Separators and case do not matter; an unpaired last digit is dropped.
        {"Preset=\"P\" MIDIID=\"AB-cd:0\"", "P", 16, 16, false, {0xab, 0xcd}, true},
        // GridX alone sets GridY to 0.
        {"Preset=\"P\" GridX=\"8\"", "P", 8, 0, false, {}, false},
        // GridY without GridX is ignored, and an empty GridX counts as absent.
        {"Preset=\"P\" GridY=\"8\"", "P", 16, 16, false, {}, false},
        {"Preset=\"P\" GridX=\"\" GridY=\"8\"", "P", 16, 16, false, {}, false},
        {"GridX=\"x\" GridY=\"7\"", "", 0, 7, false, {}, false},
        {"FirstLoad=\"true\"", "", 16, 16, true, {}, false},
        {"FirstLoad=\" Yes\"", "", 16, 16, true, {}, false},
        {"FirstLoad=\"0\" MIDIID=\"\"", "", 16, 16, false, {}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        HalvexAudioProcessor processor;
        const auto originalId = processor.midiId;

        // The row's attributes go straight into a root without children, so no parameter is
        // involved.
        restore (processor, wrap (std::string ("<Tovrin2 ") + c.attributes + "/>"));

        EXPECT_EQ (processor.presetManager->getPresetName(), c.presetName);
        EXPECT_EQ (processor.gridX, c.gridX);
        EXPECT_EQ (processor.gridY, c.gridY);
        EXPECT_EQ (processor.firstLoad, c.firstLoad);
        if (c.midiIdChanged)
        {
            // Compares all 16 bytes, so the ones the row leaves out have to be zero: "ab" gives
            // 0xab and fifteen zeros.
            EXPECT_EQ (std::memcmp (processor.midiId.getRawData(), c.midiId.data(), 16), 0);
        }
        else
        {
            EXPECT_EQ (processor.midiId, originalId);
        }
    }
}

// An attribute given twice (as a damaged or hand-edited project can hold): the first is what is restored,
// and the state saved afterwards restores to the same again.
TEST_F (UserFoldersTest, AttributeGivenTwiceRestoresAndSavesTheFirst)
{
    HalvexAudioProcessor processor;
    restore (processor,
             wrap (declaration + "<Tovrin2 Preset=\"First\" Preset=\"Second\" GridX=\"8\" GridY=\"4\">"
                                 "<PARAM id=\"cut\" value=\"500\" value=\"2000\"/>"
                                 "<PARAM id=\"22cType\" value=\"0.2\" value=\"1.0\"/></Tovrin2>"));
    EXPECT_EQ (processor.presetManager->getPresetName(), "First");
    EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 500.0f);
    // The first value, 0.2, comes back as 0.0; the second would have been 1.0, so the two cannot
    // be confused.
    EXPECT_FLOAT_EQ (plainValue (processor, "22cType"), 0.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    HalvexAudioProcessor again;
    restore (again, saved);
    EXPECT_EQ (again.presetManager->getPresetName(), "First");
    for (auto* parameter : processor.getParameters())
    {
        // The cast to a reference throws if a parameter is not a ranged one, so none is skipped in
        // silence.
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        EXPECT_EQ (plainValue (again, id), plainValue (processor, id)) << id;
    }
}

TEST_F (UserFoldersTest, HostSeesTheTwentyTwoFactoryPrograms)
{
    HalvexAudioProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 22);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (processor.getProgramName (i), expectedFactoryPresetNames[i]);
    // One past the end and below zero both give an empty name instead of reading outside the list.
    EXPECT_EQ (processor.getProgramName (22), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.presetManager->getPresetName(), "Dotted Francis");
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_FLOAT_EQ (plainValue (processor, "sync"), 12.0f);

    // A change after the load marks the name, which no program carries.
    juce::Thread::sleep (250);
    setPlainValue (processor, "cut", 300.0f);
    // The marked name matches no program, and 0 is the answer for that, so 0 does not prove that
    // Init is current.
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    const auto valuesBefore = allValues (processor);
    // Out of range: the name becomes empty but no value moves.
    processor.setCurrentProgram (22);
    EXPECT_EQ (processor.presetManager->getPresetName(), "");
    EXPECT_EQ (allValues (processor), valuesBefore);
}

TEST_F (UserFoldersTest, FirstPrepareLoadsInitOnlyForAFreshInstance)
{
    {
        HalvexAudioProcessor processor;
        // amp tells the two states apart: 100 is its default, 0 is what Init sets.
        EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 100.0f);
        processor.prepareToPlay (48000.0, 256);
        EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 0.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, "ampMod"), 100.0f);
        EXPECT_FALSE (processor.firstLoad);

        setPlainValue (processor, "amp", 40.0f);
        // Only the first prepare may load Init; a new block size must not bring it back over the
        // edit.
        processor.prepareToPlay (48000.0, 512);
        EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 40.0f);
    }

    // A project saved after the first prepare keeps its values through the next first prepare.
    juce::MemoryBlock prepared, unprepared;
    {
        HalvexAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        setPlainValue (processor, "amp", 40.0f);
        processor.getStateInformation (prepared);
    }
    {
        HalvexAudioProcessor processor;
        // FirstLoad was already cleared when this state was saved, so this prepare, though the
        // first for its processor, leaves amp at 40.
        restore (processor, prepared);
        processor.prepareToPlay (48000.0, 256);
        EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 40.0f);
    }

    // One edited before its first prepare is no longer fresh: it says so in its state, and keeps its values
    // through the first prepare of the instance it is restored into.
    {
        HalvexAudioProcessor processor;
        setPlainValue (processor, "amp", 40.0f);
        EXPECT_FALSE (processor.firstLoad);
        processor.getStateInformation (unprepared);
    }
    {
        const auto xml =
            juce::AudioProcessor::getXmlFromBinary (unprepared.getData(), (int)unprepared.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("FirstLoad"), "0");

        HalvexAudioProcessor processor;
        restore (processor, unprepared);
        processor.prepareToPlay (48000.0, 256);
        EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 40.0f);
    }
}

TEST_F (UserFoldersTest, OnlyAnUntouchedStateGetsInitAtTheFirstPrepare)
{
    const auto untouched = [] (HalvexAudioProcessor&) {};
    const auto presetLoaded = [] (HalvexAudioProcessor& p)
    { p.presetManager->loadPreset ("Laser Shots", false); };
    // Ends with the values of a fresh instance, so the values alone cannot tell it from an
    // untouched one; the edit itself has to be remembered.
    const auto movedAndBack = [] (HalvexAudioProcessor& p)
    {
        setPlainValue (p, "mix", 49.0f);
        setPlainValue (p, "mix", 100.0f);
    };

    struct Case
    {
        const char* what;
        std::function<void (HalvexAudioProcessor&)> edit;
        bool getsInit;
    };
    const Case cases[] = {
        {"untouched", untouched, true},
        {"preset loaded", presetLoaded, false},
        {"moved and back", movedAndBack, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock blob;
        juce::String nameBefore;
        std::vector<float> valuesBefore;
        {
            HalvexAudioProcessor processor;
            c.edit (processor);
            // The expectation comes from the edited processor itself, before the save, so the rows
            // that keep their state check a full round trip.
            nameBefore = processor.presetManager->getPresetName();
            valuesBefore = allValues (processor);
            processor.getStateInformation (blob);
        }

        HalvexAudioProcessor processor;
        restore (processor, blob);
        processor.prepareToPlay (48000.0, 256);
        if (c.getsInit)
        {
            EXPECT_FLOAT_EQ (plainValue (processor, "amp"), 0.0f);
            EXPECT_EQ (processor.presetManager->getPresetName(), "Init");
        }
        else
        {
            EXPECT_EQ (allValues (processor), valuesBefore);
            EXPECT_EQ (processor.presetManager->getPresetName(), nameBefore);
        }
    }

    // A state an earlier build saved before the first prepare says FirstLoad = 1 even when it holds edits;
    // they are kept. One that says so and holds the defaults under "Init" still gets "Init".
    for (const auto& [attributes, getsInit] :
         {std::pair{"Preset=\"Init\" FirstLoad=\"1\"><PARAM id=\"mix\" value=\"49.0\"/>", false},
          std::pair{"Preset=\"Init\" FirstLoad=\"1\"><PARAM id=\"mix\" value=\"100.0\"/>", true}})
    {
        SCOPED_TRACE (attributes);
        HalvexAudioProcessor processor;
        // The row closes the opening tag itself and brings its child along; only the closing tag
        // is added here.
        restore (processor, wrap (std::string ("<Tovrin2 ") + attributes + "</Tovrin2>"));
        processor.prepareToPlay (48000.0, 256);
        EXPECT_FLOAT_EQ (plainValue (processor, "mix"), getsInit ? 100.0f : 49.0f);
        // mix alone cannot decide the second row, where it is 100 with or without Init. amp can: 0
        // after Init, its default of 100 otherwise.
        EXPECT_FLOAT_EQ (plainValue (processor, "amp"), getsInit ? 0.0f : 100.0f);
    }
}

// Text that is not UTF-8, such as a name typed in another encoding or a blob cut off inside a character, is
// read as Windows-1252, the way the framework reads such a text file: it restores, and nothing is read past
// the end of the text.
TEST_F (UserFoldersTest, TextThatIsNotUtf8IsReadAsWindows1252)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* expectedNameInUtf8;
    };
    // In turn: 0xe9 followed by a quote is no valid UTF-8 sequence and reads as one letter; 0x80
    // alone becomes the euro sign; the two bytes c0 80 become two characters and no zero that
    // would end the name early; and a final f4 announces three more bytes where just the
    // terminator follows.
    const Case cases[] = {
        {"e acute in Latin-1", "<Tovrin2 Preset=\"Caf\xe9\"><PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>",
         "Caf\xc3\xa9"},
        {"euro sign in Windows-1252",
         "<Tovrin2 Preset=\"\x80 5\"><PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>", "\xe2\x82\xac 5"},
        {"zero written in two bytes",
         "<Tovrin2 Preset=\"A\xc0\x80Z\"><PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>",
         "A\xc3\x80\xe2\x82\xac"
         "Z"},
        {"cut off after the first byte of a four-byte character",
         "<Tovrin2 Preset=\"End\"><PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>\xf4", "End"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HalvexAudioProcessor processor;
        restore (processor, wrap (c.text));

        // The expected bytes are UTF-8, and juce::String would take a plain char pointer as ASCII,
        // so the encoding is named.
        EXPECT_EQ (processor.presetManager->getPresetName(),
                   juce::String (juce::CharPointer_UTF8 (c.expectedNameInUtf8)));
        EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 500.0f);
    }
}

namespace
{
// Counts what the processor tells its host, the way a format wrapper listens.
struct HostReports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int changes = 0;
};

std::unique_ptr<HalvexAudioProcessor> makeAsVst3()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<HalvexAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

// A VST3 host hears late of changes made outside the message thread, with the values they had then; a
// fresh instance therefore holds "Init" from the start, and its first prepare reports nothing that could
// overwrite what the host set meanwhile.
TEST_F (UserFoldersTest, Vst3InstanceHoldsInitFromTheStartAndItsFirstPrepareReportsNothing)
{
    auto processor = makeAsVst3();
    EXPECT_FLOAT_EQ (plainValue (*processor, "amp"), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (*processor, "smooth"), 5.0f);
    EXPECT_EQ (processor->presetManager->getPresetName(), "Init");
    const auto initValues = allValues (*processor);

    HostReports reports;
    processor->addListener (&reports);
    setPlainValue (*processor, "smooth", 0.0f); // the host's value, set before the prepare reports anything
    const int hostsOwnChanges = reports.changes;
    processor->prepareToPlay (48000.0, 256);
    EXPECT_EQ (reports.changes, hostsOwnChanges);
    EXPECT_FLOAT_EQ (plainValue (*processor, "smooth"), 0.0f);
    processor->removeListener (&reports);

    // Its state holds Init's values, which a restore brings back whole, in any build.
    auto untouched = makeAsVst3();
    juce::MemoryBlock blob;
    untouched->getStateInformation (blob);
    HalvexAudioProcessor restored;
    restore (restored, blob);
    restored.prepareToPlay (48000.0, 256);
    EXPECT_EQ (allValues (restored), initValues);
    EXPECT_EQ (restored.presetManager->getPresetName(), "Init");

    // A state an earlier build saved before the first prepare (every parameter, FirstLoad = 1): untouched,
    // it still gets "Init" at the first prepare; with an edit, it keeps its values.
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE (edited ? "edited" : "untouched");
        juce::MemoryBlock earlier;
        {
            HalvexAudioProcessor saved;
            if (edited)
                setPlainValue (saved, "mix", 49.0f);
            saved.getStateInformation (earlier);
            auto xml = juce::AudioProcessor::getXmlFromBinary (earlier.getData(), (int)earlier.getSize());
            ASSERT_NE (xml, nullptr);
            xml->setAttribute ("FirstLoad", 1);
            juce::AudioProcessor::copyXmlToBinary (*xml, earlier);
        }

        auto vst3 = makeAsVst3();
        HalvexAudioProcessor plain;
        for (auto* processorToRestore : {vst3.get(), &plain})
        {
            restore (*processorToRestore, earlier);
            processorToRestore->prepareToPlay (48000.0, 256);
        }
        EXPECT_EQ (allValues (*vst3), allValues (plain));
        EXPECT_FLOAT_EQ (plainValue (*vst3, "amp"), edited ? 100.0f : 0.0f);
        EXPECT_FLOAT_EQ (plainValue (*vst3, "mix"), edited ? 49.0f : 100.0f);
    }
}
