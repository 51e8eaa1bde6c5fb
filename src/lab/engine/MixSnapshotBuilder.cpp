/*
 * Flattens a project into a MixSnapshot of one of two shapes. A plain build leaves silenced tracks
 * out and writes each track's gain and pan into its clip segments. An effects build keeps every
 * track, gives it a TrackMix that points at a range of segments, and puts gain and pan there. The
 * public builders choose only the registry and the shape and meet in the file-local build, which
 * calls the registry in a fixed order: beginBuild, then the nodes of tracks and master, then
 * dropUnused.
 */
#include "MixSnapshotBuilder.h"

#include <algorithm>
#include <cmath>

#include "DbToGain.h"
#include "lab/effects/catalogue/DelayDivisions.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/model/ChannelEqBands.h"
#include "lab/model/CrossfadeDerivation.h"
#include "lab/model/PitchTimeEntry.h"

namespace tonekiln::lab
{
namespace
{
struct PanGains
{
    float left = 1.0f;
    float right = 1.0f;
};

// Scales g for each side. The equal-power law moves along a quarter circle and is raised by the
// root of 2 so that the centre is unity, which makes hard left about 1.414 g and 0. The other law
// is a balance that only lowers the far side: pan 0.5 gives 0.5 g left and g right.
PanGains panLaw (float g, double pan, bool equalPower)
{
    const auto p = std::clamp (pan, -1.0, 1.0);
    if (equalPower)
    {
        // The centre returns g itself, because the cosine path could miss unity by a rounding
        // error.
        if (p == 0.0)
            return {g, g};
        const auto a = (p + 1.0) * juce::MathConstants<double>::pi * 0.25;
        return {(float) (std::cos (a) * std::sqrt (2.0)) * g, (float) (std::sin (a) * std::sqrt (2.0)) * g};
    }
    return {(float) std::min (1.0, 1.0 - p) * g, (float) std::min (1.0, 1.0 + p) * g};
}

// An unknown key, or an instance that stores fewer values than the spec lists, reads as 0 and not
// as some default of the spec.
float parameterValue (const EffectInstance& instance, const EffectKindSpec& spec, const char* key)
{
    const auto index = spec.indexOf (key);
    return index >= 0 && (size_t) index < instance.parameters.size() ? instance.parameters[(size_t) index] : 0.0f;
}

// A bypassed delay, chorus or reverb does not count, so it adds no tail to the snapshot.
bool hasTail (const std::vector<EffectInstance>& chain)
{
    for (const auto& instance : chain)
        if (!instance.bypass && (instance.kind == "delay" || instance.kind == "chorus" || instance.kind == "reverb"))
            return true;
    return false;
}

std::vector<EffectNodeRequest> requestsFor (const std::vector<EffectInstance>& chain, const Project& project)
{
    std::vector<EffectNodeRequest> requests;
    // The loop runs over a resolved copy, so the parameters can be moved out without touching the
    // project's own chain. Bypassed instances are passed on with their flag, not filtered out.
    for (auto& instance : resolveTempoSyncedDelays (chain, project))
        requests.push_back ({instance.instanceId, instance.kind, std::move (instance.parameters), instance.bypass});
    return requests;
}

// Inserts count by being there, even when bypassed, while an EQ counts only when it is on.
bool usesChannelProcessing (const Project& project)
{
    if (!project.masterInserts.empty() || project.masterEq.on)
        return true;
    for (const auto& track : project.tracks)
        if (!track.inserts.empty() || track.channelEq.on)
            return true;
    return false;
}

// A track that is soloed and muted still counts: it silences the others and stays silent itself.
bool anyTrackSoloed (const Project& project)
{
    for (const auto& track : project.tracks)
        if (track.solo)
            return true;
    return false;
}

/** The clip as a segment, or null media when its asset record or decoded media is missing. */
ClipSegment segmentOf (const Project& project, const MediaMap& media, const Clip& clip,
                       const std::vector<Crossfade>& crossfades, int trackIndex)
{
    ClipSegment segment;
    const auto* asset = project.findAsset (clip.assetSha256);
    if (asset == nullptr)
        return segment;
    // Two keys are in play: assetSha256 finds the record with the source rate, clipAudioSha256
    // finds the samples to play.
    const auto found = media.find (clipAudioSha256 (clip));
    if (found == media.end() || found->second == nullptr)
        return segment;

    segment.media = found->second;
    segment.startFrame = clip.timelineStartFrame;
    segment.durationFrames = clip.timelineDurationFrames;
    // With active pitch/time the clip plays its media from the first frame; otherwise the in point
    // is converted from the asset's rate to the project's.
    segment.sourceOffset = clipHasActivePitchTime (clip)
                               ? 0
                               : convertFrameCount (clip.sourceInFrame, asset->sampleRate, project.projectSampleRate);
    segment.fadeInFrames = clip.fadeInFrames;
    segment.fadeOutFrames = clip.fadeOutFrames;
    segment.gain = dbToGain (clip.gainDb);
    segment.curve = fadeCurveOf (clip.fadeCurve);
    // The flags are accumulated over all crossfades, since a clip can be the incoming side of one
    // and the outgoing side of another.
    for (const auto& crossfade : crossfades)
    {
        segment.fadeInIsCrossfade = segment.fadeInIsCrossfade || crossfade.incomingClipId == clip.clipId;
        segment.fadeOutIsCrossfade = segment.fadeOutIsCrossfade || crossfade.outgoingClipId == clip.clipId;
    }
    segment.trackIndex = trackIndex;
    return segment;
}
} // namespace

int fadeCurveOf (const juce::String& curveName)
{
    if (curveName == "equal-power")
        return EqualPower;
    if (curveName == "s-curve")
        return SCurve;
    return Linear;
}

// Only the "timeMs" values of synced delays are overwritten; length, order and the sync flag stay
// as they were. Without a delay spec the copy comes back unchanged.
std::vector<EffectInstance> resolveTempoSyncedDelays (const std::vector<EffectInstance>& chain, const Project& project)
{
    auto resolved = chain;
    const auto* spec = findEffectSpec ("delay");
    if (spec == nullptr)
        return resolved;

    // A project without a tempo is timed at 120 BPM.
    const auto tempo = project.tempoBpm.value_or (120.0);

    for (auto& instance : resolved)
    {
        if (instance.kind != "delay" || parameterValue (instance, *spec, "sync") < 0.5f)
            continue;
        const auto timeMs = (float) syncedDelayTimeMs (parameterValue (instance, *spec, "division"), tempo);
        // The search stops at the shorter of the two lists, so an instance that stores too few
        // values to hold "timeMs" is left as it is.
        const auto count = std::min (spec->params.size(), instance.parameters.size());
        for (size_t i = 0; i < count; ++i)
            if (juce::String (spec->params[i].key) == "timeMs")
                instance.parameters[i] = timeMs;
    }
    return resolved;
}

namespace
{
/** True when one node sits in two places of the tracks' chains and EQs. */
bool tracksShareNodes (const std::vector<TrackMix>& tracks)
{
    std::vector<const EffectNode*> seen;
    for (const auto& track : tracks)
    {
        for (const auto& node : track.chain)
            seen.push_back (node.get());
        seen.push_back (track.eq.get());
    }
    // Null stands for a track without an EQ node. Nulls have to go before the comparison, or two
    // such tracks would look as if they shared a node.
    seen.erase (std::remove (seen.begin(), seen.end(), nullptr), seen.end());
    std::sort (seen.begin(), seen.end());
    return std::adjacent_find (seen.begin(), seen.end()) != seen.end();
}

/** registry: null for private nodes in an effects build. */
std::shared_ptr<MixSnapshot> build (const Project& project, const MediaMap& media, EffectNodeRegistry* registry,
                                    bool effectsBuild)
{
    auto snapshot = std::make_shared<MixSnapshot>();
    snapshot->sampleRate = project.projectSampleRate;
    snapshot->lengthFrames = project.endFrame();
    snapshot->revision = project.revision;

    const auto anySolo = anyTrackSoloed (project);
    // Sized by all of the project's tracks, silenced ones included, which matches the numbering of
    // trackIndex.
    if (registry != nullptr && registry->isLive())
        snapshot->live = std::make_shared<LiveMixValues> ((int) project.tracks.size());
    snapshot->masterGain = dbToGain (project.masterGainDb);
    snapshot->usesEffectNodes = effectsBuild;

    // Declared at this level because nodes may point to it until dropUnused at the end.
    std::unique_ptr<EffectNodeRegistry> privateRegistry;
    EffectNodeRegistry* nodes = registry;
    if (snapshot->usesEffectNodes && nodes == nullptr)
    {
        privateRegistry = std::make_unique<EffectNodeRegistry> (false);
        nodes = privateRegistry.get();
    }
    // A registry that was passed in gets beginBuild and dropUnused even when a plain build
    // requests no node in between.
    if (nodes != nullptr)
        nodes->beginBuild ((double) project.projectSampleRate);

    // Ten seconds at the project rate, so 480000 frames at 48 kHz, whatever the effects' own
    // settings are.
    const auto tailLength = 10 * (juce::int64) project.projectSampleRate;

    for (size_t i = 0; i < project.tracks.size(); ++i)
    {
        const auto& track = project.tracks[i];
        const auto trackIndex = (int) i;
        // Mute wins over solo.
        const bool silenced = track.mute || (anySolo && !track.solo);
        const auto crossfades = crossfadesOf (track);

        if (!snapshot->usesEffectNodes)
        {
            // A silenced track adds no segments and reports no missing clips.
            if (silenced)
                continue;
            const auto g = dbToGain (track.gainDb);
            for (const auto& clip : track.clips)
            {
                auto segment = segmentOf (project, media, clip, crossfades, trackIndex);
                if (segment.media == nullptr)
                {
                    snapshot->missingClipIds.add (clip.clipId);
                    continue;
                }
                // The pan law is chosen clip by clip here: at unity gain and hard left, a mono
                // clip plays at about 1.414 and a stereo clip on the same track at 1.
                const auto gains = panLaw (g, track.pan, segment.media->channels == 1);
                segment.leftGain = gains.left;
                segment.rightGain = gains.right;
                snapshot->clips.push_back (std::move (segment));
            }
            continue;
        }

        TrackMix mix;
        mix.trackIndex = trackIndex;
        // The track owns the segments from firstSegment up to, but not including, endSegment. Its
        // clips must therefore be appended without another track's in between; if none has media,
        // the two are equal.
        mix.firstSegment = (juce::int64) snapshot->clips.size();
        // Requested for silenced tracks too, so that a mute or solo does not change which nodes
        // the build asks for.
        mix.chain = nodes->buildChain (track.trackId, requestsFor (track.inserts, project));
        if (hasTail (track.inserts))
            snapshot->tailFrames = tailLength;
        // An EQ that is off but already has a node is requested again with its off state. With
        // neither, mix.eq stays unset.
        if (track.channelEq.on || nodes->find ("eq:" + track.trackId) != nullptr)
            mix.eq = nodes->channelEqNode (track.trackId, track.channelEq.on, eqBandSettings (track.channelEq));
        mix.strip = nodes->stripState (track.trackId);

        for (const auto& clip : track.clips)
        {
            auto segment = segmentOf (project, media, clip, crossfades, trackIndex);
            if (segment.media == nullptr)
            {
                if (!silenced)
                    snapshot->missingClipIds.add (clip.clipId);
                continue;
            }
            // A single clip that is not mono moves the whole track to the balance law, since gain
            // and pan belong to the track here and not to its clips.
            if (segment.media->channels != 1)
                mix.monoPanLaw = false;
            snapshot->clips.push_back (std::move (segment));
        }
        mix.endSegment = (juce::int64) snapshot->clips.size();
        // Silence is a gain of zero in this shape; the track's segments and chain stay in the
        // snapshot.
        const auto gains = panLaw (silenced ? 0.0f : dbToGain (track.gainDb), track.pan, mix.monoPanLaw);
        mix.leftGain = gains.left;
        mix.rightGain = gains.right;
        snapshot->tracks.push_back (std::move (mix));
    }

    if (snapshot->usesEffectNodes)
    {
        const juce::String master (masterChannelId);
        snapshot->masterChain = nodes->buildChain (master, requestsFor (project.masterInserts, project));
        if (hasTail (project.masterInserts))
            snapshot->tailFrames = tailLength;
        if (project.masterEq.on || nodes->find ("eq:" + master) != nullptr)
            snapshot->masterEq = nodes->channelEqNode (master, project.masterEq.on, eqBandSettings (project.masterEq));
        snapshot->masterStrip = nodes->stripState (master);
    }

    // Has to follow the master's requests as well as the tracks', because only then is the set of
    // nodes in use complete.
    if (nodes != nullptr)
        nodes->dropUnused();
    snapshot->tracksShareNodes = tracksShareNodes (snapshot->tracks);
    return snapshot;
}
} // namespace

// Repeats the silence and gain rules of build, so the two must change together. Both laws are
// returned because the choice depends on the clips' media, which this function does not see.
StagedTrackGains trackGainsOf (const Project& project, int trackIndex)
{
    if (trackIndex < 0 || (size_t) trackIndex >= project.tracks.size())
        return {};
    const auto& track = project.tracks[(size_t) trackIndex];
    const bool silenced = track.mute || (anyTrackSoloed (project) && !track.solo);
    const auto g = silenced ? 0.0f : dbToGain (track.gainDb);
    const auto mono = panLaw (g, track.pan, true);
    const auto stereo = panLaw (g, track.pan, false);
    return {mono.left, mono.right, stereo.left, stereo.right};
}

float masterGainOf (const Project& project)
{
    return dbToGain (project.masterGainDb);
}

std::shared_ptr<MixSnapshot> buildMixSnapshot (const Project& project, const MediaMap& media,
                                               EffectNodeRegistry* registry, bool dry)
{
    // dry overrides both choices: the registry is withheld and the build is plain even if the
    // project has inserts or EQ.
    return build (project, media, dry ? nullptr : registry, !dry && usesChannelProcessing (project));
}

std::shared_ptr<MixSnapshot> buildRenderMixSnapshot (const Project& project, const MediaMap& media)
{
    return buildMixSnapshot (project, media, nullptr, false);
}

std::shared_ptr<MixSnapshot> buildLiveMixSnapshot (const Project& project, const MediaMap& media,
                                                   EffectNodeRegistry& registry)
{
    return buildMixSnapshot (project, media, &registry, false);
}

std::shared_ptr<MixSnapshot> buildDryMixSnapshot (const Project& project, const MediaMap& media)
{
    return buildMixSnapshot (project, media, nullptr, true);
}

std::shared_ptr<MixSnapshot> buildCutMixSnapshot (const Project& cut, const Project& whole, const MediaMap& media)
{
    // The cut is tested as well, because a plain build would leave out any inserts or EQ that only
    // the cut has.
    return build (cut, media, nullptr, usesChannelProcessing (whole) || usesChannelProcessing (cut));
}
} // namespace tonekiln::lab
