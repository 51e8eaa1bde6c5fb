/*
 * Carries out the runners' requests on a real Workbench by writing its private state, such as the
 * session, the mode, the audition card and the toast, and then refreshing the controls so that the
 * screen follows. addTo joins the two and arms the runners. The keep and restore methods work in
 * pairs around a temporary change: a restore writes back the last kept copy, so the matching keep
 * has to come first.
 */
#include "proof/WorkbenchProofHost.h"

#include "app/SoundLookups.h"
#include "app/WorkbenchMode.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"

namespace tonekiln
{
// The reference is taken before the move, which leaves host empty, and is valid for as long as the
// Workbench keeps its add-on. Arming comes first, so the Workbench receives a host that is ready
// to be ticked.
WorkbenchProofHost& WorkbenchProofHost::addTo (Workbench& workbench, const ProofOptions& options)
{
    auto host = std::make_unique<WorkbenchProofHost> (workbench);
    auto& added = *host;
    added.proofRunners.arm (options, proofNowMs());
    workbench.setAddOn (std::move (host));
    return added;
}

void WorkbenchProofHost::layOutAt (int width, int height)
{
    owner.setSize (width, height);
    // setSize calls resized only when the size changes, so this lays out again at an unchanged
    // size too.
    owner.resized();
    owner.updateControls();
}

void WorkbenchProofHost::refresh()
{
    owner.updateControls();
    owner.resized();
}

juce::AudioDeviceManager& WorkbenchProofHost::audioDevices()
{
    return owner.preview->getDeviceManager();
}

void WorkbenchProofHost::switchMode (ProofMode newMode)
{
    owner.setMode ((int) newMode);
}

// Writes the mode field directly and skips setMode, which switchMode goes through.
void WorkbenchProofHost::setModeValue (ProofMode newMode)
{
    owner.mode = (int) newMode;
    owner.updateControls();
}

void WorkbenchProofHost::showOptions (const GenerationOptions& options)
{
    owner.generation.showOptions (options);
    owner.generation.getSourceRow().showSampleClass (options.sampleClass);
    owner.updateControls();
}

// Without a selected sound, or while its audio is not ready, the card stays as it is.
void WorkbenchProofHost::previewSelectedSound()
{
    const auto* sound = findSelectedSound (owner.session);
    if (sound == nullptr || !sound->audioReady)
        return;
    AudioView view;
    view.name = sound->artifactId;
    view.file = sound->file;
    view.durationSec = sound->durationSec;
    if (const auto* peaks = owner.thumbnails->peaksFor (sound->artifactId))
        view.peaks = *peaks;
    // Works on a copy of the current card, so the fields not set here keep their values;
    // previewGenerationSource replaces the whole card instead.
    auto card = owner.audition.getHolding();
    card.previewKey = sound->artifactId;
    card.previewingSource = false;
    card.previewView = std::move (view);
    owner.audition.setHolding (card);
    owner.updateControls();
}

void WorkbenchProofHost::previewGenerationSource()
{
    const auto& source = owner.session.source;
    AudioView view;
    view.name = source.title;
    view.file = source.path;
    view.durationSec = source.durationSec;
    view.peaks = source.peaks;
    owner.audition.setHolding ({std::move (view), "source:" + source.sha256, true, false, source});
    owner.updateControls();
}

void WorkbenchProofHost::showAdvancedPanel (const GenerationOptions& options)
{
    auto& panel = owner.generation.getAdvancedPanel();
    panel.setOptions (options, !owner.session.profiles.isEmpty());
    panel.setVisible (true);
    panel.toFront (false);
    panel.validate();
    // A component can take the keyboard focus only while it is showing.
    if (panel.isShowing())
        panel.lockToggle.grabKeyboardFocus();
    owner.updateControls();
}

void WorkbenchProofHost::hideAdvancedPanel()
{
    owner.generation.getAdvancedPanel().setVisible (false);
    owner.updateControls();
}

void WorkbenchProofHost::showGenerationSource (const GenerationSource& source)
{
    owner.session.source = source;
    owner.updateControls();
}

void WorkbenchProofHost::keepSourceState()
{
    kept = {owner.session.source, owner.getLiveOptions(), owner.audition.getHolding()};
}

void WorkbenchProofHost::restoreSourceState()
{
    owner.session.source = kept.source;
    owner.audition.setHolding (kept.card);
    // Comes last because it refreshes the controls, which must see the restored source and card.
    showOptions (kept.options);
}

bool WorkbenchProofHost::applyAppearance (int appearance, bool save)
{
    return visual::applyAppearance (owner.appearanceHost, appearance, save);
}

juce::Colour WorkbenchProofHost::promptTextColour() const
{
    return owner.generation.getPromptEditor().findColour (juce::TextEditor::textColourId);
}

juce::StringArray WorkbenchProofHost::recentPlaceIds() const
{
    juce::StringArray ids;
    for (const auto* sound : recentSounds (owner.session))
        ids.add (sound->artifactId);
    return ids;
}

bool WorkbenchProofHost::dropsFilesExternally (const juce::String& description, juce::StringArray& files,
                                               bool& canMoveFiles)
{
    return owner.shouldDropFilesWhenDraggedExternally ({description, &owner, {}}, files, canMoveFiles);
}

void WorkbenchProofHost::keepStatusLine()
{
    keptToast = owner.toast;
}

void WorkbenchProofHost::restoreStatusLine()
{
    owner.toast = keptToast;
    owner.repaint();
}

void WorkbenchProofHost::setExitCode (int code)
{
    // Without a running application there is no one to take the code, and it is dropped.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (code);
}

void WorkbenchProofHost::quit()
{
    juce::JUCEApplicationBase::quit();
}
} // namespace tonekiln
