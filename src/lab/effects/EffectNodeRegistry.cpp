/*
 * Turns a project's inserts, channel EQs and strips into shared running objects by a
 * mark-and-sweep over one key set. beginBuild() clears the marks, the lookups add the keys they
 * hand out, and dropUnused() erases the entries left unmarked, so it belongs after the last lookup
 * of a build. Node ids, "strip:" and "chain:" keys share that set, while the strip and chain maps
 * hold plain ids.
 */
#include "EffectNodeRegistry.h"

#include <algorithm>

namespace tonekiln::lab
{
EffectNodeRegistry::EffectNodeRegistry (bool isLive) : live (isLive) {}

void EffectNodeRegistry::beginBuild (double newSampleRate)
{
    if (newSampleRate != sampleRate)
    {
        nodes.clear();
        strips.clear();
        chains.clear();
        sampleRate = newSampleRate;
    }
    usedKeys.clear();
}

std::shared_ptr<EffectNode> EffectNodeRegistry::nodeFor (const EffectNodeRequest& instance)
{
    usedKeys.insert (instance.instanceId);
    // operator[] creates an empty slot for an unknown id, so a new insert and a changed kind both
    // fall through to the construction below. A replaced node lives on while another holder shares
    // it.
    auto& entry = nodes[instance.instanceId];
    if (entry != nullptr && entry->getKind() == instance.kind)
    {
        entry->setParameters (instance.parameters);
        entry->setBypassed (instance.bypass);
        return entry;
    }

    entry = std::make_shared<EffectNode> (instance.instanceId, instance.kind, instance.parameters, instance.bypass,
                                          sampleRate, live);
    return entry;
}

std::vector<std::shared_ptr<EffectNode>>
EffectNodeRegistry::buildChain (const juce::String& chainId, const std::vector<EffectNodeRequest>& instances)
{
    std::vector<std::shared_ptr<EffectNode>> result;
    std::vector<juce::String> ids;
    for (const auto& instance : instances)
    {
        result.push_back (nodeFor (instance));
        ids.push_back (instance.instanceId);
    }

    const auto previous = chains.find (chainId);
    // An offline registry records chain orders but drops removed inserts at once.
    if (live && previous != chains.end())
    {
        const auto& previousIds = previous->second;
        for (size_t i = 0; i < previousIds.size(); ++i)
        {
            const auto& id = previousIds[i];
            // Marks cover the whole build, so an insert already placed in this or an earlier built
            // chain is not added again.
            if (usedKeys.count (id) != 0)
                continue;
            const auto node = nodes.find (id);
            if (node == nodes.end() || node->second == nullptr || node->second->isIdle())
                continue;

            node->second->setBypassed (true);
            usedKeys.insert (id);
            // Old order A, B, C and new order A, C put B back at index 1, giving A, B, C. The
            // clamp handles a chain that has become shorter than the old index.
            const auto at = std::min (result.size(), i);
            result.insert (result.begin() + (std::ptrdiff_t) at, node->second);
            ids.insert (ids.begin() + (std::ptrdiff_t) at, id);
        }
    }

    // The stored order includes the fading inserts, so the next build looks at them again and lets
    // them go once idle.
    chains[chainId] = std::move (ids);
    usedKeys.insert ("chain:" + chainId);
    return result;
}

std::shared_ptr<EffectNode> EffectNodeRegistry::channelEqNode (const juce::String& channelId, bool on,
                                                               const EqBandSettings& bands)
{
    const auto key = "eq:" + channelId;
    usedKeys.insert (key);
    const auto values = channelEqParameters (bands);

    auto& entry = nodes[key];
    if (entry != nullptr)
    {
        entry->setParameters (values.data(), (int) values.size());
        entry->setBypassed (!on);
        return entry;
    }

    entry = std::make_shared<EffectNode> (key, "channel-eq", std::vector<float> (values.begin(), values.end()), !on,
                                          sampleRate, live);
    return entry;
}

std::shared_ptr<StripState> EffectNodeRegistry::stripState (const juce::String& channelId)
{
    usedKeys.insert ("strip:" + channelId);
    auto& entry = strips[channelId];
    if (entry == nullptr)
        entry = std::make_shared<StripState>();
    return entry;
}

std::shared_ptr<EffectNode> EffectNodeRegistry::find (const juce::String& key) const
{
    const auto found = nodes.find (key);
    return found != nodes.end() ? found->second : nullptr;
}

void EffectNodeRegistry::dropUnused()
{
    // Erasing releases this registry's share; a node or strip still held elsewhere stays alive.
    std::erase_if (nodes, [this] (const auto& entry) { return usedKeys.count (entry.first) == 0; });
    std::erase_if (strips, [this] (const auto& entry) { return usedKeys.count ("strip:" + entry.first) == 0; });
    std::erase_if (chains, [this] (const auto& entry) { return usedKeys.count ("chain:" + entry.first) == 0; });
}
} // namespace tonekiln::lab
