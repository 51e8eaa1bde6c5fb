/*
 * Filters the effect catalogue by plain substring search, one pass in its own order, so a kind is
 * listed once however many of its texts match.
 */
#include "lab/mixer/logic/EffectBrowserFilter.h"

#include "lab/effects/catalogue/EffectCatalogue.h"

namespace tonekiln::lab
{
juce::StringArray effectKindsMatching (const juce::String& search)
{
    const auto query = search.trim().toLowerCase();
    juce::StringArray kinds;
    for (const auto& spec : effectCatalogue())
    {
        // The key is compared as written, so it has to be lower case to match the lower-cased
        // query.
        const auto matches = query.isEmpty() || juce::String (spec.label).toLowerCase().contains (query) ||
                             juce::String (spec.category).toLowerCase().contains (query) ||
                             juce::String (spec.description).toLowerCase().contains (query) ||
                             juce::String (spec.kind).contains (query);
        if (matches)
            kinds.add (spec.kind);
    }
    return kinds;
}
} // namespace tonekiln::lab
