/*
 * Picks an existing folder to start an export from and words the refusal for a target without one.
 */
#include "lab/workspace/render/ExportPlace.h"

namespace tonekiln::lab
{
juce::File exportStartFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::String exportFolderProblem (const juce::File& target)
{
    // Tests the parent folder alone; whether the target itself already exists is checked by
    // exportTo().
    const auto folder = target.getParentDirectory();
    if (folder.isDirectory())
        return {};
    return "There is no folder " + folder.getFullPathName() + ": choose a place that exists. Nothing was exported.";
}
} // namespace tonekiln::lab
