/*
 * Works the ADD SOUND panel and the REVIEW shelf for the proof runners, through the panel's own
 * methods and mouse events handed straight to the shelf.
 */
#include "proof/AddSoundControls.h"

#include "proof/ProofMouseEvent.h"

namespace tonekiln
{
void selectAddSoundTab (lab::LabSourcePanel& panel, int tab)
{
    auto chooseFiles = std::move (panel.onChooseFiles);
    // A moved-from callback has no guaranteed value, so it is also emptied before the tab changes.
    panel.onChooseFiles = nullptr;
    panel.showTab (tab);
    panel.onChooseFiles = std::move (chooseFiles);
}

void putAddSoundPrompt (lab::LabSourcePanel& panel, const juce::String& prompt)
{
    panel.getPromptEditor().setText (prompt, juce::dontSendNotification);
    panel.updateGenerateState();
}

void pressReviewShelfAdd (lab::LabReviewShelf& shelf, int slot)
{
    // Four cards and three 14-pixel gaps: at width 1042 a card is 250 wide and slot 1 is pressed
    // at x = 264 + 250 - 78 = 436.
    const auto w = ((float) shelf.getWidth() - 42.0f) / 4.0f;
    const auto h = std::max ((float) shelf.getHeight() - 32.0f, 56.0f);
    const juce::Point<float> at ((float) slot * (w + 14.0f) + w - 78.0f, 30.0f + h / 2.0f);
    shelf.mouseDown (makeProofMouseEvent (shelf, at, at, false));
    shelf.mouseUp (makeProofMouseEvent (shelf, at, at, false));
}
} // namespace tonekiln
