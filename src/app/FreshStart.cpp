/*
 * Answers no at the first trace found and leaves the folder scan for last.
 */
#include "app/FreshStart.h"

namespace tonekiln
{
bool isFreshStart (const juce::File& clientStateFolder, const juce::File& labRoot)
{
    // An unknown folder proves nothing, so it does not count as fresh.
    if (clientStateFolder == juce::File() || labRoot == juce::File())
        return false;
    if (clientStateFolder.getChildFile ("session.json").exists())
        return false;
    if (labRoot.getChildFile ("lab-state.json").exists())
        return false;
    if (labRoot.getChildFile ("recovery").isDirectory())
        return false;
    // Looks at direct children only.
    return labRoot.findChildFiles (juce::File::findDirectories, false, "*.tkiln", juce::File::FollowSymlinks::yes)
        .isEmpty();
}
} // namespace tonekiln
