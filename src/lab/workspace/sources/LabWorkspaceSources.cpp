// The workspace as the host of the intake of sounds: the project and its folder, the job pool with its staleness
// rule, the decoded media, the commit, the timeline's lane of a placed clip, the FILES chooser and file drops.
#include "lab/workspace/LabWorkspace.h"

#include "lab/workspace/timeline/TimelineDrop.h"

namespace tonekiln::lab
{
bool LabWorkspace::ensureIntakeFolder (juce::File& folder, juce::String& error)
{
    return ensureGenerationFolder (folder, error);
}

void LabWorkspace::queueIntakeJob (std::function<std::function<void()>()> work)
{
    queueGenerationJob (std::move (work));
}

void LabWorkspace::takeImportedMedia (const juce::String& sha256, int status, std::shared_ptr<const DecodedAsset> asset)
{
    mediaStatus[sha256] = status;
    if (asset != nullptr)
        decodedMedia[sha256] = std::move (asset);
}

void LabWorkspace::refreshAfterImport()
{
    pushMixSnapshot();
    updateControls();
}

void LabWorkspace::revealPlacedClip (int lane, bool fitAll)
{
    if (fitAll)
        timeline.zoomToFit();
    timeline.scrollToLane (lane);
}

void LabWorkspace::chooseFilesToAdd()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Add sounds to LAB", juce::File(), "*.wav", true);
    fileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::canSelectMultipleItems,
        [safe = juce::Component::SafePointer<LabWorkspace> (this)] (const juce::FileChooser& chooser)
        {
            juce::StringArray paths;
            for (const auto& file : chooser.getResults())
                paths.add (file.getFullPathName());
            if (safe == nullptr || paths.isEmpty())
                return;
            safe->hideAddSound();
            safe->addSourcesByKey (paths, {}, safe->playheadFrame());
        });
}

bool LabWorkspace::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isDroppableFileList (files);
}

void LabWorkspace::filesDropped (const juce::StringArray& files, int, int)
{
    if (isDroppableFileList (files))
        addSourcesByKey (files, {}, playheadFrame());
}
} // namespace tonekiln::lab
