#pragma once

// The reverb editor's DECAY picture: the level of the reverb's impulse response every 20 ms over
// six seconds (-72 to 0 dB), rendered through the reverb kernel only when a parameter value or the
// sample rate changed, and the time at which it last stands above -60 dB.

#include "lab/mixer/logic/EffectPlotArea.h"

#include <optional>

namespace tonekiln::lab
{
/** The decay curve of the last values asked for, kept with its key. */
class ReverbDecayCache
{
public:
    /** The curve of these values at this rate; rendered again only when the key changed. */
    const std::vector<float>& curveFor (const std::vector<float>& values, int sampleRate);

    /** Every value with four decimals, each followed by ",", then the sample rate. */
    static juce::String keyOf (const std::vector<float>& values, int sampleRate);

    /** The curve of these values: six seconds in 20 ms steps. Any thread. */
    static std::vector<float> render (const std::vector<float>& values, int sampleRate);

    /** For renders made elsewhere: whether the kept curve is of that key, and keeping a new one. */
    bool holds (const juce::String& curveKey) const { return curveKey == key; }
    void store (juce::String curveKey, std::vector<float> newCurve);

    /** The kept curve (empty before the first). */
    const std::vector<float>& curve() const noexcept { return kept; }

private:
    juce::String key;
    std::vector<float> kept;
};

struct ReverbDecayPicture
{
    std::vector<PlotGridLine> levelLines, timeLines;
    std::vector<juce::Point<float>> curve;
    std::optional<float> markerX; // the -60 dB time, when the curve ever stands above -60 dB
    juce::String markerText;      // "-60 dB  1.2 s"
    juce::Rectangle<float> markerTextBox;
};

ReverbDecayPicture reverbDecayPicture (const EffectPlotArea& area, const std::vector<float>& curveDb);
} // namespace tonekiln::lab
