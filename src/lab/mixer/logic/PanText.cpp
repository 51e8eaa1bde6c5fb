/*
 * Writes a pan as a side and percent, and reads such text back through roundPan.
 */
#include "lab/mixer/logic/PanText.h"

#include "lab/mixer/logic/PanLaw.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
juce::String panText (double pan)
{
    // Negated so that a NaN, which fails the comparison, also prints as C.
    if (!(std::abs (pan) >= 0.005))
        return "C";
    // nearbyint rounds halves to even under the default rounding mode.
    return juce::String (pan < 0.0 ? "L " : "R ") +
           juce::String ((int) std::nearbyint (std::min (std::abs (pan), 1.0) * 100.0));
}

double typedPan (const juce::String& text)
{
    const auto upper = text.trim().toUpperCase();
    double percent = 0.0;
    // The sign comes from the letter: L 25 gives -25 and so -0.25.
    if (upper.startsWith ("L"))
        percent = -upper.substring (1).trim().getDoubleValue();
    else if (upper.startsWith ("R"))
        percent = upper.substring (1).trim().getDoubleValue();
    else if (!upper.startsWith ("C"))
        percent = upper.getDoubleValue();
    return roundPan (percent / 100.0);
}
} // namespace tonekiln::lab
