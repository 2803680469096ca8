#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// LV2 hosts send the time position on the first block and then only when the tempo or the transport
// changes; between two positions the plug-in must carry the last one forward itself.
TEST (Lv2Timeline, EnvelopeFollowsATimelineSentOnlyWhenItChanges)
{
    lv2_test::Bundle bundle;
    ASSERT_NE (bundle.plugin(), nullptr) << "no plug-in " TOVRIN_LV2_URI " in " TOVRIN_LV2_BUNDLE_DIR;
    lv2_test::Host host (bundle, sampleRate, blockSize);

    // "Init" multiplies the input by the envelope; without smoothing the output reads the phase exactly.
    const auto smoothing = bundle.parameter ("Graph Smoothing");
    ASSERT_TRUE (smoothing.has_value());
    host.setParameter (smoothing->uri, smoothing->minimum);

    int blocksWithPosition = 0;
    timeline_scenario::expectEnvelopeFollowsTheTimeline (
        sampleRate, blockSize,
        [&] (const timeline_scenario::Transport& transport, bool changed, int numSamples)
        {
            blocksWithPosition += changed ? 1 : 0;
            return host.run (numSamples, timeline_scenario::dc,
                             changed ? std::optional<timeline_scenario::Transport> (transport)
                                     : std::nullopt);
        });

    // One position per section: the rest of the blocks carried it forward.
    EXPECT_EQ (blocksWithPosition, 4);
}
} // namespace
