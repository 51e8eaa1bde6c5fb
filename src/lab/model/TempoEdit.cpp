/*
 * Changes a project's tempo and time signature and re-times the clips that follow the tempo.
 * setProjectTempo works on a copy: it checks the values, moves the render range, sends the
 * following clips through retimeClip and then looks for crossfades that were not there before. The
 * project is replaced directly only where no clip needs re-timing, and otherwise through
 * commitCandidate.
 */
#include "lab/model/TempoEdit.h"

#include "lab/model/ClipLengthEdits.h"
#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"

#include <cmath>
#include <set>

namespace tonekiln::lab
{
namespace
{
constexpr const char* overlapSentence =
    "Following the tempo would make clips overlap on a track. Move them apart or turn Follow tempo off first.";

bool validTimeSignature (int numerator, int denominator)
{
    static const std::set<int> denominators{1, 2, 4, 8, 16, 32};
    return numerator >= 1 && numerator <= 32 && denominators.count (denominator) != 0;
}

// Goes through whole notes: at 48000 Hz, frame 48000 at 120 BPM is half a whole note, which is
// frame 96000 at 60 BPM.
juce::int64 samePosition (const TempoGrid& before, const TempoGrid& after, int sampleRate, juce::int64 frame)
{
    return framesForWholeNotes (after, sampleRate, wholeNotesAtFrame (before, sampleRate, frame));
}

// Pairs hold only the two clip ids, so a crossfade that merely changes its length does not count
// as new.
std::set<std::pair<juce::String, juce::String>> crossfadePairs (const Project& project)
{
    std::set<std::pair<juce::String, juce::String>> pairs;
    for (const auto& track : project.tracks)
        for (const auto& crossfade : crossfadesOf (track))
            pairs.insert ({crossfade.outgoingClipId, crossfade.incomingClipId});
    return pairs;
}

/** Re-times one following clip of the adjusted copy; false with the sentence when it cannot follow. */
bool retimeClip (const Project& adjusted, const Track& track, const Clip& clip, const PitchTimeSettings& settings,
                 const std::optional<TempoGrid>& before, const TempoGrid& after, Clip& result, juce::String& error)
{
    const auto rate = adjusted.projectSampleRate;
    // Without an earlier tempo there is no musical position to keep, so the clip stays at its
    // frame.
    const auto start =
        before.has_value() ? samePosition (*before, after, rate, clip.timelineStartFrame) : clip.timelineStartFrame;
    const auto wholeNotes = sourceWholeNotes (adjusted, clip, settings.sourceBpm);
    // Rounds the end position and subtracts the start, instead of rounding the length alone. The
    // end then falls on the same frame as a clip starting at that musical position.
    const auto length = framesForWholeNotes (after, rate, wholeNotesAtFrame (after, rate, start) + wholeNotes) - start;

    const auto ratio = stretchRatioFor (adjusted, clip, length);
    if (!stretchRatioAllowed (ratio))
    {
        error = "\"" + track.name + "\" follows the tempo and would need " + stretchPercentText (ratio) +
                " % (the stretch range is 50-200 %). Turn its Follow tempo off or pick a closer tempo.";
        return false;
    }

    auto retimed = settings;
    // The target length alone sets the stretch from here on, so the ratio goes back to neutral.
    retimed.timeRatio = 1.0;
    retimed.targetFrames = length;
    retimed.cacheKey = {};
    retimed.processedSha256 = {};
    retimed.processedFrames = 0;
    retimed.processedChannels = 0;

    // The clip alone on a copy of its track, so that its neighbours play no part.
    auto alone = adjusted;
    auto lane = track;
    lane.clips = {clip};
    lane.clips[0].timelineStartFrame = start;
    alone.tracks = {lane};

    if (!alone.setClipPitchTime (clip.clipId, retimed, error))
        return false;
    result = alone.tracks[0].clips[0];
    return true;
}
} // namespace

bool setProjectTempo (Project& project, std::optional<double> bpm, int numerator, int denominator, juce::String& error)
{
    if (bpm.has_value() && !(std::isfinite (*bpm) && *bpm >= 10.0 && *bpm <= 400.0))
    {
        error = "Tempo must be between 10 and 400 BPM.";
        return false;
    }
    if (!validTimeSignature (numerator, denominator))
    {
        error = "Time signature must be 1-32 over 1, 2, 4, 8, 16 or 32.";
        return false;
    }

    const auto before = project.tempoGrid();
    auto copy = project;
    copy.hasTimeSignature = true;
    copy.numerator = numerator;
    copy.denominator = denominator;

    if (!bpm.has_value())
    {
        copy.tempoBpm.reset();
        project = std::move (copy);
        return true;
    }

    const auto rounded = std::round (*bpm * 1000.0) / 1000.0;
    copy.tempoBpm = rounded;
    // Only the time signature can differ here. Whole-note positions do not depend on it, so no
    // clip or range has to move.
    if (before.has_value() && before->bpm == rounded)
    {
        project = std::move (copy);
        return true;
    }

    // The tempo was just set to at least 10, so the grid has a value.
    const auto after = *copy.tempoGrid();
    const auto rate = copy.projectSampleRate;

    if (before.has_value() && copy.renderRange.has_value())
    {
        // A faster tempo shortens the range: 0..40 at 60 BPM would be 0..10 at 240 BPM, which is
        // under 16 frames, so the old range stays.
        const RenderRange moved{samePosition (*before, after, rate, copy.renderRange->startFrame),
                                samePosition (*before, after, rate, copy.renderRange->endFrame)};
        // A range moved past the largest frame could not be read back; it keeps its frames then.
        if (moved.endFrame - moved.startFrame >= 16 && moved.endFrame <= maxProjectFrames)
            copy.renderRange = moved;
    }

    for (auto& track : copy.tracks)
        for (auto& clip : track.clips)
        {
            // Clips without settings, not following, or without a source tempo above 0 keep their
            // frames.
            const auto settings = pitchTimeSettingsOf (clip);
            if (!settings.has_value() || !settings->followTempo || !(settings->sourceBpm > 0.0))
                continue;

            Clip retimed;
            // Leaving here drops the copy, so the clips already re-timed in it do not reach the
            // project.
            if (!retimeClip (copy, track, clip, *settings, before, after, retimed, error))
                return false;
            clip = retimed;
        }

    // Compared only after the whole loop: while some clips are moved and others are not, an
    // overlap may be temporary.
    const auto pairsBefore = crossfadePairs (project);
    for (const auto& pair : crossfadePairs (copy))
        if (pairsBefore.count (pair) == 0)
        {
            error = overlapSentence;
            return false;
        }

    return project.commitCandidate (std::move (copy), overlapSentence, error);
}
} // namespace tonekiln::lab
