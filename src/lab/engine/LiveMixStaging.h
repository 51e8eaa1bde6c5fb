#pragma once

// The one road by which a gesture's value reaches the running device mix before the release commits
// it: what the project now holds for a channel's gain and pan, its channel EQ or one insert effect
// goes straight into the published snapshot's live gains or the running node, lock-free, with no new
// snapshot; and the way back, an insert's meters taken from its running node. Message thread only.

#include "LiveMixValues.h"
#include "MixSnapshot.h"
#include "lab/effects/EffectNodeRegistry.h"
#include "lab/effects/RampartMeterSnapshot.h"
#include "lab/model/Project.h"

#include <memory>
#include <optional>
#include <vector>

namespace tonekiln::lab
{
/** What a gesture changes: a channel's gain and pan (a track id or "MASTER"), a channel's EQ, or an insert
    effect's parameters (by instance id). */
enum class LiveTarget
{
    channelMix,
    channelEq,
    effect
};

/** What a running node of the insert is handed: its stored values with the tempo-synced delay time resolved as
    the mix builder resolves it, so that the node hears during a gesture what the mix plays after it. None when
    the project holds no such insert. */
std::optional<std::vector<float>> liveEffectParameters (const Project& project, const juce::String& instanceId);

/** What an insert's running node metered since the last take: RAMPART's own meter record (when it published one),
    the input and output peaks (linear) of any other kind. */
struct EffectMeterReading
{
    float inputPeak = 0.0f, outputPeak = 0.0f;
    std::optional<RampartMeterSnapshot> rampart;
};

class LiveMixStaging
{
public:
    explicit LiveMixStaging (EffectNodeRegistry& liveNodes) : nodes (liveNodes) {}

    /** The snapshot just published to the device: gestures stage into what it plays. */
    void follow (const MixSnapshot& published) { values = published.live; }

    /** Hands what the project holds for the target to the running mix. False when the running mix has no
        place for it (no such channel or node in the published snapshot): a new snapshot must carry it. */
    bool stage (const Project& project, LiveTarget target, const juce::String& id);

    /** The insert's meters since the last take; none while no node runs it. */
    std::optional<EffectMeterReading> takeMeters (const juce::String& instanceId) const;

private:
    EffectNodeRegistry& nodes;
    std::shared_ptr<LiveMixValues> values;
};
} // namespace tonekiln::lab
