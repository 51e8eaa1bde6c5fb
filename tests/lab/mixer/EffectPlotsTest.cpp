/*
 * Checks the pictures the effect editor draws by reading their points back into decibels,
 * milliseconds or sample values. Each plot function turns an area and a set of effect values or a
 * computed curve into plain geometry, so no component or graphics context is needed here. Where
 * the shown curve comes from audio code, as for filter, distortion and reverb, the expectation
 * calls that same code, which ties the drawing to the sound. Expected values are limited to the
 * axis range before comparing, because points stay inside the area. The tests share one constant
 * area whose pixel bounds are also written into the read-back helper.
 */
#include "lab/effects/DistortionDsp.h"
#include "lab/effects/FilterDsp.h"
#include "lab/effects/ReverbDecayCurve.h"
#include "lab/mixer/ChorusPlot.h"
#include "lab/mixer/DelayEchoPlot.h"
#include "lab/mixer/DistortionCurvePlot.h"
#include "lab/mixer/EffectPlotTitle.h"
#include "lab/mixer/FilterResponsePlot.h"
#include "lab/mixer/RampartTransferPlot.h"
#include "lab/mixer/ReverbDecayPlot.h"

#include "lab/mixer/EffectValuesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tonekiln::lab;

namespace
{
// Bounds whose plot area is 50..710 x 40..370: 660 x 330 px.
const EffectPlotArea area ({8.0f, 10.0f, 718.0f, 386.0f});

/** The value at y on a vertical axis from a to b, for reading the pictures back. */
double valueAt (float y, double a, double b)
{
    // Inverts the vertical axis: y 370 gives a and y 40 gives b. On -60 to 6, y 205 is halfway and
    // gives -27. The numbers belong to the shared area above, so changing its bounds means
    // changing them here.
    return a + (370.0 - y) / 330.0 * (b - a);
}
} // namespace

TEST (EffectPlotArea, AreaAxesAndValues)
{
    EXPECT_EQ (area.area(), juce::Rectangle<float> (50.0f, 40.0f, 660.0f, 330.0f));
    EXPECT_TRUE (area.isDrawable());
    // The margins take 58 px of the width and 56 px of the height, so 77 wide and 75 high each
    // leave 19 px, which is too little to draw in.
    EXPECT_FALSE (EffectPlotArea ({0, 0, 77, 200}).isDrawable()); // 19 px wide
    EXPECT_FALSE (EffectPlotArea ({0, 0, 200, 75}).isDrawable());
    EXPECT_FLOAT_EQ (area.xFor (-27.0, -60.0, 6.0), 380.0f);
    EXPECT_FLOAT_EQ (area.yFor (-27.0, -60.0, 6.0), 205.0f);
    EXPECT_DOUBLE_EQ (area.valueAtY (0.0f, -36.0, 30.0), 30.0); // limited to the area
    // Curves are sampled at every second pixel with both ends included: 660 / 2 + 1 = 331.
    EXPECT_EQ (area.pixelSteps().size(), 331u);

    const EffectPlotValues unknown ("flanger", {1.0f});
    EXPECT_EQ (unknown.spec(), nullptr);
    EXPECT_EQ (unknown.value ("mix"), 0.0f);
    EXPECT_EQ (unknown.valueText ("mix"), "");
    // A value missing from the end of the list reads as 0 and not as the default, which has to be
    // asked for separately.
    const EffectPlotValues shortList ("chorus", {2.0f});
    EXPECT_EQ (shortList.value ("rateHz"), 2.0f);
    EXPECT_EQ (shortList.value ("mix"), 0.0f); // beyond the list
    EXPECT_EQ (shortList.valueText ("rateHz"), "2.00 Hz");
    EXPECT_EQ (shortList.defaultOf ("depth"), 0.35f);
}

