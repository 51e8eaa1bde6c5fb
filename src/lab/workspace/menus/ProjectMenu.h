#pragma once

// The "PROJECT v" menu: new, open, save, rename, reveal the folder and fit the project in view, headed by the
// project folder's name and closed by the audio output's description.

#include "lab/workspace/menus/LabMenuItem.h"

namespace tonekiln::lab
{
enum ProjectMenuItem
{
    projectMenuNew = 1,
    projectMenuOpen = 2,
    projectMenuSave = 3,
    projectMenuRename = 4,
    projectMenuReveal = 5,
    projectMenuFitInView = 6
};

/** projectFolder is empty until the project has a folder: the header then reads "UNSAVED PROJECT" and
    "Reveal project folder" is disabled. outputDescription is the LAB engine's description of its output. */
LabMenu projectMenuItems (const juce::File& projectFolder, const juce::String& outputDescription);
} // namespace tonekiln::lab
