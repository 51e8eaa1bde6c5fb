#pragma once

// The self-check build's join of the program and the proofs: the ProofHost over a real Workbench,
// reaching its state as the Workbench's friend, and the add-on through which the Workbench's timer
// paces the runners. The shipped program links none of it.

#include "app/Workbench.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
class WorkbenchProofHost : public ProofHost, public WorkbenchAddOn
{
public:
    /** Adds a host to the Workbench, which owns it from then on, with the runners the options arm. */
    static WorkbenchProofHost& addTo (Workbench& workbench, const ProofOptions& options = {});

    explicit WorkbenchProofHost (Workbench& w) : owner (w) {}

    void beforeTick() override { proofRunners.beforeTick (*this); }
    void afterTick() override { proofRunners.afterTick (*this); }

    ProofRunners& runners() override { return proofRunners; }
    juce::Component& workbench() override { return owner; }
    void layOutAt (int width, int height) override;
    void refresh() override;
    juce::LookAndFeel& lookAndFeel() override { return owner.style; }
    lab::LabWorkspace* labWorkspace() override { return owner.labWorkspace.get(); }
    juce::AudioDeviceManager& audioDevices() override;
    const SessionView& session() const override { return owner.session; }
    ProofMode mode() const override { return (ProofMode) owner.mode; }
    void switchMode (ProofMode newMode) override;
    void setModeValue (ProofMode newMode) override;
    GenerationOptions shownOptions() const override { return owner.getLiveOptions(); }
    void showOptions (const GenerationOptions& options) override;
    juce::String promptText() const override { return owner.generation.getPromptText(); }
    bool isLibraryListView() const override { return owner.libraryScreen.isListView(); }
    void setLibraryListView (bool list) override { owner.libraryScreen.setListView (list); }
    void refreshSoundTiles() override { owner.refreshSoundTiles(); }

    juce::StringArray recentPlaceIds() const override;
    SessionView& editableSession() override { return owner.session; }
    bool dropsFilesExternally (const juce::String& description, juce::StringArray& files, bool& canMoveFiles) override;
    void keepStatusLine() override;
    void restoreStatusLine() override;

    void previewSelectedSound() override;
    void previewGenerationSource() override;
    void showAdvancedPanel (const GenerationOptions& options) override;
    void hideAdvancedPanel() override;
    void showGenerationSource (const GenerationSource& source) override;
    void keepSourceState() override;
    void restoreSourceState() override;
    bool isSourceRegionEditorShown() const override { return owner.generation.isRegionEditorShown(); }
    bool isSourceButtonShown() const override { return owner.audition.isSourceButtonShown(); }
    bool applyAppearance (int appearance, bool save) override;
    juce::Colour promptTextColour() const override;
    void setExitCode (int code) override;
    void quit() override;

private:
    Workbench& owner;
    ProofRunners proofRunners;

    struct SourceState
    {
        GenerationSource source;
        GenerationOptions options;
        AuditionCard::Holding card;
    } kept;

    Toast keptToast;
};
} // namespace tonekiln
