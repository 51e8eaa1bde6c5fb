/*
 * Hands mix snapshots from the side that builds them to the audio side without the latter
 * allocating or freeing. publish leaves the newest for acquire, which makes it current and the
 * former one outgoing; retire queues the outgoing one, and collectRetired frees it later. Weak
 * pointers and an allocation counter make both promises visible.
 */
#include <gtest/gtest.h>

#include "lab/engine/SnapshotExchange.h"
#include "support/AllocationCounter.h"

using namespace tonekiln::lab;

namespace
{
std::shared_ptr<MixSnapshot> snapshotOf (juce::int64 lengthFrames)
{
    auto snapshot = std::make_shared<MixSnapshot>();
    snapshot->lengthFrames = lengthFrames;
    return snapshot;
}
} // namespace

TEST (SnapshotExchange, TheAudioSideTakesTheNewestAndRetiresWithoutTouchingTheHeap)
{
    SnapshotExchange exchange;
    std::weak_ptr<MixSnapshot> first, second, third;
    {
        auto a = snapshotOf (1), b = snapshotOf (2), c = snapshotOf (3);
        first = a;
        second = b;
        third = c;
        exchange.publish (std::move (a));
        exchange.publish (std::move (b));
        EXPECT_TRUE (first.expired()) << "an untaken older snapshot is freed on publish";

        std::size_t allocations = 0;
        {
            const tktest::AllocationCounter counter;
            EXPECT_EQ (exchange.current(), nullptr);
            EXPECT_TRUE (exchange.acquire());
            EXPECT_EQ (exchange.current()->lengthFrames, 2);
            // The first swap has no predecessor, so retire has nothing to pass on and must still
            // be harmless.
            EXPECT_EQ (exchange.outgoing(), nullptr);
            exchange.retire();
            EXPECT_FALSE (exchange.acquire()) << "nothing new was published";
            allocations = counter.count();
        }
        EXPECT_EQ (allocations, 0u);

        exchange.publish (std::move (c));
        {
            const tktest::AllocationCounter counter;
            EXPECT_TRUE (exchange.acquire());
            EXPECT_EQ (exchange.current()->lengthFrames, 3);
            ASSERT_NE (exchange.outgoing(), nullptr);
            EXPECT_EQ (exchange.outgoing()->lengthFrames, 2);
            exchange.retire();
            EXPECT_EQ (exchange.outgoing(), nullptr);
            allocations = counter.count();
        }
        EXPECT_EQ (allocations, 0u);
    }

    EXPECT_FALSE (second.expired()) << "retired on the audio side, freed only when collected";
    EXPECT_EQ (exchange.collectRetired(), 1);
    EXPECT_TRUE (second.expired());
    EXPECT_FALSE (third.expired());
}

TEST (SnapshotExchange, AFullRetiredQueueHoldsTheSwapBackUntilCollected)
{
    SnapshotExchange exchange;
    int swaps = 0;
    // The first round retires nothing, so a refusal in round n leaves n - 1 snapshots queued and
    // snapshot n - 1 playing; refused in round 5, say, 0 to 3 are queued and 4 plays. The bound
    // ends the loop if no refusal comes.
    for (; swaps <= RetiredSnapshotQueue::capacity; ++swaps)
    {
        exchange.publish (snapshotOf (swaps));
        if (!exchange.acquire())
            break;
        exchange.retire();
    }
    ASSERT_GT (swaps, 1);
    ASSERT_LE (swaps, RetiredSnapshotQueue::capacity) << "a full queue must refuse the swap";
    EXPECT_EQ (exchange.current()->lengthFrames, swaps - 1) << "the playing snapshot stays";

    // Collecting makes room in the queue. The refused snapshot was kept, so acquire takes it
    // without another publish.
    EXPECT_EQ (exchange.collectRetired(), swaps - 1);
    EXPECT_TRUE (exchange.acquire());
    EXPECT_EQ (exchange.current()->lengthFrames, swaps) << "the held-back snapshot is taken next";
    exchange.retire();
}
