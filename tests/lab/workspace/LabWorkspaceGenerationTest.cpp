// LAB generation inside the workspace with a stand-in session: the start and outcome lines, the shelf that follows
// the job, the clip AI request (mode, ranges, tempo in the prompt), its staged clip, the first-result replacement
// that never overwrites an edited clip, the clip AI panel's starting values and the audition that waits for its
// sound.
#include "WorkspaceFixture.h"

#include "base/Sha256OfFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
// Fixture for the generation tests. No engine runs: the host hooks write what the workspace asks
// for into the vectors below, and a test plays the engine's part itself by calling setSources with
// results and setEngineStatus with a job snapshot. The hooks capture the fixture, so a workspace
// from makeConnected must not outlive the test that made it. Both counters only rise, which keeps
// result sounds and job ids distinct within one test.
class LabWorkspaceGeneration : public WorkspaceTest
{
protected:
    /** A workspace whose host records what it is asked to generate. */
    std::unique_ptr<LabWorkspace> makeConnected()
    {
        // makeWorkspace alone gives a workspace that refuses to generate for want of a session;
        // the hooks and the status set here are what the tests mean by connected.
        auto workspace = makeWorkspace();
        // The request is only copied into the list. Nothing answers it, so a job stays open until
        // the test sends an ending snapshot.
        workspace->host.startGeneration = [this] (const LabGenerationRequest& request)
        { requests.push_back (request); };
        workspace->host.retrieveSound = [this] (const juce::String& id) { retrieved.add (id); };
        LabEngineStatus status;
        status.connected = status.ready = true;
        // This is the baseline id. finished() counts from job-1, so its snapshots differ from this
        // one, and a snapshot that repeats job-0 means that no new job began.
        status.jobId = "job-0";
        workspace->setEngineStatus (status);
        return workspace;
    }

    /** A result of the LAB's job, with a file of its own on disk (each a different length, so a sound of its own). */
    SourceItem result (const juce::String& name)
    {
        // The counter rises before it is used: the first result lasts 0.35 s, the second 0.40 s.
        // Equal lengths would give identical files and so identical ids, and the workspace could
        // not tell the results apart.
        const auto seconds = 0.3 + 0.05 * ++resultCount;
        const auto file = env.root().getChildFile ("results/" + name + ".wav");
        writeSineWav (file, 2, seconds, 44100.0);
        SourceItem item;
        item.kind = SourceItem::generationResult;
        // The id is the hash of the file's content, so a test can compare it with a clip's
        // assetSha256 to see which sound the clip plays.
        item.id = sha256OfFile (file);
        item.label = name;
        item.file = file;
        item.durationSec = seconds;
        return item;
    }

    /** The snapshot after the LAB's job ended: a job id the session has not shown before. */
    LabEngineStatus finished (const juce::String& state, const juce::String& message = {})
    {
        LabEngineStatus status;
        // These flags describe an engine that is still there and a job that belongs to the LAB.
        // Tests for a refusal or a lost engine change them on the returned copy.
        status.connected = status.ready = status.busyWithLabJob = true;
        // Each call uses up a number, even if the caller then overwrites the id. To repeat a
        // snapshot, keep the returned value and send it twice.
        status.jobId = "job-" + juce::String (++jobCount);
        status.jobState = state;
        status.jobMessage = message;
        return status;
    }

    /** A clip AI request: the clip is staged on the job pool, and the request goes out when that is done. */
    bool generateFromClip (LabWorkspace& workspace, const juce::String& clipId, const LabClipAi& settings)
    {
        // The list keeps earlier requests, so success is measured as growth. After a true return,
        // requests.back() is the request of this call.
        const auto before = requests.size();
        // A refusal is known at once and nothing will ever arrive, so waiting for the timeout
        // would only slow the test.
        if (!workspace.generateFromClip (clipId, settings))
            return false;
        // The request goes out through the message loop once staging is done, so the loop has to
        // run here. A false result after ten seconds means nothing was sent.
        return pumpUntil ([&] { return requests.size() > before; }, 10000);
    }

    // Requests stay in sending order and are not cleared during a test; some checks rely on their
    // position.
    std::vector<LabGenerationRequest> requests;
    juce::StringArray retrieved;
    int resultCount = 0, jobCount = 0;
};
} // namespace

