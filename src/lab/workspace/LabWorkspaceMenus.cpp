// The LAB's pop-up menus of projects, trims and tracks: built from their item lists, shown without
// blocking in the LAB's look and feel, and answered only while the workspace still exists.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/LabRoot.h"
#include "lab/workspace/menus/ProjectMenu.h"
#include "lab/workspace/menus/TrackMenu.h"
#include "lab/workspace/menus/TrimMenu.h"

namespace tonekiln::lab
{
// Every menu here takes the same route: an item list becomes a PopupMenu, showMenuAsync returns at
// once, and the callback later hands the chosen id to a result method. The work therefore happens
// after the show method has ended, and the callback may rely only on what it captured. The
// SafePointer turns null if the workspace is deleted while the menu is open, and the result is
// then dropped.
void LabWorkspace::showProjectMenu (juce::Rectangle<int> buttonScreenArea)
{
    auto menu = toPopupMenu (projectMenuItems (projectFolder, engine.describeOutput()));
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (buttonScreenArea),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->onProjectMenuResult (result);
                        });
}

// JUCE reports 0 when a menu is dismissed without a choice; that falls to the default case and
// changes nothing.
void LabWorkspace::onProjectMenuResult (int itemId)
{
    switch (itemId)
    {
        case projectMenuNew:
            // The new project is made inside the callback, so the current one stays untouched
            // until confirmDiscard runs it.
            confirmDiscard (
                [this]
                {
                    newProject ("Untitled");
                    setStatus ("New project. It is created in " + labRootFolder().getFullPathName() +
                                   " when you add a sound or save.",
                               false);
                });
            break;
        case projectMenuOpen:
            chooseProjectToOpen();
            break;
        case projectMenuSave:
            saveProject();
            break;
        case projectMenuRename:
            showNameDialog ("Rename project", project.title,
                            [this] (const juce::String& name)
                            {
                                // Only a title that setTitle accepts is committed, so a refused
                                // name adds no undo entry and no revision.
                                if (project.setTitle (name))
                                    commitEdit (true);
                            });
            break;
        case projectMenuReveal:
            // A default File means the project has no folder yet, so there is nothing to reveal.
            if (projectFolder != juce::File())
                projectFolder.revealToUser();
            break;
        case projectMenuFitInView:
            timeline.zoomToFit();
            break;
        default:
            break;
    }
}

void LabWorkspace::showTrimMenu (juce::Rectangle<int> buttonScreenArea)
{
    auto menu = toPopupMenu (trimMenuItems());
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (buttonScreenArea),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->onTrimMenuResult (result);
                        });
}

// The track id is captured by value, because the caller's string may be gone by the time the user
// picks an item.
void LabWorkspace::showTrackMenu (const juce::String& trackId, juce::Rectangle<int> screenArea)
{
    // The items reflect the track and the render state at the moment of opening; a menu already on
    // screen is not rebuilt when a render starts or ends.
    const auto items = trackMenuItems (project, trackId, isRenderBusy());
    // An empty list shows no menu at all, and onTrackMenuResult is then never called.
    if (items.empty())
        return;
    auto menu = toPopupMenu (items);
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), trackId] (int result)
                        {
                            if (safe != nullptr)
                                safe->onTrackMenuResult (trackId, result);
                        });
}
} // namespace tonekiln::lab
