/*
 * Checks the arithmetic behind the equaliser editor as plain function calls, with no window
 * opened. A mapping turns frequency and gain into plot positions and back. The edit functions use
 * it to turn a pointer position into a changed copy of the channel's equaliser, and the response
 * curve is sampled through it. The card fields have their own texts, parsing and drag rules, with
 * wider gain limits than the plot. Most expected numbers follow from the plot rectangle below, so
 * changing it means recalculating them.
 */
#include "lab/mixer/EqBandFields.h"
#include "lab/mixer/EqEditorEdits.h"
#include "lab/mixer/EqEditorLayout.h"
#include "lab/mixer/EqResponseCurve.h"
#include "lab/model/ChannelEqBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tonekiln::lab;

namespace
{
// A plot whose response area is 40..1040 x 20..380: 1000 px for three decades, 360 px for +-18 dB.
const juce::Rectangle<float> plot (0.0f, 6.0f, 1056.0f, 400.0f);

// One band carries +24 dB, which a band may hold but the plot cannot show, so handles and curve
// have something to clip. All values lie within the band limits.
ChannelEq shapedEq()
{
    ChannelEq eq;
    eq.on = true;
    eq.bands[0] = {100.0, 6.0, 0.707};
    eq.bands[1] = {400.0, -9.0, 2.0};
    eq.bands[2] = {3000.0, 24.0, 0.5}; // beyond the plot's range
    eq.bands[3] = {12000.0, -3.0, 0.707};
    return eq;
}
} // namespace

// Frequency is logarithmic, 1000/3 px per decade from 20 Hz at x = 40; gain is linear, 10 px per
// dB with 0 dB at y = 200.
TEST (EqPlotMapping, AxesRoundTripAndClamp)
{
    const EqPlotMapping m (plot, true);
    EXPECT_EQ (m.responseArea(), juce::Rectangle<float> (40.0f, 20.0f, 1000.0f, 360.0f));
    // Without axes there is no room for labels, only an even 8 px inset.
    EXPECT_EQ (EqPlotMapping (plot, false).responseArea(), plot.reduced (8.0f));

    struct Case
    {
        double hz;
        float x;
    };
    const Case frequencies[] = {
        {20.0, 40.0f}, {200.0, 40.0f + 1000.0f / 3.0f}, {2000.0, 40.0f + 2000.0f / 3.0f}, {20000.0, 1040.0f}};
    for (const auto& c : frequencies)
    {
        EXPECT_NEAR (m.xForFrequency (c.hz), c.x, 1.0e-3f) << c.hz;
        // The tolerance grows with the frequency, because on a logarithmic axis a small error in x
        // becomes a proportional error in Hz.
        EXPECT_NEAR (m.frequencyForX (c.x), c.hz, c.hz * 1.0e-5) << c.hz;
    }
    EXPECT_DOUBLE_EQ (m.frequencyForX (-500.0f), 20.0); // far left
    EXPECT_NEAR (m.frequencyForX (5000.0f), 20000.0, 1.0e-6);

    EXPECT_FLOAT_EQ (m.yForGain (0.0), 200.0f);
    EXPECT_FLOAT_EQ (m.yForGain (18.0), 20.0f);
    EXPECT_FLOAT_EQ (m.yForGain (24.0), 20.0f); // clamped to the plot
    EXPECT_FLOAT_EQ (m.yForGain (-9.0), 290.0f);
    EXPECT_DOUBLE_EQ (m.gainForY (290.0f), -9.0);
    EXPECT_DOUBLE_EQ (m.gainForY (0.0f), 18.0); // above the area: +18, not more
    EXPECT_DOUBLE_EQ (m.gainForY (900.0f), -18.0);
    // y = 187.7 lies 12.3 px above the 0 dB line, so 1.23 dB before rounding.
    EXPECT_DOUBLE_EQ (m.gainForY (200.0f - 1.23f * 10.0f), 1.2); // rounded to 0.1 dB
    // Steps of 0.3 dB stay on the 0.1 dB grid, so the rounding in gainForY does not disturb the
    // round trip.
    for (double g = -18.0; g <= 18.0; g += 0.3)
        EXPECT_NEAR (m.gainForY (m.yForGain (g)), g, 1.0e-9) << g;

    // The axis margins take 56 px across and 40 px down, more than this plot has. The gain must
    // still be a usable number although there is no height to divide by.
    EXPECT_DOUBLE_EQ (EqPlotMapping ({0, 0, 50, 30}, true).gainForY (5.0f), 0.0); // no response area
}

