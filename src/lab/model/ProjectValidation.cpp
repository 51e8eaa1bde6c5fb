/*
 * Checks a whole project against its limits and inner relations and stops at the first broken
 * rule, changing nothing in the project. Project::validate goes from the master settings to each
 * track, then to the track's clips and last to the overlaps between them. Two sets of IDs travel
 * along: one shared by tracks and clips, one shared by the effects of the master and track chains.
 * Clips come before overlaps because the overlap arithmetic relies on starts, lengths and fades
 * that have already passed.
 */
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/Project.h"
#include "lab/model/ProjectLimits.h"

#include "base/HexIds.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// Positive range tests, so that a NaN fails.
bool within (double value, double minimum, double maximum)
{
    return value >= minimum && value <= maximum;
}

// Lets a check set its message and leave with false in one return statement.
bool fail (juce::String& error, const char* message)
{
    error = message;
    return false;
}

bool checkPitchTimeRanges (const PitchTimeSettings& settings)
{
    // Semitones and cents are judged by their sum: 24 semitones with 50 cents gives 24.5 and
    // fails, while -24 with 50 cents gives 23.5 and passes.
    const auto transposition = std::abs (settings.pitchSemitones + settings.pitchCents / 100.0);
    // targetFrames may be -1 or lie from 1 to maxProjectFrames, so 0 fails. An empty processed
    // hash is accepted, a malformed one is not.
    return std::isfinite (transposition) && transposition <= 24.0 && std::abs (settings.pitchCents) <= 100.0 &&
           within (settings.timeRatio, 0.5, 2.0) &&
           (settings.targetFrames == -1 || (settings.targetFrames > 0 && settings.targetFrames <= maxProjectFrames)) &&
           (settings.processedSha256.isEmpty() || isSha256Hex (settings.processedSha256)) &&
           settings.processedFrames >= 0 && settings.processedFrames <= maxProjectFrames;
}

bool validateClip (const Project& project, const Clip& clip, std::set<juce::String>& trackAndClipIds,
                   juce::String& error)
{
    // The insert tells whether the ID was new, so testing for a duplicate and recording the ID are
    // one step.
    if (!isUuid (clip.clipId) || !trackAndClipIds.insert (clip.clipId).second)
        return fail (error, "Clip ID is missing or duplicated.");

    auto* asset = project.findAsset (clip.assetSha256);
    if (asset == nullptr)
        return fail (error, "Clip refers to an asset that is not in the project.");

    // The out frame is exclusive: 0 to 48000 covers 48000 frames, and the out frame may equal the
    // asset's length. An empty or reversed range fails.
    if (!(clip.sourceInFrame >= 0 && clip.sourceInFrame < clip.sourceOutFrame && clip.sourceOutFrame <= asset->frames &&
          clip.sourceOutFrame <= maxProjectFrames))
        return fail (error, "Clip source range is outside its asset.");

    std::optional<PitchTimeSettings> settings;
    // No array or an empty one means an unprocessed clip. Entries that pitchTimeSettingsOf does
    // not accept reject the whole project, because ignoring them would lose them at the next save.
    if (auto* entries = clip.processors.getArray(); entries != nullptr && !entries->isEmpty())
    {
        settings = pitchTimeSettingsOf (clip);
        if (!settings.has_value())
            return fail (error, "This clip uses a processor this build does not support; the project was not "
                                "opened to avoid dropping it.");
        if (!checkPitchTimeRanges (*settings))
            return fail (error, "Clip pitch/time settings are out of range.");
    }

    // Bypassed or identity settings are still range-checked above, but the clip then has to keep
    // its natural length.
    const bool active = settings.has_value() && !settings->bypass && !isIdentityPitchTime (*settings);
    const auto expected = active ? project.processedLength (clip, *settings) : project.naturalLengthOf (clip);
    if (clip.timelineStartFrame < 0 || clip.timelineStartFrame > maxProjectFrames ||
        clip.timelineDurationFrames != expected)
        return fail (error, "Clip timeline duration does not match its source range.");

    // Without a processed hash there is no processed audio to compare, so the length is checked
    // only when one is stored.
    if (active && settings->processedSha256.isNotEmpty() && clip.timelineDurationFrames != settings->processedFrames)
        return fail (error, "Processed pitch/time audio does not match the clip length.");

    // The fades are compared by subtraction, so two huge values cannot overflow in a sum. With a
    // duration of 1000 and a fade-out of 400, the fade-in may be at most 600.
    if (clip.fadeInFrames < 0 || clip.fadeOutFrames < 0 ||
        clip.fadeInFrames > clip.timelineDurationFrames - clip.fadeOutFrames)
        return fail (error, "Clip fades exceed the clip.");

    if (!within (clip.gainDb, silenceGainDb, maxClipGainDb))
        return fail (error, "Clip gain is out of range.");

    if (!fadeCurveNames().contains (clip.fadeCurve))
        return fail (error, "Clip fade curve is invalid.");

    return true;
}

