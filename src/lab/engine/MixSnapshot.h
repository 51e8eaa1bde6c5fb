#pragma once

// The immutable description of everything audible in one project revision: clip segments with their
// decoded media, gains, fades and crossfade sides, per-track mixes with running effect nodes, and the
// master. Built on the message thread (MixSnapshotBuilder.h), then played by the audio thread or
// rendered offline without any reference to the project. Real-time: render() and resetNodes() never
// allocate, lock or free.

#include <map>
#include <memory>
#include <vector>

#include "LiveMixValues.h"
#include "lab/effects/EffectNode.h"
#include "lab/effects/StripState.h"
#include "lab/model/MediaDecoding.h"

namespace tonekiln::lab
{
class MeterStore;

/** Decoded media by the SHA-256 of an asset or of a pitch/time render; an empty pointer is missing media. */
using MediaMap = std::map<juce::String, std::shared_ptr<const DecodedAsset>>;

enum FadeCurve : int
{
    Linear = 0,
    EqualPower = 1,
    SCurve = 2
};

/** One playable clip: where it sits, which media frames it plays and with which gains and fades. */
struct ClipSegment
{
    std::shared_ptr<const DecodedAsset> media;
    juce::int64 startFrame = 0;
    juce::int64 durationFrames = 0;
    juce::int64 sourceOffset = 0; // media frame heard at startFrame
    juce::int64 fadeInFrames = 0;
    juce::int64 fadeOutFrames = 0;
    float gain = 1.0f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    int curve = Linear;
    bool fadeInIsCrossfade = false;
    bool fadeOutIsCrossfade = false;
    int trackIndex = 0;

    juce::int64 endFrame() const noexcept { return startFrame + durationFrames; }

    /** Adds the segment's share of [blockStart, blockStart + frameCount) to both buffers. */
    void mixInto (juce::int64 blockStart, float* left, float* right, int frameCount) const noexcept
    {
        mixInto (blockStart, left, right, frameCount, leftGain, rightGain);
    }

    /** mixInto() with the given gains after pan in place of the segment's own. */
    void mixInto (juce::int64 blockStart, float* left, float* right, int frameCount, float leftPanGain,
                  float rightPanGain) const noexcept;
};

/** One track of an effects build: its segments, gains after mute, solo and pan, and its nodes. */
struct TrackMix
{
    int trackIndex = 0;
    juce::int64 firstSegment = 0;
    juce::int64 endSegment = 0;
    bool monoPanLaw = true;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    std::vector<std::shared_ptr<EffectNode>> chain;
    std::shared_ptr<EffectNode> eq;
    std::shared_ptr<StripState> strip;
};

struct MixSnapshot
{
    int sampleRate = 44100;
    juce::int64 lengthFrames = 0;
    juce::int64 revision = 0;
    std::vector<ClipSegment> clips; // grouped by track in project order
    juce::StringArray missingClipIds;
    float masterGain = 1.0f;
    bool usesEffectNodes = false;
    std::vector<TrackMix> tracks;  // effects build only
    bool tracksShareNodes = false; // one node in two places of the tracks: they render one by one, in order
    std::vector<std::shared_ptr<EffectNode>> masterChain;
    std::shared_ptr<EffectNode> masterEq;
    std::shared_ptr<StripState> masterStrip;
    juce::int64 tailFrames = 0;
    std::shared_ptr<LiveMixValues> live; // the device mix only: gains staged by a gesture, ahead of the snapshot's
    bool includeTail = false;            // set by an offline caller that wants the effect tail after a range

    /** Replaces left[0..frameCount) and right[0..frameCount) with the mix of [startFrame,
        startFrame + frameCount). With left == right the one buffer receives left plus right. Advances
        the running state of the nodes and strips; meters may be null. */
    void render (juce::int64 startFrame, float* left, float* right, int frameCount, MeterStore* meters) const noexcept;

    /** The effects-build path of render(). */
    void renderWithEffects (juce::int64 startFrame, float* left, float* right, int frameCount,
                            MeterStore* meters) const noexcept;

    /** Clears every node's running state and un-starts every strip: before an offline render and
        whenever playback jumps. */
    void resetNodes() const noexcept;
};
} // namespace tonekiln::lab
