/*
 * Changes a clip's length by stretching it and switches tempo following on or off. A new length
 * and a switch to following both end as a frame count in stretchClipTo, which checks the ratio and
 * stores the settings through setClipPitchTime. Switching following off skips that step and stores
 * its settings directly.
 */
#include "lab/model/ClipLengthEdits.h"

#include "lab/model/ClipPitchTimeEdits.h"
#include "lab/model/ClipPlacement.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// Returns false so that callers can set the message and leave in one statement.
bool clipMissing (juce::String& error)
{
    error = "Clip no longer exists.";
    return false;
}
} // namespace

double stretchRatioFor (const Project& project, const Clip& clip, juce::int64 lengthFrames)
{
    const auto natural = project.naturalLengthOf (clip);
    // The divisor is at least 1, which avoids dividing by zero; 96000 frames for a natural 48000
    // give 2.0.
    return (double) lengthFrames / (double) (natural < 2 ? 1 : natural);
}

bool stretchRatioAllowed (double ratio)
{
    // The small margin lets exact half and double lengths pass despite rounding; a NaN fails.
    return ratio >= 0.499999999 && ratio <= 2.000000001;
}

juce::String stretchPercentText (double ratio)
{
    // nearbyint rounds halves to even under the default rounding mode; adding 0 turns -0 into 0.
    return juce::String::formatted ("%.0f", std::nearbyint (ratio * 100.0) + 0.0);
}

bool Project::stretchClipTo (const juce::String& clipId, PitchTimeSettings settings, juce::int64 lengthFrames,
                             juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return clipMissing (error);

    const auto ratio = stretchRatioFor (*this, *clip, lengthFrames);
    if (lengthFrames < minimumClipFrames || !stretchRatioAllowed (ratio))
    {
        error = "That length is " + stretchPercentText (ratio) + " % of the original; the stretch range is 50-200 %.";
        return false;
    }

    // The length is carried by the exact frame target, so the ratio is set to neutral instead of
    // leaving an earlier one beside it.
    settings.timeRatio = 1.0;
    settings.targetFrames = lengthFrames;
    return setClipPitchTime (clipId, settings, error);
}

bool Project::setClipLength (const juce::String& clipId, juce::int64 lengthFrames, juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return clipMissing (error);

    auto settings = editablePitchTimeSettings (*clip);
    if (settings.followTempo)
    {
        if (const auto grid = tempoGrid())
        {
            const auto start = clip->timelineStartFrame;
            // The length in whole notes is the distance between the grid positions of the clip's
            // end and start: 2 seconds at a steady 120 quarter notes a minute are 1 whole note.
            const auto wholeNotes = wholeNotesAtFrame (*grid, projectSampleRate, spanEnd (start, lengthFrames)) -
                                    wholeNotesAtFrame (*grid, projectSampleRate, start);
            // The source tempo is recalculated from the new length, so that following agrees with
            // it.
            settings.sourceBpm = sourceBpmForWholeNotes (*this, *clip, wholeNotes);
        }
        else
        {
            // Without a tempo grid there is nothing to follow, so following is turned off and the
            // length is still set.
            settings.followTempo = false;
        }
    }
    return stretchClipTo (clipId, settings, lengthFrames, error);
}

bool Project::setClipFollowTempo (const juce::String& clipId, std::optional<double> sourceBpm, bool follow,
                                  juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return clipMissing (error);

    // Written as a positive test so that a NaN is refused; a given tempo is checked even when
    // following is being turned off.
    if (sourceBpm.has_value() && !(*sourceBpm >= 20.0 && *sourceBpm <= 400.0))
    {
        error = "Source tempo must be between 20 and 400 BPM.";
        return false;
    }
    if (follow && !sourceBpm.has_value())
    {
        error = "Follow tempo needs the sound's own tempo.";
        return false;
    }

    if (!follow)
    {
        // A clip without stored settings starts from the defaults, and a source tempo that is not
        // given is stored as 0.
        auto settings = pitchTimeSettingsOf (*clip).value_or (PitchTimeSettings{});
        settings.sourceBpm = sourceBpm.value_or (0.0);
        settings.followTempo = false;
        return setClipPitchTime (clipId, settings, error);
    }

    const auto grid = tempoGrid();
    if (!grid.has_value())
    {
        error = "Set a project tempo first: following needs one.";
        return false;
    }

    auto settings = editablePitchTimeSettings (*clip);
    settings.sourceBpm = *sourceBpm;
    settings.followTempo = true;

    const auto start = clip->timelineStartFrame;
    // Adds the sound's length in whole notes to the clip's start on the grid and converts back to
    // frames: 4 quarter notes at 100 BPM last 2.4 seconds and become 2 seconds at a steady 120.
    const auto end = framesForWholeNotes (*grid, projectSampleRate,
                                          wholeNotesAtFrame (*grid, projectSampleRate, start) +
                                              sourceWholeNotes (*this, *clip, *sourceBpm));
    // Only the local copy has changed so far, so a length refused by the range check leaves the
    // clip as it was.
    return stretchClipTo (clipId, settings, end - start, error);
}
} // namespace tonekiln::lab
