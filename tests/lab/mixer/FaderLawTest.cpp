#include "lab/mixer/FaderLaw.h"
#include "lab/mixer/GainText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tonekiln::lab;

TEST (FaderLaw, PositionsAndGainsAtTheBreakpoints)
{
    struct Case
    {
        double position, dB;
    };
    const Case toDb[] = {
        {0.0, -120.0},           {0.004, -120.0},    {1.0 / 7.0, -36.0}, {2.0 / 7.0, -24.0},
        {3.0 / 7.0, -18.0},      {4.0 / 7.0, -12.0}, {5.0 / 7.0, -6.0},  {0.5, -15.0},
        {6.0 / 7.0, 0.0},        {1.0, 6.0},         {1.5, 6.0},         {-1.0, -120.0},
        {std::nan (""), -120.0},
    };
    for (const auto& c : toDb)
        EXPECT_NEAR (faderDbForPosition (c.position), c.dB, 1.0e-9) << c.position;
    // Just above 0.004 the fader leaves silence for the bottom of the law.
    EXPECT_NEAR (faderDbForPosition (0.0041), -60.0 + 24.0 * 7.0 * 0.0041, 1.0e-9);
    EXPECT_NEAR (faderDbForPosition (0.0041), -59.3, 0.05);

    const Case toPosition[] = {
        {0.0, -60.0},     {0.0, -120.0}, {1.0 / 7.0, -36.0}, {0.5, -15.0},
        {6.0 / 7.0, 0.0}, {1.0, 6.0},    {1.0, 12.0},        {0.0, std::nan ("")},
    };
    for (const auto& c : toPosition)
        EXPECT_NEAR (faderPositionForDb (c.dB), c.position, 1.0e-9) << c.dB;

    // Round trips hold above the silent bottom; -60 dB itself sits at position 0, which is silence.
    for (double dB = -59.0; dB <= 6.0; dB += 0.7)
        EXPECT_NEAR (faderDbForPosition (faderPositionForDb (dB)), dB, 1.0e-9) << dB;
    EXPECT_EQ (faderDbForPosition (faderPositionForDb (-60.0)), -120.0);
}

TEST (FaderLaw, KeysStepRoundAndCap)
{
    struct Case
    {
        double from;
        FaderKey key;
        bool fine;
        double to;
    };
    const Case cases[] = {
        {-59.6, FaderKey::down, false, -120.0}, // below -60 is silence
        {-120.0, FaderKey::up, false, -59.5},   // up from silence starts at -60
        {-120.0, FaderKey::pageUp, false, -57.0}, {-120.0, FaderKey::down, false, -120.0},
        {10.0, FaderKey::pageUp, false, 12.0}, // capped, not +13
        {11.95, FaderKey::up, true, 12.0},        {-3.0, FaderKey::up, true, -2.9},
        {-3.0, FaderKey::pageDown, false, -6.0},  {-3.04, FaderKey::down, false, -3.5}, // rounded to 0.1 dB
        {7.3, FaderKey::home, false, 0.0},        {-120.0, FaderKey::home, true, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (faderDbAfterKey (c.from, c.key, c.fine), c.to) << c.from;
}

TEST (FaderLaw, DragsCoverTheLawAndStopAtPlusSix)
{
    // A full-height drag covers the whole law; Shift makes it five times finer.
    EXPECT_DOUBLE_EQ (faderDbForDrag (-120.0, 200.0, 200.0, false), 6.0);
    EXPECT_DOUBLE_EQ (faderDbForDrag (6.0, -200.0, 200.0, false), -120.0);
    EXPECT_DOUBLE_EQ (faderDbForDrag (0.0, 100.0, 200.0, false), 6.0);
    EXPECT_DOUBLE_EQ (faderDbForDrag (0.0, -100.0, 700.0, false), -6.0); // one seventh of the track
    EXPECT_DOUBLE_EQ (faderDbForDrag (0.0, -100.0, 140.0, true), -6.0);  // a fifth of 100 px on 140
    EXPECT_DOUBLE_EQ (faderDbForDrag (10.0, 0.0, 200.0, false), 6.0);    // starts from +6 at most
    EXPECT_DOUBLE_EQ (faderDbForDrag (-3.0, 0.0, 200.0, false), -3.0);
    EXPECT_DOUBLE_EQ (faderDbForDrag (-3.0, 5.0, 0.0, false), -3.0); // a track without height
    EXPECT_DOUBLE_EQ (faderDbForDrag (-14.96, 0.0, 200.0, false), -15.0);
}

TEST (GainText, TextsOfGains)
{
    struct Case
    {
        double dB;
        const char* text;
    };
    const Case cases[] = {
        {-120.0, "-\xe2\x88\x9e dB"},
        {-119.0, "-\xe2\x88\x9e dB"},
        {-118.9, "-118.9 dB"},
        {3.0, "+3.0 dB"},
        {0.0, "0.0 dB"},
        {-0.0, "0.0 dB"},
        {-6.5, "-6.5 dB"},
        {12.0, "+12.0 dB"},
        // Values no control sets, as a project may carry them: silence for what is not a number, at most +48.
        {std::numeric_limits<double>::quiet_NaN(), "-\xe2\x88\x9e dB"},
        {-std::numeric_limits<double>::infinity(), "-\xe2\x88\x9e dB"},
        {std::numeric_limits<double>::infinity(), "+48.0 dB"},
        {1.0e308, "+48.0 dB"},
        {47.96, "+48.0 dB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (gainDbText (c.dB), juce::String::fromUTF8 (c.text)) << c.dB;

    EXPECT_EQ (masterGainStatusText (-3.26), "Master mix gain -3.3 dB: playback and every render. The SPEAKER "
                                             "slider stays monitor only.");
    EXPECT_TRUE (
        masterGainStatusText (-119.5).startsWith (juce::String::fromUTF8 ("Master mix gain -\xe2\x88\x9e dB:")));
    EXPECT_TRUE (masterGainStatusText (4.0).startsWith ("Master mix gain 4.0 dB:"));
}

TEST (GainText, TypedGainsAreClampedRoundedOrRefused)
{
    struct Case
    {
        const char* text;
        std::optional<double> dB;
    };
    const Case cases[] = {
        {"-inf", -120.0},
        {"inf dB", -120.0},
        {"\xe2\x88\x9e", -120.0},
        {" -INF ", -120.0},
        {"-200", -120.0},
        {"+20", 12.0},
        {"20 dB", 12.0},
        {"-72.34", -72.3},      // between -120 and -60: to 0.1 dB
        {"-3.14159", -3.14159}, // otherwise as typed
        {"-6 d B", -6.0},
        {"0", 0.0},
        {"1e400", 12.0},
        {"-119.5", -119.5},
        {"abc", std::nullopt}, // no digit: nothing changes
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"nan7", 0.0}, // a digit, but no number: 0 dB
    };
    for (const auto& c : cases)
    {
        const auto typed = typedGainDb (juce::String::fromUTF8 (c.text));
        ASSERT_EQ (typed.has_value(), c.dB.has_value()) << c.text;
        if (typed)
        {
            EXPECT_DOUBLE_EQ (*typed, *c.dB) << c.text;
        }
    }
    EXPECT_EQ (gainDbText (*typedGainDb ("-3.14159")), "-3.1 dB");
    EXPECT_EQ (gainDbText (*typedGainDb ("-200")), juce::String::fromUTF8 ("-\xe2\x88\x9e dB"));
}
