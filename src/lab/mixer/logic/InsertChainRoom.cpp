/*
 * Compares the chain's length with the shared limit; a channel without a chain has room.
 */
#include "lab/mixer/logic/InsertChainRoom.h"

namespace tonekiln::lab
{
bool chainHasRoom (const Project& project, const juce::String& channelId)
{
    const auto* chain = project.insertsOf (channelId);
    return chain == nullptr || (int) chain->size() < maxInsertsPerChain;
}
} // namespace tonekiln::lab
