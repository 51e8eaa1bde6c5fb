// The Workbench's side of the self-check runners: arming and what the runners reach.
#include "app/SoundLookups.h"
#include "app/Workbench.h"
#include "app/WorkbenchMode.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"
#include "proof/ProofOptions.h"

namespace tonekiln
{
void Workbench::armProofs (const juce::String& commandLine)
{
    proofRunners.arm (parseProofOptions (commandLine), proofNowMs());
}

// JUCE calls resized by itself only when the size really changes, so the explicit call lays the
// screen out even when it already has this size.
void Workbench::ProofBridge::layOutAt (int width, int height)
{
    owner.setSize (width, height);
    owner.resized();
    owner.updateControls();
}

// Controls come first here, so that the layout runs on their updated state; layOutAt takes the two
// steps the other way round.
void Workbench::ProofBridge::refresh()
{
    owner.updateControls();
    owner.resized();
}

juce::AudioDeviceManager& Workbench::ProofBridge::audioDevices()
{
    return owner.preview->getDeviceManager();
}

// The cast relies on ProofMode having the same numbers as the mode constants of the Workbench.
void Workbench::ProofBridge::switchMode (ProofMode newMode)
{
    owner.setMode ((int) newMode);
}

// Writes the mode directly, so nothing that setMode does beyond that takes place; only the
// controls are brought up to date.
void Workbench::ProofBridge::setModeValue (ProofMode newMode)
{
    owner.mode = (int) newMode;
    owner.updateControls();
}

void Workbench::ProofBridge::showOptions (const GenerationOptions& options)
{
    owner.liveOptions = options;
    // The duration is the one kept for the current mode, PLAY's own or otherwise KILN's, so the
    // mode must be set before the options are shown. The number of candidates stays as the box has
    // it.
    owner.recipeControls.setRecipe (options, owner.mode == mode::play ? owner.playDurationSec : owner.kilnDurationSec,
                                    owner.candidatesBox.getSelectedId());
    owner.syncKilnControls();
    // An empty class is shown as AUTO, and without a notification, so that filling the box does
    // not count as a choice by the user.
    owner.classBox.setText (options.sampleClass.isEmpty() ? juce::String ("AUTO") : options.sampleClass,
                            juce::dontSendNotification);
    owner.updateControls();
}

// Builds the view from the session's own data and never asks the player to load, so the screen can
// be checked without waiting for audio. Without a selected sound whose audio is ready, the preview
// stays as it was.
void Workbench::ProofBridge::previewSelectedSound()
{
    const auto* sound = findSelectedSound (owner.session);
    if (sound == nullptr || !sound->audioReady)
        return;
    AudioView view;
    view.name = sound->artifactId;
    view.file = sound->file;
    view.durationSec = sound->durationSec;
    // With no thumbnail peaks at hand the view simply keeps its empty list.
    if (const auto* peaks = owner.thumbnails->peaksFor (sound->artifactId))
        view.peaks = *peaks;
    owner.previewKey = sound->artifactId;
    owner.previewingSource = false;
    owner.previewView = std::move (view);
    owner.updateControls();
}

void Workbench::ProofBridge::previewGenerationSource()
{
    const auto& source = owner.session.source;
    AudioView view;
    view.name = source.title;
    view.file = source.path;
    view.durationSec = source.durationSec;
    view.peaks = source.peaks;
    owner.previewedSource = source;
    owner.previewingSource = true;
    owner.previewingJobSource = false;
    // The key has the same form as the one AuditionCard gives a source, the prefix followed by the
    // file's hash.
    owner.previewKey = "source:" + source.sha256;
    owner.previewView = std::move (view);
    owner.updateControls();
}

void Workbench::ProofBridge::showAdvancedPanel (const GenerationOptions& options)
{
    owner.advancedPanel.setOptions (options, !owner.session.profiles.isEmpty());
    owner.advancedPanel.setVisible (true);
    owner.advancedPanel.toFront (false);
    owner.advancedPanel.validate();
    // A component that is not on screen cannot take the keyboard focus, so it is asked for only
    // while the panel is really showing.
    if (owner.advancedPanel.isShowing())
        owner.advancedPanel.lockToggle.grabKeyboardFocus();
    owner.updateControls();
}

void Workbench::ProofBridge::hideAdvancedPanel()
{
    owner.advancedPanel.setVisible (false);
    owner.updateControls();
}

void Workbench::ProofBridge::showGenerationSource (const GenerationSource& source)
{
    owner.session.source = source;
    owner.updateControls();
}

// There is one slot: a second call overwrites what the first one kept. The values are listed in
// the order of the members of kept.
void Workbench::ProofBridge::keepSourceState()
{
    kept = {owner.session.source, owner.previewedSource,  owner.liveOptions,        owner.previewView,
            owner.previewKey,     owner.previewingSource, owner.previewingJobSource};
}

void Workbench::ProofBridge::restoreSourceState()
{
    owner.session.source = kept.source;
    owner.previewedSource = kept.previewed;
    owner.previewView = kept.preview;
    owner.previewKey = kept.previewKey;
    owner.previewingSource = kept.previewingSource;
    owner.previewingJobSource = kept.previewingJobSource;
    // Comes last because it ends by updating the controls, which then see the source and the
    // preview already put back.
    showOptions (kept.options);
}

bool Workbench::ProofBridge::applyAppearance (int appearance, bool save)
{
    return visual::applyAppearance (owner.appearanceHost, appearance, save);
}

juce::Colour Workbench::ProofBridge::promptTextColour() const
{
    return owner.promptEditor.findColour (juce::TextEditor::textColourId);
}

juce::StringArray Workbench::ProofBridge::recentPlaceIds() const
{
    juce::StringArray ids;
    for (const auto* sound : recentSounds (owner.session))
        ids.add (sound->artifactId);
    return ids;
}

bool Workbench::ProofBridge::dropsFilesExternally (const juce::String& description, juce::StringArray& files,
                                                   bool& canMoveFiles)
{
    // The drag is described as coming from the Workbench itself at position zero, and the answer
    // comes back through files and canMoveFiles.
    return owner.shouldDropFilesWhenDraggedExternally ({description, &owner, {}}, files, canMoveFiles);
}

void Workbench::ProofBridge::keepStatusLine()
{
    keptStatusText = owner.statusText;
    keptStatusUntilMs = owner.statusUntilMs;
}

void Workbench::ProofBridge::restoreStatusLine()
{
    // Text and end time go back together, so the line lasts as long as it would have.
    owner.statusText = keptStatusText;
    owner.statusUntilMs = keptStatusUntilMs;
    owner.repaint();
}

void Workbench::ProofBridge::setExitCode (int code)
{
    // Without a running JUCE application there is nowhere to put the code, and it is dropped.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (code);
}

void Workbench::ProofBridge::quit()
{
    // Only asks the message loop to end; control returns to the caller first.
    juce::JUCEApplicationBase::quit();
}
} // namespace tonekiln
