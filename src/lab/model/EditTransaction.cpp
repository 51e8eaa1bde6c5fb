/*
 * Replaces a project with an edited candidate, its crossfades synced first, only if that
 * validates; otherwise the project keeps its state.
 */
#include "lab/model/Project.h"

namespace tonekiln::lab
{
bool Project::commitCandidate (Project&& candidate, const juce::String& fixedMessage, juce::String& error)
{
    syncCrossfades (candidate);

    juce::String validationError;
    if (!candidate.validate (validationError))
    {
        error = fixedMessage.isNotEmpty() ? fixedMessage : validationError;
        return false;
    }

    *this = std::move (candidate);
    return true;
}
} // namespace tonekiln::lab
