/*
 * Picks the note for one control by the effect's kind, then by the parameter key, reading the
 * other values that decide whether that control has an effect now. The result has three forms: a
 * dimmed note, a blank note that clears an earlier one, and no value for a control without a rule
 * here.
 */
#include "lab/mixer/logic/EffectControlNotes.h"

#include "lab/effects/RampartSettings.h"
#include "lab/mixer/logic/DelayEchoPlot.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
ControlNote dimmedWith (const juce::String& note)
{
    return {true, note};
}

ControlNote rampartNote (const EffectPlotValues& values, const juce::String& key)
{
    // Reads the kind's spec without a test, so it must be called only after effectControlNote has
    // ruled out null.
    const auto mode = values.choice ("mode");
    const auto index = values.spec()->indexOf (key);
    const auto inBands = index >= 0 && juce::String (values.spec()->params[(size_t) index].section) == "BANDS";
    // Tested first, so in LIMIT a control of the BANDS section gets this note whatever its key.
    if (inBands && mode == RampartSettings::limit)
        return dimmedWith ("LIMIT is full-band");
    if (key == "upDownBalance" && mode != RampartSettings::upDown)
        return dimmedWith ("UP/DOWN MB only");
    // This note explains the control without dimming it.
    if (key == "bandMode" && mode == RampartSettings::upDown && values.choice ("bandMode") == RampartSettings::fullBand)
        return {false, "runs 3-band in UP/DOWN"};
    return {};
}
} // namespace

juce::String tempoText (double tempoBpm)
{
    return tempoBpm == std::floor (tempoBpm) ? juce::String ((juce::int64) tempoBpm) : juce::String (tempoBpm, 1);
}

std::optional<ControlNote> effectControlNote (const EffectPlotValues& values, const juce::String& key, double tempoBpm)
{
    if (values.spec() == nullptr)
        return std::nullopt;
    const juce::String kind (values.spec()->kind);

    if (kind == "rampart")
        return rampartNote (values, key);

    if (kind == "distortion")
    {
        // The algorithm is compared by its position in the choice list, so reordering that list
        // means changing these numbers.
        if (key == "bitDepth" || key == "downsample")
            return values.choice ("algorithm") == 4 /* BIT CRUSH */ ? ControlNote{} : dimmedWith ("BIT CRUSH only");
        if (key == "rateReduce")
            return values.choice ("algorithm") == 5 /* RATE REDUCE */ ? ControlNote{} : dimmedWith ("RATE REDUCE only");
    }
    else if (kind == "delay")
    {
        const auto synced = values.value ("sync") >= 0.5f;
        if (key == "division")
            return synced ? ControlNote{} : dimmedWith ("Tempo Sync off");
        if (key == "timeMs")
        {
            if (!synced)
                return ControlNote{};
            // A tempo of zero or less is replaced by 120 for both the time and the text. A dotted
            // eighth then reads "synced: 375 ms at 120 BPM".
            const auto tempo = tempoBpm > 0.0 ? tempoBpm : 120.0;
            return dimmedWith ("synced: " + delayTimeText (delayTimeMs (values, tempo)) + " ms at " +
                               tempoText (tempo) + " BPM");
        }
    }
    else if (kind == "stereo-filter" && key == "drive")
    {
        return values.choice ("character") == 0 ? dimmedWith ("CLEAN has no drive") : ControlNote{};
    }
    return std::nullopt;
}
} // namespace tonekiln::lab