TEST_F (LabWorkspaceGeneration, startsAndOutcomesAreReportedOnceAndTheShelfFollowsTheJob)
{
    auto workspace = makeWorkspace();
    EXPECT_FALSE (workspace->startGeneration ({}));
    EXPECT_EQ (workspace->getStatusText(), "Generation needs the sound engine session.");
    EXPECT_TRUE (workspace->isStatusWarning());

    // The connected workspace is built before the assignment destroys the offline one, so the two
    // exist side by side for a moment.
    workspace = makeConnected();
    LabGenerationRequest request;
    request.prompt = "glass hit";
    request.variants = 1;
    ASSERT_TRUE (workspace->startGeneration (request));
    EXPECT_EQ (workspace->getStatusText(), "Generating 1 candidate for this project...");
    request.variants = 4;
    ASSERT_TRUE (workspace->startGeneration (request));
    EXPECT_EQ (workspace->getStatusText(), "Generating 4 candidates for this project...");
    // Both starts reached the host although no snapshot ended the first job: an open job does not
    // block the next request.
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_TRUE (workspace->isReviewShelfShown());
    // A plain request has no clip to replace, so the shelf must stay out of the replace mode that
    // a clip request switches on.
    EXPECT_FALSE (workspace->getReviewShelf().replaceMode);

    // A refusal shows as "Not started" once, however many snapshots repeat it.
    auto refused = finished ({}, "The engine refused the prompt.");
    // A refusal has this shape: the old job id, no running LAB job, an empty state and only a
    // message. Left with the new id from finished(), the snapshot would describe a job that had
    // begun.
    refused.jobId = "job-0";
    refused.busyWithLabJob = false;
    workspace->setEngineStatus (refused);
    EXPECT_EQ (workspace->getStatusText(), "Not started: The engine refused the prompt.");
    EXPECT_EQ (workspace->getReviewShelf().headerText(), "NOT STARTED: The engine refused the prompt.");
    workspace->addSourcesByKey ({}, {}, 0);
    // Undo with nothing recorded writes a line of its own, which serves as a marker. If the
    // repeated snapshot were reported again, it would overwrite this line and the check below
    // would fail.
    workspace->undo();
    workspace->setEngineStatus (refused);
    EXPECT_EQ (workspace->getStatusText(), "Nothing to undo.");

    // The cancelled job counts what it finished, once.
    const auto old = result ("old");
    // This result is listed before the job starts, so it must not count as the job's. Of the three
    // results listed afterwards only a and b are new, hence the 2 in the shelf and in the status
    // line.
    workspace->setSources ({}, {old});
    ASSERT_TRUE (workspace->startGeneration (request));
    workspace->setSources ({}, {old, result ("a"), result ("b")});
    EXPECT_EQ (workspace->getReviewShelf().getCandidates().size(), 2u) << "only this job's results";
    // The snapshot is kept in a variable because the repeat must carry the same job id; a second
    // call of finished() would look like another job ending.
    const auto cancelled = finished ("cancelled");
    workspace->setEngineStatus (cancelled);
    EXPECT_EQ (workspace->getStatusText(), "Generation cancelled. 2 finished candidate(s) are in the shelf.");
    workspace->undo();
    workspace->setEngineStatus (cancelled);
    EXPECT_EQ (workspace->getStatusText(), "Nothing to undo.");

    ASSERT_TRUE (workspace->startGeneration (request));
    // No result arrived after this start, so the line holds the message alone, without a count of
    // finished candidates.
    workspace->setEngineStatus (finished ("failed", "Out of memory."));
    EXPECT_EQ (workspace->getStatusText(), "Generation failed: Out of memory.");
    EXPECT_TRUE (workspace->isStatusWarning());
    EXPECT_EQ (workspace->getReviewShelf().headerText(), "FAILED: Out of memory.");

    // A job the session loses (the engine went away) or cannot account for ends the running line too.
    for (const auto* state : {"lost", "submission_unknown"})
    {
        SCOPED_TRACE (state);
        // On the second pass the last snapshot still says disconnected, and the start is expected
        // to be accepted all the same.
        ASSERT_TRUE (workspace->startGeneration (request));
        // The list is replaced, not extended: a and b drop out, and the one sound not seen before
        // this start gives the count of 1.
        workspace->setSources ({}, {old, result (state)});
        auto ended = finished (state, "The engine stopped answering");
        // The outcome has to be read from a snapshot that also reports the engine as gone.
        // Handling the job state only while connected would leave the running line up for good.
        ended.connected = ended.ready = false;
        workspace->setEngineStatus (ended);
        // The two states differ in the advice they give, while the shelf header checked below is
        // the same for both.
        EXPECT_EQ (workspace->getStatusText(),
                   juce::String ("The engine stopped answering. ") +
                       (juce::String (state) == "lost" ? "Previous job interrupted. Start a new generation explicitly. "
                                                       : "Previous request outcome unknown. No automatic retry. ") +
                       "1 finished candidate(s) are in the shelf.");
        EXPECT_TRUE (workspace->isStatusWarning());
        EXPECT_EQ (workspace->getReviewShelf().headerText(), "INTERRUPTED: 1 CANDIDATE");
    }
}

