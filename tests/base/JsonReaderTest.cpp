/*
 * Checks which JSON texts parseJson accepts and how it repairs surrogates on the way to a
 * juce::var. The first test pairs inputs just inside a limit with inputs just outside it, and the
 * second compares the parsed strings byte by byte as UTF-8.
 */
#include "base/JsonReader.h"

#include <gtest/gtest.h>

using tonekiln::parseJson;

TEST (JsonReader, refusesWhatTheFrameworkParserCannotTakeSafely)
{
    struct Case
    {
        std::string text;
        bool ok;
        // Looked for inside the error message, not compared with the whole of it.
        const char* reason;
    };
    // The first integer is the largest signed 64-bit value, and one more is refused. Exponents may
    // have 6 digits but not 7, and nesting may be 256 deep but not 257. Digits inside a string are
    // not held to the number limits.
    const Case cases[] = {
        {R"({"a": [1, 2.5, -3e10, "x\"y"]})", true, ""},
        {"[9223372036854775807, -9223372036854775807]", true, ""},
        {"[9223372036854775808]", false, "Number too long"},
        {"[" + std::string (20, '1') + "]", false, "Number too long"},
        {"[0.00012345678901234567890123, 1.0e-300]", true, ""},
        {"[1e" + std::string (6, '9') + "]", true, ""},
        {"[1e+" + std::string (7, '9') + "]", false, "Exponent too long"},
        {"[\"" + std::string (40, '9') + "\"]", true, ""},
        {std::string (256, '[') + std::string (256, ']'), true, ""},
        {std::string (257, '[') + std::string (257, ']'), false, "Nesting too deep"},
        {"[\"\xb4\xb4\"]", false, "Invalid UTF-8"},
        {"{\"a\": ", false, ""},
        {"[-1, - 2]", false, "Invalid number"},
        {"[--9223372036854775807]", false, "Invalid number"},
        {"[-x9223372036854775807]", false, "Invalid number"},
        {"[1e-5, -0.5, 2E+3, \"-x\"]", true, ""},
    };

    for (const auto& c : cases)
    {
        juce::var out;
        const auto result = parseJson (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), out);
        EXPECT_EQ (result.wasOk(), c.ok) << c.text.substr (0, 40);
        if (!c.ok)
        {
            EXPECT_TRUE (out.isVoid());
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        }
    }

    // The overload without an output argument reports failure only as a void value.
    EXPECT_TRUE (parseJson ("[" + juce::String::repeatedString ("4", 30) + "]").isVoid());
    EXPECT_EQ ((int) parseJson ("{\"n\": 7}")["n"], 7);
}

TEST (JsonReader, surrogatesBecomeCodePointsOrTheReplacementCharacter)
{
    // The UTF-8 bytes of U+1F514, whose UTF-16 pair is d83d dd14, and of U+FFFD.
    const std::string bell = "\xf0\x9f\x94\x94", replacement = "\xef\xbf\xbd";
    struct Case
    {
        std::string json, expected;
    };
    // A high surrogate joins only with a low one right after it, so in d83d d83d dd14 the first is
    // replaced and the other two make the bell. An escaped backslash before "ud83d" leaves plain
    // text. Surrogates stored as raw three-byte sequences follow the same rule, even when one half
    // is raw and the other escaped.
    const Case cases[] = {
        {R"(["\ud83d\udd14"])", bell},
        {R"(["\uD83D\uDD14 x"])", bell + " x"},
        {R"(["a\ud83d"])", "a" + replacement},
        {R"(["\udd14b"])", replacement + "b"},
        {R"(["\ud83d\ud83d\udd14"])", replacement + bell},
        {R"(["\ud83d\u0041"])", replacement + "A"},
        {R"(["\\ud83d"])", "\\ud83d"},
        {R"(["\\\ud83d\udd14"])", "\\" + bell},
        {R"(["\u00e9\n"])", "\xc3\xa9\n"},
        {"[\"\xed\xa0\xbd\xed\xb4\x94\"]", bell},
        {"[\"\xed\xa0\xbd\\udd14\"]", bell},
        {"[\"\xed\xb4\x94\xed\xa0\xbd\"]", replacement + replacement},
        {"[\"" + bell + "\"]", bell},
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseJson (juce::String::fromUTF8 (c.json.data(), (int) c.json.size()));
        ASSERT_TRUE (parsed.isArray()) << c.json;
        EXPECT_EQ (std::string (parsed[0].toString().toRawUTF8()), c.expected) << c.json;
    }

    // Property names must go through the same conversion as values.
    const auto keyed = parseJson (R"({"\ud83d\udd14": "\ud83d\udd14"})");
    ASSERT_TRUE (keyed.isObject());
    EXPECT_EQ (std::string (keyed.getDynamicObject()->getProperties().getName (0).toString().toRawUTF8()), bell);
    EXPECT_TRUE (parseJson (R"([\ud83d\udd14])").isVoid()) << "outside a string it stays a syntax error";
}
