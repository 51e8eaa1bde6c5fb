/*
 * Opens panels in call-out boxes that delete themselves, and tracks them through safe pointers so
 * that closeAll can end those still open.
 */
#include "lab/workspace/generation/LabClipAiLauncher.h"

namespace tonekiln::lab
{
void LabClipAiLauncher::open (std::unique_ptr<LabClipAiPanel> panel, juce::Point<int> screenPoint,
                              juce::LookAndFeel& lookAndFeel)
{
    auto& box =
        juce::CallOutBox::launchAsynchronously (std::move (panel), {screenPoint.x, screenPoint.y, 1, 1}, nullptr);
    box.setLookAndFeel (&lookAndFeel);
    boxes.push_back (&box);
}

void LabClipAiLauncher::closeAll()
{
    for (auto& box : boxes)
        if (box != nullptr)
        {
            // The box and its children let go of the look and feel now, because the box is deleted
            // only after this call.
            box->setLookAndFeel (nullptr);
            for (auto* child : box->getChildren())
                child->setLookAndFeel (nullptr);
            box->exitModalState (0);
        }
    boxes.clear();
}
} // namespace tonekiln::lab
