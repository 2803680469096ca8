/*
 * Tests the XML form of an envelope: points written and read back, files, malformed input, and the
 * transfer to and from the processor's parameters. Parsing and reading return an optional. Where
 * points are expected, a missing result becomes an empty list, so that a refusal shows as a wrong
 * size in expectSameValues; where a refusal is expected, has_value is checked. ScratchFolder gives
 * the file cases a folder of their own, and GestureWatch listens to the processor while its points
 * are replaced.
 */
#include "graph/EnvelopeDocument.h"
#include "state/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// The size check has to come first and has to be an assertion: it leaves this helper before a
// shorter list is indexed past its end. It does not end the calling test, which goes on with its
// next check.
void expectSameValues (const std::vector<PointValues>& actual, const std::vector<PointValues>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("point " + std::to_string (i));
        // Exact: a document that moves a point by one float step is already a different envelope.
        EXPECT_EQ (actual[i].x, expected[i].x);
        EXPECT_EQ (actual[i].y, expected[i].y);
        EXPECT_EQ (actual[i].curve1X, expected[i].curve1X);
        EXPECT_EQ (actual[i].curve1Y, expected[i].curve1Y);
        EXPECT_EQ (actual[i].curve2X, expected[i].curve2X);
        EXPECT_EQ (actual[i].curve2Y, expected[i].curve2Y);
        EXPECT_EQ (actual[i].enabled, expected[i].enabled);
        EXPECT_EQ (actual[i].curveType, expected[i].curveType);
    }
}

// A fresh folder per test for the file cases.
struct ScratchFolder
{
    // The folder member is initialised before this body runs, so its path is already chosen here.
    ScratchFolder() { folder.createDirectory(); }
    // Runs as well when a failed assertion leaves the test early, so the folder does not outlive
    // the test.
    ~ScratchFolder() { folder.deleteRecursively(); }

    // The random Uuid keeps test runs at the same time out of each other's folders, which matters
    // because the whole folder is deleted at the end.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tovrin2-envelope-" + juce::Uuid().toString());
};

// Counts host gestures and flags any value that changes outside one, as a host would see them.
struct GestureWatch : juce::AudioProcessorListener
{
    // A change counts as outside when its own index has no open gesture at that moment. Begin 7,
    // change 7, end 7 adds nothing, while a further change of 7 adds one; an open gesture on
    // another parameter makes no difference.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (open.count (index) == 0)
            ++changesOutsideGestures;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        open.insert (index);
        ++begun;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        open.erase (index);
        ++ended;
    }
    // Pure virtual in the base class, so it has to be defined although nothing is counted here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> open;
    int begun = 0, ended = 0, changesOutsideGestures = 0;
};
} // namespace

TEST (EnvelopeDocument, WrittenDocumentReadsBackExactlyWithEnabledPointsFirst)
{
    // These values suffer when written with too few digits: one third has no exact binary or
    // decimal form, justBelowOne would round to 1, and tiny would vanish with a handful of
    // decimals.
    const auto third = 1.0f / 3.0f;
    const auto justBelowOne = std::nextafter (1.0f, 0.0f);
    const auto tiny = 1.0e-7f;
    const std::vector<PointValues> points{
        {0.0f, 0.1f, third, 0.2f, tiny, justBelowOne, true, 0},
        {0.25f, 0.7f, 0.3f, 0.9f, 0.35f, 0.05f, false, 2},
        {third, justBelowOne, 0.4f, 0.123456789f, 0.6f, 0.987654321f, true, 2},
        {0.8f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, true, 1},
    };
    const auto written = EnvelopeDocument::write (points);

    // The disabled point is written after the enabled ones, and the reader takes only those.
    expectSameValues (EnvelopeDocument::parse (written).value_or (std::vector<PointValues>{}),
                      {points[0], points[2], points[3]});
    // The enabled points 0, 2 and 3 are renumbered 0, 1 and 2, and the disabled point 1 becomes 3.
    // The document's point 1 therefore carries the one third, in enough digits to give back the
    // same float.
    EXPECT_TRUE (written.contains ("3enabled=\"0\"")) << written;
    EXPECT_TRUE (written.contains ("1nodeX=\"0.33333334\"")) << written;

    // No more than the graph holds.
    std::vector<PointValues> many (130, PointValues{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, true, 1});
    // The count is taken after writing and reading together, so it does not tell which of the two
    // drops the surplus 30 points.
    EXPECT_EQ (
        EnvelopeDocument::parse (EnvelopeDocument::write (many)).value_or (std::vector<PointValues>{}).size(),
        100u);
}

