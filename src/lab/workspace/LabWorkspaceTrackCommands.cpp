// The LAB's track commands: the track menu's choices (channel settings and effects, renaming, reordering
// and removing the track) and the typed pan.
#include "lab/workspace/LabWorkspace.h"

#include "lab/mixer/logic/PanText.h"
#include "lab/workspace/menus/TrackMenu.h"

namespace tonekiln::lab
{
// Runs the menu's choice for one track. Item 0 means the menu was dismissed, and an unknown id
// means the track went away while it was open; both do nothing. Past this check the index is valid
// for the cases below.
void LabWorkspace::onTrackMenuResult (const juce::String& trackId, int itemId)
{
    const auto index = project.trackIndex (trackId);
    if (itemId == 0 || index < 0)
        return;

    switch (itemId)
    {
        case trackMenuChannelSettings:
            channelCallbacks.openChannelSettings (trackId, {});
            break;
        case trackMenuAddEffect:
            channelCallbacks.openEffectBrowser (trackId);
            break;
        case trackMenuRenderStem:
            startStemRender (trackId, {});
            break;
        case trackMenuExportStem:
            exportStem (trackId);
            break;
        case trackMenuBounceTrack:
            bounceTrackInPlace (trackId, false, false);
            break;
        // Both choices share one call, and the flag tells copying (true) from floating (false).
        case trackMenuFloatStem:
        case trackMenuCopyStem:
            offerStemOutside (trackId, itemId == trackMenuCopyStem);
            break;
        case trackMenuRename:
            // The dialog answers later, so the callback keeps the track's id rather than its
            // index, which could have shifted by then. A rename that reports false is not
            // committed.
            showNameDialog ("Rename track", project.tracks[(size_t) index].name,
                            [this, trackId] (const juce::String& name)
                            {
                                if (project.renameTrack (trackId, name))
                                    commitEdit (true);
                            });
            break;
        case trackMenuMoveUp:
        case trackMenuMoveDown:
            // From index 2, up asks for 1 and down for 3. At either end the target lies outside
            // the list, and the commit depends on moveTrack reporting true.
            if (project.moveTrack (trackId, index + (itemId == trackMenuMoveUp ? -1 : 1)))
                commitEdit (true);
            break;
        case trackMenuRemove:
            project.removeTrack (trackId);
            commitEdit (true);
            setStatus ("Track removed from the project (media stays in the project folder)", false);
            break;
        default:
            break;
    }
}

void LabWorkspace::typePan (const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return;
    auto window = std::make_unique<juce::AlertWindow> ("Pan", "C (centre), L 1-100, R 1-100, or -100 to 100",
                                                       juce::MessageBoxIconType::NoIcon, this);
    // The field takes its colours and font from the look-and-feel as the pan goes in.
    window->setLookAndFeel (&getLookAndFeel());
    window->addTextEditor ("pan", panText (track->pan));
    window->addButton ("Set", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Ownership of the window moves to showDialog, so the callback reads the text from the window
    // it is handed. Result 1 is the Set button or Return; Cancel and Escape give 0 and change
    // nothing. The field is read back by the name it was added under.
    showDialog (std::move (window),
                [this, trackId] (int result, juce::AlertWindow& shown)
                {
                    if (result == 1)
                        applyTypedPan (trackId, shown.getTextEditorContents ("pan"));
                });
}

// Turns the typed text into a pan value and commits if setTrackPan reports true, so a false result
// leaves no commit behind.
void LabWorkspace::applyTypedPan (const juce::String& trackId, const juce::String& typed)
{
    if (project.setTrackPan (trackId, typedPan (typed)))
        commitEdit (true);
}
} // namespace tonekiln::lab
