/*
 * Plays a snapshot through an audio callback steered by atomics. getNextAudioBlock() takes a
 * pending snapshot and a pending seek, renders the block in pieces cut at the loop end, blends the
 * outgoing snapshot into its head and last writes the new position back. A jump is stored in both
 * position and seekRequest, and asks for a node reset that waits until a block really plays. A
 * block that acquires must also retire, on both ways out.
 */
#include "MixClock.h"

namespace tonekiln::lab
{
void MixClock::publish (std::shared_ptr<const MixSnapshot> snapshot)
{
    if (snapshot != nullptr)
    {
        // Read before the move below empties the pointer; the getters show the new length even if
        // no block has taken the snapshot yet.
        lengthFrames.store (snapshot->lengthFrames);
        mixRate.store (snapshot->sampleRate);
        snapshots.publish (std::move (snapshot));
    }
    collectRetired();
}

bool MixClock::play()
{
    const auto at = position.load();
    if (loopEnabled.load() && at >= loopEnd.load())
        seekTo (std::max<juce::int64> (loopStart.load(), 0));
    else if (!loopEnabled.load() && at >= lengthFrames.load())
        seekTo (0);
    resetRequested.store (true);
    // With no loop and a length of 0 there is nothing to play, so playing becomes false; the
    // exchange hands back the earlier state.
    return playing.exchange (lengthFrames.load() > 0 || loopEnabled.load());
}

bool MixClock::pause()
{
    return playing.exchange (false);
}

void MixClock::stop()
{
    playing.store (false);
    seekRequest.store (0);
    position.store (0);
    resetRequested.store (true);
}

void MixClock::seek (juce::int64 frame)
{
    seekTo (std::max<juce::int64> (frame, 0));
    resetRequested.store (true);
}

void MixClock::seekTo (juce::int64 frame)
{
    // A block being rendered ends by storing its own position over the one set here; seekRequest
    // outlasts that and restores the jump at the next block.
    seekRequest.store (frame);
    position.store (frame);
}

void MixClock::setLoop (juce::int64 start, juce::int64 end, bool enabled)
{
    loopEnabled.store (false);
    loopStart.store (start);
    loopEnd.store (end);
    loopEnabled.store (enabled && 0 <= start && start < end);
}

void MixClock::collectRetired()
{
    snapshots.collectRetired();
}

void MixClock::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    auto& buffer = *info.buffer;
    const auto n = info.numSamples;

    const bool taken = snapshots.acquire();

    if (const auto requested = seekRequest.exchange (-1); requested >= 0)
        position.store (requested);

    if (!playing.load() || snapshots.current() == nullptr || buffer.getNumChannels() < 1 || n <= 0)
    {
        if (n > 0)
            buffer.clear (info.startSample, n);
        snapshots.retire();
        return;
    }

    const auto& snapshot = *snapshots.current();
    auto d = position.load();
    if (resetRequested.exchange (false) && snapshot.usesEffectNodes)
        snapshot.resetNodes();

    auto* left = buffer.getWritePointer (0, info.startSample);
    auto* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1, info.startSample) : left;
    const bool oneChannel = left == right;

    // Two effects snapshots share their running nodes and ramp their own gains, so they are never
    // blended (that would run the nodes twice). Every other swap is: plain to plain, and plain to or
    // from an effects build, whose nodes then run once, in one of the two snapshots.
    const auto* outgoing = snapshots.outgoing();
    const auto c = taken && outgoing != nullptr && outgoing != &snapshot &&
                           !(outgoing->usesEffectNodes && snapshot.usesEffectNodes)
                       ? std::min (n, crossfadeFrames)
                       : 0;

    // The loop is read once per block, so a concurrent setLoop cannot hand this block a piece of
    // zero frames or a range that wraps backwards.
    const bool loopOn = loopEnabled.load();
    const auto start = loopStart.load();
    const auto end = loopEnd.load();
    // A position at or past the loop end plays straight on. With loop 200 to 1000, d = 900 and n =
    // 256, the pieces are 100 frames from 900 and 156 from 200, leaving d at 356.
    const bool looping = loopOn && 0 <= start && start < end && d < end;

    for (int done = 0; done < n;)
    {
        auto piece = n - done;
        if (looping)
            piece = (int) std::min<juce::int64> (piece, end - d);
        snapshot.render (d, left + done, right + done, piece, &meters);
        if (done < c)
        {
            const auto fadeCount = std::min (c - done, piece);
            auto* fadeR = oneChannel ? fadeLeft.data() + done : fadeRight.data() + done;
            // Null meters keep the outgoing peaks from joining those of the new snapshot.
            outgoing->render (d, fadeLeft.data() + done, fadeR, fadeCount, nullptr);
        }
        d += piece;
        done += piece;
        if (looping && d >= end)
            d = start;
    }

    for (int i = 0; i < c; ++i)
    {
        // The outgoing weight, sampled at mid-frame: with c = 4 it is 0.875, 0.625, 0.375, 0.125.
        const auto w = 1.0f - ((float) i + 0.5f) / (float) c;
        left[i] += (fadeLeft[(size_t) i] - left[i]) * w;
        if (!oneChannel)
            right[i] += (fadeRight[(size_t) i] - right[i]) * w;
    }

    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, info.startSample, n);

    position.store (d);
    snapshots.retire();

    if (!looping && d >= snapshot.lengthFrames)
        playing.store (false);
}
} // namespace tonekiln::lab
