/*
 * Checks how tempos are written: rounded to three decimals, then stripped of trailing zeros and a
 * bare decimal point.
 */
#include "lab/workspace/BpmText.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (BpmText, WholeTemposAreIntegersOthersThreeDecimalsTrimmed)
{
    EXPECT_EQ (formatBpm (120.0), "120");
    EXPECT_EQ (formatBpm (92.5), "92.5");
    EXPECT_EQ (formatBpm (128.125), "128.125");
    EXPECT_EQ (formatBpm (99.9996), "100") << "rounds to three decimals first";
    EXPECT_EQ (formatBpm (10.01), "10.01");
}