// Compares each pair of clips once. Clips may touch freely, but an overlap is accepted only as a
// crossfade from an earlier clip into a later one that outlasts it.
bool validateOverlaps (const Track& track, juce::String& error)
{
    const auto& clips = track.clips;
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
        {
            const auto& a = clips[i];
            const auto& b = clips[j];
            // Ends are exclusive, so a clip ending at 1000 and another starting at 1000 do not
            // overlap.
            if (a.timelineStartFrame >= b.endFrame() || b.timelineStartFrame >= a.endFrame())
                continue;

            const bool aIsEarlier = a.timelineStartFrame <= b.timelineStartFrame;
            const auto& earlier = aIsEarlier ? a : b;
            const auto& later = aIsEarlier ? b : a;

            // A shared start, or an earlier clip that reaches the later one's end, leaves no room
            // for a crossfade: 0 to 1000 over 400 to 900 fails, while 0 to 1000 with 800 to 1500
            // goes on.
            if (earlier.timelineStartFrame == later.timelineStartFrame || earlier.endFrame() >= later.endFrame())
                return fail (error, "A clip lies completely over another clip on one track.");

            // In that last case the overlap is 1000 - 800 = 200, so the earlier fade-out and the
            // later fade-in must both be 200 frames.
            const auto overlap = earlier.endFrame() - later.timelineStartFrame;
            if (earlier.fadeOutFrames != overlap || later.fadeInFrames != overlap)
                return fail (error, "Overlapping clips on one track must crossfade over exactly their overlap.");

            // No other clip may reach into the shared span, here 800 to 1000, since a crossfade
            // joins just two clips.
            const auto spanStart = later.timelineStartFrame;
            const auto spanEnd = earlier.endFrame();
            for (size_t k = 0; k < clips.size(); ++k)
                if (k != i && k != j && clips[k].timelineStartFrame < spanEnd && clips[k].endFrame() > spanStart)
                    return fail (error, "Three clips overlap at once on one track.");
        }
    return true;
}
} // namespace

// Adds the instance IDs to the caller's set as it goes. Passing the same set for several chains is
// what makes an ID unique across all of them.
bool validateInsertChain (const std::vector<EffectInstance>& chain, std::set<juce::String>& instanceIds)
{
    if (chain.size() > (size_t) maxInsertsPerChain)
        return false;

    for (const auto& instance : chain)
    {
        auto* spec = findEffectSpec (instance.kind);
        if (spec == nullptr)
            return false;
        if (!isUuid (instance.instanceId) || !instanceIds.insert (instance.instanceId).second)
            return false;
        // The counts must match before the loop below uses one index for both lists.
        if (instance.parameters.size() != spec->params.size())
            return false;
        for (size_t i = 0; i < instance.parameters.size(); ++i)
        {
            const auto value = instance.parameters[i];
            // A value passes only if sanitize returns it unchanged, so the allowed values are
            // defined by the effect's spec and nothing is clamped here.
            if (std::isnan (value) || spec->params[i].sanitize ((double) value) != value)
                return false;
        }
    }
    return true;
}

bool Project::validate (juce::String& error) const
{
    std::set<juce::String> trackAndClipIds, instanceIds;

    if (!within (masterGainDb, silenceGainDb, maxMasterGainDb))
        return fail (error, "Master gain is out of range.");
    if (!validateInsertChain (masterInserts, instanceIds))
        return fail (error, "The master insert chain is invalid.");
    if (!masterEq.bandsInRange())
        return fail (error, "A channel EQ band is out of range.");

    for (const auto& track : tracks)
    {
        if (!isUuid (track.trackId) || !trackAndClipIds.insert (track.trackId).second)
            return fail (error, "Track ID is missing or duplicated.");
        if (!validateInsertChain (track.inserts, instanceIds))
        {
            error = "A track insert chain is invalid (at most " + juce::String (maxInsertsPerChain) +
                    " effects, each with a unique ID).";
            return false;
        }
        if (!track.channelEq.bandsInRange())
            return fail (error, "A channel EQ band is out of range.");
        if (track.name.length() < 1 || track.name.length() > maxNameLength)
            return fail (error, "Track name must be 1 to 160 characters.");
        if (!trackColourTokens().contains (track.colorToken))
            return fail (error, "Track colour token is invalid.");
        if (!within (track.gainDb, silenceGainDb, maxTrackGainDb) || !within (track.pan, minPan, maxPan))
            return fail (error, "Track mix values are out of range.");

        for (const auto& clip : track.clips)
            if (!validateClip (*this, clip, trackAndClipIds, error))
                return false;

        if (!validateOverlaps (track, error))
            return false;
    }
    return true;
}
} // namespace tonekiln::lab
