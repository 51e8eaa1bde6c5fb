/*
 * Drives the meter state and its clock with invented times, so no test has to wait, then checks
 * the scale functions that turn decibels into places on a bar. The clock turns time stamps into a
 * step length, and the meter takes two linear peaks with both the time and that step. The step
 * sets how far a level or hold falls, while the time decides whether a hold has waited long
 * enough.
 */
#include "lab/mixer/logic/MeterState.h"
#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/MeterClock.h"
#include "lab/mixer/logic/MeterScale.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

using namespace tonekiln::lab;

namespace
{
float linear (double dB)
{
    return (float) std::pow (10.0, dB / 20.0);
}
} // namespace

TEST (MeterState, BurstThenSilenceFallsHoldsAndFalls)
{
    MeterState meter;
    MeterClock clock;
    const auto dt0 = clock.advance (10.0);
    EXPECT_DOUBLE_EQ (dt0, 1.0 / 30.0); // the first tick
    meter.update (linear (-6.0), linear (-12.0), 10.0, dt0);
    EXPECT_NEAR (meter.level[0], -6.0f, 1.0e-4f);
    EXPECT_NEAR (meter.level[1], -12.0f, 1.0e-4f);
    EXPECT_NEAR (meter.hold[0], -6.0f, 1.0e-4f);

    // Thirty ticks a second of silence: the level falls at once, the hold waits 1.5 s.
    double now = 10.0;
    for (int tick = 1; tick <= 45; ++tick)
    {
        // Counted from the start rather than added up, so tick 45 gives exactly 11.5 and rounding
        // cannot push the hold past its 1.5 s wait.
        now = 10.0 + tick / 30.0;
        meter.update (0.0f, 0.0f, now, clock.advance (now));
        if (tick == 15)
        {
            EXPECT_NEAR (meter.level[0], -6.0f - 26.0f * 0.5f, 1.0e-3f);
        }
    }
    EXPECT_NEAR (meter.hold[0], -6.0f, 1.0e-4f); // 1.5 s exactly: not yet past
    now += 1.0 / 30.0;
    meter.update (0.0f, 0.0f, now, clock.advance (now));
    // The hold's first fall is one tick at 40 dB a second, from -6 to about -7.33.
    EXPECT_NEAR (meter.hold[0], -6.0f - 40.0f / 30.0f, 1.0e-3f);

    for (int tick = 0; tick < 120; ++tick)
    {
        now += 1.0 / 30.0;
        meter.update (0.0f, 0.0f, now, clock.advance (now));
    }
    // Four more seconds would take the hold down 160 dB, so exact equality shows that the fall
    // stops at the floor.
    EXPECT_EQ (meter.level[0], MeterState::floorDb);
    EXPECT_EQ (meter.hold[0], MeterState::floorDb);
    EXPECT_EQ (meter.hold[1], MeterState::floorDb);
    EXPECT_FALSE (meter.clipped);
}

TEST (MeterState, ClipLatchesUntilClicked)
{
    MeterState meter;
    meter.update (0.5f, 1.01f, 1.0, 1.0 / 30.0);
    EXPECT_TRUE (meter.clipped);
    meter.update (0.1f, 0.1f, 5.0, 1.0 / 30.0);
    EXPECT_TRUE (meter.clipped); // latched

    // Lifts the left level to 0 dB, so that the clear can be seen to leave it alone.
    meter.update (1.0f, 0.0f, 5.1, 1.0 / 30.0);
    meter.clearHoldsAndClip();
    EXPECT_FALSE (meter.clipped);
    EXPECT_EQ (meter.hold[0], MeterState::floorDb);
    EXPECT_EQ (meter.hold[1], MeterState::floorDb);
    EXPECT_NEAR (meter.level[0], 0.0f, 1.0e-6f); // the level is not touched

    meter.update (1.0f, 0.0f, 6.0, 1.0 / 30.0);
    EXPECT_FALSE (meter.clipped); // exactly full scale does not clip
    EXPECT_EQ (meter.hold[0], 0.0f);
    EXPECT_EQ (meter.holdTime[0], 6.0);

    // A new meter, because the old one would still be falling from 0 dB and hide the result. NaN
    // and negative peaks have no usable logarithm and must read as the floor.
    MeterState fresh;
    fresh.update (std::nanf (""), -1.0f, 1.0, 0.1);
    EXPECT_EQ (fresh.level[0], MeterState::floorDb);
    EXPECT_EQ (fresh.level[1], MeterState::floorDb);
}

