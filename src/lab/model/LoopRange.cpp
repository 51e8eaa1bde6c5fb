/*
 * Keeps a project's loop range and its on/off flag: a range is checked before it is stored, while
 * the flag lives apart from it in the UI state's extras.
 */
#include "base/JsonValues.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
namespace
{
constexpr juce::int64 shortestLoopFrames = 16;
}

bool Project::setRenderRange (const std::optional<RenderRange>& range, juce::String& error)
{
    if (!range.has_value())
    {
        renderRange.reset();
        return true;
    }

    if (range->startFrame < 0 || range->endFrame > maxProjectFrames ||
        range->endFrame - range->startFrame < shortestLoopFrames)
    {
        error = "A loop range must start at or after zero and be longer than " + juce::String (shortestLoopFrames) +
                " frames.";
        return false;
    }

    renderRange = range;
    return true;
}

bool Project::loopEnabled() const
{
    // Clearing the range leaves the flag stored, so it counts again once a new range is set.
    return renderRange.has_value() && jsonToBool (uiState.extras["loopEnabled"]);
}

void Project::setLoopEnabled (bool enabled)
{
    uiState.extras.set ("loopEnabled", enabled);
}
} // namespace tonekiln::lab