TEST (EffectPlots, RampartTransferCurve)
{
    const auto compressor =
        tktest::effectValues ("rampart", {{"thresholdDb", -20.0f}, {"ratio", 4.0f}, {"kneeDb", 0.0f}});
    struct Case
    {
        float input, output;
    };
    // Above the threshold the excess is divided by the ratio: 0 dB is 20 over, so the output is
    // -20 + 20 / 4 = -15, and 6 dB gives -20 + 26 / 4 = -13.5. At or below the threshold nothing
    // changes.
    const Case hard[] = {{-40.0f, -40.0f}, {-20.0f, -20.0f}, {0.0f, -15.0f}, {6.0f, -13.5f}};
    for (const auto& c : hard)
        EXPECT_NEAR (rampartTransferDb (compressor, c.input), c.output, 1.0e-4f) << c.input;

    // A 6 dB knee: half the slope change at the threshold, none 3 dB below it.
    const auto soft = tktest::effectValues ("rampart", {{"thresholdDb", -20.0f}, {"ratio", 4.0f}, {"kneeDb", 6.0f}});
    EXPECT_NEAR (rampartTransferDb (soft, -23.0f), -23.0f, 1.0e-4f);
    // Within the knee the reduction is 0.75 times the squared distance from the knee's start,
    // divided by twice its width: 3 squared over 12, so about 0.56 dB at the threshold.
    EXPECT_NEAR (rampartTransferDb (soft, -20.0f), -20.0f - 0.75f * 9.0f / 12.0f, 1.0e-4f);
    EXPECT_NEAR (rampartTransferDb (soft, -10.0f), -17.5f, 1.0e-4f);

    // Makeup only without auto makeup; output and drive shift; mix blends with the dry input.
    const auto makeup = tktest::effectValues ("rampart", {{"ratio", 1.0f}, {"makeupDb", 5.0f}, {"autoMakeup", 0.0f}});
    // A ratio of 1 switches compression off, so what is left is the gain alone: -30 + 5 here, and
    // -30 + 3 - 6 in the next case.
    EXPECT_NEAR (rampartTransferDb (makeup, -30.0f), -25.0f, 1.0e-4f);
    const auto shifted = tktest::effectValues ("rampart", {{"ratio", 1.0f}, {"driveDb", 3.0f}, {"outputDb", -6.0f}});
    EXPECT_NEAR (rampartTransferDb (shifted, -30.0f), -33.0f, 1.0e-4f);
    const auto dry = tktest::effectValues ("rampart", {{"ratio", 20.0f}, {"kneeDb", 0.0f}, {"mix", 0.0f}});
    EXPECT_NEAR (rampartTransferDb (dry, 0.0f), 0.0f, 1.0e-4f);
    EXPECT_NEAR (rampartTransferDb (tktest::effectValues ("rampart", {{"mix", 0.0f}}), -200.0f), -120.0f,
                 1.0e-3f); // floored

    // LIMIT: flat at the ceiling above it, the marker at the ceiling.
    const auto limit =
        tktest::effectValues ("rampart", {{"mode", 4.0f}, {"ceilingDb", -3.0f}, {"thresholdDb", -30.0f}});
    EXPECT_NEAR (rampartTransferDb (limit, 0.0f), -3.0f, 1.0e-4f);
    // An input of -10 lies well above the threshold of -30 and still passes unchanged, so LIMIT
    // goes by the ceiling and not by the threshold.
    EXPECT_NEAR (rampartTransferDb (limit, -10.0f), -10.0f, 1.0e-4f);
    const auto picture = rampartTransferPicture (area, limit, -12.0f, false);
    ASSERT_EQ (picture.curve.size(), 133u); // -60 .. +6 dB in 0.5 dB steps
    EXPECT_FLOAT_EQ (picture.markerX, area.xFor (-3.0, -60.0, 6.0));
    // Steps of 11 divide the 132 intervals evenly, so the check includes both end points.
    for (size_t i = 0; i < picture.curve.size(); i += 11)
    {
        const auto input = -60.0f + 0.5f * (float) i;
        EXPECT_FLOAT_EQ (picture.curve[i].x, area.xFor (input, -60.0, 6.0));
        EXPECT_NEAR (valueAt (picture.curve[i].y, -60.0, 6.0),
                     juce::jlimit (-60.0f, 6.0f, rampartTransferDb (limit, input)), 1.0e-3);
    }
    ASSERT_TRUE (picture.live.has_value());
    EXPECT_NEAR (valueAt (picture.live->y, -60.0, 6.0), -12.0, 1.0e-3);
    EXPECT_FALSE (rampartTransferPicture (area, limit, -12.0f, true).live.has_value()); // bypassed
    // An input at the axis's lowest value gets no live point, so silence does not leave a dot in
    // the corner.
    EXPECT_FALSE (rampartTransferPicture (area, limit, -60.0f, false).live.has_value());
    EXPECT_FLOAT_EQ (rampartTransferPicture (area, compressor, -120.0f, false).markerX, area.xFor (-20.0, -60.0, 6.0));
    EXPECT_EQ (picture.inputLines.size(), 5u);
    EXPECT_TRUE (picture.inputLines.back().isZero);
    EXPECT_EQ (picture.outputLines[0].label, "-48");
}

