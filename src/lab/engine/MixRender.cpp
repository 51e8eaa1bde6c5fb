/*
 * Turns clip segments into mixed audio in chunks of at most 256 frames. MixSnapshot::render() sums
 * each track in scratch buffers, meters it and applies the master gain; with effect nodes it hands
 * over to renderWithEffects(), which runs nodes and gain ramps between the clips and the sum. Both
 * get their audio from ClipSegment::mixInto(), which only adds, so its target must be cleared
 * first. Nodes and strips carry state from chunk to chunk, so resetNodes() belongs before a jump
 * in time.
 */
#include "MixRender.h"

#include <algorithm>
#include <cmath>

#include "MeterStore.h"
#include "lab/effects/UndertowLanes.h"

namespace tonekiln::lab
{
namespace
{
float peakOf (const float* samples, int count) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

void meterTrack (MeterStore* meters, int trackIndex, const float* left, const float* right, int count) noexcept
{
    // Track 256 would land on slot 512, the master's left one, so higher tracks go unmetered.
    if (meters == nullptr || trackIndex < 0 || trackIndex >= MeterStore::meteredTracks)
        return;
    meters->raise (2 * trackIndex, peakOf (left, count));
    meters->raise (2 * trackIndex + 1, peakOf (right, count));
}

void meterMaster (MeterStore* meters, const float* left, const float* right, int count) noexcept
{
    if (meters == nullptr)
        return;
    meters->raise (MeterStore::masterLeft, peakOf (left, count));
    meters->raise (MeterStore::masterRight, peakOf (right, count));
}

// The loops over a chunk go four samples at a time with the arithmetic of one sample per lane, the
// last few one by one.
using Undertow::loadLanes;
using Undertow::storeLanes;

/** out[i] += in[i]. */
void addInto (float* out, const float* in, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        storeLanes (out + i, loadLanes (out + i) + loadLanes (in + i));
    for (; i < n; ++i)
        out[i] += in[i];
}

/** x[i] *= gain. */
void scaleBy (float* x, float gain, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        storeLanes (x + i, loadLanes (x + i) * gain);
    for (; i < n; ++i)
        x[i] *= gain;
}

/** out[i] += gain * in[i] * panGain. */
void addScaled (float* out, const float* in, float gain, float panGain, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        storeLanes (out + i, loadLanes (out + i) + gain * loadLanes (in + i) * panGain);
    for (; i < n; ++i)
        out[i] += gain * in[i] * panGain;
}

bool overlaps (const ClipSegment& segment, juce::int64 chunkStart, juce::int64 chunkEnd) noexcept
{
    // Both ranges are half-open: a segment ending at frame 256 does not touch the chunk 256 to
    // 512.
    return segment.startFrame < chunkEnd && segment.endFrame() > chunkStart;
}
} // namespace

// Linear and any unknown curve value take the default branch. At x = 0.5 EqualPower gives about
// 0.707, so two crossing halves keep their summed power, while SCurve gives 0.5, so their
// amplitudes sum to 1.
float fadeCurveGain (int curve, double x) noexcept
{
    x = std::clamp (x, 0.0, 1.0);
    switch (curve)
    {
        case EqualPower:
            return (float) std::sin (x * juce::MathConstants<double>::halfPi);
        case SCurve:
            return (float) ((1.0 - std::cos (x * juce::MathConstants<double>::pi)) / 2.0);
        default:
            return (float) x;
    }
}

void ClipSegment::mixInto (juce::int64 blockStart, float* left, float* right, int frameCount, float leftPanGain,
                           float rightPanGain) const noexcept
{
    if (media == nullptr || media->channels < 1)
        return;

    // Frames whose media index falls outside the media add nothing, so the range is cut to those first.
    const auto mediaFrames = std::min ((juce::int64) media->audio.getNumSamples(), media->frames);
    // These limits keep sourceOffset + d within 0 to mediaFrames - 1. With startFrame 1000, offset
    // 200 and 500 media frames the last bound is 1300; with offset -50 the first is 1050, where
    // the media index is 0.
    auto first = std::max (blockStart, startFrame);
    auto last = std::min (endFrame(), blockStart + frameCount);
    first = std::max (first, startFrame - sourceOffset);
    last = std::min (last, startFrame - sourceOffset + mediaFrames);
    if (first >= last)
        return;

    const float* sourceLeft = media->audio.getReadPointer (0);
    const float* sourceRight =
        media->channels >= 2 && media->audio.getNumChannels() >= 2 ? media->audio.getReadPointer (1) : sourceLeft;

    // A clip of 1000 frames with a fade-in of 100 and a fade-out of 200 is plain from 100 up to
    // 800. When the fades overlap, plainLast falls before plainFirst, no plain run occurs, and
    // both curves multiply where they meet.
    const auto fadeOutStart = durationFrames - fadeOutFrames;
    const auto plainFirst = startFrame + std::max<juce::int64> (fadeInFrames, 0);
    const auto plainLast = startFrame + fadeOutStart;

    for (auto f = first; f < last;)
    {
        const auto d = f - startFrame;
        if (f >= plainFirst && f < plainLast)
        {
            // Between the fades the factor is the clip gain alone.
            const auto runEnd = std::min (last, plainLast);
            const auto* l = sourceLeft + sourceOffset + d;
            const auto* r = sourceRight + sourceOffset + d;
            auto* outLeft = left + (f - blockStart);
            auto* outRight = right + (f - blockStart);
            const auto count = (int) (runEnd - f);
            addScaled (outLeft, l, gain, leftPanGain, count);
            addScaled (outRight, r, gain, rightPanGain, count);

            // The next chunk's media is asked for from memory now, ready when this track comes round again.
            for (int i = 0; i < count; i += 16)
            {
                // A prefetch is only a hint and changes no sample; 16 floats are 64 bytes, so each
                // step reaches the next cache line of that size.
                __builtin_prefetch (l + count + i);
                __builtin_prefetch (r + count + i);
            }
            f = runEnd;
            continue;
        }

        auto factor = gain;
        // A fade of 0 frames never enters its branch, so nothing is divided by 0. For 4 frames a
        // plain fade-in gives x = 0, 0.25, 0.5, 0.75, and a crossfade 0.125, 0.375, 0.625, 0.875.
        if (d < fadeInFrames)
        {
            const auto x =
                fadeInIsCrossfade ? ((double) d + 0.5) / (double) fadeInFrames : (double) d / (double) fadeInFrames;
            factor *= fadeCurveGain (curve, x);
        }
        // Measured from the clip's end: over 4 frames a plain fade-out gives x = 0.75, 0.5, 0.25,
        // 0, silent on its last frame. A crossfade gives 0.875, 0.625, 0.375, 0.125, so with a
        // matching fade-in the two x values sum to 1 at each frame.
        if (d >= fadeOutStart)
        {
            const auto x = fadeOutIsCrossfade ? ((double) (durationFrames - d) - 0.5) / (double) fadeOutFrames
                                              : (double) (durationFrames - d - 1) / (double) fadeOutFrames;
            factor *= fadeCurveGain (curve, x);
        }
        const auto idx = sourceOffset + d;
        left[f - blockStart] += factor * sourceLeft[idx] * leftPanGain;
        right[f - blockStart] += factor * sourceRight[idx] * rightPanGain;
        ++f;
    }
}

void applyGainRamp (StripState& strip, float targetLeft, float targetRight, float* left, float* right,
                    int frameCount) noexcept
{
    // Taking the targets as current gains makes the test below true, so a restarted strip does not
    // slide from the gain it had before the jump.
    if (!strip.started)
    {
        strip.leftGain = targetLeft;
        strip.rightGain = targetRight;
        strip.started = true;
    }

    if (strip.leftGain == targetLeft && strip.rightGain == targetRight)
    {
        if (targetLeft != 1.0f)
            scaleBy (left, targetLeft, frameCount);
        if (targetRight != 1.0f)
            scaleBy (right, targetRight, frameCount);
        return;
    }

    const auto fromLeft = strip.leftGain;
    const auto fromRight = strip.rightGain;
    for (int i = 0; i < frameCount; ++i)
    {
        // The start gain was already used by the previous block's last frame, so t starts above 0:
        // from 1 to 0 over 4 frames the gains are 0.75, 0.5, 0.25, 0.
        const auto t = (float) (i + 1) / (float) frameCount;
        left[i] *= fromLeft + (targetLeft - fromLeft) * t;
        right[i] *= fromRight + (targetRight - fromRight) * t;
    }
    strip.leftGain = targetLeft;
    strip.rightGain = targetRight;
}

void MixSnapshot::render (juce::int64 startFrame, float* left, float* right, int frameCount,
                          MeterStore* meters) const noexcept
{
    if (frameCount <= 0)
        return;
    if (usesEffectNodes)
    {
        renderWithEffects (startFrame, left, right, frameCount, meters);
        return;
    }

    const bool shared = left == right;
    std::fill (left, left + frameCount, 0.0f);
    if (!shared)
        std::fill (right, right + frameCount, 0.0f);

    // Each track is summed apart so its own peaks can be metered, left and right separately even
    // when the output is one shared buffer.
    float scratchLeft[mixChunkFrames];
    float scratchRight[mixChunkFrames];
    const auto segmentCount = clips.size();

    for (int w = 0; w < frameCount; w += mixChunkFrames)
    {
        const auto m = std::min (mixChunkFrames, frameCount - w);
        const auto chunkStart = startFrame + w;
        const auto chunkEnd = chunkStart + m;
        auto* outLeft = left + w;
        auto* outRight = right + w;

        // A run is a stretch of neighbouring clips with one trackIndex, which is why clips must
        // stay grouped: a split track would be metered in parts and not by its sum.
        for (size_t runStart = 0; runStart < segmentCount;)
        {
            const auto track = clips[runStart].trackIndex;
            auto runEnd = runStart;
            bool touches = false;
            // The increment sits in the first operand of ||, so it always happens; with touches
            // first, a true value would skip it and the loop would not end.
            while (runEnd < segmentCount && clips[runEnd].trackIndex == track)
                touches = overlaps (clips[runEnd++], chunkStart, chunkEnd) || touches;

            if (touches)
            {
                std::fill (scratchLeft, scratchLeft + m, 0.0f);
                std::fill (scratchRight, scratchRight + m, 0.0f);
                StagedTrackGains staged;
                // Read once per track and chunk, so the clips of a run share one set of gains; the
                // pan law follows each clip's own channel count.
                const auto isStaged = live != nullptr && live->readTrack (track, staged);
                for (auto s = runStart; s < runEnd; ++s)
                {
                    const auto& segment = clips[s];
                    if (!isStaged)
                        segment.mixInto (chunkStart, scratchLeft, scratchRight, m);
                    else if (segment.media != nullptr && segment.media->channels == 1)
                        segment.mixInto (chunkStart, scratchLeft, scratchRight, m, staged.monoLeft, staged.monoRight);
                    else
                        segment.mixInto (chunkStart, scratchLeft, scratchRight, m, staged.stereoLeft,
                                         staged.stereoRight);
                }
                addInto (outLeft, scratchLeft, m);
                addInto (outRight, scratchRight, m);
                meterTrack (meters, track, scratchLeft, scratchRight, m);
            }
            runStart = runEnd;
        }

        float master = masterGain;
        if (live != nullptr)
            live->readMaster (master);
        if (master != 1.0f)
        {
            // A shared buffer is scaled once; a second pass would turn a gain of 0.5 into 0.25.
            scaleBy (outLeft, master, m);
            if (!shared)
                scaleBy (outRight, master, m);
        }
        meterMaster (meters, outLeft, outRight, m);
    }
}

// Chains advance place by place across a group of tracks, then the EQs, strips and sum follow, so
// each track still passes its nodes in order. Clips are mixed with their own gains; staged ones
// enter at the strip, after the nodes.
void MixSnapshot::renderWithEffects (juce::int64 startFrame, float* left, float* right, int frameCount,
                                     MeterStore* meters) const noexcept
{
    // Tracks go in groups whose nodes at each place in the chain run side by side; a node in two
    // places must see its blocks in the order the tracks give them.
    constexpr int largestGroup = EffectNode::maxSideBySide;
    const size_t group = tracksShareNodes ? 1 : largestGroup;
    float mixLeft[mixChunkFrames];
    float mixRight[mixChunkFrames];
    float trackLeft[largestGroup][mixChunkFrames];
    float trackRight[largestGroup][mixChunkFrames];
    float* lefts[largestGroup];
    float* rights[largestGroup];
    EffectNode* nodes[largestGroup];

    for (int w = 0; w < frameCount; w += mixChunkFrames)
    {
        const auto m = std::min (mixChunkFrames, frameCount - w);
        const auto chunkStart = startFrame + w;
        const auto chunkEnd = chunkStart + m;
        std::fill (mixLeft, mixLeft + m, 0.0f);
        std::fill (mixRight, mixRight + m, 0.0f);

        for (size_t first = 0; first < tracks.size(); first += group)
        {
            const auto count = (int) std::min (tracks.size() - first, group);
            size_t longestChain = 0;
            for (int k = 0; k < count; ++k)
            {
                const auto& track = tracks[first + (size_t) k];
                std::fill (trackLeft[k], trackLeft[k] + m, 0.0f);
                std::fill (trackRight[k], trackRight[k] + m, 0.0f);
                for (auto s = track.firstSegment; s < track.endSegment; ++s)
                {
                    const auto& segment = clips[(size_t) s];
                    if (overlaps (segment, chunkStart, chunkEnd))
                        segment.mixInto (chunkStart, trackLeft[k], trackRight[k], m);
                }
                longestChain = std::max (longestChain, track.chain.size());
            }

            // The nodes at each place in the chains, then the channel EQs; a track with no node
            // there sits it out.
            const auto runSideBySide = [&] (auto&& nodeOf)
            {
                // Nodes are packed without gaps: if the middle one of three tracks has none,
                // entries 0 and 1 hold the buffers of tracks 0 and 2. The middle buffer passes on
                // unchanged, and taken can be 0.
                int taken = 0;
                for (int k = 0; k < count; ++k)
                    if (auto* node = nodeOf (tracks[first + (size_t) k]))
                    {
                        nodes[taken] = node;
                        lefts[taken] = trackLeft[k];
                        rights[taken] = trackRight[k];
                        ++taken;
                    }
                EffectNode::processSideBySide (nodes, lefts, rights, taken, m);
            };
            for (size_t place = 0; place < longestChain; ++place)
                runSideBySide ([place] (const TrackMix& track)
                               { return place < track.chain.size() ? track.chain[place].get() : nullptr; });
            runSideBySide ([] (const TrackMix& track) { return track.eq.get(); });

            for (int k = 0; k < count; ++k)
            {
                const auto& track = tracks[first + (size_t) k];
                auto leftGain = track.leftGain, rightGain = track.rightGain;
                if (live != nullptr)
                    live->readTrack (track.trackIndex, track.monoPanLaw, leftGain, rightGain);
                if (track.strip != nullptr)
                    applyGainRamp (*track.strip, leftGain, rightGain, trackLeft[k], trackRight[k], m);
                addInto (mixLeft, trackLeft[k], m);
                addInto (mixRight, trackRight[k], m);
                meterTrack (meters, track.trackIndex, trackLeft[k], trackRight[k], m);
            }
        }

        float master = masterGain;
        if (live != nullptr)
            live->readMaster (master);
        // The master gain comes before the master nodes, so they process the level already scaled,
        // and the meter below reads their output.
        if (masterStrip != nullptr)
            applyGainRamp (*masterStrip, master, master, mixLeft, mixRight, m);
        for (const auto& node : masterChain)
            node->process (mixLeft, mixRight, m);
        if (masterEq != nullptr)
            masterEq->process (mixLeft, mixRight, m);

        // Left and right stay apart up to here because the nodes take both sides; a shared buffer
        // gets their sum, while the meter still sees two channels.
        if (left == right)
        {
            for (int i = 0; i < m; ++i)
                left[w + i] = mixLeft[i] + mixRight[i];
        }
        else
        {
            std::copy (mixLeft, mixLeft + m, left + w);
            std::copy (mixRight, mixRight + m, right + w);
        }
        meterMaster (meters, mixLeft, mixRight, m);
    }
}

// Const holds for the snapshot only: nodes and strips are reached through shared pointers and do
// change, also for another snapshot that shares them.
void MixSnapshot::resetNodes() const noexcept
{
    for (const auto& track : tracks)
    {
        for (const auto& node : track.chain)
            node->reset();
        if (track.eq != nullptr)
            track.eq->reset();
    }
    for (const auto& node : masterChain)
        node->reset();
    if (masterEq != nullptr)
        masterEq->reset();

    // The old gains can stay, as applyGainRamp() overwrites them when started is false.
    for (const auto& track : tracks)
        if (track.strip != nullptr)
            track.strip->started = false;
    if (masterStrip != nullptr)
        masterStrip->started = false;
}

bool renderMixRange (const MixSnapshot& snapshot, juce::int64 startFrame, juce::int64 frameCount, float* left,
                     float* right, const std::function<bool()>& shouldCancel)
{
    // A multiple of the 256-frame chunk (32 of them), so the cuts fall where one long render would
    // cut too, and ramps and nodes see the same blocks. 20000 frames go as 8192, 8192 and 3616.
    constexpr juce::int64 piece = 8192;
    for (juce::int64 done = 0; done < frameCount; done += piece)
    {
        if (shouldCancel && shouldCancel())
            return false;
        const auto count = (int) std::min (piece, frameCount - done);
        snapshot.render (startFrame + done, left + done, right + done, count, nullptr);
    }
    return true;
}
} // namespace tonekiln::lab
