/*
 * Checks that a typed name loses its outer white space and is then limited to 160 characters.
 */
#include "lab/workspace/DialogName.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (DialogName, TrimmedAndCut)
{
    EXPECT_EQ (dialogName ("  Night drive \t"), "Night drive");
    EXPECT_EQ (dialogName ("   "), ""); // changes nothing
    EXPECT_EQ (dialogName (""), "");

    const auto long200 = juce::String::repeatedString ("ab", 100);
    EXPECT_EQ (dialogName (long200), long200.substring (0, 160));
    // Trimming comes first: cutting before it would leave 158 characters.
    EXPECT_EQ (dialogName ("  " + long200).length(), 160);

    const auto accented = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 170);
    EXPECT_EQ (dialogName (accented).length(), 160); // characters, not bytes
}
