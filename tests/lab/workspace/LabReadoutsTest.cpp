/*
 * Compares the texts of the LAB's clock and selection readouts with exact strings. Both are worked
 * out from a project built in memory, with clip starts and lengths in frames, so no window or
 * audio device is involved and the tests do not depend on each other.
 */
#include "lab/workspace/LabReadouts.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
// Works on its own copy, so the cases can share one base project.
Project withTempo (Project project, double bpm, int numerator = 4, int denominator = 4)
{
    project.tempoBpm = bpm;
    project.hasTimeSignature = true;
    project.numerator = numerator;
    project.denominator = denominator;
    return project;
}
} // namespace

TEST (LabReadouts, ClockText)
{
    const auto empty = tktest::makeProject();
    // One clip ending at 3.25 s (44100 Hz).
    const auto clipped = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (1, 44100, 99225)})});
    auto at48k = clipped;
    // Only the rate changes, not the frames: 66150 / 48000 gives 1.378 s and the end at 143325 /
    // 48000 gives 2.986 s.
    at48k.projectSampleRate = 48000;

    struct Case
    {
        const char* what;
        Project project;
        juce::int64 playhead;
        bool barsRuler;
        const char* text;
    };
    // Bars and beats count from 1, and a beat has 480 parts, so half a beat reads 240. In the last
    // case 75 s at 100 BPM are 125 beats, or 31 full bars and one beat: 32.2.000.
    const Case cases[] = {
        {"empty project, time ruler", empty, 0, false, "0:00.000 / 0:00.000"},
        {"bars chosen without a tempo", clipped, 66150, true, "0:01.500 / 0:03.250"},
        {"time ruler with a tempo", withTempo (clipped, 120), 66150, false, "0:01.500 / 0:03.250"},
        {"another rate counts the same frames apart", at48k, 66150, false, "0:01.378 / 0:02.986"},
        {"bars at the start", withTempo (empty, 120), 0, true, "1.1.000   0:00.000"},
        {"120 BPM 4/4: a bar is two seconds", withTempo (clipped, 120), 88200, true, "2.1.000   0:02.000"},
        {"half a beat in", withTempo (clipped, 120), 88200 + 11025, true, "2.1.240   0:02.250"},
        {"6/8 at 90 BPM: eighths of a third of a second", withTempo (clipped, 90, 6, 8), 44100, true,
         "1.4.000   0:01.000"},
        {"past the end and minutes", withTempo (clipped, 100), 44100 * 75, false, "1:15.000 / 0:03.250"},
        {"past the end in bars", withTempo (clipped, 100), 44100 * 75, true, "32.2.000   1:15.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (clockText (c.project, c.playhead, c.barsRuler), c.text) << c.what;
}

TEST (LabReadouts, Selection)
{
    auto project = tktest::makeProject (
        {tktest::makeTrack (1, {tktest::makeClip (1, 44100, 110250), tktest::makeClip (2, 441000 * 7, 44100)})});
    EXPECT_EQ (selectionReadoutText (project), "NO SELECTION");

    // With two clips selected the readout covers the first id only: 1 s to 3.5 s, not on to the
    // second clip's end at 71 s.
    project.uiState.selectedClipIds = {tktest::fixedId (1), tktest::fixedId (2)};
    EXPECT_EQ (selectionReadoutText (project),
               juce::String (juce::CharPointer_UTF8 ("SELECTION 00:01.000 \xe2\x80\x94 00:03.500")));
    project.uiState.selectedClipIds = {tktest::fixedId (2)};
    EXPECT_EQ (selectionReadoutText (project),
               juce::String (juce::CharPointer_UTF8 ("SELECTION 01:10.000 \xe2\x80\x94 01:11.000")));

    project.uiState.selectedClipIds = {tktest::fixedId (9), tktest::fixedId (1)};
    EXPECT_EQ (selectionReadoutText (project), "NO SELECTION"); // the first id is no clip
}
