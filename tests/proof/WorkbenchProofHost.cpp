#include "proof/WorkbenchProofHost.h"

#include "app/SoundLookups.h"
#include "app/WorkbenchMode.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"

namespace tonekiln
{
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

void WorkbenchProofHost::setModeValue (ProofMode newMode)
{
    owner.mode = (int) newMode;
    owner.updateControls();
}

void WorkbenchProofHost::showOptions (const GenerationOptions& options)
{
    owner.liveOptions = options;
    owner.recipeControls.setRecipe (options, owner.mode == mode::play ? owner.playDurationSec : owner.kilnDurationSec,
                                    owner.candidatesBox.getSelectedId());
    owner.syncKilnControls();
    owner.classBox.setText (options.sampleClass.isEmpty() ? juce::String ("AUTO") : options.sampleClass,
                            juce::dontSendNotification);
    owner.updateControls();
}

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
    owner.previewKey = sound->artifactId;
    owner.previewingSource = false;
    owner.previewView = std::move (view);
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
    owner.previewedSource = source;
    owner.previewingSource = true;
    owner.previewingJobSource = false;
    owner.previewKey = "source:" + source.sha256;
    owner.previewView = std::move (view);
    owner.updateControls();
}

void WorkbenchProofHost::showAdvancedPanel (const GenerationOptions& options)
{
    owner.advancedPanel.setOptions (options, !owner.session.profiles.isEmpty());
    owner.advancedPanel.setVisible (true);
    owner.advancedPanel.toFront (false);
    owner.advancedPanel.validate();
    if (owner.advancedPanel.isShowing())
        owner.advancedPanel.lockToggle.grabKeyboardFocus();
    owner.updateControls();
}

void WorkbenchProofHost::hideAdvancedPanel()
{
    owner.advancedPanel.setVisible (false);
    owner.updateControls();
}

void WorkbenchProofHost::showGenerationSource (const GenerationSource& source)
{
    owner.session.source = source;
    owner.updateControls();
}

void WorkbenchProofHost::keepSourceState()
{
    kept = {owner.session.source, owner.previewedSource,  owner.liveOptions,        owner.previewView,
            owner.previewKey,     owner.previewingSource, owner.previewingJobSource};
}

void WorkbenchProofHost::restoreSourceState()
{
    owner.session.source = kept.source;
    owner.previewedSource = kept.previewed;
    owner.previewView = kept.preview;
    owner.previewKey = kept.previewKey;
    owner.previewingSource = kept.previewingSource;
    owner.previewingJobSource = kept.previewingJobSource;
    showOptions (kept.options);
}

bool WorkbenchProofHost::applyAppearance (int appearance, bool save)
{
    return visual::applyAppearance (owner.appearanceHost, appearance, save);
}

juce::Colour WorkbenchProofHost::promptTextColour() const
{
    return owner.promptEditor.findColour (juce::TextEditor::textColourId);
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
    keptStatusText = owner.statusText;
    keptStatusUntilMs = owner.statusUntilMs;
}

void WorkbenchProofHost::restoreStatusLine()
{
    owner.statusText = keptStatusText;
    owner.statusUntilMs = keptStatusUntilMs;
    owner.repaint();
}

void WorkbenchProofHost::setExitCode (int code)
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->setApplicationReturnValue (code);
}

void WorkbenchProofHost::quit()
{
    juce::JUCEApplicationBase::quit();
}
} // namespace tonekiln
