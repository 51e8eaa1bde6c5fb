#pragma once

// How the runners reach the LAB's ADD SOUND panel and REVIEW shelf as the user does: the panel's
// controls by their titles, its tabs, and a press on a candidate card's add area.

#include "lab/workspace/generation/LabReviewShelf.h"
#include "lab/workspace/sources/LabSourcePanel.h"

namespace tonekiln
{
/** The first direct child of that type with that title; null when there is none. */
template <typename Control> Control* titledChild (juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
        if (auto* control = dynamic_cast<Control*> (child); control != nullptr && control->getTitle() == title)
            return control;
    return nullptr;
}

/** Shows the tab as its button does, without the FILES tab opening the file chooser. */
void selectAddSoundTab (lab::LabSourcePanel& panel, int tab);

/** The prompt set without notification, then the generate state brought up to date. */
void putAddSoundPrompt (lab::LabSourcePanel& panel, const juce::String& prompt);

/** A left-button press and release, one click, on the add area of the card in that slot (0 for A): 78
    pixels left of the card's right edge, halfway down the card. */
void pressReviewShelfAdd (lab::LabReviewShelf& shelf, int slot);
} // namespace tonekiln
