#include "base/JsonReader.h"

#include <gtest/gtest.h>

using tonekiln::parseJson;

TEST (JsonReader, refusesWhatTheFrameworkParserCannotTakeSafely)
{
    struct Case
    {
        std::string text;
        bool ok;
        const char* reason;
    };
    const Case cases[] = {
        { R"({"a": [1, 2.5, -3e10, "x\"y"]})", true, "" },
        { "[9223372036854775807, -9223372036854775807]", true, "" },
        { "[9223372036854775808]", false, "Number too long" },
        { "[" + std::string (20, '1') + "]", false, "Number too long" },
        { "[0.00012345678901234567890123, 1.0e-300]", true, "" },
        { "[1e" + std::string (6, '9') + "]", true, "" },
        { "[1e+" + std::string (7, '9') + "]", false, "Exponent too long" },
        { "[\"" + std::string (40, '9') + "\"]", true, "" },
        { std::string (256, '[') + std::string (256, ']'), true, "" },
        { std::string (257, '[') + std::string (257, ']'), false, "Nesting too deep" },
        { "[\"\xb4\xb4\"]", false, "Invalid UTF-8" },
        { "{\"a\": ", false, "" },
    };

    for (const auto& c : cases)
    {
        juce::var out;
        const auto result = parseJson (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), out);
        EXPECT_EQ (result.wasOk(), c.ok) << c.text.substr (0, 40);
        if (! c.ok)
        {
            EXPECT_TRUE (out.isVoid());
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        }
    }

    EXPECT_TRUE (parseJson ("[" + juce::String::repeatedString ("4", 30) + "]").isVoid());
    EXPECT_EQ ((int) parseJson ("{\"n\": 7}")["n"], 7);
}
