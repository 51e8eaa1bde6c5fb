#pragma once

// The offline bounce writer: renders a frozen project's mix (or any block source) into a new
// two-channel 32-bit float WAV, with the effect tail cut after its last audible block, and writes the
// render's provenance record beside it. The WAV is written under a uniquely named ".part" sibling and
// moved to its name only when no file of that name exists, so an existing render is never replaced
// and no partial file ever carries the final name. Runs on the calling thread without locks.

#include <atomic>
#include <functional>

#include "BounceResult.h"
#include "MixSnapshot.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** Frames rendered and written per block. */
inline constexpr int bounceBlockFrames = 8192;

/** What other threads may do to a running bounce: stop it, and follow how far it got. */
struct BounceControl
{
    const std::atomic<bool>* cancelFlag = nullptr;
    std::function<bool()> shouldStop;        // for instance a pool job's shouldExit
    std::atomic<double>* progress = nullptr; // fraction of the range rendered, 0 to 1

    bool cancelled() const;
};

/** Replaces left[0..frames) and right[0..frames) with the audio of [startFrame, startFrame + frames). */
using BounceBlockSource = std::function<void (juce::int64 startFrame, float* left, float* right, int frames)>;

struct BounceWavSpec
{
    juce::File target;
    int sampleRate = 0;
    juce::int64 startFrame = 0;
    juce::int64 endFrame = 0;
    juce::int64 tailLimitFrames = 0; // most tail frames after the range; 0 for none
};

/** Writes [startFrame, endFrame) and the tail from the source to the target. Fills ok, message, file,
    sha256, frames, peak, overFullScale and tailFrames; leaves nothing on disk when it fails. */
BounceResult writeBounceWav (const BounceWavSpec& spec, const BounceBlockSource& source, const BounceControl& control);

/** Renders the frozen project through a snapshot built from it with a private registry (the
    snapshot's nodes are reset first, so a snapshot is bounced once) and writes the WAV and its
    provenance record. The range is the project's render range when it has one, else the whole mix. */
BounceResult bounceProject (const Project& frozen, const MixSnapshot& snapshot, const juce::File& target,
                            const std::atomic<bool>* cancel);
BounceResult bounceProject (const Project& frozen, const MixSnapshot& snapshot, const juce::File& target,
                            const BounceControl& control);
} // namespace tonekiln::lab
