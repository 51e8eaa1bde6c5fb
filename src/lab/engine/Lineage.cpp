/*
 * Builds the JSON record of what a project's mix was made from. lineageJson walks tracks and
 * clips, skips what is not heard or has no asset, and writes one source object per remaining clip;
 * processingOf adds that clip's steps, with fadeStep shaping the two fades. The project is only
 * read, and positions are turned from frames into seconds by the rate they belong to.
 */
#include "Lineage.h"

#include <algorithm>

#include "base/JsonObjects.h"
#include "base/JsonValues.h"
#include "lab/model/PitchTimeEntry.h"

namespace tonekiln::lab
{
namespace
{
/** A Library artifact id counts only for sounds that were kept there (or that say nothing about it). */
juce::var artifactIdOf (const Asset& asset)
{
    // No id comes back as a void var, not as an empty string.
    if (asset.artifactId.isEmpty())
        return {};

    if (auto* extras = asset.provenanceExtras.getDynamicObject(); extras != nullptr && extras->hasProperty ("kept"))
        if (!jsonToBool (extras->getProperty ("kept")))
            return {};

    return asset.artifactId;
}

juce::var fadeStep (const char* op, juce::int64 frames, const Clip& clip, int projectRate)
{
    auto params = newJsonObject();
    // 2205 frames at 44100 Hz are 50 ms; a rate of 0 or less gives 0 instead of a division.
    setJsonProperty (params, "ms", projectRate > 0 ? (double) frames * 1000.0 / (double) projectRate : 0.0);
    setJsonProperty (params, "curve", clip.fadeCurve);

    auto step = newJsonObject();
    setJsonProperty (step, "op", op);
    setJsonProperty (step, "params", params);
    return step;
}

// Steps are listed in a fixed order: pitch and time, reverse, fade in, fade out. A clip with none
// of them yields an empty array.
juce::var processingOf (const Clip& clip, int projectRate)
{
    juce::Array<juce::var> steps;
    const auto settings = pitchTimeSettingsOf (clip);

    if (settings && clipHasActivePitchTime (clip))
    {
        auto params = newJsonObject();
        setJsonProperty (params, "semitones", settings->pitchSemitones);
        setJsonProperty (params, "cents", settings->pitchCents);
        setJsonProperty (params, "timeRatio", settings->timeRatio);
        // Left out unless positive, so a reader must accept its absence; the same goes for the two
        // tempo fields below.
        if (settings->targetFrames > 0)
            setJsonProperty (params, "targetFrames", settings->targetFrames);
        if (settings->followTempo)
        {
            setJsonProperty (params, "followTempo", true);
            setJsonProperty (params, "sourceBpm", settings->sourceBpm);
        }
        setJsonProperty (params, "algorithm", pitchTimeAlgorithmId);
        setJsonProperty (params, "processedSha256", settings->processedSha256);

        auto step = newJsonObject();
        setJsonProperty (step, "op", "pitch_time");
        setJsonProperty (step, "params", params);
        steps.add (step);
    }

    // Tested apart from the block above, so a reversed clip is recorded even when no pitch or time
    // change is active.
    if (settings && settings->reverse)
    {
        auto step = newJsonObject();
        setJsonProperty (step, "op", "reverse");
        steps.add (step);
    }

    if (clip.fadeInFrames > 0)
        steps.add (fadeStep ("fade_in", clip.fadeInFrames, clip, projectRate));

    if (clip.fadeOutFrames > 0)
        steps.add (fadeStep ("fade_out", clip.fadeOutFrames, clip, projectRate));

    return steps;
}

double secondsAt (juce::int64 frames, int rate)
{
    return rate > 0 ? (double) frames / (double) rate : 0.0;
}
} // namespace

juce::var lineageJson (const Project& project)
{
    // Found over all tracks first, because one solo silences the others whatever their order. A
    // muted solo track still counts here.
    const bool anySolo =
        std::any_of (project.tracks.begin(), project.tracks.end(), [] (const Track& t) { return t.solo; });
    juce::Array<juce::var> sources;

    for (size_t lane = 0; lane < project.tracks.size(); ++lane)
    {
        const auto& track = project.tracks[lane];
        // Mute wins over solo: if the only solo track is also muted, no source remains.
        if (track.mute || (anySolo && !track.solo))
            continue;

        for (const auto& clip : track.clips)
        {
            // A clip whose asset is unknown is dropped, since the hash and source rate below come
            // from the asset.
            const auto* asset = project.findAsset (clip.assetSha256);
            if (asset == nullptr)
                continue;

            auto source = newJsonObject();
            setJsonProperty (source, "artifactId", artifactIdOf (*asset));
            setJsonProperty (source, "sha256", asset->sha256);
            setJsonProperty (source, "name", asset->sourceName.isNotEmpty() ? asset->sourceName : track.name);
            // The index counts every track of the project, silent ones too: if track 0 is muted,
            // clips of the next one still say lane 1.
            setJsonProperty (source, "lane", (int) lane);
            // Source positions use the asset's own rate, the timeline position the project's. In a
            // 44100 Hz project, frame 48000 of a 48000 Hz asset is 1 s and timeline frame 88200 is
            // 2 s.
            setJsonProperty (source, "sourceStartSec", secondsAt (clip.sourceInFrame, asset->sampleRate));
            setJsonProperty (source, "sourceEndSec", secondsAt (clip.sourceOutFrame, asset->sampleRate));
            setJsonProperty (source, "timelineSec", secondsAt (clip.timelineStartFrame, project.projectSampleRate));
            // Gains multiply as factors, so their decibels add: -3 and -2 give -5. The master gain
            // is not part of this figure.
            setJsonProperty (source, "gainDb", clip.gainDb + track.gainDb);
            setJsonProperty (source, "pan", track.pan);
            setJsonProperty (source, "processing", processingOf (clip, project.projectSampleRate));
            sources.add (source);
        }
    }

    auto lineage = newJsonObject();
    setJsonProperty (lineage, "kind", "lab_bounce");
    setJsonProperty (lineage, "projectId", project.projectId);
    setJsonProperty (lineage, "projectRevision", project.revision);
    setJsonProperty (lineage, "sources", sources);
    return lineage;
}
} // namespace tonekiln::lab
