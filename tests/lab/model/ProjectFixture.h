#pragma once

// Small LAB projects for tests: fixed ids, one asset, and builders for tracks, clips and inserts.

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/model/Project.h"

namespace tktest
{
/** A fixed, valid id: "00000000-0000-4000-8000-" followed by the number as 12 hex digits. */
inline juce::String fixedId (int number)
{
    return "00000000-0000-4000-8000-" + juce::String::toHexString (number).paddedLeft ('0', 12);
}

inline juce::String fixedSha (char digit)
{
    return juce::String::repeatedString (juce::String::charToString (digit), 64);
}

inline tonekiln::lab::Asset makeAsset (char shaDigit = 'a', int sampleRate = 44100, juce::int64 frames = 441000)
{
    tonekiln::lab::Asset asset;
    asset.sha256 = fixedSha (shaDigit);
    asset.path = "assets/" + asset.sha256 + ".wav";
    asset.sampleRate = sampleRate;
    asset.channels = 2;
    asset.frames = frames;
    return asset;
}

/** A clip on the project's first asset at the same rate: its duration is its source length. */
inline tonekiln::lab::Clip makeClip (int id, juce::int64 start, juce::int64 length, juce::int64 sourceIn = 0)
{
    tonekiln::lab::Clip clip;
    clip.clipId = fixedId (id);
    clip.assetSha256 = fixedSha ('a');
    clip.timelineStartFrame = start;
    clip.timelineDurationFrames = length;
    clip.sourceInFrame = sourceIn;
    clip.sourceOutFrame = sourceIn + length;
    return clip;
}

inline tonekiln::lab::Track makeTrack (int id, std::vector<tonekiln::lab::Clip> clips = {})
{
    tonekiln::lab::Track track;
    track.trackId = fixedId (id);
    track.name = "Track " + juce::String (id);
    track.clips = std::move (clips);
    return track;
}

inline tonekiln::lab::EffectInstance makeInsert (int id, const char* kind)
{
    tonekiln::lab::EffectInstance instance;
    instance.instanceId = fixedId (id);
    instance.kind = kind;
    instance.parameters = tonekiln::lab::findEffectSpec (kind)->defaultValues();
    return instance;
}

/** A valid 44100 Hz project with asset 'a' (441000 frames) and the given tracks. */
inline tonekiln::lab::Project makeProject (std::vector<tonekiln::lab::Track> tracks = {})
{
    tonekiln::lab::Project project;
    project.projectId = fixedId (0xfff);
    project.createdAt = "2026-01-02T03:04:05.678+01:00";
    project.updatedAt = project.createdAt;
    project.assets.push_back (makeAsset());
    project.tracks = std::move (tracks);
    project.extensions = new juce::DynamicObject();
    return project;
}

/** A processors array with one pitch/time entry holding the given parameters. */
inline juce::var pitchTimeProcessors (const juce::var& parameters, const char* algorithm = "quentara-pt-offline")
{
    auto entry = std::make_unique<juce::DynamicObject>();
    entry->setProperty ("processorId", fixedId (0x900));
    entry->setProperty ("algorithmId", algorithm);
    entry->setProperty ("version", "0.1.0-p0");
    entry->setProperty ("bypass", false);
    entry->setProperty ("parameters", parameters);
    return juce::Array<juce::var>{juce::var (entry.release())};
}

inline juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto object = std::make_unique<juce::DynamicObject>();
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);
    return object.release();
}
} // namespace tktest
