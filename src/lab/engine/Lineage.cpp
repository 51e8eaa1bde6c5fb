#include "Lineage.h"

#include <algorithm>

#include "base/JsonValues.h"
#include "lab/model/PitchTimeEntry.h"

namespace tonekiln::lab
{
namespace
{
juce::var object()
{
    return juce::var (new juce::DynamicObject());
}

void set (juce::var& target, const char* key, const juce::var& value)
{
    target.getDynamicObject()->setProperty (key, value);
}

/** A Library artifact id counts only for sounds that were kept there (or that say nothing about it). */
juce::var artifactIdOf (const Asset& asset)
{
    if (asset.artifactId.isEmpty())
        return {};

    if (auto* extras = asset.provenanceExtras.getDynamicObject(); extras != nullptr && extras->hasProperty ("kept"))
        if (!jsonToBool (extras->getProperty ("kept")))
            return {};

    return asset.artifactId;
}

juce::var fadeStep (const char* op, juce::int64 frames, const Clip& clip, int projectRate)
{
    auto params = object();
    set (params, "ms", projectRate > 0 ? (double) frames * 1000.0 / (double) projectRate : 0.0);
    set (params, "curve", clip.fadeCurve);

    auto step = object();
    set (step, "op", op);
    set (step, "params", params);
    return step;
}

juce::var processingOf (const Clip& clip, int projectRate)
{
    juce::Array<juce::var> steps;
    const auto settings = pitchTimeSettingsOf (clip);

    if (settings && clipHasActivePitchTime (clip))
    {
        auto params = object();
        set (params, "semitones", settings->pitchSemitones);
        set (params, "cents", settings->pitchCents);
        set (params, "timeRatio", settings->timeRatio);
        if (settings->targetFrames > 0)
            set (params, "targetFrames", settings->targetFrames);
        if (settings->followTempo)
        {
            set (params, "followTempo", true);
            set (params, "sourceBpm", settings->sourceBpm);
        }
        set (params, "algorithm", pitchTimeAlgorithmId);
        set (params, "processedSha256", settings->processedSha256);

        auto step = object();
        set (step, "op", "pitch_time");
        set (step, "params", params);
        steps.add (step);
    }

    if (settings && settings->reverse)
    {
        auto step = object();
        set (step, "op", "reverse");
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
    const bool anySolo =
        std::any_of (project.tracks.begin(), project.tracks.end(), [] (const Track& t) { return t.solo; });
    juce::Array<juce::var> sources;

    for (size_t lane = 0; lane < project.tracks.size(); ++lane)
    {
        const auto& track = project.tracks[lane];
        if (track.mute || (anySolo && !track.solo))
            continue;

        for (const auto& clip : track.clips)
        {
            const auto* asset = project.findAsset (clip.assetSha256);
            if (asset == nullptr)
                continue;

            auto source = object();
            set (source, "artifactId", artifactIdOf (*asset));
            set (source, "sha256", asset->sha256);
            set (source, "name", asset->sourceName.isNotEmpty() ? asset->sourceName : track.name);
            set (source, "lane", (int) lane);
            set (source, "sourceStartSec", secondsAt (clip.sourceInFrame, asset->sampleRate));
            set (source, "sourceEndSec", secondsAt (clip.sourceOutFrame, asset->sampleRate));
            set (source, "timelineSec", secondsAt (clip.timelineStartFrame, project.projectSampleRate));
            set (source, "gainDb", clip.gainDb + track.gainDb);
            set (source, "pan", track.pan);
            set (source, "processing", processingOf (clip, project.projectSampleRate));
            sources.add (source);
        }
    }

    auto lineage = object();
    set (lineage, "kind", "lab_bounce");
    set (lineage, "projectId", project.projectId);
    set (lineage, "projectRevision", project.revision);
    set (lineage, "sources", sources);
    return lineage;
}
} // namespace tonekiln::lab