TEST (MeterState, ClockLimitsStallsAndIgnoresBackwardSteps)
{
    MeterClock clock;
    EXPECT_DOUBLE_EQ (clock.advance (100.0), 1.0 / 30.0);
    EXPECT_DOUBLE_EQ (clock.advance (102.0), 0.2); // a 2 s stall lets levels fall 5.2 dB at most
    EXPECT_DOUBLE_EQ (clock.advance (101.0), 0.0); // earlier than the last tick
    // The backward time became the new reference: counted from 102 this step would be 0, not 0.05.
    EXPECT_NEAR (clock.advance (101.05), 0.05, 1.0e-9);

    MeterState meter;
    meter.update (linear (-6.0), linear (-6.0), 100.0, 1.0 / 30.0);
    // The hold is 100 s old and overdue, but the distance it falls comes from the step alone.
    meter.update (0.0f, 0.0f, 200.0, 0.0); // a step of 0 changes nothing by time
    EXPECT_NEAR (meter.level[0], -6.0f, 1.0e-4f);
    EXPECT_NEAR (meter.hold[0], -6.0f, 1.0e-4f);
    meter.update (0.0f, 0.0f, 200.0, 0.2);
    EXPECT_NEAR (meter.level[0], -6.0f - 5.2f, 1.0e-3f);
}

TEST (MeterScale, TicksSegmentsAndFills)
{
    const auto& ticks = meterScaleTicks();
    EXPECT_EQ (juce::String::fromUTF8 (ticks[0].label), juce::String::fromUTF8 ("-\xe2\x88\x9e"));
    // Starts at 1 because the infinity label has no number to compare with the fader law.
    for (size_t i = 1; i < ticks.size(); ++i)
    {
        EXPECT_NEAR (ticks[i].position, (double) i / 7.0, 1.0e-12);
        EXPECT_NEAR (faderPositionForDb (juce::String (ticks[i].label).getDoubleValue()), ticks[i].position, 1.0e-12);
        EXPECT_EQ (ticks[i].isZero, juce::String (ticks[i].label) == "0");
    }

    // A 70 px bar: 0 dB lights the segments up to 6/7 in the channel colour, none above the 0 dB line.
    const auto zero = meterSegments (10.0f, 70.0f, 0.0f);
    ASSERT_EQ (zero.size(), 17u);
    int lit = 0;
    for (const auto& s : zero)
    {
        lit += s.lit ? 1 : 0;
        EXPECT_FALSE (s.lit && s.overZero);
    }
    // The counts fit a segment every 4 px: 70 / 4 gives 17 whole ones, and the 60 px below 0 dB
    // give 15.
    EXPECT_EQ (lit, 15);
    const auto loud = meterSegments (10.0f, 70.0f, 3.0f);
    int red = 0;
    for (const auto& s : loud)
        red += s.lit && s.overZero ? 1 : 0;
    EXPECT_GT (red, 0);
    for (const auto& s : meterSegments (10.0f, 70.0f, -119.0f))
        EXPECT_FALSE (s.lit);

    EXPECT_FLOAT_EQ (meterHoldY (10.0f, 70.0f, 0.0f), 80.0f - 60.0f - 1.0f);

    const auto exact = meterFill (70.0f, 0.0f);
    EXPECT_FLOAT_EQ (exact.belowZero, 60.0f);
    EXPECT_FLOAT_EQ (exact.aboveZero, 0.0f);
    const auto over = meterFill (70.0f, 3.0f);
    EXPECT_FLOAT_EQ (over.belowZero, 60.0f);
    EXPECT_FLOAT_EQ (over.aboveZero, 5.0f); // from 6/7 to 6.5/7
    EXPECT_FLOAT_EQ (meterFill (70.0f, -119.0f).belowZero, 0.0f);
    // Levels beyond the top of the scale stop at the bar's end, 60 + 10 = 70 px.
    EXPECT_FLOAT_EQ (meterFill (70.0f, 20.0f).aboveZero, 10.0f);
}