TEST (EqPlotMapping, HandlesAndTheBandUnderAPoint)
{
    const EqPlotMapping m (plot, true);
    auto eq = shapedEq();
    const auto h1 = m.handle (eq.bands[1]);
    EXPECT_NEAR (h1.x, m.xForFrequency (400.0), 1.0e-4f);
    EXPECT_FLOAT_EQ (h1.y, 290.0f);
    EXPECT_FLOAT_EQ (m.handle (eq.bands[2]).y, 20.0f); // +24 dB sits at the top

    EXPECT_EQ (m.bandAt (eq, h1), 1);
    EXPECT_EQ (m.bandAt (eq, h1.translated (15.9f, 0.0f)), 1);
    EXPECT_EQ (m.bandAt (eq, h1.translated (16.0f, 0.0f)), -1); // closer than 16 px only
    eq.bands[2] = eq.bands[1];
    EXPECT_EQ (m.bandAt (eq, h1.translated (3.0f, 3.0f)), 1); // same spot: the lower band
    // 402 Hz lies about 0.7 px right of 400 Hz. The point tested is 1 px from band 2 and about 1.7
    // px from band 1, so the nearer handle wins, not the lower index.
    eq.bands[2].frequencyHz = 402.0;                          // a little to the right
    EXPECT_EQ (m.bandAt (eq, m.handle (eq.bands[2]).translated (1.0f, 0.0f)), 2);
}

TEST (EqEditorEdits, GesturesChangeTheBandAndTurnTheEqOn)
{
    const EqPlotMapping m (plot, true);
    ChannelEq off; // the defaults, switched off

    // The point is a position in the plot's coordinates, not a distance moved. It lies outside the
    // response area on both axes, so frequency and gain both stop at their ends.
    const auto farLeft = eqWithBandDragged (off, 1, m, {-100.0f, -100.0f});
    EXPECT_TRUE (farLeft.on);
    EXPECT_DOUBLE_EQ (farLeft.bands[1].frequencyHz, 20.0);
    EXPECT_DOUBLE_EQ (farLeft.bands[1].gainDb, 18.0); // by hand at most +18
    EXPECT_EQ (farLeft.bands[0], off.bands[0]);
    EXPECT_DOUBLE_EQ (farLeft.bands[1].q, off.bands[1].q);
    const auto farRight = eqWithBandDragged (off, 3, m, {2000.0f, 1000.0f});
    EXPECT_NEAR (farRight.bands[3].frequencyHz, 20000.0, 1.0e-6);
    EXPECT_DOUBLE_EQ (farRight.bands[3].gainDb, -18.0);

    auto shaped = shapedEq();
    shaped.on = false;
    const auto flat = eqWithBandFlattened (shaped, 0);
    EXPECT_TRUE (flat.on);
    EXPECT_DOUBLE_EQ (flat.bands[0].gainDb, 0.0);
    EXPECT_DOUBLE_EQ (flat.bands[0].frequencyHz, 100.0);
    EXPECT_DOUBLE_EQ (flat.bands[1].gainDb, -9.0); // only that band

    struct Wheel
    {
        double q;
        float delta;
        double result;
    };
    // Opposite turns cancel: 0.25 multiplies Q by 1.25 and -0.25 divides by it, giving 0.8.
    // Results stop at 0.1 and 18 and are rounded to 0.01, even when the delta is zero.
    const Wheel wheels[] = {
        {1.0, 0.25f, 1.25}, {1.0, -0.25f, 0.8}, {17.0, 1.0f, 18.0}, {0.12, -1.0f, 0.1}, {0.707, 0.0f, 0.71}};
    for (const auto& w : wheels)
    {
        auto eq = off;
        eq.bands[2].q = w.q;
        const auto wheeled = eqWithBandQWheeled (eq, 2, w.delta);
        EXPECT_NEAR (wheeled.bands[2].q, w.result, 1.0e-12) << w.q << " " << w.delta;
        EXPECT_TRUE (wheeled.on);
    }

    const auto typed = eqWithBandValue (off, 3, EqBandField::q, 2.0);
    EXPECT_DOUBLE_EQ (typed.bands[3].q, 2.0);
    EXPECT_TRUE (typed.on);

    const auto reset = eqWithBandsReset (shaped);
    EXPECT_FALSE (reset.on); // RESET keeps the on flag
    EXPECT_EQ (reset.bands, ChannelEq::defaultBands());
    EXPECT_TRUE (eqWithBandsReset (shapedEq()).on);

    // An index outside the four bands returns the input as it was, without turning the equaliser
    // on.
    EXPECT_EQ (eqWithBandDragged (off, 7, m, {0.0f, 0.0f}), off); // no such band

    // As the views show what a project holds: every band within its limits, what is not a number at its default.
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each field is handled separately. Infinities go to the nearest limit, but NaN needs its own
    // case, since every ordering comparison with it is false and a plain clamp cannot be relied
    // on.
    ChannelEq hostile = shapedEq();
    hostile.bands[0] = {nan, nan, nan};
    hostile.bands[1] = {inf, inf, inf};
    hostile.bands[2] = {-inf, -1.0e308, -inf};
    const auto shown = eqWithBandsInLimits (hostile);
    EXPECT_EQ (shown.bands[0], ChannelEq::defaultBands()[0]);
    EXPECT_EQ (shown.bands[1], (ChannelEqBand{20000.0, 24.0, 18.0}));
    EXPECT_EQ (shown.bands[2], (ChannelEqBand{20.0, -24.0, 0.1}));
    EXPECT_EQ (shown.bands[3], hostile.bands[3]) << "a band within its limits stays";
    EXPECT_TRUE (shown.on);

    // The wheel: the band under the point, else the selected band inside the plot, else nothing.
    EXPECT_EQ (eqWheelBand (m, shaped, m.handle (shaped.bands[3]), 1), 3);
    // No handle is within 16 px of (700, 350), so the selected band is used. At y = 500 the point
    // is below the plot, which ends at 406, and the selection no longer counts.
    EXPECT_EQ (eqWheelBand (m, shaped, {700.0f, 350.0f}, 1), 1);
    EXPECT_EQ (eqWheelBand (m, shaped, {700.0f, 500.0f}, 1), -1);
}

