/*
 * Chooses the title's words by kind and fills in the setting that shapes the picture most
 * directly. The delay's time comes from the same function as its echo bars, so title and picture
 * agree.
 */
#include "lab/mixer/logic/EffectPlotTitle.h"

#include "lab/mixer/logic/DelayEchoPlot.h"
#include "lab/mixer/logic/TextMarks.h"

namespace tonekiln::lab
{
juce::String effectPlotTitle (const EffectPlotValues& values, double tempoBpm)
{
    // A missing spec becomes an empty kind, which matches no case and ends at the last return.
    const juce::String kind = values.spec() != nullptr ? values.spec()->kind : "";
    const auto dot = dotSeparator();
    if (kind == "rampart")
        return "TRANSFER" + dot + values.valueText ("mode");
    if (kind == "stereo-filter")
        return "RESPONSE" + dot + values.valueText ("type");
    if (kind == "chorus")
        return "MODULATION" + dot + values.valueText ("rateHz");
    if (kind == "reverb")
        return "DECAY" + dot + values.valueText ("algorithm");
    if (kind == "delay")
    {
        auto title = "ECHOES" + dot;
        // The division is named only while it sets the time.
        if (values.value ("sync") >= 0.5f)
            title << values.valueText ("division") << dot;
        title << delayTimeText (delayTimeMs (values, tempoBpm)) << " ms";
        if (values.value ("pingPong") >= 0.5f)
            title << dot << "PING-PONG";
        return title;
    }
    return "TRANSFER" + dot + values.valueText ("algorithm");
}
} // namespace tonekiln::lab
