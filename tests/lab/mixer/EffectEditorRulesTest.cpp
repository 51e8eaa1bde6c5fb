/*
 * Checks the small rules behind the effect editor: the notes shown on controls that the current
 * settings override, the falling of the meters over time, and the geometry of the meter columns.
 * Notes are computed from a set of effect values and a tempo, with no state. The meters do keep
 * state, so the updates in their test build on one another and their order matters. The column
 * test sets the meter fields directly, which keeps it independent of the timing rules.
 */
#include "lab/mixer/logic/EffectControlNotes.h"
#include "lab/mixer/logic/EffectMeterState.h"
#include "lab/mixer/logic/FxMeterColumns.h"

#include "lab/mixer/EffectValuesFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
// A note that is present but undimmed and empty differs from no note at all, which leaves the
// control as it is. The ASSERT must come before the dereferences; it leaves just this helper, so
// the calling test carries on.
void expectNote (const std::optional<ControlNote>& note, bool dimmed, const char* text)
{
    ASSERT_TRUE (note.has_value()) << text;
    EXPECT_EQ (note->dimmed, dimmed) << text;
    EXPECT_EQ (note->note, text);
}
} // namespace

TEST (EffectControlNotes, RampartModes)
{
    const auto limit = tktest::effectValues ("rampart", {{"mode", 4.0f}});
    expectNote (effectControlNote (limit, "lowTrimDb", 120.0), true, "LIMIT is full-band");
    // This control also has a rule of its own, seen in mode 2 below as UP/DOWN MB only, but in
    // LIMIT the full-band rule is found first.
    expectNote (effectControlNote (limit, "upDownBalance", 120.0), true, "LIMIT is full-band"); // the first row wins
    expectNote (effectControlNote (limit, "thresholdDb", 120.0), false, "");

    const auto upDown = tktest::effectValues ("rampart", {{"mode", 3.0f}, {"bandMode", 0.0f}});
    // The control stays undimmed because it is still usable; the note tells that the chosen band
    // mode 0 is not what runs. With band mode 2 there is nothing to explain.
    expectNote (effectControlNote (upDown, "bandMode", 120.0), false, "runs 3-band in UP/DOWN");
    expectNote (effectControlNote (upDown, "upDownBalance", 120.0), false, "");
    expectNote (
        effectControlNote (tktest::effectValues ("rampart", {{"mode", 3.0f}, {"bandMode", 2.0f}}), "bandMode", 120.0),
        false, "");

    const auto glue = tktest::effectValues ("rampart", {{"mode", 2.0f}});
    expectNote (effectControlNote (glue, "upDownBalance", 120.0), true, "UP/DOWN MB only");
    expectNote (effectControlNote (glue, "bandMode", 120.0), false, "");
}

TEST (EffectControlNotes, OtherKinds)
{
    const auto tape = tktest::effectValues ("distortion", {{"algorithm", 0.0f}});
    expectNote (effectControlNote (tape, "bitDepth", 120.0), true, "BIT CRUSH only");
    expectNote (effectControlNote (tape, "downsample", 120.0), true, "BIT CRUSH only");
    expectNote (effectControlNote (tape, "rateReduce", 120.0), true, "RATE REDUCE only");
    EXPECT_FALSE (effectControlNote (tape, "driveDb", 120.0).has_value()); // left as it is
    const auto crush = tktest::effectValues ("distortion", {{"algorithm", 4.0f}});
    expectNote (effectControlNote (crush, "bitDepth", 120.0), false, "");
    expectNote (effectControlNote (tktest::effectValues ("distortion", {{"algorithm", 5.0f}}), "rateReduce", 120.0),
                false, "");

    // A beat at 120 BPM lasts 60000 / 120 = 500 ms, and division 6 is three quarters of it, 375
    // ms. At 90.5 BPM the same division gives 497.2376, shown with three decimals.
    const auto synced = tktest::effectValues ("delay", {{"sync", 1.0f}, {"division", 6.0f}});
    expectNote (effectControlNote (synced, "timeMs", 120.0), true, "synced: 375 ms at 120 BPM");
    expectNote (effectControlNote (synced, "timeMs", 90.5), true, "synced: 497.238 ms at 90.5 BPM");
    // Sync is not set here, so the expected note also relies on it being on by default.
    expectNote (effectControlNote (tktest::effectValues ("delay", {{"division", 0.0f}}), "timeMs", 120.0), true,
                "synced: 62.5 ms at 120 BPM");
    expectNote (effectControlNote (synced, "division", 120.0), false, "");
    const auto free = tktest::effectValues ("delay", {{"sync", 0.0f}});
    expectNote (effectControlNote (free, "division", 120.0), true, "Tempo Sync off");
    expectNote (effectControlNote (free, "timeMs", 120.0), false, "");
    EXPECT_FALSE (effectControlNote (free, "feedback", 120.0).has_value());

    expectNote (effectControlNote (tktest::effectValues ("stereo-filter"), "drive", 120.0), true, "CLEAN has no drive");
    expectNote (effectControlNote (tktest::effectValues ("stereo-filter", {{"character", 3.0f}}), "drive", 120.0),
                false, "");
    EXPECT_FALSE (effectControlNote (tktest::effectValues ("chorus"), "mix", 120.0).has_value());
    // An unknown kind gives no note, just like a known control without a rule.
    EXPECT_FALSE (effectControlNote (EffectPlotValues ("flanger", {}), "mix", 120.0).has_value());

    EXPECT_EQ (tempoText (120.0), "120");
    EXPECT_EQ (tempoText (90.5), "90.5");
}

