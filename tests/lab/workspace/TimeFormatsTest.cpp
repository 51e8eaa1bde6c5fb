/*
 * Checks how frame counts become clock times, signed offsets and ruler positions. Bars and beats
 * are used only when the bars ruler is chosen and the project has a tempo; otherwise positions
 * fall back to clock time.
 */
#include "lab/workspace/TimeFormats.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (TimeFormats, ClockTexts)
{
    struct Case
    {
        juce::int64 samples;
        int rate;
        bool pad;
        const char* text;
    };
    // At 44100 Hz, 22 frames are 0.499 ms and round to 0, while 23 are 0.522 ms and round to 1.
    // Minutes run on past 59, as there is no hour field, and padding affects the minutes only.
    const Case cases[] = {
        {44100, 44100, false, "0:01.000"},
        {(juce::int64) (61.5 * 44100), 44100, false, "1:01.500"},
        {(juce::int64) (61.5 * 44100), 44100, true, "01:01.500"},
        {-1, 44100, false, "0:00.000"}, // negative counts read 0
        {1, 44100, false, "0:00.000"},  // to the nearest millisecond
        {22, 44100, false, "0:00.000"},
        {23, 44100, false, "0:00.001"},
        {47999, 48000, false, "0:01.000"},
        {48000 * 3600 + 24, 48000, true, "60:00.001"},
        {5, 0, false, "0:05.000"}, // a rate below 2 counts as 1
        {5, 1, true, "00:05.000"},
        {maxProjectFrames, 44100, false, "415537:16.458"},
        {std::numeric_limits<juce::int64>::max(), 96000, false, "1601279867509:30.581"}, // no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatTime (c.samples, c.rate, c.pad), c.text) << c.samples;
}

TEST (TimeFormats, OffsetsAndPositions)
{
    EXPECT_EQ (formatOffset (0, 44100), "+0.000 s");
    EXPECT_EQ (formatOffset (-22050, 44100), "-0.500 s");
    // Offsets stay in seconds however long they are, and the extra 22 frames round away.
    EXPECT_EQ (formatOffset (44100 * 90 + 22, 44100), "+90.000 s");
    EXPECT_EQ (formatOffset (-23, 44100), "-0.001 s");

    auto project = tktest::makeProject();
    project.projectSampleRate = 48000;
    struct Case
    {
        std::optional<double> bpm;
        bool barsRuler;
        juce::int64 frame;
        const char* text;
    };
    // At 48000 Hz and 120 BPM a beat is 24000 frames and a bar 96000. Frame 108000 is thus half a
    // beat into bar 2, and the 240 shows that a beat has 480 parts. Bars and beats count from 1,
    // and frames before 0 read as the start.
    const Case cases[] = {
        {{}, false, 72000, "0:01.500"},    {{}, true, 72000, "0:01.500"}, // bars chosen, but no tempo
        {120.0, false, 72000, "0:01.500"}, {120.0, true, 0, "1.1.000"},
        {120.0, true, 72000, "1.4.000"},                                     // 1.5 s at 120 BPM is the fourth beat
        {120.0, true, 96000, "2.1.000"},   {120.0, true, 108000, "2.1.240"}, // an eighth note into bar 2
        {120.0, true, -5, "1.1.000"},
    };
    for (const auto& c : cases)
    {
        project.tempoBpm = c.bpm;
        EXPECT_EQ (isBarsRulerActive (c.barsRuler, &project), c.barsRuler && c.bpm.has_value());
        EXPECT_EQ (formatPosition (c.frame, &project, c.barsRuler), c.text) << c.frame;
    }

    // Without a project there is no tempo, so even the chosen bars ruler gives clock time.
    EXPECT_FALSE (isBarsRulerActive (true, nullptr));
    EXPECT_EQ (formatPosition (44100, nullptr, true), "0:01.000"); // 44.1 kHz without a project
    EXPECT_EQ (timelineSampleRate (nullptr), 44100);
    EXPECT_EQ (timelineSampleRate (&project), 48000);
}
