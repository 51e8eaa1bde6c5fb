/*
 * Checks how an effect parameter's value becomes text, how typed text becomes a value again, and
 * how values map to slider positions, drags and choice segments. The parameter's spec steers all
 * of this: its unit picks the text form, its range clamps the input and its logarithmic flag bends
 * the slider scale. Specs come from the effect catalogue through param(), or from continuous()
 * where a test needs a unit or range of its own. The expected numbers therefore also pin catalogue
 * ranges, defaults and label lists.
 */
#include "lab/mixer/logic/GeneralNumber.h"
#include "lab/mixer/logic/ParamControlMapping.h"
#include "lab/mixer/logic/ParamEntry.h"
#include "lab/mixer/logic/ParamValueText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tonekiln::lab;

namespace
{
// Returns a reference into the catalogue's own spec. Both lookups are used without a check, so the
// kind and key must exist there; renaming either in the catalogue means changing it here too.
const EffectParamSpec& param (const char* kind, const char* key)
{
    const auto* spec = findEffectSpec (kind);
    return spec->params[(size_t) spec->indexOf (key)];
}

/** A continuous parameter of the given unit (the catalogue lacks some units, such as "bit" over 0..24). */
EffectParamSpec continuous (const char* unit, float minValue, float maxValue, bool logarithmic = false)
{
    return {"x", "X", ParamKind::Continuous, minValue, maxValue, minValue, unit, logarithmic, {}, "S"};
}
} // namespace

