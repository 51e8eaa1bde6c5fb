#pragma once

// What a running effect node is handed while a gesture changes one of its insert's parameters: the
// insert's stored values with the changed one made legal, the tempo-synced delay time resolved as
// the mix builder resolves it, so that the node hears during the gesture what the mix will play
// after it.

#include "lab/model/Project.h"

#include <optional>
#include <vector>

namespace tonekiln::lab
{
/** Empty when the project holds no such insert. A key the kind lacks changes no value. */
std::optional<std::vector<float>> liveEffectParameters (const Project& project, const juce::String& instanceId,
                                                        const juce::String& key, double value);
} // namespace tonekiln::lab