TEST (EffectPlots, FilterResponseAndItsHandle)
{
    const auto filter =
        tktest::effectValues ("stereo-filter", {{"type", 2.0f}, {"cutoffHz", 1000.0f}, {"resonance", 0.5f}});
    const auto picture = filterResponsePicture (area, filter, 48000.0);
    ASSERT_EQ (picture.curve.size(), 331u);
    for (size_t i = 0; i < picture.curve.size(); i += 30)
    {
        // The frequency axis is logarithmic from 20 Hz to 20 kHz, a factor of 1000, so the
        // frequency is found from the point's x as a fraction of 660 px.
        const auto f = 20.0 * std::pow (1000.0, (picture.curve[i].x - 50.0) / 660.0);
        const auto expected = juce::jlimit (-36.0, 30.0, stereoFilterResponseDb (2, 1000.0, 0.5, f, 48000.0));
        EXPECT_NEAR (valueAt (picture.curve[i].y, -36.0, 30.0), expected, 1.0e-3) << f;
    }
    EXPECT_NEAR (picture.cutoffX, 50.0 + 660.0 * std::log (50.0) / std::log (1000.0), 1.0e-3);
    // The handle's height stands for the filter's Q, which runs from 0.5 to 25 with resonance. At
    // 0.5 that is 12.75, or about 22.1 dB.
    EXPECT_NEAR (valueAt (picture.handle.y, -36.0, 30.0), 20.0 * std::log10 (0.5 + 24.5 * 0.5), 1.0e-3);
    EXPECT_EQ (picture.levelLines[3].label, "+12");
    EXPECT_EQ (picture.frequencyLines[9].label, "20k");

    // Dragging: the handle follows the pointer; above the top gives resonance 1, below q 0.5 gives 0.
    const auto drag = filterDragAt (area, {picture.cutoffX, picture.handle.y});
    ASSERT_TRUE (drag.has_value());
    EXPECT_NEAR (drag->cutoffHz, 1000.0f, 0.5f);
    EXPECT_NEAR (drag->resonance, 0.5f, 1.0e-3f);
    // Pointers outside the area are held to its edges. The top edge at 30 dB is a Q of about 31.6,
    // above the largest of 25, so resonance ends at 1.
    const auto top = filterDragAt (area, {2000.0f, -50.0f});
    EXPECT_FLOAT_EQ (top->cutoffHz, 20000.0f);
    EXPECT_FLOAT_EQ (top->resonance, 1.0f);
    const auto bottom = filterDragAt (area, {0.0f, 1000.0f});
    EXPECT_FLOAT_EQ (bottom->cutoffHz, 20.0f);
    EXPECT_FLOAT_EQ (bottom->resonance, 0.0f);
    // A width of 70 leaves 12 px after the margins, so there is no area to drag in and no result.
    EXPECT_FALSE (filterDragAt (EffectPlotArea ({0, 0, 70, 200}), {10.0f, 10.0f}).has_value());

    EXPECT_FLOAT_EQ (filter.defaultOf ("cutoffHz"), 2000.0f); // the double-click's values
    EXPECT_FLOAT_EQ (filter.defaultOf ("resonance"), 0.01f);
}