TEST (EnvelopeDocument, WritesFilesWholeOrNotAtAll)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("shape.xml");
    // Other content is in place beforehand, so text left over or appended to would spoil the
    // reading below.
    file.replaceWithText ("an older envelope");
    const std::vector<PointValues> points{{0.0f, 0.25f, 0.1f, 0.2f, 0.3f, 0.4f, true, 1},
                                          {0.5f, 0.75f, 0.6f, 0.7f, 0.8f, 0.9f, true, 2}};

    ASSERT_TRUE (EnvelopeDocument::writeToFile (points, file));
    expectSameValues (EnvelopeDocument::read (file).value_or (std::vector<PointValues>{}), points);
    expectSameValues (
        EnvelopeDocument::readPath (file.getFullPathName()).value_or (std::vector<PointValues>{}), points);
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1)
        << "no temporary file left behind";

    // One target lies in a folder that does not exist, the other is itself a folder. The recursive
    // count afterwards would also find a folder made on the way or a file left inside it.
    EXPECT_FALSE (EnvelopeDocument::writeToFile (points, scratch.folder.getChildFile ("missing/shape.xml")));
    EXPECT_FALSE (EnvelopeDocument::writeToFile (points, scratch.folder));
    EXPECT_EQ (scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
}

TEST (EnvelopeDocument, AbsentAttributesTakeDefaultsAndOnlyTheEnabledCountIsRead)
{
    // Two points are enabled (flags on 0 and 7), so points 0 and 1 are read whatever their own flags say;
    // point 2's junk is never looked at. Any root tag will do.
    const auto points = EnvelopeDocument::parse (
        "<SomethingElse 0enabled=\"true\" 0nodeY=\" 0.5 \" 1nodeX=\"0.75\" 1cType=\"1.9\" 7enabled=\"1\""
        " 2nodeX=\"junk\" 2cType=\"7\"/>");

    // What is not set here keeps the defaults of PointValues, which is what absent attributes must
    // give. The padded 0.5 is read without its spaces, the type 1.9 is cut to 1 and not rounded to
    // 2, and point 1 comes out enabled although it has no flag.
    PointValues first, second;
    first.y = 0.5f;
    first.enabled = second.enabled = true;
    second.x = 0.75f;
    second.curveType = 1;
    expectSameValues (points.value_or (std::vector<PointValues>{}), {first, second});
}

TEST (EnvelopeDocument, DocumentsThatCannotBeTrustedGiveNothing)
{
    // A good document with two points, completed by the attributes under test, so that a refusal
    // is down to those. Both flags are set because points beyond the enabled count are not read,
    // and junk on point 1 would then go unnoticed.
    const auto withPoint = [] (const juce::String& attributes)
    { return "<Envelope 0enabled=\"1\" 1enabled=\"1\" 1nodeX=\"0.5\" " + attributes + "/>"; };

    const std::pair<const char*, juce::String> texts[] = {
        {"not XML", "0enabled=1 0nodeX=0"},
        {"empty", ""},
        {"cut off", "<Envelope 0enabled=\"1\" 1enabled=\"1\" 1nodeX=\"0.5"},
        {"no enabled point", "<Envelope 0enabled=\"0\" 0nodeX=\"0\" 1nodeY=\"0.5\"/>"},
        {"nan", withPoint ("1nodeY=\"nan\"")},
        {"letters", withPoint ("0curve1X=\"abc\"")},
        {"trailing junk", withPoint ("0curve2Y=\"0.5x\"")},
        {"infinity", withPoint ("1curve1Y=\"inf\"")},
        {"too large for a double", withPoint ("1curve2X=\"1e400\"")},
        {"empty number", withPoint ("0nodeX=\"\"")},
        {"above 1", withPoint ("1nodeY=\"1.5\"")},
        {"below 0", withPoint ("0nodeY=\"-0.1\"")},
        {"type 3", withPoint ("1cType=\"3\"")},
        {"type -1", withPoint ("0cType=\"-1\"")},
        {"type not a number", withPoint ("0cType=\"cubic\"")},
    };
    for (const auto& [name, text] : texts)
        EXPECT_FALSE (EnvelopeDocument::parse (text).has_value()) << name << ": " << text;

    ScratchFolder scratch;
    const auto directory = scratch.folder.getChildFile ("folder.xml");
    directory.createDirectory();
    // A good document buried in a file too large to be one.
    const auto huge = scratch.folder.getChildFile ("huge.xml");
    // The 1,100,000 spaces come after the root element and leave the document well formed, as
    // parsing the same text confirms. When read refuses the file below, the reason is therefore
    // its size and not its content.
    huge.replaceWithText (withPoint ({}) + juce::String::repeatedString (" ", 1100 * 1000));
    ASSERT_TRUE (EnvelopeDocument::parse (huge.loadFileAsString()).has_value());

    EXPECT_FALSE (EnvelopeDocument::read (scratch.folder.getChildFile ("missing.xml")).has_value());
    EXPECT_FALSE (EnvelopeDocument::read (directory).has_value());
    EXPECT_FALSE (EnvelopeDocument::read (juce::File()).has_value());
    EXPECT_FALSE (EnvelopeDocument::read (huge).has_value());
    EXPECT_FALSE (EnvelopeDocument::readPath ("").has_value());
    EXPECT_FALSE (EnvelopeDocument::readPath ("shapes/shape.xml").has_value());
}

