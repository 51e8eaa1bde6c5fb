// The callback timing ring's reset: the count and the statistics start again from the next callback.
#include "lab/engine/CallbackTimingRing.h"

#include <gtest/gtest.h>

using tonekiln::lab::CallbackTimingRing;

TEST (CallbackTimingRing, resetStartsTheCountAndTheStatisticsAgain)
{
    CallbackTimingRing ring;
    for (int i = 0; i < 5000; ++i)
        ring.record (9.0);
    ring.reset();
    EXPECT_EQ (ring.stats().callbacks, 0);

    ring.record (1.0);
    ring.record (3.0);
    const auto stats = ring.stats();
    EXPECT_EQ (stats.callbacks, 2);
    EXPECT_DOUBLE_EQ (stats.p50Ms, 3.0);
    EXPECT_DOUBLE_EQ (stats.maxMs, 3.0);
}
