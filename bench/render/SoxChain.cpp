#include "SoxChain.h"

namespace tonekiln::lab
{
namespace
{
/** At most four decimals, without trailing zeros. */
juce::String number (double value)
{
    return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::String quality (double q)
{
    return number (q) + "q";
}
} // namespace

juce::StringArray soxEffectsFor (const std::vector<EffectInstance>& inserts, const ChannelEq& eq,
                                 juce::String& unmatched)
{
    juce::StringArray effects;
    for (const auto& insert : inserts)
    {
        if (insert.kind == "stereo-filter" && insert.parameterValue ("type") < 1.5f)
        {
            // The filter's damping is 1 / (0.5 + 24.5 resonance): its Q is the inverse.
            const auto q = 0.5 + 24.5 * insert.parameterValue ("resonance");
            effects.addArray ({insert.parameterValue ("type") < 0.5f ? "lowpass" : "highpass",
                               number (insert.parameterValue ("cutoffHz")), quality (q)});
        }
        else if (insert.kind == "delay")
        {
            // The dry and the first echo at the mix's levels; the feedback's later echoes are left out.
            const auto mix = insert.parameterValue ("mix");
            effects.addArray (
                {"echo", number (1.0 - mix), "1", number (insert.parameterValue ("timeMs")), number (mix)});
        }
        else
        {
            unmatched = insert.kind;
            return {};
        }
    }

    if (!eq.on)
        return effects;
    for (size_t band = 0; band < eq.bands.size(); ++band)
    {
        const auto& b = eq.bands[band];
        if (b.gainDb == 0.0)
            continue;
        if (band == 0 || band == 3)
            effects.addArray (
                {band == 0 ? "bass" : "treble", number (b.gainDb), number (b.frequencyHz), quality (b.q)});
        else
            effects.addArray ({"equalizer", number (b.frequencyHz), quality (b.q), number (b.gainDb)});
    }
    return effects;
}
} // namespace tonekiln::lab
