#pragma once

// Keeps effect nodes, channel gain states and chain orders alive from one mix build to the next, by
// instance id: a surviving insert keeps its running node, a new one fades in (live registry) and a
// removed one stays in its chain, bypassed, until it has faded out. Used by one building thread at
// a time; it shares nodes and strip states with the rendering thread only through their atomics.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "EffectNode.h"
#include "StripState.h"
#include "lab/effects/catalogue/ChannelEqResponse.h"

namespace tonekiln::lab
{
/** What a chain build needs of one insert effect of the project. */
struct EffectNodeRequest
{
    juce::String instanceId;
    juce::String kind;
    std::vector<float> parameters; // catalogue order; the delay's synced time already resolved
    bool bypass = false;
};

class EffectNodeRegistry
{
public:
    explicit EffectNodeRegistry (bool live);

    /** Starts a build; a new rate empties the registry so every node is made for it. */
    void beginBuild (double sampleRate);

    /** The node of one insert: the running one when its kind is unchanged (new values staged,
        bypass exchanged), else a new one. */
    std::shared_ptr<EffectNode> nodeFor (const EffectNodeRequest& instance);

    /** The nodes of a chain in order; in the live registry removed inserts that still sound stay at
        their old positions, bypassed, until their fade-out block has run. */
    std::vector<std::shared_ptr<EffectNode>> buildChain (const juce::String& chainId,
                                                         const std::vector<EffectNodeRequest>& instances);

    /** The channel EQ node under "eq:" + channel id, bypassed while the EQ is off. */
    std::shared_ptr<EffectNode> channelEqNode (const juce::String& channelId, bool on, const EqBandSettings& bands);

    std::shared_ptr<StripState> stripState (const juce::String& channelId);

    /** The node under exactly this key, or null; marks nothing. */
    std::shared_ptr<EffectNode> find (const juce::String& key) const;

    /** Forgets every node, strip and chain the current build did not mark. */
    void dropUnused();

    bool isLive() const { return live; }
    double getSampleRate() const { return sampleRate; }

private:
    const bool live;
    double sampleRate = 0.0;
    std::map<juce::String, std::shared_ptr<EffectNode>> nodes;
    std::map<juce::String, std::shared_ptr<StripState>> strips;
    std::set<juce::String> usedKeys;
    std::map<juce::String, std::vector<juce::String>> chains;
};
} // namespace tonekiln::lab
