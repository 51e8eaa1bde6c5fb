/*
 * Checks that parsed JSON values convert to integers, booleans, doubles and text with out-of-range
 * numbers held at the nearest limit instead of overflowing.
 */
#include "base/JsonValues.h"
#include "base/JsonReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tonekiln;

TEST (JsonValues, conversionsSaturateWhereTheFrameworkWouldOverflow)
{
    constexpr auto max64 = std::numeric_limits<juce::int64>::max(), min64 = std::numeric_limits<juce::int64>::min();
    constexpr auto maxInt = std::numeric_limits<int>::max(), minInt = std::numeric_limits<int>::min();
    struct Case
    {
        const char* json;
        juce::int64 int64;
        int integer;
        bool truth;
    };
    // 4294967296 is 2 to the power 32: it fits 64 bits but becomes the largest int, where keeping
    // the low 32 bits would give 0. Strings give their leading number, so " 12abc" is 12. Truth is
    // judged separately: "yes" and {} are true although their integer is 0.
    const Case cases[] = {
        {"7", 7, 7, true},
        {"-9223372036854775807", -max64, minInt, true},
        {"1e300", max64, maxInt, true},
        {"-1e300", min64, minInt, true},
        {"2.9", 2, 2, true},
        {"4294967296", 4294967296LL, maxInt, true},
        {"\"99999999999999999999999\"", max64, maxInt, true},
        {"\"-99999999999999999999999x\"", min64, minInt, true},
        {"\" 12abc\"", 12, 12, true},
        {"\"yes\"", 0, 0, true},
        {"false", 0, 0, false},
        {"{}", 0, 0, true},
        {"null", 0, 0, false},
    };

    for (const auto& c : cases)
    {
        const auto value = parseJson (juce::String ("[") + c.json + "]")[0];
        EXPECT_EQ (jsonToInt64 (value), c.int64) << c.json;
        EXPECT_EQ (jsonToInt (value), c.integer) << c.json;
        EXPECT_EQ (jsonToBool (value), c.truth) << c.json;
    }

    // The decimal point decides: 3 counts as an integer, while 3.0 is a number but not an integer.
    EXPECT_TRUE (isJsonInteger (parseJson ("[3]")[0]));
    EXPECT_FALSE (isJsonInteger (parseJson ("[3.0]")[0]));
    EXPECT_TRUE (isJsonNumber (parseJson ("[3.0]")[0]));
    EXPECT_FALSE (isJsonNumber (parseJson ("[\"3\"]")[0]));
    EXPECT_EQ (jsonToDouble (parseJson ("[1e300]")[0]), 1e300);
    EXPECT_TRUE (jsonToText (parseJson ("[[1]]")[0]).isEmpty());
}
