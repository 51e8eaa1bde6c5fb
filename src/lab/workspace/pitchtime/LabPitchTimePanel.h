#pragma once

// The PITCH / TIME tab of the LAB's lower panel and its controller: the controls (added to the workspace), the
// settings they hold for the selected clip, the preview, apply, bypass and revert renders on the job pool, the
// A/B audition, the background renders of clips whose processed media is missing, and the texts it paints.

#include "lab/workspace/LabLayout.h"
#include "lab/workspace/pitchtime/LabPitchTimeHost.h"
#include "lab/workspace/pitchtime/PitchTimeRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <set>

namespace tonekiln::lab
{
class LabPitchTimePanel
{
public:
    LabPitchTimePanel (juce::Component& owner, LabPitchTimeHost& host);

    /** Adds the controls to the owner, hidden, and wires the panel's own. */
    void build();
    /** The source tempo, FIT and FOLLOW controls' commands, which belong to the tempo commands. */
    std::function<void()> onSourceTempoChanged;
    std::function<void (juce::Rectangle<int> buttonScreenArea)> onFitToBars;
    std::function<void (bool follow)> onFollowTempo;

    void place (const LabLayout& layout);
    void setControlsVisible (bool shown);
    void paint (juce::Graphics& g, const LabLayoutScale& scale) const;

    /** A newly installed project: no clip, no settings, no renders, no pending jobs. */
    void reset();
    /** Loads the panel from the selected clip when it or its stored settings changed, or when forced. */
    void sync (bool force);
    void updateControls();
    /** The A / B button names the side the audition player is playing; the timer keeps it in step. */
    void refreshAbLabel();

    /** Queues one render of the selected clip (or of the given request); kinds 0 to 2 make the panel busy. */
    void startJob (int kind, const PitchTimeSettings& settings, std::optional<PitchTimeRequest> request = std::nullopt);
    /** A finished render: kept as the preview or the A/B original, or put on the clip (kinds 1 and 3). */
    void onResult (int kind, const PitchTimeRequest& request, PitchTimeRender render, const DecodeResult& decoded);
    void applyPanelSettings();
    void toggleBypass();
    void revert();
    void toggleAB();
    void auditionSide (bool newSide);
    /** The A/B NEW side's file: the matching preview, else the clip's own render with the same processing. */
    juce::File newSideFile() const;
    /** A background render for every clip whose active pitch/time has no decoded media. */
    void queueBackgroundRenders();
    /** The self-check variants in the calling thread: every pending background render; one clip rendered with the
        settings and applied at once (true when its processed media then plays). */
    void renderPendingNow();
    bool applyNow (const juce::String& clipId, const PitchTimeSettings& settings);
    /** The clip holds the panel's settings and APPLY is disabled. */
    bool isApplied() const;

    const juce::String& getStatus() const noexcept { return status; }
    bool isWarning() const noexcept { return warning; }
    bool isRendering() const noexcept { return rendering; }
    const PitchTimeSettings& getSettings() const noexcept { return settings; }
    const std::set<juce::String>& getPendingJobs() const noexcept { return pendingJobs; }
    /** The clip the panel was last loaded from ("-" before any). */
    const juce::String& getClipId() const noexcept { return clipId; }
    /** While the panel writes its controls, their change handlers stay quiet. */
    bool isSyncingControls() const noexcept { return syncingControls; }
    juce::String getSourceTempoText() const { return sourceTempoBox.getText(); }

private:
    void onSliderChanged();
    void onJobDone (int kind, const juce::String& key, const PitchTimeRequest& request, bool projectChanged,
                    const PitchTimeRender& render, const DecodeResult& decoded);
    void setResultStatus (const PitchTimeRender& render, const juce::String& label);
    /** A job that ends without a result text takes its "under way" text with it. */
    void clearBusyText (int kind);
    std::vector<PitchTimeRequest> pendingBackgroundRequests() const;

    juce::Component& owner;
    LabPitchTimeHost& host;

    juce::Slider pitchSlider, centsSlider, lengthSlider;
    juce::TextButton previewButton{"PREVIEW"}, abButton{"A / B"}, applyButton{"APPLY"}, bypassButton{"BYPASS"},
        revertButton{"REVERT"};
    juce::ComboBox sourceTempoBox;
    juce::TextButton fitButton{"FIT v"};
    juce::ToggleButton followToggle{"FOLLOW"};

    juce::String clipId{"-"};
    PitchTimeSettings settings;
    juce::String status;
    bool rendering = false, warning = false;
    PitchTimeRender previewRender, originalRender;
    std::shared_ptr<const DecodedAsset> previewDecoded; // the preview's media, decoded by its job
    PitchTimeRequest previewRequest, originalRequest;
    std::set<juce::String> pendingJobs;
    bool abShowsNew = false;
    juce::File lastAbFile;
    juce::String settingsSignature{"none"};
    double lastLengthValue = 1.0;
    bool syncingControls = false;

    JUCE_DECLARE_NON_COPYABLE (LabPitchTimePanel)
};
} // namespace tonekiln::lab
