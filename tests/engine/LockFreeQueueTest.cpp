/*
 * Pushes rising ramps of floats through the queue and drains them into a circular juce::Array or a
 * plain buffer, all on one thread. Since a ramp value gives its own position in the stream, lost,
 * repeated or misplaced samples show up as wrong numbers.
 */
#include "engine/LockFreeQueue.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
std::vector<float> ramp (int count, float first)
{
    std::vector<float> values ((size_t)count);
    std::iota (values.begin(), values.end(), first);
    return values;
}
} // namespace

TEST (LockFreeQueue, KeepsOnlyTheNewestValuesThatFitTheTarget)
{
    LockFreeQueue queue;
    queue.setTotalSize (2048, 0.0f);
    const auto values = ramp (600, 0.0f);
    ASSERT_TRUE (queue.push (values.data(), 600));

    juce::Array<float> target;
    target.insertMultiple (0, -1.0f, 512);
    // All 600 values leave the queue although 512 fit, so the first one kept is 600 - 512 = 88.
    EXPECT_EQ (queue.writeToArray (&target, 0), 512);
    EXPECT_EQ (queue.getNumReady(), 0);
    EXPECT_EQ (target[0], 88.0f); // the 88 oldest were dropped
    EXPECT_EQ (target[511], 599.0f);
}

TEST (LockFreeQueue, WritesAroundTheEndOfTheTargetRing)
{
    LockFreeQueue queue;
    queue.setTotalSize (2048, 0.0f);
    const auto values = ramp (20, 1.0f);
    ASSERT_TRUE (queue.push (values.data(), 20));

    juce::Array<float> target;
    target.insertMultiple (0, -1.0f, 512);
    // Twelve slots remain from index 500, so 1 to 12 go there and 13 to 20 continue at index 0.
    EXPECT_EQ (queue.writeToArray (&target, 500), 20);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (target[500 + i], (float)(1 + i));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (target[i], (float)(13 + i));
    EXPECT_EQ (target[8], -1.0f);
    EXPECT_EQ (target[499], -1.0f);
}

TEST (LockFreeQueue, DropsAWholeRowWhenTheConsumerHasFallenBehind)
{
    LockFreeQueue queue;
    queue.setTotalSize (2048, 0.0f);
    for (int row = 0; row < 7; ++row)
    {
        const auto values = ramp (256, (float)(row * 256));
        EXPECT_TRUE (queue.push (values.data(), 256)) << row;
    }
    // With 1792 values waiting, 256 more would make 2048; push refuses the row whole and leaves
    // the count unchanged.
    const auto eighth = ramp (256, 7.0f * 256.0f);
    EXPECT_FALSE (queue.push (eighth.data(), 256));
    EXPECT_EQ (queue.getNumReady(), 7 * 256);

    // Once the rows are taken the room is there again, and the next row arrives intact.
    std::vector<float> taken (7 * 256);
    EXPECT_EQ (queue.readFrom (taken.data(), 7 * 256), 7 * 256);
    EXPECT_EQ (taken.back(), 7.0f * 256.0f - 1.0f);
    ASSERT_TRUE (queue.push (eighth.data(), 256));
    std::vector<float> row (256);
    // Asking for 1000 must copy just the 256 ready, as row has no room for more.
    EXPECT_EQ (queue.readFrom (row.data(), 1000), 256);
    EXPECT_EQ (row, eighth);
}
