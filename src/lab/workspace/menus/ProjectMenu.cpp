/*
 * Lists the project commands between a header for the project and one for the audio output.
 * Whether a folder exists decides both the first header and the reveal command; the other commands
 * stay enabled.
 */
#include "lab/workspace/menus/ProjectMenu.h"

namespace tonekiln::lab
{
LabMenu projectMenuItems (const juce::File& projectFolder, const juce::String& outputDescription)
{
    // A default-constructed File stands for no folder. Otherwise the header shows just the last
    // part of the path.
    const bool hasFolder = projectFolder != juce::File();
    using Item = LabMenuItem;
    return {Item::sectionHeader (hasFolder ? projectFolder.getFileName() : juce::String ("UNSAVED PROJECT")),
            Item::command (projectMenuNew, "New project"),
            Item::command (projectMenuOpen, "Open project..."),
            Item::command (projectMenuSave, "Save project"),
            Item::command (projectMenuRename, "Rename project..."),
            Item::command (projectMenuReveal, "Reveal project folder", hasFolder),
            Item::separatorLine(),
            Item::command (projectMenuFitInView, "Fit project in view"),
            Item::sectionHeader ("AUDIO: " + outputDescription)};
}
} // namespace tonekiln::lab
