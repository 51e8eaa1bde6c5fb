#pragma once

// LAB generation: the source lists of each session snapshot and the engine status, the ADD SOUND panel with its
// tempo field, the new sounds shelf, generations from the panel and from a clip (the clip staged in the project's
// "ai-sources" folder), the results waiting to replace clips, the sounds waiting to be fetched before they are
// added, and the audition of listed sounds.

#include "lab/engine/BounceResult.h"
#include "lab/workspace/LabEngineStatus.h"
#include "lab/workspace/LabLayout.h"
#include "lab/workspace/LabWorkspaceHost.h"
#include "lab/workspace/generation/LabClipAi.h"
#include "lab/workspace/generation/LabClipAiLauncher.h"
#include "lab/workspace/generation/LabGenerationHost.h"
#include "lab/workspace/generation/LabGenerationJob.h"
#include "lab/workspace/generation/LabListedAudition.h"
#include "lab/workspace/generation/LabReviewShelf.h"
#include "lab/workspace/sources/LabSourcePanel.h"
#include "lab/workspace/sources/SourceItem.h"

#include <map>
#include <optional>
#include <vector>

namespace tonekiln::lab
{
class LabGeneration
{
public:
    /** peers are the host record's generation, retrieval, peaks and audition callbacks, read when used. */
    LabGeneration (LabGenerationHost& host, const LabWorkspaceHost& peers);

    /** The workspace shows both as its children. */
    LabSourcePanel& getSourcePanel() noexcept { return sourcePanel; }
    LabReviewShelf& getReviewShelf() noexcept { return reviewShelf; }
    /** Places the ADD SOUND panel in the screen and the shelf in its area; called at the end of every layout. */
    void layout (juce::Rectangle<int> screen, const LabLayoutScale& scale, juce::Rectangle<int> shelfArea);

    void showAddSound();
    void hideAddSound() { sourcePanel.setVisible (false); }
    bool isAddSoundVisible() const noexcept { return sourcePanel.isVisible(); }
    bool isShelfShown() const noexcept { return shelfShown; }
    /** The panel follows the project's tempo; a tempo the user typed and has not used yet stays. */
    void syncTempo();
    /** The panel's list of the project's renders, read again from its folder. */
    void refreshRenders();

    /** Plays a listed sound or stops it when it is the one playing; a sound not on disk is fetched first. */
    void toggleAudition (const SourceItem& item);
    /** The timer's step: clears the audition mark once the host has stopped playing it. */
    void refreshAuditionMark();

    void setEngineStatus (const LabEngineStatus& status);
    /** The lists of a session snapshot: the shelf takes the new candidates, the first may replace its clip, and
        sounds that were waiting to be fetched are auditioned or added. */
    void setSources (std::vector<SourceItem> library, std::vector<SourceItem> results);
    bool startGeneration (const LabGenerationRequest& request);

    /** The clip AI panel for the clip in a call-out box pointing at the screen point. */
    void openClipAi (const juce::String& clipId, juce::Point<int> screenPoint);
    /** Ends the clip AI call-outs still open. */
    void closeClipAi() { clipAi.closeAll(); }
    /** The clip is staged on the job pool and the request goes out when its copy is on disk; runNow stages it and
        sends the request in the calling thread. */
    bool generateFromClip (const juce::String& clipId, const LabClipAi& settings, bool runNow);
    /** The clip rendered alone into "ai-sources"; empty with the error on failure. */
    juce::File stageClipAudio (const juce::String& clipId, juce::String& error);
    /** The result takes the place of the clip the clip AI job was made from; importNow imports a local file in the
        calling thread, otherwise it is added as any sound is. */
    void replaceClipWithResult (const SourceItem& result, bool importNow);

    /** A Library sound or result not on disk: fetched, then added where it was asked for. */
    void retrieveThenAdd (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame);
    bool isReplacementResult (const SourceItem& item) const;
    /** The clip a placed result replaces, no longer waiting; none when the result replaces nothing. */
    std::optional<juce::String> takeReplacementTarget (const SourceItem& item);
    /** False, with a warning, when the clip a result is to replace was edited since the replacement was asked for:
        a result never overwrites the user's edit. */
    bool replacementStillFits (const juce::String& clipId, const juce::String& resultKey);
    /** The clip AI job follows its clip to the clip that replaced it. */
    void clipReplaced (const juce::String& clipId, const juce::String& newClipId);

    const SourceItem* findSource (const juce::String& artifactId) const;
    /** Another project is installed: nothing waits to be fetched or to replace a clip. */
    void leaveProject();

    const std::vector<SourceItem>& getLibrarySources() const noexcept { return librarySources; }
    const std::vector<SourceItem>& getCandidateSources() const noexcept { return candidateSources; }
    const LabEngineStatus& getEngineStatus() const noexcept { return engineStatus; }
    const LabGenerationJob& getJob() const noexcept { return job; }
    const LabClipAi& getClipAiSettings() const noexcept { return clipAi.getSettings(); }
    /** The results waiting to replace a clip: a result's id or file path -> the clip it replaces. */
    const std::map<juce::String, juce::String>& getReplacementTargets() const noexcept { return replacementTargets; }

private:
    struct PendingAdd
    {
        juce::String trackId;
        juce::int64 startFrame = 0;
    };

    void wireViews();
    void showReviewShelf (bool shown);
    /** The LAB job's outcome line, with the warning about a clip its first result left as it is. */
    void showOutcome();
    std::vector<SourceItem> newCandidates() const;
    std::vector<SourceItem> projectRenders() const;
    /** A clip AI request whose clip copy is on disk (or failed); a clip changed meanwhile sends nothing. True when
        the request went out. */
    bool onClipStaged (const juce::String& clipId, const LabClipAi& settings, const Clip& clipAtStart,
                       const BounceResult& staged);
    void cancel();

    LabGenerationHost& host;
    const LabWorkspaceHost& peers;

    std::vector<SourceItem> librarySources, candidateSources;
    LabEngineStatus engineStatus;
    LabGenerationJob job;
    std::map<juce::String, PendingAdd> pendingRetrievals;
    std::map<juce::String, juce::String> replacementTargets; // a result's id or file path -> the clip it replaces
    std::map<juce::String, Clip> replacementStates; // a result key -> its clip as it was when REPLACE was asked
    std::optional<Clip> replaceTargetAtStart;       // the clip AI job's clip as it was when the job started

    LabSourcePanel sourcePanel;
    juce::String sourceTempoWritten; // the project tempo last written into the ADD SOUND tempo field
    std::map<juce::String, std::vector<float>> filePeaks; // a render's path -> its peaks, computed on first use
    LabReviewShelf reviewShelf;
    bool shelfShown = false, shelfDismissed = false;
    LabListedAudition listedAudition;
    LabClipAiLauncher clipAi;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LabGeneration)
    JUCE_DECLARE_NON_COPYABLE (LabGeneration)
};
} // namespace tonekiln::lab
