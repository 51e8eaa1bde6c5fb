#pragma once

// Fitting a clip to bars of the project tempo: the stretch each length needs, the "Nearest" choice, the
// eight menu items that offer them (in the clip menu's submenu and the FIT menu), and the status after a fit.

#include "lab/workspace/menus/LabMenuItem.h"

#include "lab/model/Project.h"

#include <array>
#include <optional>

namespace tonekiln::lab
{
/** The fixed lengths in bars, choices 1 to 7; choice 0 is Nearest. */
inline constexpr std::array<double, 7> fitBarLengths{0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0};

/** "1/4 bar", "1/2 bar", "1 bar", else the whole number + " bars". */
juce::String fitBarsLabel (double bars);

/** The clip's length spanning that many bars from its start, over its natural length (at least 1); 0 without
    a tempo. */
double fitStretchRatio (const Project& project, const Clip& clip, double bars);

/** The model stretches between 50 % and 200 %. */
bool isFitRatioInRange (double ratio) noexcept;

/** The fixed length needing the smallest stretch (|ln ratio|, the first on a tie) among those in range. */
std::optional<double> nearestFitBars (const Project& project, const Clip& clip);

/** The length a choice fits to: 1 to 7 the fixed lengths, 0 the nearest; none for any other choice or when
    Nearest finds nothing. */
std::optional<double> fitBarsForChoice (const Project& project, const Clip& clip, int choice);

/** Nearest at firstId, a separator, then the seven lengths at firstId + 1 to firstId + 7 with the stretch
    each needs; headed by "SET A PROJECT TEMPO TO FIT TO BARS" and all disabled without a tempo. */
LabMenu fitToBarsItems (const Project& project, const Clip& clip, int firstId);

/** The FIT menu: "FIT TO BARS (PITCH KEPT)", then the items from id 1 (choice = id - 1). */
LabMenu fitMenuItems (const Project& project, const Clip& clip);

/** The status line after a fit, read from the fitted clip: its stretch and its stored source tempo. */
juce::String fitToBarsStatus (const Project& project, const Clip& fittedClip, double bars);
} // namespace tonekiln::lab