TEST_F (UserFoldersTest, EnvelopeDocumentReplacesAndReadsTheProcessorsPoints)
{
    HalvexAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    const std::vector<PointValues> five{{0.0f, 0.5f, 0.1f, 0.5f, 0.1f, 0.5f, true, 0},
                                        {0.2f, 0.5f, 0.3f, 0.5f, 0.3f, 0.5f, true, 0},
                                        {0.4f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, true, 0},
                                        {0.6f, 0.5f, 0.7f, 0.5f, 0.7f, 0.5f, true, 0},
                                        {0.8f, 0.5f, 0.9f, 0.5f, 0.9f, 0.5f, true, 2}};
    GestureWatch watch;
    // Listening starts after prepareToPlay and stops before the second replacement, so the counts
    // belong to a single call. Removing the listener also matters because watch is destroyed
    // before the processor, which would otherwise be left with a dangling pointer.
    processor.addListener (&watch);
    EnvelopeDocument::replacePoints (processor, five);
    processor.removeListener (&watch);

    // Eight values for each point written, the flag and the type of each of the other 95 slots: each one a
    // whole gesture of its own, as a host needs to see programmatic changes.
    EXPECT_EQ (watch.begun, 5 * 8 + 95 * 2);
    // That makes 40 + 190 = 230 gestures, and an end for each begin shows that none stays open.
    EXPECT_EQ (watch.ended, watch.begun);
    EXPECT_EQ (watch.changesOutsideGestures, 0);
    EXPECT_TRUE (processor.graphReady);
    // Just the five enabled slots come back, although the processor has 100.
    expectSameValues (EnvelopeDocument::readPoints (processor), five);

    // Fewer points, handed over out of order; control points inside their segments, so the sorting leaves
    // them where they are.
    const PointValues start{0.0f, 0.25f, 0.125f, 0.5f, 0.25f, 0.75f, true, 2};
    const PointValues middle{0.375f, 1.0f, 0.5f, 0.0f, 0.625f, 0.5f, true, 1};
    const PointValues last{0.75f, 0.0f, 0.875f, 0.25f, 0.9375f, 0.75f, true, 0};
    EnvelopeDocument::replacePoints (processor, {start, last, middle});

    expectSameValues (EnvelopeDocument::readPoints (processor), {start, middle, last});
    // Slots 3 and 4 held points after the first replacement, slot 4 with type 2, so this shows
    // that a shorter list clears what a longer one left behind.
    for (int i = 3; i < 100; ++i)
    {
        EXPECT_EQ (plainValue (processor, juce::String (i) + "en"), 0.0f) << "point " << i;
        EXPECT_EQ (plainValue (processor, juce::String (i) + "cType"), 0.0f) << "point " << i;
    }
}