TEST (EffectPlots, ChorusLines)
{
    const auto chorus = tktest::effectValues ("chorus", {{"delayMs", 12.0f}, {"depth", 0.5f}, {"width", 0.5f}});
    const auto picture = chorusPicture (area, chorus);
    // The axis reaches 10 ms to either side of the 12 ms delay, and the middle line marks the
    // delay itself.
    EXPECT_DOUBLE_EQ (picture.axisLowMs, 2.0);
    EXPECT_DOUBLE_EQ (picture.axisHighMs, 22.0);
    ASSERT_EQ (picture.timeLines.size(), 3u);
    EXPECT_EQ (picture.timeLines[1].label, "12");
    EXPECT_TRUE (picture.timeLines[1].isZero);
    ASSERT_EQ (picture.left.size(), 331u);
    // Two LFO cycles across the width; the right line is shifted by width x pi.
    for (size_t i = 0; i < picture.left.size(); i += 15)
    {
        // Each index is 2 px, and the full width covers 4 pi. Index 165 is the middle, where the
        // first cycle ends.
        const auto phase = (double) i * 2.0 / 660.0 * 4.0 * juce::MathConstants<double>::pi;
        EXPECT_NEAR (valueAt (picture.left[i].y, 2.0, 22.0), 12.0 + 5.0 * std::sin (phase), 1.0e-3) << i;
        EXPECT_NEAR (valueAt (picture.right[i].y, 2.0, 22.0),
                     12.0 + 5.0 * std::sin (phase + 0.5 * juce::MathConstants<double>::pi), 1.0e-3)
            << i;
    }
    // A width of 0.5 shifts the right line by a quarter cycle, so it starts at its peak, 12 + 5 =
    // 17 ms.
    EXPECT_NEAR (valueAt (picture.right[0].y, 2.0, 22.0), 17.0, 1.0e-3);

    const auto shallow = chorusPicture (area, tktest::effectValues ("chorus", {{"delayMs", 2.0f}, {"depth", 1.0f}}));
    // Ten below a delay of 2 ms would be -8, so the axis starts at 0 instead, and the loop checks
    // that the deep swing does not draw below the area.
    EXPECT_DOUBLE_EQ (shallow.axisLowMs, 0.0); // never below 0
    for (const auto& p : shallow.left)
        EXPECT_LE (p.y, area.area().getBottom());
}

TEST (EffectPlots, ReverbDecayIsRenderedOnlyWhenTheKeyChanges)
{
    const auto values = findEffectSpec ("reverb")->defaultValues();
    ReverbDecayCache cache;
    // This is a reference into the cache and is used again further down, so do not ask the cache
    // for a different key before its last use.
    const auto& curve = cache.curveFor (values, 44100);
    EXPECT_EQ (curve, reverbDecayCurveDb (values, 44100.0, 6.0, 20.0));
    // Six seconds in steps of 20 ms make 300 values.
    ASSERT_EQ (curve.size(), 300u);
    const auto* first = curve.data();
    EXPECT_EQ (cache.curveFor (values, 44100).data(), first); // the same key keeps the curve

    // Values enter the key with four decimals, followed by the sample rate, so a change that
    // disappears in that rounding does not cause a new rendering.
    EXPECT_EQ (ReverbDecayCache::keyOf ({0.5f, 1.0f}, 48000), "0.5000,1.0000,48000");
    auto wetter = values;
    wetter.back() = 0.9f; // only the mix
    EXPECT_NE (ReverbDecayCache::keyOf (wetter, 44100), ReverbDecayCache::keyOf (values, 44100));

    const auto picture = reverbDecayPicture (area, curve);
    ASSERT_EQ (picture.curve.size(), curve.size());
    for (size_t i = 0; i < curve.size(); i += 37)
    {
        EXPECT_FLOAT_EQ (picture.curve[i].x, area.xFor ((double) i * 0.02, 0.0, 6.0));
        EXPECT_NEAR (valueAt (picture.curve[i].y, -72.0, 0.0), juce::jlimit (-72.0f, 0.0f, curve[i]), 1.0e-3);
    }
    EXPECT_EQ (picture.timeLines.back().label, "6 s");
    EXPECT_EQ (picture.levelLines.front().label, "-60");

    // A made-up curve: the last step above -60 dB is step 49, so the marker stands at 1.0 s.
    std::vector<float> made (300, -100.0f);
    for (size_t i = 0; i < 50; ++i)
        made[i] = -1.2f * (float) i;
    // Step 49 is at -58.8 dB and step 50 drops to -100. The marker goes to the step after the last
    // one above -60, 50 x 0.02 s.
    const auto marked = reverbDecayPicture (area, made);
    ASSERT_TRUE (marked.markerX.has_value());
    EXPECT_FLOAT_EQ (*marked.markerX, area.xFor (1.0, 0.0, 6.0));
    EXPECT_EQ (marked.markerText, "-60 dB  1.0 s");
    EXPECT_FLOAT_EQ (marked.markerTextBox.getX(), *marked.markerX + 6.0f);
    made.assign (300, -10.0f); // above -60 dB to the end: the text keeps 110 px from the right edge
    EXPECT_FLOAT_EQ (reverbDecayPicture (area, made).markerTextBox.getX(), 710.0f - 110.0f);
    // A curve that stays below -60 dB has no crossing to mark, so the marker is absent and must be
    // tested before it is read.
    EXPECT_FALSE (reverbDecayPicture (area, std::vector<float> (300, -80.0f)).markerX.has_value());
}

