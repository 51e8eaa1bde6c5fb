/*
 * Turns meter readings into ready-to-draw columns. The readings are listed first, because their
 * number sets the column width; one loop then places label, track, fill and value for each from
 * the same left edge.
 */
#include "lab/mixer/logic/FxMeterColumns.h"

#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/TextMarks.h"

namespace tonekiln::lab
{
namespace
{
juce::String levelText (float dB)
{
    // Adding 0.0 turns a negative zero into plain zero, so the text has no stray minus sign.
    return isSilentDb (dB) ? "-" + infinitySign() : juce::String ((double) dB + 0.0, 1);
}
} // namespace

std::vector<FxMeterColumn> fxMeterColumns (juce::Rectangle<float> bounds, const EffectMeterState& meters,
                                           bool showGainReduction)
{
    struct Reading
    {
        const char* label;
        float dB;
        bool reduction;
    };
    std::vector<Reading> readings{{"IN", meters.inputDb, false}};
    if (showGainReduction)
        readings.push_back ({"GR", meters.gainReductionDb, true});
    readings.push_back ({"OUT", meters.outputDb, false});

    const auto x = bounds.getX(), y = bounds.getY(), h = bounds.getHeight();
    // A 10 px margin stays free on each side: bounds 110 px wide give two columns of 45 px, or
    // three of 30 px.
    const auto width = (bounds.getWidth() - 20.0f) / (float) readings.size();
    std::vector<FxMeterColumn> columns;
    for (size_t i = 0; i < readings.size(); ++i)
    {
        const auto& r = readings[i];
        const auto left = x + 10.0f + (float) i * width;
        FxMeterColumn column;
        column.label = r.label;
        column.labelBox = {left, y + 10.0f, width, 14.0f};
        column.track = {left + width / 2.0f - 5.0f, y + 30.0f, 10.0f, std::max (0.0f, h - 60.0f)};
        const auto& t = column.track;
        if (r.reduction)
            column.fill = t.withHeight (t.getHeight() * juce::jlimit (0.0f, 1.0f, -r.dB / 24.0f));
        else
            column.fill = t.withTrimmedTop (t.getHeight() * (1.0f - (float) faderPositionForDb (r.dB)));
        column.valueBox = {left, y + h - 24.0f, width, 14.0f};
        column.value = r.reduction ? juce::String ((double) r.dB + 0.0, 1) : levelText (r.dB);
        columns.push_back (std::move (column));
    }
    return columns;
}
} // namespace tonekiln::lab
