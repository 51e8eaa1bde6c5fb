// The workspace as the host of LAB generation: the ADD SOUND panel and the shelf among its children, the project
// folder, the job pool with its staleness rule, and the layout.
#include "lab/workspace/LabWorkspace.h"

namespace tonekiln::lab
{
void LabWorkspace::buildGenerationViews()
{
    addSoundButton.onClick = [this] { showAddSound(); };
    addChildComponent (generation.getSourcePanel());
    addChildComponent (generation.getReviewShelf());
}

bool LabWorkspace::ensureGenerationFolder (juce::File& folder, juce::String& error)
{
    if (!ensureProjectFolder())
    {
        error = statusText;
        return false;
    }
    folder = projectFolder;
    return true;
}

void LabWorkspace::queueGenerationJob (std::function<std::function<void()>()> work)
{
    jobPool.addJob (
        [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch, generation = jobGeneration,
         work = std::move (work)]
        {
            auto completion = work();
            juce::MessageManager::callAsync (
                [safe, epoch, generation, completion = std::move (completion)]
                {
                    if (safe != nullptr && safe->projectEpoch == epoch && safe->jobGeneration == generation)
                        completion();
                });
        });
}

void LabWorkspace::placeGenerationViews()
{
    generation.layout (getLocalBounds(), layoutScale, layout.candidatesShelf);
}

void LabWorkspace::relayoutGenerationViews()
{
    resized();
    repaint();
}
} // namespace tonekiln::lab
