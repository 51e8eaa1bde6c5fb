/*
 * Works on a copy of the insert, so a gesture can be heard without changing the project.
 */
#include "lab/mixer/logic/EffectLiveValues.h"

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/MixSnapshotBuilder.h"

namespace tonekiln::lab
{
std::optional<std::vector<float>> liveEffectParameters (const Project& project, const juce::String& instanceId,
                                                        const juce::String& key, double value)
{
    const auto* stored = project.locateEffect (instanceId);
    if (stored == nullptr)
        return std::nullopt;

    auto instance = *stored;
    // The index is also checked against the insert's own values, which may be fewer than the
    // kind's parameters.
    if (const auto* spec = findEffectSpec (instance.kind))
        if (const auto index = spec->indexOf (key); index >= 0 && (size_t) index < instance.parameters.size())
            instance.parameters[(size_t) index] = spec->params[(size_t) index].sanitize (value);
    // Resolved after the new value is in place, so a changed division or sync switch already
    // counts.
    return std::move (resolveTempoSyncedDelays ({instance}, project).front().parameters);
}
} // namespace tonekiln::lab
