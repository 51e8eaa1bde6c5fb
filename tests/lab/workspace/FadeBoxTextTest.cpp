#include "lab/workspace/FadeBoxText.h"

#include "lab/model/Project.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (FadeBoxText, OnlyDigitsAndPointsCount)
{
    struct Case
    {
        const char* text;
        int rate;
        juce::int64 frames;
    };
    const Case cases[] = {
        {"25 ms", 44100, 1103}, // 1102.5 rounds up
        {"-5", 44100, 221},
        {"abc", 44100, 0},
        {"", 48000, 0},
        {"1000 ms", 48000, 48000},
        {"0.5", 48000, 24},
        {"1.5.7", 1000, 2},
        {"56", 44100, 2470},
        // Past any clip: limited to the project's frame bound, left to the fade edit to refuse.
        {"123456789012345678901234567890", 44100, maxProjectFrames},
        {"1e308", 44100, 57683},
        {"inf", 44100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ (fadeBoxFrames (c.text, c.rate), c.frames) << c.text;
}
