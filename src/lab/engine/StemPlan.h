#pragma once

// Stems: one track of a project as it sounds in the mix (clips, inserts, channel EQ, gain, pan),
// without the other tracks and the master section, from time zero and as long as the whole project.
// A stem lives in a content-addressed cache named after everything that shapes its sound, so an
// unchanged stem is never rendered twice. Plans are made on the message thread from the live project.

#include "lab/engine/MixSnapshot.h"
#include "lab/model/Project.h"

#include <memory>

namespace tonekiln::lab
{
/** A prepared stem render, shared read-only with the job that renders it. */
struct StemPlan
{
    Project project;                       // the one-track copy
    std::shared_ptr<MixSnapshot> snapshot; // null when cached or not planned
    juce::File file;                       // <cacheKey>.wav in the cache folder; empty when not planned
    juce::String cacheKey;                 // 32 lower-case hex digits
    juce::String stemName;                 // base name of the copies made for the user
    bool cached = false;
};

/** ".stem-cache" in the given Drag Out folder; the empty File when there is none. */
juce::File stemCacheFolder (const juce::File& dragOutFolder);

/** The project with only that track (mute and solo cleared), a neutral master and no render range. */
Project copyProjectForStem (const Project& project, const juce::String& trackId);

/** The stem cache key: 32 hex digits of the SHA-256 of the stem copy's document (less its identity
    and revision), the whole project's end frame, its tempo and the mixer version. */
juce::String mixSignature (const Project& project, const juce::String& trackId);

/** The project title, " - ", the track name and " stem"; without a title only the track name and " stem". */
juce::String stemNameFor (const juce::String& projectTitle, const juce::String& trackName);

/** An empty plan when the track is gone or there is no cache folder. */
StemPlan prepareStemPlan (const Project& project, const juce::String& trackId, const MediaMap& media,
                          const juce::File& cacheFolder);
} // namespace tonekiln::lab