TEST (EffectMeterState, FallsRecoversAndFollows)
{
    EffectMeterState meters;
    RampartMeterSnapshot snapshot;
    snapshot.inputPeakDb = -6.0f;
    snapshot.outputPeakDb = -9.0f;
    snapshot.gainReductionDb = -4.0f;
    // Louder levels are taken over at once, however short the elapsed time.
    meters.updateFromRampart (&snapshot, 1.0 / 30.0);
    EXPECT_FLOAT_EQ (meters.inputDb, -6.0f);
    EXPECT_FLOAT_EQ (meters.outputDb, -9.0f);
    EXPECT_FLOAT_EQ (meters.gainReductionDb, -4.0f);

    snapshot.inputPeakDb = -40.0f;
    snapshot.gainReductionDb = 1.0f; // a positive figure counts as a reduction too
    meters.updateFromRampart (&snapshot, 0.1);
    // Levels fall at 26 dB per second, so 0.1 s takes 2.6 dB off the held -6 and the new -40 is
    // not reached yet.
    EXPECT_FLOAT_EQ (meters.inputDb, -6.0f - 2.6f);
    EXPECT_FLOAT_EQ (meters.gainReductionDb, -1.0f); // recovers 30 dB/s, but not past the newest figure

    // Without a snapshot the meters head for silence: the reduction could recover 6 dB in 0.2 s
    // but stops at 0, and the input drops by 5.2.
    meters.updateFromRampart (nullptr, 0.2);
    EXPECT_FLOAT_EQ (meters.gainReductionDb, 0.0f);
    EXPECT_FLOAT_EQ (meters.inputDb, -6.0f - 2.6f - 5.2f);
    // A hundred updates would take off 520 dB, so this shows the floor at -120.
    for (int i = 0; i < 100; ++i)
        meters.updateFromRampart (nullptr, 0.2);
    EXPECT_FLOAT_EQ (meters.inputDb, -120.0f);

    // These peaks are linear, so 0.5 becomes 20 log10(0.5), about -6.02 dB. Zero has no finite
    // logarithm and must land on the floor.
    meters.updateFromPeaks (0.5f, 0.0f, 0.1);
    EXPECT_NEAR (meters.inputDb, -6.0206f, 1.0e-3f);
    EXPECT_FLOAT_EQ (meters.outputDb, -120.0f);
    meters.reset();
    EXPECT_FLOAT_EQ (meters.inputDb, -120.0f);
    EXPECT_FLOAT_EQ (meters.gainReductionDb, 0.0f);
}

TEST (FxMeterColumns, ColumnsFillsAndTexts)
{
    EffectMeterState meters;
    meters.inputDb = 0.0f;
    meters.gainReductionDb = -12.0f;
    meters.outputDb = -120.0f;
    // Inside 10 px margins the 96 px are split into three 32 px columns. The first is centred at
    // 26, so its 10 px track starts at 21.
    const auto columns = fxMeterColumns ({0.0f, 0.0f, 116.0f, 200.0f}, meters, true);
    ASSERT_EQ (columns.size(), 3u);
    EXPECT_EQ (columns[0].label, "IN");
    EXPECT_EQ (columns[1].label, "GR");
    EXPECT_EQ (columns[2].label, "OUT");
    EXPECT_EQ (columns[0].track, juce::Rectangle<float> (10.0f + 16.0f - 5.0f, 30.0f, 10.0f, 140.0f));
    EXPECT_FLOAT_EQ (columns[0].fill.getHeight(), 120.0f); // 0 dB at 6/7 of the track
    EXPECT_FLOAT_EQ (columns[0].fill.getBottom(), 170.0f);
    EXPECT_FLOAT_EQ (columns[1].fill.getY(), 30.0f);      // the reduction hangs from the top
    // The scale runs the other way from the level columns: 12 of 24 dB fills half of the 140 px,
    // measured from the top.
    EXPECT_FLOAT_EQ (columns[1].fill.getHeight(), 70.0f); // half of 24 dB
    EXPECT_FLOAT_EQ (columns[2].fill.getHeight(), 0.0f);
    EXPECT_EQ (columns[0].value, "0.0");
    EXPECT_EQ (columns[1].value, "-12.0");
    // A level at the floor is written as minus infinity, not as -120.0.
    EXPECT_EQ (columns[2].value, juce::String::fromUTF8 ("-\xe2\x88\x9e"));
    EXPECT_EQ (columns[2].valueBox, juce::Rectangle<float> (74.0f, 176.0f, 32.0f, 14.0f));

    const auto two = fxMeterColumns ({0.0f, 0.0f, 84.0f, 200.0f}, meters, false);
    // Without a reduction column the 64 px inside the margins hold two columns, so the second
    // starts at 10 + 32 = 42.
    ASSERT_EQ (two.size(), 2u);
    EXPECT_EQ (two[1].label, "OUT");
    EXPECT_FLOAT_EQ (two[1].labelBox.getX(), 42.0f);
}
