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

// What a strict XML parser (python's, the one most scripts would use) makes of a file: "count N" for a
// well-formed document with N "Point" elements under its root, or its complaint.
juce::String strictlyParsed (const juce::File& file)
{
    const char* script = "import sys, xml.etree.ElementTree as tree\n"
                         "try:\n"
                         "    root = tree.parse(sys.argv[1]).getroot()\n"
                         "    print('count', len(root.findall('Point')))\n"
                         "except tree.ParseError as error:\n"
                         "    print('refused:', error)\n";
    juce::ChildProcess python;
    if (!python.start (juce::StringArray{"python3", "-c", script, file.getFullPathName()}))
        return "python3 did not start";
    const auto output = python.readAllProcessOutput().trim();
    python.waitForProcessToFinish (10000);
    return output;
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
    EXPECT_TRUE (written.contains ("<Point index=\"3\" enabled=\"0\" x=\"0.25\"")) << written;
    EXPECT_TRUE (written.contains ("<Point index=\"1\" enabled=\"1\" x=\"0.33333334\"")) << written;

    // No more than the graph holds.
    std::vector<PointValues> many (130, PointValues{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, true, 1});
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

TEST (EnvelopeDocument, WrittenFileIsWellFormedXmlWithAnElementPerPoint)
{
    ScratchFolder scratch;
    const std::vector<PointValues> points{{0.0f, 0.25f, 0.1f, 0.2f, 0.3f, 0.4f, true, 1},
                                          {0.5f, 0.75f, 0.6f, 0.7f, 0.8f, 0.9f, true, 2},
                                          {0.9f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, false, 0}};
    const auto file = scratch.folder.getChildFile ("shape.tvrn2env");
    ASSERT_TRUE (EnvelopeDocument::writeToFile (points, file));
    EXPECT_EQ (strictlyParsed (file), "count 3");

    // The check itself refuses the first form, which numbered the root's attributes.
    const auto firstForm = scratch.folder.getChildFile ("first.tvrn2env");
    firstForm.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Envelope\n"
                               "    0enabled=\"1\" 0nodeX=\"0\" 0nodeY=\"0.5\"/>\n");
    EXPECT_TRUE (strictlyParsed (firstForm).startsWith ("refused:")) << strictlyParsed (firstForm);
    // Both forms read the same.
    PointValues level;
    level.x = 0.0f;
    level.y = 0.5f;
    level.enabled = true;
    expectSameValues (EnvelopeDocument::read (firstForm).value_or (std::vector<PointValues>{}), {level});
}

TEST (EnvelopeDocument, PointElementsTakeDefaultsAndOnlyTheEnabledCountIsRead)
{
    // Two points are enabled, so points 0 and 1 are read whatever their own flags say; point 2's junk is
    // never looked at. Attributes of the first form on a point element mean nothing, any root tag will do,
    // and a point without an index is the one its place makes it.
    const auto points = EnvelopeDocument::parse ("<SomethingElse 2nodeX=\"0.3\">"
                                                 "<Point enabled=\"true\" y=\" 0.5 \" 0nodeY=\"0.25\"/>"
                                                 "<Point index=\"1\" x=\"0.75\" curveType=\"1.9\"/>"
                                                 "<Point index=\"7\" enabled=\"1\"/>"
                                                 "<Point index=\"2\" x=\"junk\" curveType=\"7\"/>"
                                                 "<Other index=\"1\" x=\"0.1\"/>"
                                                 "</SomethingElse>");

    PointValues first, second;
    first.y = 0.5f;
    first.enabled = second.enabled = true;
    second.x = 0.75f;
    second.curveType = 1;
    expectSameValues (points.value_or (std::vector<PointValues>{}), {first, second});

    // Points the document leaves out take the defaults.
    PointValues absent;
    absent.enabled = true;
    expectSameValues (EnvelopeDocument::parse ("<E><Point index=\"3\" enabled=\"1\"/>"
                                               "<Point index=\"4\" enabled=\"1\" y=\"0\"/></E>")
                          .value_or (std::vector<PointValues>{}),
                      {absent, absent});
}

TEST (EnvelopeDocument, PointElementsThatCannotBeTrustedGiveNothing)
{
    const auto withPoint = [] (const juce::String& element)
    { return "<Envelope><Point index=\"0\" enabled=\"1\" x=\"0\"/>" + element + "</Envelope>"; };

    const std::pair<const char*, juce::String> texts[] = {
        {"index twice", withPoint ("<Point index=\"0\" enabled=\"1\"/>")},
        {"a place taken by an index", "<E><Point index=\"1\" enabled=\"1\"/><Point enabled=\"1\"/></E>"},
        {"index 100", withPoint ("<Point index=\"100\" enabled=\"1\"/>")},
        {"negative index", withPoint ("<Point index=\"-1\"/>")},
        {"fractional index", withPoint ("<Point index=\"1.5\"/>")},
        {"index not a number", withPoint ("<Point index=\"one\"/>")},
        {"empty index", withPoint ("<Point index=\"\"/>")},
        {"a hundred and first point",
         "<E>" + juce::String::repeatedString ("<Point/>", 100) + "<Point enabled=\"1\"/></E>"},
        {"no enabled point", "<E><Point index=\"0\" enabled=\"0\"/></E>"},
        {"coordinate above 1", withPoint ("<Point index=\"1\" enabled=\"1\" y=\"1.5\"/>")},
        {"coordinate not a number", withPoint ("<Point index=\"1\" enabled=\"1\" curve2Y=\"0.5x\"/>")},
        {"type 3", withPoint ("<Point index=\"1\" enabled=\"1\" curveType=\"3\"/>")},
        {"cut off", "<Envelope><Point index=\"0\" enabled=\"1\" x=\"0"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_FALSE (EnvelopeDocument::parse (text).has_value()) << name << ": " << text;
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
