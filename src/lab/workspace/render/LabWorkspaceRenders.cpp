// The workspace's side of its renders: RENDER NEW and EXPORT wired to the render part, the export chooser, the
// render card with its menu, and the workspace as the render part's host.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/LabRoot.h"
#include "lab/workspace/menus/LabMenuItem.h"
#include "lab/workspace/render/ExportPlace.h"
#include "visual/Appearance.h"

namespace tonekiln::lab
{
namespace
{
// Numbering starts at 1 because a popup menu answers 0 when it is dismissed, and that falls to the
// default case of the switch.
enum RenderCardMenuItem
{
    renderCardFloat = 1,
    renderCardCopyAsFile = 2,
    renderCardSendToKiln = 3,
    renderCardToLibrary = 4
};
} // namespace

// The card is added hidden and first appears in showRenderResult. Its callbacks read
// renderCard.file when they fire, so they act on the render shown at that moment and not on one
// known at wiring time.
void LabWorkspace::wireRenders()
{
    addChildComponent (renderCard);
    renderCard.onAddAsTrack = [this] { addRenderToTimeline (renderCard.file); };
    renderCard.onSendToKiln = [this] { sendRenderToKiln (renderCard.file); };
    renderCard.onToLibrary = [this] { bounceRenderToLibrary (renderCard.file); };
    renderCard.onRightClick = [this] (juce::Point<int> screenPosition) { showRenderCardMenu (screenPosition); };

    renderNewButton.onClick = [this] { startRender ({}); };
    exportButton.onClick = [this] { exportBounce(); };

    timeline.onClipMenu = [this] (const juce::String& clipId, juce::Point<int> screen)
    { showClipMenu (clipId, screen); };
    timeline.onCrossfadeMenu = [this] (const juce::String& outgoing, const juce::String& incoming,
                                       juce::Point<int> screen) { showCrossfadeMenu (outgoing, incoming, screen); };
    // The timeline and the mixer share dragStemOut; they differ in the component the drag starts
    // from, which the mixer passes along itself.
    timeline.onStemDrag = [this] (const juce::String& trackId) { dragStemOut (trackId, &timeline); };
    onMixerStemDrag = [this] (const juce::String& trackId, juce::Component* source) { dragStemOut (trackId, source); };
}

// The label takes the revision from the result and not from the project, because the project may
// have been edited while the render ran.
void LabWorkspace::showRenderResult (const BounceResult& result, const std::vector<float>& peaks)
{
    renderCard.file = result.file;
    renderCard.label = renderCardLabel (project.title, result.revision);
    renderCard.frames = result.frames;
    renderCard.sampleRate = result.sampleRate;
    renderCard.peakDb = (float) peakDbfs (result.peak);
    renderCard.overFullScale = result.overFullScale;
    renderCard.peaks = peaks;
    // Visibility is read before it is set, so the layout is redone only when the card first
    // appears. A later render just repaints it.
    const auto wasShown = renderCard.isVisible();
    renderCard.setVisible (true);
    renderCard.repaint();
    if (!wasShown)
        resized(); // the status line makes room for the card
}

void LabWorkspace::exportBounce()
{
    // The suggested name carries the revision, so a project titled Dub at revision 7 suggests
    // Dub_r7.wav, and exports of different revisions don't propose the same file.
    const auto name = visibleFileStem (project.title, 80) + "_r" + juce::String (project.revision) + ".wav";
    // The chooser is kept in a member because launchAsync returns at once and the object has to
    // outlive the open dialog.
    fileChooser = std::make_unique<juce::FileChooser> ("Export LAB bounce", exportStartFolder().getChildFile (name),
                                                       "*.wav", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<LabWorkspace> (this)] (const juce::FileChooser& fc)
                              {
                                  // A cancelled dialog gives the empty File, which ends the export
                                  // here without a message. The SafePointer covers a workspace
                                  // closed while the dialog was open.
                                  if (safe != nullptr && fc.getResult() != juce::File())
                                      safe->exportBounceTo (fc.getResult());
                              });
}

void LabWorkspace::showRenderCardMenu (juce::Point<int> screenPosition)
{
    const LabMenu items{LabMenuItem::command (renderCardFloat, "Float for dragging"),
                        LabMenuItem::command (renderCardCopyAsFile, "Copy as file"),
                        LabMenuItem::command (renderCardSendToKiln, "Send to KILN"),
                        LabMenuItem::command (renderCardToLibrary, "Bounce to Library")};
    auto menu = toPopupMenu (items);
    menu.setLookAndFeel (&getLookAndFeel());
    // The file is copied when the menu opens. If another render finishes meanwhile and changes the
    // card, the chosen command still applies to the render that was clicked. The 1 by 1 target
    // area places the menu at the pointer.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), file = renderCard.file] (int result)
                        {
                            if (safe != nullptr)
                                safe->onRenderCardMenuResult (result, file);
                        });
}

void LabWorkspace::onRenderCardMenuResult (int itemId, const juce::File& render)
{
    switch (itemId)
    {
        // Both choices offer the same file under its name without extension; only the last
        // argument differs, true for the copy as a file.
        case renderCardFloat:
        case renderCardCopyAsFile:
            offerFileOutside (render, render.getFileNameWithoutExtension(), visual::currentPalette().accent,
                              itemId == renderCardCopyAsFile);
            break;
        case renderCardSendToKiln:
            sendRenderToKiln (render);
            break;
        case renderCardToLibrary:
            bounceRenderToLibrary (render);
            break;
        // Also reached when the menu is dismissed, which must do nothing.
        default:
            break;
    }
}

//==============================================================================
juce::File LabWorkspace::renderFolder()
{
    // An empty File is the failure answer, so callers have to test for it before building paths
    // from the folder.
    return ensureProjectFolder() ? projectFolder : juce::File();
}

void LabWorkspace::showFinishedRender (const BounceResult& result, const std::vector<float>& peaks)
{
    // The card is filled first, then the list of renders is refreshed so that it can include the
    // new file.
    showRenderResult (result, peaks);
    generation.refreshRenders();
}
} // namespace tonekiln::lab
