/*
 * Checks that cutToUtf8Bytes keeps the longest start of a text that fits a byte limit without
 * splitting a character.
 */
#include "base/FileNameLength.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (FileNameLength, cutsAtTheLastWholeCharacterWithinTheBytes)
{
    const auto drum = juce::String::charToString ((juce::juce_wchar) 0x1F941); // four bytes
    const auto e = juce::String::charToString ((juce::juce_wchar) 0xE9);       // two bytes

    struct Case
    {
        juce::String text;
        size_t bytes;
        juce::String expected;
    };
    // In "a" + e + "b" the e fills bytes 2 and 3, so a limit of 2 leaves "a" and a limit of 3
    // keeps both.
    const Case cases[] = {
        {"Kick", 10, "Kick"}, {"Kick", 4, "Kick"},     {"Kick", 3, "Kic"},
        {"", 3, ""},          {drum + drum, 7, drum},  {drum + drum, 8, drum + drum},
        {drum, 3, ""},        {"a" + e + "b", 2, "a"}, {"a" + e + "b", 3, "a" + e},
    };

    for (const auto& c : cases)
    {
        const auto cut = cutToUtf8Bytes (c.text, c.bytes);
        EXPECT_EQ (cut, c.expected) << c.text << " in " << c.bytes;
        EXPECT_LE (cut.getNumBytesAsUTF8(), c.bytes);
    }
}
