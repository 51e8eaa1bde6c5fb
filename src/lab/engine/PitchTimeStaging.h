#pragma once

// Staging of a clip's pitch/time render: reuse of an identical render from the project's pitch/time
// cache, or a verified fresh render of the clip's source region stored under its cache key through a
// ".partial" temporary that takes its final name only when complete (never over an existing file).
// Runs on any thread; reads the project folder and writes only below the stage (or project) folder.

#include "lab/engine/JobStop.h"
#include "lab/model/Project.h"

#include <atomic>

namespace tonekiln::lab
{
/** The outcome of one staging. */
struct PitchTimeRender
{
    bool ok = false;     // a verified file exists and its hash is known
    bool cached = false; // the file was not written by this call
    bool exploratory = false;
    juce::String message;  // the failure sentence; empty on success
    juce::String cacheKey; // with "-rev" for a reversed clip
    juce::String processedSha256;
    juce::String route; // "cached" or the processor's route
    juce::File file;
    juce::int64 frames = 0;
    int channels = 0;
    float peak = 0.0f;
    double elapsedMs = 0.0;
};

/** Stages the render of the clip's region [sourceIn, sourceOut) of the asset with the settings at the
    project rate. stageFolder may be the empty File (then a fresh render goes into the project
    folder's cache). stop may be empty. */
PitchTimeRender renderPitchTime (const juce::File& projectFolder, const Asset& asset, juce::int64 sourceIn,
                                 juce::int64 sourceOut, int projectRate, const PitchTimeSettings& settings,
                                 const JobStop& stop, const juce::File& stageFolder);

/** The media record of a clip's processed audio ("cache/pt/<key>.wav", provenance kind "render"). */
Asset pitchTimeAsset (const PitchTimeSettings& settings, int sampleRate);

/** Completes the settings with the render's key, hash, frames and channels and moves them into out. */
void withPitchTimeResult (PitchTimeSettings& out, PitchTimeSettings&& settings, const PitchTimeRender& render);
} // namespace tonekiln::lab
