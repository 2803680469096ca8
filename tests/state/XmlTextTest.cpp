#include "state/XmlText.h"
#include "graph/EnvelopeDocument.h"
#include "state/PresetFile.h"
#include "state/ProcessorFixture.h"

#include <functional>
#include <memory>
#include <thread>

namespace
{
const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

// Runs `call` on a thread of its own and tells whether it returned in time. A call that never returns is
// left behind, so that the test fails instead of hanging.
bool returnsWithin (int milliseconds, std::function<void()> call)
{
    auto done = std::make_shared<juce::WaitableEvent>();
    std::thread (
        [call, done]
        {
            call();
            done->signal();
        })
        .detach();
    return done->wait (milliseconds);
}

juce::MemoryBlock wrapAsState (const juce::String& text)
{
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356);
    blob.writeInt ((int)text.getNumBytesAsUTF8());
    blob << text;
    blob.writeByte (0);
    return blob.getMemoryBlock();
}
} // namespace

// A processing instruction followed by text inside an element is a document the framework's parser never
// finishes reading. Wherever such text comes in (a preset file, a host's state, an envelope document), it
// is refused at once and changes nothing.
TEST_F (UserFoldersTest, ProcessingInstructionFollowedByTextIsRefusedWithoutHanging)
{
    constexpr int patienceMs = 10000;
    const juce::String stalling ("<?x?>text");
    const auto preset =
        declaration + "<Tovrin2>" + stalling + "<PARAM id=\"cut\" value=\"500.0\"/></Tovrin2>";

    HalvexAudioProcessor processor;
    const StateSnapshot before (processor);

    bool applied = true;
    ASSERT_TRUE (
        returnsWithin (patienceMs, [&] { applied = PresetFile::applyText (processor.parameters, preset); }))
        << "loading the preset never returned";
    EXPECT_FALSE (applied);

    const auto state = wrapAsState (preset);
    ASSERT_TRUE (returnsWithin (patienceMs, [&]
                                { processor.setStateInformation (state.getData(), (int)state.getSize()); }))
        << "restoring the state never returned";
    EXPECT_TRUE (StateSnapshot (processor) == before);

    std::optional<std::vector<PointValues>> envelope;
    ASSERT_TRUE (returnsWithin (patienceMs,
                                [&]
                                {
                                    envelope = EnvelopeDocument::parse (
                                        declaration + "<Envelope 0enabled=\"1\">" + stalling + "</Envelope>");
                                }))
        << "reading the envelope document never returned";
    EXPECT_FALSE (envelope.has_value());
}

// Only the declaration at the start may be a processing instruction; everything else parses as before.
TEST (XmlText, AcceptsTheDeclarationAtTheStartOnly)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parsed;
    };
    const Case cases[] = {
        {"declaration and root", declaration + "<Tovrin2 a=\"1\"/>", true},
        {"whitespace before the declaration", "\n  " + declaration + "<Tovrin2 a=\"1\"/>", true},
        {"no declaration", "<Tovrin2 a=\"1\"><PARAM id=\"cut\"/></Tovrin2>", true},
        {"comment followed by text", "<Tovrin2><!-- note -->text</Tovrin2>", true},
        {"instruction inside the root", "<Tovrin2><?x?><PARAM id=\"cut\"/></Tovrin2>", false},
        {"instruction after the declaration", declaration + "<?x?><Tovrin2/>", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (XmlText::parse (c.text) != nullptr, c.parsed);
    }
}
