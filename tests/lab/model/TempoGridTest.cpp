/*
 * Checks the arithmetic between musical positions, counted in whole notes, and sample frames: when
 * a project has a grid, conversion both ways, snapping, bar text and the source tempo implied by a
 * clip's length. The conversions come first because the bar text test uses framesForWholeNotes to
 * build one of its inputs.
 */
#include "lab/model/TempoGrid.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (TempoGrid, PresentOnlyWithATempo)
{
    auto project = tktest::makeProject();
    EXPECT_FALSE (project.tempoGrid().has_value());
    project.tempoBpm = 0.0;
    EXPECT_FALSE (project.tempoGrid().has_value());

    project.tempoBpm = 120.0;
    project.numerator = 7;
    project.denominator = 8;
    EXPECT_EQ (project.tempoGrid(), (TempoGrid{120.0, 4, 4})); // no time signature of its own
    project.hasTimeSignature = true;
    EXPECT_EQ (project.tempoGrid(), (TempoGrid{120.0, 7, 8}));
}

TEST (TempoGrid, Conversions)
{
    // Four beats at 120 BPM last 2 s, so a whole note is 96000 frames at 48000 Hz.
    const TempoGrid grid{120.0, 4, 4};
    EXPECT_EQ (framesForWholeNotes (grid, 48000, 1.0), 96000);
    EXPECT_EQ (wholeNotesAtFrame (grid, 48000, 48000), 0.5);
    EXPECT_EQ (framesForWholeNotes (grid, 48000, 0.5 / 96000.0), 1); // half a frame rounds upwards

    // A tempo whose grid positions fall between frames: on-grid frames still read exact positions.
    const TempoGrid odd{97.0, 4, 4};
    // A step of 1/1920 whole note is about 56.8 frames here, so the frame is rounded and reading
    // it back has to undo that exactly.
    for (int step = 0; step < 4000; step += 37)
    {
        const auto frame = framesForWholeNotes (odd, 44100, step / 1920.0);
        EXPECT_EQ (wholeNotesAtFrame (odd, 44100, frame), step / 1920.0) << step;
    }
    // Frame 1 is not the rounded place of a step, so it has to keep its fraction.
    EXPECT_NE (wholeNotesAtFrame (odd, 44100, 1) * 1920.0, std::round (wholeNotesAtFrame (odd, 44100, 1) * 1920.0));
}

TEST (TempoGrid, SnapsToTheNearerLine)
{
    const TempoGrid grid{120.0, 4, 4};
    struct Case
    {
        juce::int64 frame;
        double step;
        juce::int64 expected;
    };
    // A step of 0.25 is 24000 frames, which puts the midpoints at 12000 and 36000.
    const Case cases[] = {
        {12000, 0.25, 0}, // a tie goes to the earlier line
        {12001, 0.25, 24000}, {-5000, 0.25, 0}, {35999, 0.25, 24000}, {36001, 0.25, 48000}, {777, 0.0, 777}, // no step
        {777, -1.0, 777},
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapFrameToGrid (grid, 48000, c.frame, c.step), c.expected) << c.frame;
}

TEST (TempoGrid, BarsBeatsTicks)
{
    struct Case
    {
        TempoGrid grid;
        int rate;
        juce::int64 frame;
        const char* text;
    };
    const TempoGrid fourFour{120.0, 4, 4}, sevenEight{120.0, 7, 8}, odd{97.0, 5, 4};
    // A beat has 480 ticks, 50 frames each in the 4/4 rows. Frame 23999 is tick 479.98 and is cut
    // to 479, not rounded into the next beat. In the last row the bar line at 136391.75 becomes
    // frame 136392.
    const Case cases[] = {
        {fourFour, 48000, 0, "1.1.000"},
        {fourFour, 48000, -100, "1.1.000"},
        {fourFour, 48000, 48000, "1.3.000"},
        {fourFour, 48000, 96000, "2.1.000"},
        {fourFour, 48000, 36000, "1.2.240"},
        {fourFour, 48000, 23999, "1.1.479"},
        {sevenEight, 48000, 7 * 12000, "2.1.000"}, // a beat of 7/8 is an eighth, 12000 frames
        {sevenEight, 48000, 6 * 12000 + 6000, "1.7.240"},
        {odd, 44100, framesForWholeNotes (odd, 44100, 1.25), "2.1.000"}, // a frame just off the bar line
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatBarsBeatsTicks (c.grid, c.rate, c.frame), c.text) << c.frame;
}

TEST (TempoGrid, SourceTempoForWholeNotes)
{
    auto project = tktest::makeProject();
    project.assets[0].sampleRate = 48000;
    const auto clip = tktest::makeClip (1, 0, 96000);
    // 96000 frames at the asset's 48000 Hz last 2 s; four beats in that time make 120 BPM.
    EXPECT_DOUBLE_EQ (sourceBpmForWholeNotes (project, clip, 1.0), 120.0);
    EXPECT_DOUBLE_EQ (sourceBpmForWholeNotes (project, clip, 2.0), 240.0);
}
