/*
 * Checks the functions behind a pan control, where pan runs from -1 (left) to 1 (right). Shown
 * texts, typed texts, key steps, drags and the pointer angle are tested with fixed numbers and no
 * shared state. Values past an end are clamped, and text without a usable number means centre.
 */
#include "lab/mixer/logic/PanLaw.h"
#include "lab/mixer/logic/PanText.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (Pan, TextsOfPans)
{
    struct Case
    {
        double pan;
        const char* text;
    };
    // The side is chosen before rounding: 0.005 is just outside the centre zone, yet its 0.5
    // percent rounds to the even 0, giving "R 0".
    const Case cases[] = {
        {0.0, "C"},      {0.004, "C"},         {-0.004, "C"},   {0.005, "R 0"},  {0.25, "R 25"},
        {-0.5, "L 50"},  {1.0, "R 100"},       {-1.0, "L 100"}, {0.125, "R 12"}, // halves to even
        {0.375, "R 38"}, {std::nan (""), "C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (panText (c.pan), c.text) << c.pan;
}

TEST (Pan, TypedPansAreAlwaysAccepted)
{
    struct Case
    {
        const char* text;
        double pan;
    };
    const Case cases[] = {
        {"l 25", -0.25},   {"R100", 1.0},  {"-50", -0.5},   {"150", 1.0}, {"c", 0.0},
        {"", 0.0},         {"L", 0.0},     {"CENTRE", 0.0}, {"xyz", 0.0}, {" r 12.5 ", 0.13}, // 0.125 away from zero
        {"L 12.5", -0.13}, {"-300", -1.0}, {"nan", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (typedPan (c.text), c.pan) << c.text;
}

TEST (Pan, KeysAndDrags)
{
    EXPECT_DOUBLE_EQ (panAfterKey (-1.0, false), -1.0); // stays at the end (and is still reported)
    EXPECT_DOUBLE_EQ (panAfterKey (0.0, true), 0.01);
    EXPECT_DOUBLE_EQ (panAfterKey (0.99, true), 1.0);
    EXPECT_DOUBLE_EQ (panAfterKey (0.3, false), 0.29);

    EXPECT_DOUBLE_EQ (panForDrag (0.0, 150.0, 0.0, false), 1.0);  // 150 px to one side
    EXPECT_DOUBLE_EQ (panForDrag (0.0, 0.0, 75.0, false), -0.5);  // down turns left
    // Upward pixels are negative y and get subtracted: (30 - (-30)) / 150 = 0.4.
    EXPECT_DOUBLE_EQ (panForDrag (0.0, 30.0, -30.0, false), 0.4); // right and up add up
    EXPECT_DOUBLE_EQ (panForDrag (0.0, 150.0, 0.0, true), 0.25);  // Shift: 600 px
    EXPECT_DOUBLE_EQ (panForDrag (0.9, 300.0, 0.0, false), 1.0);
    // One pixel gives -0.2 + 1 / 150 = -0.1933, which is then rounded to whole hundredths.
    EXPECT_DOUBLE_EQ (panForDrag (-0.2, 1.0, 0.0, false), -0.19);

    EXPECT_NEAR (panPointerAngle (1.0), 0.75 * juce::MathConstants<double>::pi, 1.0e-12);
    EXPECT_DOUBLE_EQ (panPointerAngle (0.0), 0.0);
}