TEST (EqResponseCurve, PointsAreTheChannelEqResponse)
{
    const EqPlotMapping m (plot, true);
    const auto eq = shapedEq();
    const auto curve = eqResponseCurve (m, eq, 48000.0);
    ASSERT_EQ (curve.size(), 501u); // 1000 px in 2 px steps, both edges
    EXPECT_FLOAT_EQ (curve.front().x, 40.0f);
    EXPECT_FLOAT_EQ (curve.back().x, 1040.0f);

    const auto bands = eqBandSettings (eq);
    for (size_t i = 0; i < curve.size(); i += 50)
    {
        const auto f = m.frequencyForX (curve[i].x);
        // The expected level is limited to the plot's range before conversion, as the drawn curve
        // is.
        const auto dB = juce::jlimit (-18.0, 18.0, channelEqResponseDb (bands, f, 48000.0));
        EXPECT_NEAR (curve[i].y, 200.0f - (float) dB * 10.0f, 1.0e-3f) << f;
    }
    // The +24 dB band clips at the top of the plot.
    EXPECT_FLOAT_EQ (curve[(size_t) std::lround ((m.xForFrequency (3000.0) - 40.0f) / 2.0f)].y, 20.0f);

    EXPECT_EQ (frequencyGrid().size(), 10u);
    EXPECT_STREQ (frequencyGrid()[5].label, "1k");
    EXPECT_STREQ (eqGainGrid()[3].label, "+6");
}