TEST (EffectPlots, ValuesAProjectCarriesReadAsTheirDefaultsOrWithinTheirRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Values that are not finite fall back to the default, and that includes minus infinity: mix
    // reads 0.3, not its minimum. Finite values outside the range go to the nearest limit, so
    // 1.0e30 becomes 0.95 and a tone of -5 becomes 0.
    const auto values = tktest::effectValues (
        "delay", {{"timeMs", nan}, {"feedback", 1.0e30f}, {"mix", -inf}, {"tone", -5.0f}, {"division", 6.5f}});
    EXPECT_FLOAT_EQ (values.value ("timeMs"), 375.0f) << "not a number: the default";
    EXPECT_FLOAT_EQ (values.value ("feedback"), 0.95f);
    EXPECT_FLOAT_EQ (values.value ("mix"), 0.3f);
    EXPECT_FLOAT_EQ (values.value ("tone"), 0.0f);
    EXPECT_FLOAT_EQ (values.value ("division"), 6.5f) << "a choice keeps its fraction, read as the kernel reads it";
    EXPECT_EQ (values.choice ("division"), 6);
    EXPECT_EQ (values.valueText ("timeMs"), "375 ms");
}

TEST (EffectPlots, DelayEchoes)
{
    const auto synced =
        tktest::effectValues ("delay", {{"sync", 1.0f}, {"division", 8.0f}, {"feedback", 0.5f}, {"mix", 0.5f}});
    // Division 8 is one beat, 500 ms at 120 BPM. Division 11 is four beats, which at 60 BPM gives
    // the 4000 ms expected below.
    EXPECT_DOUBLE_EQ (delayTimeMs (synced, 120.0), 500.0);
    EXPECT_DOUBLE_EQ (delayTimeMs (synced, 0.0), 500.0); // no tempo counts as 120 BPM
    EXPECT_DOUBLE_EQ (delayTimeMs (tktest::effectValues ("delay", {{"sync", 0.0f}, {"timeMs", 80.0f}}), 120.0), 80.0);
    EXPECT_DOUBLE_EQ (delayTimeMs (tktest::effectValues ("delay", {{"division", 6.5f}}), 120.0),
                      375.0); // halves to even
    EXPECT_DOUBLE_EQ (delayTimeMs (tktest::effectValues ("delay", {{"division", 11.0f}}), 60.0), 4000.0);

    const auto picture = delayEchoPicture (area, synced, 120.0);
    // The window spans 8.5 delay times, so the eighth echo at 4000 ms still has room to its right
    // and a ninth at 4500 would fall outside.
    EXPECT_DOUBLE_EQ (picture.windowMs, 4250.0);
    ASSERT_EQ (picture.timeLines.size(), 5u); // a 1000 ms grid
    EXPECT_EQ (picture.timeLines[0].label, "0");
    EXPECT_EQ (picture.timeLines[1].label, "1.0 s");
    ASSERT_EQ (picture.echoes.size(), 8u); // 500 ms apart up to 4000 ms
    for (size_t n = 0; n < picture.echoes.size(); ++n)
    {
        const auto& bar = picture.echoes[n].bar;
        EXPECT_FLOAT_EQ (bar.getCentreX(), area.xFor (500.0 * (double) (n + 1), 0.0, 4250.0));
        EXPECT_FLOAT_EQ (bar.getWidth(), 4.0f);
        // The first echo has the level of the mix, 0.5 or about -6 dB, and each later one is
        // multiplied by the feedback. The eighth is 0.5 to the eighth power, about -48 dB, still
        // above the -60 dB floor.
        const auto dB = juce::jlimit (-60.0, 0.0, 20.0 * std::log10 (0.5 * std::pow (0.5, (double) n)));
        EXPECT_NEAR (valueAt (bar.getY(), -60.0, 0.0), dB, 1.0e-3);
        EXPECT_FLOAT_EQ (bar.getBottom(), 370.0f);
        EXPECT_FALSE (picture.echoes[n].lighter);
    }
    EXPECT_NEAR (valueAt (picture.dryBar.getY(), -60.0, 0.0), 20.0 * std::log10 (0.5), 1.0e-3);

    // Without feedback the first repeat remains, since its level comes from the mix alone.
    EXPECT_EQ (delayEchoPicture (area, tktest::effectValues ("delay", {{"feedback", 0.0f}}), 120.0).echoes.size(), 1u);
    const auto wet = delayEchoPicture (area, tktest::effectValues ("delay", {{"mix", 1.0f}}), 120.0);
    EXPECT_FLOAT_EQ (wet.dryBar.getHeight(), 0.0f); // the dry level floors at -60 dB
    const auto ping =
        delayEchoPicture (area, tktest::effectValues ("delay", {{"pingPong", 1.0f}, {"feedback", 0.9f}}), 120.0);
    EXPECT_TRUE (ping.pingPong);
    // Ping-pong shades alternate echoes, so the second bar is lighter than the first.
    EXPECT_FALSE (ping.echoes[0].lighter);
    EXPECT_TRUE (ping.echoes[1].lighter);

    struct Grid
    {
        float timeMs;
        size_t lines;
    };
    // The line spacing has to grow with the delay: from 10 to 400 ms the time grows fortyfold
    // while the count stays between 3 and 7.
    for (const auto& g : {Grid{10.0f, 3u}, Grid{70.0f, 6u}, Grid{100.0f, 5u}, Grid{400.0f, 7u}})
        EXPECT_EQ (
            delayEchoPicture (area, tktest::effectValues ("delay", {{"sync", 0.0f}, {"timeMs", g.timeMs}}), 120.0)
                .timeLines.size(),
            g.lines)
            << g.timeMs;
}

