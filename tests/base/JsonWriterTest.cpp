#include "base/JsonWriter.h"

#include <gtest/gtest.h>

using tonekiln::toJson;
using tonekiln::toJsonOneLine;

TEST (JsonWriter, placeholder)
{
    EXPECT_EQ (toJsonOneLine (juce::var (1)), "1");
}
