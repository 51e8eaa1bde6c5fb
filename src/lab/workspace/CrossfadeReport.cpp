/*
 * Counts a project's crossfades and words the status report about the last one, deriving them from
 * the tracks on each call.
 */
#include "lab/workspace/CrossfadeReport.h"

#include "lab/model/CrossfadeDerivation.h"

#include <sstream>

namespace tonekiln::lab
{
int crossfadeCountOf (const Project& project)
{
    int count = 0;
    for (const auto& track : project.tracks)
        count += (int) crossfadesOf (track).size();
    return count;
}

juce::String crossfadeReportText (const Project& project)
{
    std::optional<Crossfade> last;
    for (const auto& track : project.tracks)
        for (const auto& crossfade : crossfadesOf (track))
            if (crossfade.lengthFrames > 0)
                last = crossfade;
    if (!last)
        return {};

    const auto* outgoing = project.findClip (last->outgoingClipId);
    // When the outgoing clip is not found, the text falls back to "equal power".
    const auto curve = (outgoing != nullptr ? outgoing->fadeCurve : juce::String ("equal-power")).replace ("-", " ");
    std::ostringstream ms;
    // The stream's default format drops trailing zeros: at 48000 Hz, 480 frames read "10" and 1000
    // frames "20.8333".
    ms << (double) last->lengthFrames * 1000.0 / project.projectSampleRate;
    return "Crossfaded " + juce::String (ms.str()) + " ms (" + curve +
           "). Drag the diamond to move it, its clip edges to change its length; right-click it for the curve. "
           "Ctrl+Z undoes.";
}
} // namespace tonekiln::lab
