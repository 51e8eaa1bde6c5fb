/*
 * Reads and edits the insert effects of a project's channels. Parameter values are stored by
 * position, so keys are translated through the catalogue spec of the effect's kind. Edits look up
 * their chain or instance first and set error before changing anything when they refuse.
 */
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
namespace
{
bool missingEffect (juce::String& error)
{
    error = "That effect no longer exists.";
    return false;
}
} // namespace

float EffectInstance::parameterValue (juce::StringRef key) const
{
    auto* spec = findEffectSpec (kind);
    if (spec == nullptr)
        return 0.0f;
    // The index comes from the spec, but the stored values may be fewer, so both bounds are
    // checked.
    const auto index = spec->indexOf (key);
    if (index < 0 || (size_t) index >= parameters.size())
        return 0.0f;
    return parameters[(size_t) index];
}

bool Project::addEffect (const juce::String& channelId, const juce::String& kind, int index, juce::String* instanceId,
                         juce::String& error)
{
    auto* chain = insertsOf (channelId);
    if (chain == nullptr)
    {
        error = "That channel no longer exists.";
        return false;
    }
    if (chain->size() >= (size_t) maxInsertsPerChain)
    {
        error = "A channel holds at most " + juce::String (maxInsertsPerChain) + " effects.";
        return false;
    }
    auto* spec = findEffectSpec (kind);
    if (spec == nullptr)
    {
        error = "Unknown effect.";
        return false;
    }

    // Starting from the spec's default values keeps the parameters in the order that indexOf
    // refers to.
    EffectInstance instance;
    instance.instanceId = newUuidString();
    instance.kind = spec->kind;
    instance.version = spec->version;
    instance.parameters = spec->defaultValues();

    // Written only once every check has passed, and before the insert below moves the instance
    // away.
    if (instanceId != nullptr)
        *instanceId = instance.instanceId;
    // With three effects, 0 to 3 are used as given; -1 or 4 appends.
    const auto position = index >= 0 && (size_t) index <= chain->size() ? (size_t) index : chain->size();
    chain->insert (chain->begin() + (std::ptrdiff_t) position, std::move (instance));
    return true;
}

bool Project::removeEffect (const juce::String& instanceId, juce::String& error)
{
    std::vector<EffectInstance>* chain = nullptr;
    auto* instance = findEffect (instanceId, &chain);
    if (instance == nullptr)
        return missingEffect (error);

    // The chain is contiguous, so subtracting its data pointer gives the instance's index.
    chain->erase (chain->begin() + (instance - chain->data()));
    return true;
}

bool Project::moveEffect (const juce::String& instanceId, int newIndex, juce::String& error)
{
    std::vector<EffectInstance>* chain = nullptr;
    auto* instance = findEffect (instanceId, &chain);
    if (instance == nullptr)
        return missingEffect (error);

    const auto current = instance - chain->data();
    // Clamped to the chain's ends: among four effects, -2 becomes 0 and 9 becomes 3.
    const auto target =
        newIndex < 0 ? (std::ptrdiff_t) 0 : std::min ((std::ptrdiff_t) newIndex, (std::ptrdiff_t) chain->size() - 1);
    if (target != current)
    {
        // The target is the index after removal: moving A to 2 in A B C D leaves B C D, then gives
        // B C A D. Erasing invalidates the pointer, so the effect is moved out first.
        auto moved = std::move (*instance);
        chain->erase (chain->begin() + current);
        chain->insert (chain->begin() + target, std::move (moved));
    }
    return true;
}

bool Project::setEffectBypass (const juce::String& instanceId, bool bypass, juce::String& error)
{
    auto* instance = findEffect (instanceId);
    if (instance == nullptr)
        return missingEffect (error);

    instance->bypass = bypass;
    return true;
}

bool Project::setEffectParameter (const juce::String& instanceId, const juce::String& key, double value,
                                  juce::String& error)
{
    auto* instance = findEffect (instanceId);
    if (instance == nullptr)
        return missingEffect (error);

    auto* spec = findEffectSpec (instance->kind);
    const auto index = spec != nullptr ? spec->indexOf (key) : -1;
    if (index < 0 || (size_t) index >= instance->parameters.size())
    {
        error = "Unknown effect parameter.";
        return false;
    }

    // An index of 0 or more implies that spec is not null.
    instance->parameters[(size_t) index] = spec->params[(size_t) index].sanitize (value);
    return true;
}
} // namespace tonekiln::lab