TEST (EqBandFields, TextsDragsAndTypedValues)
{
    struct Text
    {
        double value;
        const char* text;
    };
    // The unrounded value decides the form: 999.6 is below 1000, so it reads "1000", not "1.00k".
    // From 10000 on, one decimal is kept instead of two.
    for (const auto& c : {Text{80.0, "80"}, Text{400.0, "400"}, Text{999.6, "1000"}, Text{2500.0, "2.50k"},
                          Text{10000.0, "10.0k"}, Text{20000.0, "20.0k"}})
        EXPECT_EQ (eqFrequencyText (c.value), c.text) << c.value;
    for (const auto& c : {Text{3.5, "+3.5"}, Text{0.0, "0.0"}, Text{-0.0, "0.0"}, Text{-6.0, "-6.0"}})
        EXPECT_EQ (eqGainText (c.value), c.text) << c.value;
    EXPECT_EQ (eqQText (0.707), "0.71");

    // An empty value means that the text is refused.
    struct Parse
    {
        const char* text;
        std::optional<double> value;
    };
    // Positive numbers out of range are clamped, so 10 becomes 20 Hz, while zero and negative ones
    // are refused.
    const Parse frequencies[] = {{"2.5k", 2500.0},      {"30000", 20000.0},     {"999.6", 999.6},
                                 {" 2.5 KHz ", 2500.0}, {"10", 20.0},           {"abc", std::nullopt},
                                 {"0", std::nullopt},   {"-100", std::nullopt}, {"nan", std::nullopt}};
    // Zero and negative numbers are ordinary gains, so they are clamped where a frequency would be
    // refused.
    const Parse gains[] = {{"+30", 24.0},        {"-3.5", -3.5},         {"-100", -24.0},
                           {"db", std::nullopt}, {"nan5", std::nullopt}, {"0", 0.0}};
    const Parse qs[] = {{"q2", 2.0},  {"Q 0.5", 0.5}, {"0", std::nullopt},
                        {"40", 18.0}, {"0.01", 0.1},  {"wide", std::nullopt}};
    // A failed ASSERT_EQ leaves only this lambda, so the remaining texts are still checked.
    const auto check = [] (const Parse& c, std::optional<double> parsed)
    {
        ASSERT_EQ (parsed.has_value(), c.value.has_value()) << c.text;
        if (parsed)
        {
            EXPECT_DOUBLE_EQ (*parsed, *c.value) << c.text;
        }
    };
    for (const auto& c : frequencies)
        check (c, parseEqFrequency (c.text));
    for (const auto& c : gains)
        check (c, parseEqGain (c.text));
    for (const auto& c : qs)
        check (c, parseEqQ (c.text));
    EXPECT_EQ (eqFrequencyText (*parseEqFrequency ("2.5k")), "2.50k");
    EXPECT_EQ (eqFrequencyText (*parseEqFrequency ("30000")), "20.0k");

    // With the last argument true an octave takes 400 px.
    EXPECT_DOUBLE_EQ (eqFrequencyForDrag (1000.0, 60.0, false), 2000.0); // an octave per 60 px
    EXPECT_DOUBLE_EQ (eqFrequencyForDrag (1000.0, -400.0, true), 500.0);
    EXPECT_DOUBLE_EQ (eqFrequencyForDrag (15000.0, 600.0, false), 20000.0);
    EXPECT_DOUBLE_EQ (eqGainForDrag (0.0, 25.0, false), 2.5);
    EXPECT_DOUBLE_EQ (eqGainForDrag (0.0, 25.0, true), 0.5);
    // 100 px add 10 dB, and 30 dB stops at 24: a field reaches further than a handle dragged in
    // the plot, which stops at 18.
    EXPECT_DOUBLE_EQ (eqGainForDrag (20.0, 100.0, false), 24.0);
    // Q doubles every 80 px, so 40 px give the square root of 2, rounded to 1.41.
    EXPECT_DOUBLE_EQ (eqQForDrag (1.0, 80.0, false), 2.0);
    EXPECT_DOUBLE_EQ (eqQForDrag (1.0, 40.0, false), 1.41);
    EXPECT_DOUBLE_EQ (eqQForDrag (0.2, -800.0, false), 0.1);

    EXPECT_EQ (eqBandTitle (0), juce::String::fromUTF8 ("B1 \xc2\xb7 LOW"));
    EXPECT_EQ (eqBandTitle (2), juce::String::fromUTF8 ("B3 \xc2\xb7 HIGH-MID"));
    EXPECT_EQ (eqBandType (0), "SHELF");
    EXPECT_EQ (eqBandType (1), "BELL");
    EXPECT_EQ (eqBandType (3), "SHELF");
}

TEST (EqEditorLayout, CardsAndFieldsUnderThePlot)
{
    // Four cards of 208 px and three gaps of 10 px fill the 862 px between the side margins. The
    // plot takes the height left over: 560 less 172 px for header, cards and spacing.
    const auto l = layoutEqEditor (890.0f, 560.0f);
    EXPECT_EQ (l.header, juce::Rectangle<float> (14.0f, 10.0f, 862.0f, 40.0f));
    EXPECT_EQ (l.reset, juce::Rectangle<float> (792.0f, 15.0f, 84.0f, 30.0f));
    EXPECT_EQ (l.toggle, juce::Rectangle<float> (688.0f, 15.0f, 96.0f, 30.0f));
    EXPECT_EQ (l.plot, juce::Rectangle<float> (14.0f, 60.0f, 862.0f, 388.0f));
    EXPECT_EQ (l.cards[0], juce::Rectangle<float> (14.0f, 458.0f, 208.0f, 92.0f));
    EXPECT_EQ (l.cards[3], juce::Rectangle<float> (668.0f, 458.0f, 208.0f, 92.0f));
    EXPECT_FLOAT_EQ (l.cards[3].getRight(), l.plot.getRight());
    // Three 60 px fields with 6 px gaps fill the card inside its 8 px padding.
    EXPECT_EQ (l.fields[1][0], juce::Rectangle<float> (240.0f, 490.0f, 60.0f, 28.0f));
    EXPECT_EQ (l.fields[1][2], juce::Rectangle<float> (372.0f, 490.0f, 60.0f, 28.0f));
    EXPECT_EQ (EqEditorLayout::fieldCaption (l.fields[1][2]), juce::Rectangle<float> (372.0f, 520.0f, 60.0f, 12.0f));

    // Here the fixed parts need more room than there is, so sizes must stop at zero instead of
    // going negative.
    const auto tiny = layoutEqEditor (40.0f, 100.0f);
    EXPECT_EQ (tiny.plot.getHeight(), 0.0f);
    EXPECT_EQ (tiny.fields[0][0].getWidth(), 0.0f);
}
