/*
 * Checks the text that toJson and toJsonOneLine produce for strings, numbers, arrays and objects.
 * Expected output is compared exactly, and several results are also parsed again with the JUCE
 * parser to show that the value survives. JsonFormat selects the line ending and whether
 * characters outside ASCII are escaped.
 */
#include "base/JsonWriter.h"

#include <gtest/gtest.h>

using tonekiln::JsonFormat;
using tonekiln::toJson;
using tonekiln::toJsonOneLine;

namespace
{
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // Reference-counted: the returned var takes hold of it, so nothing here deletes it. Properties
    // keep the order in which they are set, which the key order test relies on.
    auto* o = new juce::DynamicObject();
    for (auto& [k, v] : members)
        o->setProperty (k, v);
    return juce::var (o);
}
} // namespace

TEST (JsonWriter, stringsAreUtf8AsIsWithStandardEscapes)
{
    struct Case
    {
        juce::String text;
        const char* expected;
    };
    const Case cases[] = {
        {juce::String::fromUTF8 ("Grüße ☃ 𝄞"), "\"Grüße ☃ 𝄞\""},
        {"quote \" backslash \\ slash /", "\"quote \\\" backslash \\\\ slash /\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {juce::String::charToString (7) + juce::String::charToString (0x1f), "\"\\u0007\\u001f\""},
        {juce::String::charToString (0x7f), "\"\x7f\""},
    };

    for (const auto& c : cases)
    {
        const auto written = toJsonOneLine (c.text);
        EXPECT_EQ (written, juce::String::fromUTF8 (c.expected));
        EXPECT_EQ (juce::JSON::parse ("[" + written + "]")[0].toString(), c.text) << c.expected;
    }
}

TEST (JsonWriter, neverWritesASurrogate)
{
    const auto high = juce::String::charToString (0xd83d), low = juce::String::charToString (0xdd14);
    const auto bell = juce::String::fromUTF8 ("\xf0\x9f\x94\x94");
    struct Case
    {
        juce::String text;
        const char* plain;
        const char* ascii;
    };
    // A proper pair is joined into one character, which ASCII output splits into two escapes
    // again. A lone half becomes U+FFFD, and a pair in the wrong order becomes two of them.
    const Case cases[] = {
        {high + low, "\"\xf0\x9f\x94\x94\"", "\"\\ud83d\\udd14\""},
        {"a" + high, "\"a\xef\xbf\xbd\"", "\"a\\ufffd\""},
        {low + high + "z", "\"\xef\xbf\xbd\xef\xbf\xbdz\"", "\"\\ufffd\\ufffdz\""},
        {bell + juce::String::fromUTF8 (" \xc3\xa9\n"), "\"\xf0\x9f\x94\x94 \xc3\xa9\\n\"",
         "\"\\ud83d\\udd14 \\u00e9\\n\""},
    };

    for (const auto& c : cases)
    {
        JsonFormat ascii;
        ascii.asciiOnly = true;
        EXPECT_EQ (toJsonOneLine (c.text), juce::String::fromUTF8 (c.plain)) << c.plain;
        EXPECT_EQ (toJson (c.text, ascii), juce::String (c.ascii));
        EXPECT_EQ (toJsonOneLine (c.text, true), juce::String (c.ascii));
    }

    auto* o = new juce::DynamicObject();
    o->setProperty (high + low, "x");
    EXPECT_EQ (toJsonOneLine (juce::var (o), true), "{\"\\ud83d\\udd14\":\"x\"}");
}

TEST (JsonWriter, numbersRoundTripThroughJuceParser)
{
    // Includes the largest finite double and a very small one, where too few digits or a clipped
    // exponent would show.
    const double values[] = {0.0,     4.0,           -1.5, 0.1, 1.0e-300, 6.02214076e23, 1.7976931348623157e308,
                             44100.0, 0.333333333333};
    for (double d : values)
    {
        const auto parsed = juce::JSON::parse ("[" + toJsonOneLine (d) + "]")[0];
        EXPECT_DOUBLE_EQ ((double) parsed, d) << toJsonOneLine (d);
    }

    EXPECT_EQ (toJsonOneLine (juce::var ((juce::int64) 1 << 40)), "1099511627776");
    // JSON has no form for NaN or an undefined value, so both are written as null.
    EXPECT_EQ (toJsonOneLine (std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ (toJsonOneLine (juce::var::undefined()), "null");
    // The ".0" stays so that a reader gets a double back, not an integer.
    EXPECT_EQ (toJsonOneLine (4.0), "4.0");
}

TEST (JsonWriter, keepsKeyOrderAndWritesBothForms)
{
    juce::Array<juce::var> list{1, "two", juce::var()};
    const auto value = object ({{"zeta", 1}, {"alpha", juce::var (list)}, {"mid", object ({})}, {"b", true}});

    EXPECT_EQ (toJsonOneLine (value), "{\"zeta\":1,\"alpha\":[1,\"two\",null],\"mid\":{},\"b\":true}");

    JsonFormat crlf;
    crlf.newLine = "\r\n";
    // The long form indents by two spaces per level, puts a space after each colon and keeps an
    // empty object on one line.
    EXPECT_EQ (toJson (value, crlf), "{\r\n  \"zeta\": 1,\r\n  \"alpha\": [\r\n    1,\r\n    \"two\",\r\n    null\r\n  "
                                     "],\r\n  \"mid\": {},\r\n  \"b\": true\r\n}");

    EXPECT_EQ (toJsonOneLine (juce::JSON::parse (toJson (value))), toJsonOneLine (value));
}
