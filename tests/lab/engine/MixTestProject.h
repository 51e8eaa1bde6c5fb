/*
 * The hash that addMedia returns is what links everything: it keys the media map, names the
 * matching asset in the project and goes into each clip through addClip. A test adds media and
 * tracks first, then clips by track index, since addClip indexes an existing track. The project
 * and media members are public so that a test can adjust them or pass them on, and renderRange
 * reads back any stretch of a finished snapshot.
 */
#pragma once

// A small in-memory project for mix tests: media made from given samples (no files), tracks and
// clips placed by frame, and renders of any range into two vectors.

#include <cmath>
#include <vector>

#include "lab/engine/MixSnapshot.h"
#include "lab/model/Project.h"

namespace tktest
{
using namespace tonekiln::lab;

struct Rendered
{
    std::vector<float> left;
    std::vector<float> right;
};

inline std::vector<float> constantSamples (int frames, float value)
{
    return std::vector<float> ((size_t) frames, value);
}

inline std::vector<float> sineSamples (int frames, double hz, double rate, float level = 0.5f)
{
    std::vector<float> samples ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        samples[(size_t) i] = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return samples;
}

class MixTestProject
{
public:
    explicit MixTestProject (int rate = 48000)
    {
        project.projectSampleRate = rate;
        project.revision = 7;
    }

    /** Registers decoded media with one vector per channel; returns its hash. */
    juce::String addMedia (const std::vector<std::vector<float>>& channels)
    {
        auto decoded = std::make_shared<DecodedAsset>();
        // The hash is a counter in hex, not a digest of the samples: the first media gets 63 zeros
        // and a 1. Equal sample vectors added twice therefore remain two separate media.
        decoded->sha256 = juce::String::toHexString (++mediaCount).paddedLeft ('0', 64);
        decoded->channels = (int) channels.size();
        decoded->sampleRate = project.projectSampleRate;
        // The first channel sets the length for all, so there must be at least one channel and
        // none may be shorter than the first.
        decoded->frames = (juce::int64) channels[0].size();
        decoded->audio.setSize (decoded->channels, (int) decoded->frames);
        for (int c = 0; c < decoded->channels; ++c)
            decoded->audio.copyFrom (c, 0, channels[(size_t) c].data(), (int) decoded->frames);

        Asset asset;
        asset.sha256 = decoded->sha256;
        asset.path = "assets/" + asset.sha256 + ".wav";
        asset.sampleRate = project.projectSampleRate;
        asset.channels = decoded->channels;
        asset.frames = decoded->frames;
        project.assets.push_back (asset);
        media[decoded->sha256] = decoded;
        return decoded->sha256;
    }

    Track& addTrack (double gainDb = 0.0, double pan = 0.0)
    {
        Track track;
        track.trackId = "track-" + juce::String ((int) project.tracks.size());
        track.name = track.trackId;
        track.gainDb = gainDb;
        track.pan = pan;
        project.tracks.push_back (track);
        // The reference points into a vector, so adding another track can invalidate it.
        return project.tracks.back();
    }

    Clip& addClip (int trackIndex, const juce::String& sha, juce::int64 start, juce::int64 duration,
                   juce::int64 sourceIn = 0)
    {
        Clip clip;
        clip.clipId = "clip-" + juce::String (++clipCount);
        clip.assetSha256 = sha;
        clip.timelineStartFrame = start;
        clip.timelineDurationFrames = duration;
        clip.sourceInFrame = sourceIn;
        // Source and timeline lengths are equal: duration 50 from source frame 10 ends at source
        // frame 60.
        clip.sourceOutFrame = sourceIn + duration;
        auto& clips = project.tracks[(size_t) trackIndex].clips;
        clips.push_back (clip);
        return clips.back();
    }

    Project project;
    MediaMap media;

private:
    int mediaCount = 0;
    int clipCount = 0;
};

inline Rendered renderRange (const MixSnapshot& snapshot, juce::int64 start, int frames)
{
    // The 9.0 fill makes frames that render leaves unwritten show up, where zeros would pass for
    // silence.
    Rendered out{std::vector<float> ((size_t) frames, 9.0f), std::vector<float> ((size_t) frames, 9.0f)};
    snapshot.render (start, out.left.data(), out.right.data(), frames, nullptr);
    return out;
}
} // namespace tktest
