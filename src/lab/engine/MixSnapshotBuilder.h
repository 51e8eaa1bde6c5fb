#pragma once

// Turns a project revision, its decoded media and an effect node registry into a MixSnapshot. Runs
// on the message thread for the live mix, on a job thread for offline renders. All allocation,
// lookup and sorting of the mix happen here so that rendering needs none.

#include "MixSnapshot.h"
#include "lab/effects/EffectNodeRegistry.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
/** Never fails; the named builds below are its three uses. registry: the live registry for the device
    mix; null for offline renders (a private
    registry without fades is made when the mix needs effect nodes). dry: a plain build that touches
    no registry, for reading missingClipIds. */
std::shared_ptr<MixSnapshot> buildMixSnapshot (const Project& project, const MediaMap& media,
                                               EffectNodeRegistry* registry, bool dry);

/** An offline render's snapshot (a render job, a benchmark): a private registry without fades when
    the mix needs effect nodes. */
std::shared_ptr<MixSnapshot> buildRenderMixSnapshot (const Project& project, const MediaMap& media);

/** The device mix's snapshot, on the message thread: effect nodes come from the live registry, so a
    rebuild keeps their state and fades their changes. */
std::shared_ptr<MixSnapshot> buildLiveMixSnapshot (const Project& project, const MediaMap& media,
                                                   EffectNodeRegistry& registry);

/** A plain build that touches no registry, for reading missingClipIds. */
std::shared_ptr<MixSnapshot> buildDryMixSnapshot (const Project& project, const MediaMap& media);

/** The snapshot of a copy cut from a project for an offline render (a stem, a bounce in place), with
    private nodes and no fades. It is an effects build whenever the whole project's mix is one, so
    that the copy's gains and pans follow the rule of the mix it was cut from even when the copy has
    no processing of its own. */
std::shared_ptr<MixSnapshot> buildCutMixSnapshot (const Project& cut, const Project& whole, const MediaMap& media);

/** The gains after mute, solo and pan the mix gives the project's track at trackIndex under both pan laws
    (all 1 for an index the project lacks). */
StagedTrackGains trackGainsOf (const Project& project, int trackIndex);

/** The gain the mix gives the master. */
float masterGainOf (const Project& project);

/** The FadeCurve a clip's stored curve name plays: "equal-power", "s-curve", anything else linear. */
int fadeCurveOf (const juce::String& curveName);

/** A copy of the chain in which every tempo-synced delay carries its computed "timeMs". */
std::vector<EffectInstance> resolveTempoSyncedDelays (const std::vector<EffectInstance>& chain, const Project& project);
} // namespace tonekiln::lab