TEST (ParamValueText, TextsPerUnitAndKind)
{
    struct Case
    {
        const EffectParamSpec& spec;
        float value;
        const char* text;
    };
    const auto hz = continuous ("Hz", 0.05f, 20000.0f);
    const auto ms = continuous ("ms", 0.1f, 2000.0f);
    const auto dB = continuous ("dB", -60.0f, 24.0f);
    const auto none = continuous ("", -1.0f, 1.0f);
    // The form is picked from the raw value, before rounding: 999.9 is still below the kHz limit
    // and prints as "1000 Hz", and 9.999 keeps the two decimals of small values and prints as
    // "10.00 Hz". In dB, a plus sign appears only above zero, while -0.04 keeps its minus after
    // rounding to "-0.0". A choice index is clamped to its labels, so 7.6 gives the last one and
    // -3 the first. A toggle turns on at 0.5.
    const Case cases[] = {
        {param ("chorus", "depth"), 0.35f, "35 %"},
        {param ("chorus", "depth"), 0.125f, "12 %"}, // halves to even
        {param ("rampart", "ratio"), 4.0f, "4.0 : 1"},
        {hz, 2500.0f, "2.50 kHz"},
        {hz, 1000.0f, "1.00 kHz"},
        {hz, 999.9f, "1000 Hz"},
        {hz, 120.0f, "120 Hz"},
        {hz, 0.5f, "0.50 Hz"},
        {hz, 9.999f, "10.00 Hz"},
        {ms, 7.5f, "7.5 ms"},
        {ms, 120.0f, "120 ms"},
        {ms, 123.4567f, "123.457 ms"},
        {param ("distortion", "bitDepth"), 8.0f, "8.0 bit"},
        {dB, 6.0f, "+6.0 dB"},
        {dB, 0.0f, "0.0 dB"},
        {dB, -18.0f, "-18.0 dB"},
        {dB, -0.04f, "-0.0 dB"},
        {none, 0.5f, "0.50"},
        {none, -1.0f, "-1.00"},
        {param ("rampart", "mode"), 2.0f, "GLUE"},
        {param ("rampart", "mode"), 7.6f, "LIMIT"},
        {param ("rampart", "mode"), -3.0f, "CLEAN"},
        {param ("delay", "division"), 6.0f, "1/8D"},
        {param ("delay", "sync"), 0.5f, "ON"},
        {param ("delay", "sync"), 0.49f, "OFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatParamValue (c.spec, c.value), c.text) << c.spec.key << " " << c.value;
}

TEST (ParamValueText, GeneralNumberForm)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Six significant digits are kept and trailing zeros dropped, so 123.4567 loses its last digit
    // and 9.9999996 becomes "10". Large values are filled up with zeros instead of getting an
    // exponent (1234567 gives "1234570"), but 1.0e-6 does get one. Negative zero loses its sign.
    const Case cases[] = {
        {375.0, "375"},   {123.4567, "123.457"},  {0.5, "0.5"},         {-2.25, "-2.25"},           {0.0, "0"},
        {-0.0, "0"},      {1234567.0, "1234570"}, {99999.96, "100000"}, {0.00012345, "0.00012345"}, {1.0e-6, "1e-06"},
        {9.9999996, "10"}};
    for (const auto& c : cases)
        EXPECT_EQ (generalNumberText (c.value), c.text) << c.value;
}

TEST (ParamEntry, OpeningTextsAndTypedValues)
{
    const auto& cutoff = param ("stereo-filter", "cutoffHz");
    const auto& mix = param ("chorus", "mix");
    const auto& threshold = param ("rampart", "thresholdDb");
    const auto& ratio = param ("rampart", "ratio");
    const auto& release = param ("rampart", "releaseMs");
    const auto& knee = param ("rampart", "kneeDb");
    const auto& hpf = param ("rampart", "detectorHpfHz"); // 20 .. 300 Hz

    // The opening text carries no unit and no kHz scaling, and a mix of 0.5 opens as "50". Typed
    // text is read on the same scale, so "50" gives 0.5 back.
    EXPECT_EQ (paramEntryText (cutoff, 2500.4f), "2500");
    EXPECT_EQ (paramEntryText (mix, 0.5f), "50");
    EXPECT_EQ (paramEntryText (threshold, -18.0f), "-18.0");
    EXPECT_EQ (paramEntryText (ratio, 4.0f), "4.0");
    EXPECT_EQ (paramEntryText (release, 120.0f), "120");

    struct Case
    {
        const EffectParamSpec& spec;
        const char* text;
        std::optional<float> value;
    };
    // The outcome depends on what can be read. Text without a digit gives no value at all, text
    // with a digit gives a number clamped to the range, and an overflowing number gives the
    // default. The "k" suffix multiplies by 1000 for milliseconds too: "5k" is 5000, cut to the
    // release maximum of 1500. Likewise "2.5e1" is 25, cut to the ratio maximum of 20.
    const Case cases[] = {
        {cutoff, "2k", 2000.0f},
        {cutoff, "2 kHz", 2000.0f},
        {cutoff, "0.5k", 500.0f},
        {cutoff, " 440 ", 440.0f},
        {hpf, "20000", 300.0f}, // clamped to the parameter's maximum
        {mix, "50", 0.5f},
        {mix, "150 %", 1.0f},
        {release, "1.5k", 1500.0f},
        {release, "5k", 1500.0f},
        {knee, "99", 24.0f},
        {knee, "-inf", std::nullopt}, // no digit: nothing changes
        {knee, "abc", std::nullopt},
        {knee, "", std::nullopt},
        {knee, "x5", 0.0f},           // a digit but no number at the start: 0, made legal
        {threshold, "1e999", -18.0f}, // not finite: the default
        {ratio, "2.5e1", 20.0f},
    };
    for (const auto& c : cases)
    {
        const auto parsed = parseParamEntry (c.spec, c.text);
        // Must stop the test on a mismatch, because *c.value below may only be read when both
        // sides hold a value.
        ASSERT_EQ (parsed.has_value(), c.value.has_value()) << c.text;
        if (parsed)
        {
            EXPECT_FLOAT_EQ (*parsed, *c.value) << c.text;
        }
    }
}

TEST (ParamControlMapping, NormalisedPositionsAndDrags)
{
    const auto& cutoff = param ("stereo-filter", "cutoffHz"); // logarithmic 20 .. 20000
    const auto& threshold = param ("rampart", "thresholdDb"); // linear -60 .. 0

    EXPECT_FLOAT_EQ (paramToNormalised (cutoff, 20.0f), 0.0f);
    // The middle of a logarithmic range is its geometric mean: sqrt (20 * 20000) = 632.455.
    EXPECT_NEAR (paramToNormalised (cutoff, 632.455f), 0.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (paramToNormalised (cutoff, 20000.0f), 1.0f);
    EXPECT_FLOAT_EQ (paramToNormalised (threshold, -15.0f), 0.75f);
    EXPECT_FLOAT_EQ (paramToNormalised (threshold, 10.0f), 1.0f);
    for (const auto n : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
    {
        EXPECT_NEAR (paramToNormalised (cutoff, paramFromNormalised (cutoff, n)), n, 1.0e-5f);
        EXPECT_NEAR (paramToNormalised (threshold, paramFromNormalised (threshold, n)), n, 1.0e-6f);
    }
    const auto logFromZero = continuous ("", 0.0f, 1.0f, true); // a log flag with a minimum of 0 is linear
    EXPECT_FLOAT_EQ (paramToNormalised (logFromZero, 0.25f), 0.25f);

    // The full distance (width - 28 px, at least 60) sweeps 20 Hz to 20 kHz evenly in octaves.
    EXPECT_FLOAT_EQ (paramValueForDrag (cutoff, 20.0f, 272.0f, 300.0f, false), 20000.0f);
    EXPECT_NEAR (paramValueForDrag (cutoff, 20.0f, 136.0f, 300.0f, false), 632.455f, 0.01f);
    // The fine drag counts each pixel as 0.15, so 136 / 0.15 pixels have the same effect as 136
    // plain ones.
    EXPECT_NEAR (paramValueForDrag (cutoff, 20.0f, 136.0f / 0.15f, 300.0f, true), 632.455f, 0.05f);
    EXPECT_FLOAT_EQ (paramValueForDrag (cutoff, 20.0f, 60.0f, 40.0f, false), 20000.0f); // 40 px wide: still 60 px
    EXPECT_FLOAT_EQ (paramValueForDrag (threshold, -30.0f, -1000.0f, 300.0f, false), -60.0f);
    EXPECT_FLOAT_EQ (paramValueForDrag (threshold, -30.0f, 0.0f, 300.0f, false), -30.0f);

    // The track is inset by 14 px on each side: 228 - 28 leaves 200 px, and -15 sits at 0.75 of
    // the range, hence 150.
    EXPECT_FLOAT_EQ (paramSliderX (threshold, -15.0f, 228.0f), 14.0f + 150.0f);
}

TEST (ParamControlMapping, SegmentsAndGridSpans)
{
    const auto& mode = param ("rampart", "mode");         // five labels
    const auto& sync = param ("delay", "sync");           // a toggle
    const auto& detector = param ("rampart", "detector"); // three labels

    EXPECT_EQ (paramChoiceLabels (sync), juce::StringArray ("OFF", "ON"));
    EXPECT_EQ (paramChoiceLabels (mode)[3], "UP/DOWN MB");

    // A 216 x 66 control: the row spans x 8 .. 208 and y 30 .. 62, five 40 px segments.
    EXPECT_EQ (paramSegmentAt (mode, 8.0f, 40.0f, 216.0f, 66.0f), 0);
    EXPECT_EQ (paramSegmentAt (mode, 47.9f, 40.0f, 216.0f, 66.0f), 0);
    EXPECT_EQ (paramSegmentAt (mode, 48.0f, 40.0f, 216.0f, 66.0f), 1);
    // The right edge still counts as a hit: (208 - 8) / 40 would be segment 5, which is held to
    // the last index, 4.
    EXPECT_EQ (paramSegmentAt (mode, 208.0f, 40.0f, 216.0f, 66.0f), 4);
    EXPECT_EQ (paramSegmentAt (mode, 100.0f, 29.0f, 216.0f, 66.0f), -1);
    EXPECT_EQ (paramSegmentAt (mode, 100.0f, 63.0f, 216.0f, 66.0f), -1);
    EXPECT_EQ (paramSegmentAt (mode, 7.0f, 40.0f, 216.0f, 66.0f), -1);
    EXPECT_EQ (paramSegmentAt (sync, 150.0f, 40.0f, 216.0f, 66.0f), 1);
    // The bounds are smaller than the area that reacts: segment 1 reacts from x 48 to 88, and its
    // rectangle is inset by 1.5 px at the sides and 4 px at top and bottom.
    EXPECT_EQ (paramSegmentBounds (mode, 1, 216.0f, 66.0f), juce::Rectangle<float> (49.5f, 34.0f, 37.0f, 24.0f));

    EXPECT_EQ (paramControlSpan (param ("rampart", "thresholdDb")), 1);
    EXPECT_EQ (paramControlSpan (detector), 1);
    EXPECT_EQ (paramControlSpan (sync), 1);
    EXPECT_EQ (paramControlSpan (mode), 2);
    EXPECT_EQ (paramControlSpan (param ("distortion", "algorithm")), 4); // seven labels
    EXPECT_EQ (paramControlSpan (param ("delay", "division")), 4);
}