TEST (EffectPlots, DistortionCurve)
{
    const auto tube = tktest::effectValues ("distortion", {{"algorithm", 1.0f}, {"driveDb", 18.0f}, {"mix", 0.75f}});
    const auto picture = distortionCurvePicture (area, tube);
    // The range of 2.4 in steps of 0.005 gives 480 intervals and 481 points. Checking every 40th
    // one includes both ends and the origin at index 240.
    ASSERT_EQ (picture.curve.size(), 481u); // -1.2 .. +1.2 in steps of 0.005
    EXPECT_EQ (picture.verticalLines.size(), 5u);
    for (size_t i = 0; i < picture.curve.size(); i += 40)
    {
        const auto s = -1.2 + 0.005 * (double) i;
        const auto shaped = (double) distortionTransferSample (1, (float) s, 18.0f, 8.0f);
        // The mix blends shaped and dry samples: at 0.75 a quarter of the dry sample remains. The
        // limit comes after the blend, so a shaped value beyond 1.2 still counts in full.
        const auto expected = juce::jlimit (-1.2, 1.2, (shaped - s) * 0.75 + s);
        EXPECT_FLOAT_EQ (picture.curve[i].x, area.xFor (s, -1.2, 1.2));
        EXPECT_NEAR (valueAt (picture.curve[i].y, -1.2, 1.2), expected, 1.0e-4) << s;
    }
}

TEST (EffectPlots, Titles)
{
    struct Case
    {
        EffectPlotValues values;
        double tempo;
        const char* title;
    };
    // A synced delay names its division before the time, and an unsynced one shows the time alone.
    // Times drop trailing zeros, as in 375 and 62.5, whereas the chorus rate keeps two decimals.
    const Case cases[] = {
        {tktest::effectValues ("rampart", {{"mode", 1.0f}}), 120.0, "TRANSFER \xc2\xb7 PUNCH"},
        {tktest::effectValues ("stereo-filter"), 120.0, "RESPONSE \xc2\xb7 LOW PASS"},
        {tktest::effectValues ("chorus"), 120.0, "MODULATION \xc2\xb7 0.50 Hz"},
        {tktest::effectValues ("reverb"), 120.0, "DECAY \xc2\xb7 FAR SHORE"},
        {tktest::effectValues ("delay", {{"pingPong", 1.0f}}), 120.0,
         "ECHOES \xc2\xb7 1/8D \xc2\xb7 375 ms \xc2\xb7 PING-PONG"},
        {tktest::effectValues ("delay", {{"division", 0.0f}}), 120.0, "ECHOES \xc2\xb7 1/32 \xc2\xb7 62.5 ms"},
        {tktest::effectValues ("delay", {{"sync", 0.0f}, {"timeMs", 123.45f}}), 120.0, "ECHOES \xc2\xb7 123.45 ms"},
        {tktest::effectValues ("distortion"), 120.0, "TRANSFER \xc2\xb7 TAPE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (effectPlotTitle (c.values, c.tempo), juce::String::fromUTF8 (c.title));
}
