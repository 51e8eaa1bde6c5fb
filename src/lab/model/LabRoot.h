#pragma once

// The LAB root folder, under which every LAB project lives as a "*.tkiln" folder, and the making
// of new project folders in it.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The LAB root: "TK_LAB_ROOT" when set (only an absolute path counts), else the "LAB" folder of the
    product's folder in the user's Documents. An invalid File when there is none; it need not exist. */
juce::File labRootFolder();

/** The text as a legal file name that does not begin with a dot (which would hide the file), "Untitled" when
    nothing is left, cut to maxLength characters: the names of project folders, renders and exports. */
juce::String visibleFileStem (const juce::String& text, int maxLength);

/** Makes a new, previously nonexistent project folder named after the title under the LAB root; the name never
    begins with a dot, so the folder is never hidden. Returns an invalid File on failure. */
juce::File createProjectFolder (const juce::File& labRoot, const juce::String& title);
} // namespace tonekiln::lab
