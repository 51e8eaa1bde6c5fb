/*
 * Turns a clip's length into stretch ratios against the tempo grid and presents them as menu
 * entries. The ratio calculation feeds both the search for the nearest length and the percentages
 * in the labels, so an entry is enabled by the same test that makes a length eligible as nearest.
 * Item ids and choices share one order: the nearest length first, then fitBarLengths. Nothing here
 * changes the project; the status text is built from a clip that has already been fitted.
 */
#include "lab/workspace/menus/FitToBarsMenu.h"

#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// A ratio of 0.8 becomes "80.0"; callers add the percent sign.
juce::String percentText (double ratio)
{
    return juce::String (ratio * 100.0, 1);
}
} // namespace

juce::String fitBarsLabel (double bars)
{
    // Exact comparison of doubles works here because 0.25, 0.5 and 1.0 have exact binary forms. A
    // fraction above 1 would lose its decimals in the cast below.
    if (bars == 0.25)
        return "1/4 bar";
    if (bars == 0.5)
        return "1/2 bar";
    if (bars == 1.0)
        return "1 bar";
    return juce::String ((juce::int64) bars) + " bars";
}

double fitStretchRatio (const Project& project, const Clip& clip, double bars)
{
    const auto grid = project.tempoGrid();
    if (!grid.has_value())
        return 0.0;

    const auto rate = project.projectSampleRate;
    const auto start = clip.timelineStartFrame;
    // A bar's length in whole notes follows the time signature: 4/4 gives 1.0 and 6/8 gives 0.75.
    const auto barWholeNotes = (double) grid->numerator / (double) grid->denominator;
    // The end is found by going from the start frame to whole notes, adding the bars and
    // converting back, so the clip need not start on a bar line. With start 48000, end 144000 and
    // a natural length of 120000, the ratio is 96000 / 120000 = 0.8.
    const auto end = framesForWholeNotes (*grid, rate, wholeNotesAtFrame (*grid, rate, start) + bars * barWholeNotes);
    return (double) (end - start) / (double) std::max ((juce::int64) 1, project.naturalLengthOf (clip));
}

bool isFitRatioInRange (double ratio) noexcept
{
    return ratio >= 0.5 && ratio <= 2.0;
}

std::optional<double> nearestFitBars (const Project& project, const Clip& clip)
{
    if (!project.tempoGrid().has_value())
        return std::nullopt;

    std::optional<double> best;
    double bestScore = 0.0;
    for (const auto bars : fitBarLengths)
    {
        const auto ratio = fitStretchRatio (project, clip, bars);
        if (!isFitRatioInRange (ratio))
            continue;
        // The logarithm weighs halving and doubling equally. Between ratios 0.7 and 1.4 the scores
        // are about 0.357 and 0.336, so 1.4 wins although 0.7 is closer to 1 by plain subtraction.
        const auto score = std::abs (std::log (ratio));
        if (!best.has_value() || score < bestScore)
        {
            best = bars;
            bestScore = score;
        }
    }
    return best;
}

std::optional<double> fitBarsForChoice (const Project& project, const Clip& clip, int choice)
{
    if (choice == 0)
        return nearestFitBars (project, clip);
    // Choice 3 reads index 2, which is 1 bar. Fixed lengths are returned without testing their
    // ratio; the menu does that by disabling the entry.
    if (choice >= 1 && choice <= (int) fitBarLengths.size())
        return fitBarLengths[(size_t) choice - 1];
    return std::nullopt;
}

LabMenu fitToBarsItems (const Project& project, const Clip& clip, int firstId)
{
    const bool hasTempo = project.tempoGrid().has_value();
    LabMenu items;
    if (!hasTempo)
        items.push_back (LabMenuItem::sectionHeader ("SET A PROJECT TEMPO TO FIT TO BARS"));

    if (const auto nearest = nearestFitBars (project, clip))
        items.push_back (LabMenuItem::command (firstId, "Nearest: " + fitBarsLabel (*nearest) + " (" +
                                                            percentText (fitStretchRatio (project, clip, *nearest)) +
                                                            " %)"));
    else
        items.push_back (LabMenuItem::command (firstId, "Nearest bars", false));

    items.push_back (LabMenuItem::separatorLine());

    for (size_t i = 0; i < fitBarLengths.size(); ++i)
    {
        const auto id = firstId + 1 + (int) i;
        const auto label = fitBarsLabel (fitBarLengths[i]);
        // Without a tempo the ratio would be 0 and the label would claim "0.0 %, out of range", so
        // the bare length is shown instead.
        if (!hasTempo)
        {
            items.push_back (LabMenuItem::command (id, label, false));
            continue;
        }
        const auto ratio = fitStretchRatio (project, clip, fitBarLengths[i]);
        const bool inRange = isFitRatioInRange (ratio);
        items.push_back (LabMenuItem::command (
            id, label + "  (" + percentText (ratio) + " %" + (inRange ? "" : ", out of range") + ")", inRange));
    }
    return items;
}

LabMenu fitMenuItems (const Project& project, const Clip& clip)
{
    LabMenu items{LabMenuItem::sectionHeader ("FIT TO BARS (PITCH KEPT)")};
    for (auto& item : fitToBarsItems (project, clip, 1))
        items.push_back (std::move (item));
    return items;
}

juce::String fitToBarsStatus (const Project& project, const Clip& fittedClip, double bars)
{
    const auto settings = pitchTimeSettingsOf (fittedClip);
    // A clip without stored settings is reported with a source tempo of 0.00 BPM.
    const auto sourceBpm = settings.has_value() ? settings->sourceBpm : 0.0;
    return "Fitted to " + fitBarsLabel (bars) + " (" + percentText (project.stretchRatioOf (fittedClip)) +
           " %), pitch kept. It now follows the tempo (source " + juce::String (sourceBpm, 2) + " BPM).";
}
} // namespace tonekiln::lab