TEST_F (LabWorkspaceGeneration, clipRequestsCarryTheModeRangesAndTempoAndStageTheClip)
{
    auto workspace = makeConnected();
    addTracks (*workspace, {"Dark Pad"}, env.root(), 2.0);
    // A copy, not a reference, so the expected id and start frame stay fixed whatever happens to
    // the project during the requests.
    const auto clip = workspace->getProject().tracks[0].clips[0];
    EXPECT_FALSE (workspace->generateFromClip ("no-such-clip", {}));
    EXPECT_TRUE (requests.empty());

    const struct
    {
        const char* mode;
        // The region is in seconds from the start of the clip, and only the inpaint row sets one.
        // A tempo of 0 means that none is added to the prompt.
        double amount, tempo, regionStart, regionEnd, continueSec;
        const char* prompt;
        // The tempo is appended without needless decimals: 90.0 becomes "90 BPM", 92.5 stays "92.5
        // BPM", and the rows with tempo 0 send their prompt unchanged.
        const char* sentPrompt;
        // The range expected in the request. A continuation starts where the 2 s clip ends: 2 + 4
        // gives 6, while 2 + 200 would give 202 and is held at 120. The values in the variation
        // row are not compared.
        double startSec, endSec;
        const char* status;
    } cases[] = {
        {"variation", 0.0, 90.0, 0, 0, 4, "dark pad", "dark pad, 90 BPM", 0.0, 4.0,
         "Making variations of the clip: results arrive below (REPLACE or + TRACK)."},
        {"inpaint", 0.5, 92.5, 0.5, 1.5, 4, "dark pad", "dark pad, 92.5 BPM", 0.5, 1.5,
         "Regenerating the region of the clip: results arrive below (REPLACE or + TRACK)."},
        {"continue", 0.5, 0.0, 0, 0, 4, "at 100 BPM", "at 100 BPM", 2.0, 6.0,
         "Continuing the clip: results arrive below (REPLACE or + TRACK)."},
        {"continue", 0.5, 0.0, 0, 0, 200, "longer", "longer", 2.0, 120.0,
         "Continuing the clip: results arrive below (REPLACE or + TRACK)."},
    };
    for (const auto& c : cases)
    {
        LabClipAi settings;
        settings.mode = c.mode;
        settings.amount = c.amount;
        settings.tempoBpm = c.tempo;
        settings.regionStartSec = c.regionStart;
        settings.regionEndSec = c.regionEnd;
        settings.continueSec = c.continueSec;
        settings.prompt = c.prompt;
        settings.variants = 3;
        ASSERT_TRUE (generateFromClip (*workspace, clip.clipId, settings)) << workspace->getStatusText();
        // The reference points into the vector and is good only until the next request is pushed,
        // so it must not be kept beyond this pass.
        const auto& sent = requests.back();
        EXPECT_EQ (sent.prompt, c.sentPrompt) << c.mode;
        EXPECT_EQ (sent.variants, 3);
        // The duration stays the clip's own 2 s in every mode, even where a continuation ends at 6
        // s; the target range travels in the options instead.
        EXPECT_NEAR (sent.durationSec, 2.0, 1e-9);
        EXPECT_EQ (sent.options.operation, c.mode);
        EXPECT_EQ (sent.options.amount, std::max (0.01, c.amount)) << "an amount of 0 is sent as 0.01";
        EXPECT_NEAR (sent.options.sourceDurationSec, 2.0, 1e-9);
        // A variation works on the clip as a whole, so its range is left unchecked.
        if (juce::String (c.mode) != "variation")
        {
            EXPECT_NEAR (sent.options.startSec, c.startSec, 1e-9) << c.mode;
            EXPECT_NEAR (sent.options.endSec, c.endSec, 1e-9) << c.mode;
        }
        EXPECT_EQ (workspace->getStatusText(), c.status);
        // The job remembers which clip it came from and where that clip starts. Replacing the clip
        // later depends on this.
        EXPECT_EQ (workspace->getGenerationJob().replaceTargetClipId, clip.clipId);
        EXPECT_EQ (workspace->getGenerationJob().insertSample, clip.timelineStartFrame);
        EXPECT_TRUE (workspace->getReviewShelf().replaceMode);
        EXPECT_EQ (workspace->getClipAiSettings().mode, c.mode) << "the settings are kept for the next opening";
    }

    // One staged file per request at one revision, named after the track, never overwritten.
    const auto revision = juce::String (workspace->getProject().revision);
    const auto folder = workspace->getProjectFolder().getChildFile ("ai-sources");
    EXPECT_EQ (juce::File (requests[0].options.sourcePath), folder.getChildFile ("Dark Pad_r" + revision + ".wav"));
    EXPECT_EQ (juce::File (requests[1].options.sourcePath), folder.getChildFile ("Dark Pad_r" + revision + "_2.wav"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 4);
}

TEST_F (LabWorkspaceGeneration, aClipRequestRunNowIsStagedAndSentBeforeTheCallReturns)
{
    auto workspace = makeConnected();
    addTracks (*workspace, {"Snare"}, env.root(), 1.5);
    const auto clip = workspace->getProject().tracks[0].clips[0];
    LabClipAi settings;
    settings.prompt = "tighter";
    // The third argument makes the call do the staging itself instead of leaving it to the job
    // pool, so the request is already recorded on return, and the fixture's waiting helper is not
    // needed.
    ASSERT_TRUE (workspace->generateFromClip (clip.clipId, settings, true)) << workspace->getStatusText();
    ASSERT_EQ (requests.size(), 1u) << "no message loop needed";
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> staged (
        formats.createReaderFor (juce::File (requests[0].options.sourcePath)));
    ASSERT_NE (staged, nullptr);
    // The staged file holds exactly the frames the clip covers on the timeline, neither padded nor
    // cut.
    EXPECT_EQ (staged->lengthInSamples, clip.timelineDurationFrames);
    EXPECT_EQ (workspace->getGenerationJob().replaceTargetClipId, clip.clipId);

    // Without the session the request cannot go out, and the command says so.
    auto offline = makeWorkspace();
    addTracks (*offline, {"Snare"}, env.root(), 1.5);
    EXPECT_FALSE (offline->generateFromClip (offline->getProject().tracks[0].clips[0].clipId, settings, true));
    EXPECT_EQ (offline->getStatusText(), "Generation needs the sound engine session.");
}

TEST_F (LabWorkspaceGeneration, theFirstResultReplacesOnlyAnUneditedClipAndUndoBringsItBack)
{
    auto workspace = makeConnected();
    addTracks (*workspace, {"Kick"}, env.root(), 1.0);
    // Copied before the replacement, because the checks after it and after the undo need the clip
    // as it was.
    const auto original = workspace->getProject().tracks[0].clips[0];
    LabClipAi settings;
    settings.prompt = "harder";
    settings.replaceWithFirst = true;
    ASSERT_TRUE (generateFromClip (*workspace, original.clipId, settings));
    EXPECT_EQ (workspace->getStatusText(), "Making variations of the clip: the first result replaces it.");

    const auto first = result ("harder 1"), second = result ("harder 2");
    workspace->setSources ({}, {first, second});
    // The replacement is prepared in the background, so the clip changes only while the message
    // loop runs.
    ASSERT_TRUE (pumpUntil ([&] { return workspace->getProject().tracks[0].clips.at (0).assetSha256 == first.id; }))
        << workspace->getStatusText();
    // Finishing the pool's jobs and then delivering their messages gives a wrong second
    // replacement the chance to show up. Without both steps the next checks could pass too early.
    workspace->waitForJobs (5000);
    flushMessages();
    EXPECT_EQ (workspace->getProject().tracks.size(), 1u) << "only the first result replaces, the second waits";
    EXPECT_EQ (workspace->getProject().tracks[0].clips.size(), 1u);
    EXPECT_EQ (workspace->getProject().tracks[0].clips[0].timelineStartFrame, original.timelineStartFrame);
    EXPECT_EQ (workspace->getStatusText(), "The clip was replaced by harder 1 (Ctrl+Z restores it). Nothing was kept "
                                           "to the Library.");
    workspace->undo();
    EXPECT_EQ (workspace->getProject().tracks[0].clips[0].assetSha256, original.assetSha256);

    // A clip changed while it is staged sends nothing.
    const auto requestsBefore = requests.size();
    // Called directly and not through the fixture's helper, which would pump until the request is
    // out. The edit below has to land after staging began and before its completion is delivered.
    ASSERT_TRUE (workspace->generateFromClip (workspace->getProject().tracks[0].clips[0].clipId, settings));
    live (*workspace).tracks[0].clips[0].gainDb = -1.0;
    workspace->commitEdit (true);
    workspace->waitForJobs (5000);
    flushMessages();
    EXPECT_EQ (requests.size(), requestsBefore);
    EXPECT_EQ (workspace->getStatusText(),
               "The clip changed while it was prepared for the engine, so nothing was sent. Open AI on it again.");

    // A clip the user changed while the job ran keeps the change.
    ASSERT_TRUE (generateFromClip (*workspace, workspace->getProject().tracks[0].clips[0].clipId, settings));
    live (*workspace).tracks[0].clips[0].gainDb = -6.0;
    workspace->commitEdit (true);
    const auto edited = workspace->getProject().tracks[0].clips[0];
    // The first two sounds were listed before this job, so only "harder 3" is new. That is why the
    // outcome line below speaks of 1 new sound.
    workspace->setSources ({}, {first, second, result ("harder 3")});
    workspace->waitForJobs (5000);
    flushMessages();
    // The whole clip is compared, not just its gain, so a partial replacement would be noticed
    // too.
    EXPECT_TRUE (workspace->getProject().tracks[0].clips[0] == edited);
    EXPECT_TRUE (workspace->isStatusWarning());
    EXPECT_TRUE (workspace->getStatusText().startsWith ("The clip was edited while its AI results were made"));
    // The end of the job must not wipe out the warning: the outcome and the reason for leaving the
    // clip are joined in one line, which stays a warning.
    workspace->setEngineStatus (finished ("succeeded"));
    EXPECT_EQ (workspace->getStatusText(),
               "1 new sound ready below: audition, ADD AS TRACK or drag onto a track. Nothing is kept. The clip was "
               "edited while its AI results were made, so it was left as it is; the results wait below (REPLACE or "
               "+ TRACK).")
        << "the outcome and why the clip was left";
    EXPECT_TRUE (workspace->isStatusWarning());

    // REPLACE asked for, then the clip edited before the result arrives: the edit stays too.
    workspace->replaceClipWithResult (second, false);
    live (*workspace).tracks[0].clips[0].gainDb = -3.0;
    workspace->commitEdit (true);
    const auto editedAgain = workspace->getProject().tracks[0].clips[0];
    workspace->waitForJobs (5000);
    flushMessages();
    EXPECT_TRUE (workspace->getProject().tracks[0].clips[0] == editedAgain) << workspace->getStatusText();

    // REPLACE after the clip is gone.
    workspace->removeClips ("Removed");
    workspace->replaceClipWithResult (second, true);
    EXPECT_EQ (workspace->getStatusText(), "The clip these results were made from is gone; use + TRACK.");
}

TEST_F (LabWorkspaceGeneration, theClipAiPanelOpensWithTheTrackNameAndTheProjectsBar)
{
    auto offline = makeWorkspace();
    addTracks (*offline, {"Kick Layer"}, env.root(), 3.0);
    offline->openClipAi (offline->getProject().tracks[0].clips[0].clipId, {100, 100});
    EXPECT_EQ (offline->getStatusText(), "AI needs the sound engine session (KILN connection).");
    // findPanel accepts any clip AI panel on the desktop, so the offline workspace is destroyed
    // before the search begins.
    offline.reset();

    auto workspace = makeConnected();
    addTracks (*workspace, {"Kick Layer"}, env.root(), 3.0);
    // The tempo and meter are written straight into the project and must be there before the panel
    // opens, since its tempo note and bar limit are checked right after opening.
    live (*workspace).tempoBpm = 120.0;
    live (*workspace).hasTimeSignature = true;
    live (*workspace).numerator = 6;
    live (*workspace).denominator = 8;
    const auto findPanel = [] { return findShowingOnDesktop<LabClipAiPanel> ([] (auto&) { return true; }); };
    workspace->openClipAi (workspace->getProject().tracks[0].clips[0].clipId, {300, 300});
    LabClipAiPanel* panel = nullptr;
    // The call-out appears through the message loop. The assignment inside the condition keeps the
    // pointer of the search that succeeded.
    ASSERT_TRUE (pumpUntil ([&] { return (panel = findPanel()) != nullptr; }, 5000));
    EXPECT_EQ (panel->getPromptEditor().getText(), "kick layer");
    EXPECT_EQ (panel->getHeaderText(), "AI ON KICK LAYER CLIP - 3.00 S");
    EXPECT_EQ (panel->getAmountSlider().getValue(), 50.0);
    EXPECT_EQ (panel->getResultsBox().getSelectedId(), 2);
    EXPECT_EQ (panel->tempoNote(), "SENT AS \"120 BPM\"");
    // At 120 BPM a beat lasts 0.5 s, so a 6/8 bar of six beats lasts 3 s, and 30 / 3 gives 10
    // bars.
    EXPECT_EQ (panel->getContinueSlider().getMaximum(), 10.0) << "bars of six beats: 30 s hold ten";
    const auto region = panel->getSettings();
    EXPECT_NEAR (region.regionStartSec, 1.0, 1e-9) << "the middle third of the clip";
    EXPECT_NEAR (region.regionEndSec, 2.0, 1e-9);

    // GENERATE keeps the mode and prompt for the next opening, not the region.
    panel->modeButton (1).triggerClick();
    flushMessages();
    panel->getRegionFromSlider().setValue (0.5, juce::sendNotificationSync);
    // The false suppresses the change notice, so GENERATE has to read the prompt from the editor
    // itself.
    panel->getPromptEditor().setText ("brighter", false);
    panel->generateClicked();
    ASSERT_TRUE (pumpUntil ([&] { return findPanel() == nullptr; }, 5000)) << "GENERATE closes the call-out";
    EXPECT_EQ (workspace->getClipAiSettings().mode, "inpaint");
    workspace->openClipAi (workspace->getProject().tracks[0].clips[0].clipId, {300, 300});
    // The earlier pointer went stale when the call-out closed, so the new panel has to be looked
    // up again.
    ASSERT_TRUE (pumpUntil ([&] { return (panel = findPanel()) != nullptr; }, 5000));
    EXPECT_EQ (panel->getPromptEditor().getText(), "brighter");
    EXPECT_TRUE (panel->modeButton (1).getToggleState());
    EXPECT_NEAR (panel->getSettings().regionStartSec, 1.0, 1e-9) << "the region starts again in the middle";
    // The workspace is destroyed on purpose while its panel is still open.
    workspace.reset();
    EXPECT_TRUE (pumpUntil ([&] { return findPanel() == nullptr; }, 5000)) << "the call-out goes with the workspace";
}

TEST_F (LabWorkspaceGeneration, anAuditionWaitsForItsSoundAndAToggleStopsIt)
{
    auto workspace = makeConnected();
    juce::Array<juce::File> played;
    // This flag plays the audio player: the hooks below set, clear and report it, and that is how
    // the workspace learns whether a press should start or stop.
    bool playing = false;
    workspace->host.auditionFile = [&] (const juce::File& file)
    {
        played.add (file);
        playing = true;
    };
    workspace->host.stopAudition = [&] { playing = false; };
    workspace->host.isAuditioning = [&] { return playing; };

    auto sound = result ("far away");
    // The same id without a file describes a sound that is known but not on this machine yet.
    auto remote = sound;
    remote.file = juce::File();
    workspace->setSources ({remote}, {});
    workspace->toggleAudition (remote);
    EXPECT_EQ (retrieved, juce::StringArray (sound.id));
    EXPECT_EQ (workspace->getStatusText(), "Retrieving far away to audition...");
    EXPECT_TRUE (played.isEmpty());
    // The id matches the awaited sound and now has a file, so playback starts inside this call,
    // without running the message loop.
    workspace->setSources ({sound}, {});
    ASSERT_EQ (played.size(), 1) << "the snapshot that brings the file starts it";
    EXPECT_EQ (played[0], sound.file);
    workspace->setSources ({sound}, {});
    EXPECT_EQ (played.size(), 1) << "once";
    // The player still reports that it is playing, so this press stops the sound instead of
    // starting it again.
    workspace->toggleAudition (sound);
    EXPECT_FALSE (playing) << "the second press stops it";
}
