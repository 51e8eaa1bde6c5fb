// The session worker through its facade: the queue and its coalescing, the stop sequence, and whole
// generations against the reference engine.

#include "WorkerFixture.h"
#include "base/RuntimeConfig.h"
#include "engine/CachedWavCheck.h"
#include "session/SessionFile.h"

#include <limits>

using namespace tonekiln;

namespace
{
// Adds a launcher that blocks the queue, a reader for the saved session and a search through the
// snapshots received so far. Tests that need a real engine skip themselves when it is not built.
class SessionWorker : public tktest::WorkerFixture
{
protected:
    /** A launcher that takes a while and then fails, so that posted commands wait behind "connect". */
    void useSlowLauncher()
    {
        const auto script = folder.child ("slow-launcher");
        tktest::writeText (script, "#!/bin/sh\nsleep 1\nexit 1\n");
        script.setExecutePermission (true);
        // Placed in front of the entries already in the list. The tests call this before start(),
        // so that the worker finds the launcher when it handles "connect".
        env.emplace_front ("TK_LAUNCHER_PATH", script.getFullPathName());
    }

    // Posting commands only after the first status keeps the restore's own snapshot from being
    // taken for the effect of a command.
    void waitRestored()
    {
        ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.status.isNotEmpty(); }));
    }

    // Reads the file anew on each call, so it can be polled from waitFor(). The notice of the read
    // is dropped.
    SessionRecord savedSession()
    {
        juce::String notice;
        return readSessionFile (stateDir(), notice);
    }

    // Snapshots are kept in the order they arrived, so comparing two indexes compares two moments.
    // The result -1 means that no snapshot so far matched, which is how the tests show that a
    // state was never delivered.
    int firstIndex (const std::function<bool (const SessionView&)>& predicate) const
    {
        for (size_t i = 0; i < snapshots.size(); ++i)
            if (predicate (snapshots[i]))
                return (int) i;
        return -1;
    }
};
} // namespace

TEST_F (SessionWorker, WithoutAStateFolderOneSnapshotAndNothingElse)
{
    // A relative path is refused, which leaves the worker without a folder to keep its state in.
    env.emplace_front ("TK_CLIENT_STATE_DIR", "relative/state");
    start();
    // There is no event to wait for when nothing should arrive, so a fixed time has to pass before
    // the count is checked.
    pump (300);
    controller->setPrompt ("ignored", 2.0, 2);
    controller->connect();
    pump (300);
    ASSERT_EQ (snapshots.size(), 1u);
    EXPECT_EQ (last().notice, stateFolderProblem());
    EXPECT_EQ (last().notice,
               "TK_CLIENT_STATE_DIR must be an absolute path; no state or engine operations were performed.");
}

TEST_F (SessionWorker, PromptEditsCoalesceOnlyWithTheirOwnKind)
{
    useSlowLauncher();
    start();
    waitRestored();

    // "connect" keeps the worker busy for about a second, so both edits are in the queue together
    // and the later one replaces the earlier. Without it the worker could apply "one" before "two"
    // is posted.
    controller->connect();
    controller->setPrompt ("one", 2.0, 2);
    controller->setPrompt ("two", 3.0, 3);
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.prompt == "two"; }));
    // Looks through the whole history, as the last snapshot alone could not show that "one" was
    // skipped.
    EXPECT_EQ (firstIndex ([] (const SessionView& v) { return v.prompt == "one"; }), -1);
    EXPECT_DOUBLE_EQ (last().durationSec, 3.0);
    EXPECT_EQ (last().variants, 3);

    LabGenerationRequest recipe;
    recipe.prompt = "recipe";
    recipe.options.operation = "inpaint";
    recipe.options.sourceArtifactId = juce::String::repeatedString ("a", 64);
    // Blocks the queue again. The recipe now stands between two prompt edits, which must not be
    // merged across it: "a", the recipe and "b" each take effect, in the order they were posted.
    controller->connect();
    controller->setPrompt ("a", 4.0, 4);
    controller->setPlayRecipe (recipe);
    controller->setPrompt ("b", 4.0, 4);
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.prompt == "b"; }));
    const auto a = firstIndex ([] (const SessionView& v) { return v.prompt == "a"; });
    const auto r = firstIndex ([] (const SessionView& v) { return v.playRecipe.prompt == "recipe"; });
    const auto b = firstIndex ([] (const SessionView& v) { return v.prompt == "b"; });
    // Testing only a against zero is enough: if r or b were -1, the chain a < r < b would be
    // false.
    EXPECT_TRUE (a >= 0 && a < r && r < b) << a << " " << r << " " << b;
    // The recipe was sent as "inpaint" with a source sound. PLAY keeps its prompt but turns it
    // into a text recipe without a source.
    EXPECT_EQ (last().playRecipe.options.operation, "text");
    EXPECT_TRUE (last().playRecipe.options.sourceArtifactId.isEmpty());
}

TEST_F (SessionWorker, OutOfRangeValuesAreSkippedAndTheEditIsSaved)
{
    start();
    waitRestored();
    // The first pair lies below both ranges, the second above. Such numbers are skipped, not moved
    // to the nearest limit, so 4.0 and 4 stay while the prompt of the same command is applied.
    for (const auto& [length, count] : {std::pair{0.05, 0}, {150.0, 5}})
    {
        // The count makes the text differ between the rounds ("kept 0", "kept 5"), so the second
        // wait cannot be met by a snapshot of the first.
        const auto expected = "kept " + juce::String (count);
        controller->setPrompt (expected, length, count);
        ASSERT_TRUE (waitFor ([expected] (const SessionView& v) { return v.prompt == expected; }));
        EXPECT_DOUBLE_EQ (last().durationSec, 4.0);
        EXPECT_EQ (last().variants, 4);
    }
    ASSERT_TRUE (waitFor ([this] (const SessionView&) { return savedSession().prompt == "kept 5"; }, 3000));

    LabGenerationRequest recipe;
    recipe.prompt = "long";
    // Only the length is out of range. It is skipped while the 2 variants are taken, so each
    // number is judged on its own.
    recipe.durationSec = 150.0;
    recipe.variants = 2;
    controller->setPlayRecipe (recipe);
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.playRecipe.prompt == "long"; }));
    EXPECT_DOUBLE_EQ (last().playRecipe.durationSec, 4.0);
    EXPECT_EQ (last().playRecipe.variants, 2);

    // Draft and recipe numbers are kept in their ranges whatever a screen sends.
    GenerationOptions hostile;
    // Bad option values do not all end the same way. The finite end is limited to 120, the NaN
    // start and the huge negative tempo become 0, the infinite amount becomes 0.5, and the root
    // note of 1000 becomes -1 instead of the top of a range.
    hostile.operation = "continue";
    hostile.endSec = 10000000.36;
    hostile.startSec = std::numeric_limits<double>::quiet_NaN();
    hostile.amount = std::numeric_limits<double>::infinity();
    hostile.bpm = -1e300;
    hostile.rootMidi = 1000;
    controller->setDraftOptions (hostile, {});
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.draftOptions.operation == "continue"; }));
    EXPECT_EQ (last().draftOptions.endSec, 120.0);
    EXPECT_EQ (last().draftOptions.startSec, 0.0);
    EXPECT_EQ (last().draftOptions.amount, 0.5);
    EXPECT_EQ (last().draftOptions.bpm, 0.0);
    EXPECT_EQ (last().draftOptions.rootMidi, -1);

    recipe.prompt = "hostile";
    recipe.options = hostile;
    controller->setPlayRecipe (recipe);
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.playRecipe.prompt == "hostile"; }));
    EXPECT_EQ (last().playRecipe.options.endSec, 120.0);
    EXPECT_EQ (last().playRecipe.options.rootMidi, -1);
}

TEST_F (SessionWorker, ClosingAppliesQueuedEditsAndDropsQueuedWork)
{
    useSlowLauncher();
    start();
    waitRestored();

    GenerationOptions draft;
    draft.amount = 0.8;
    // With the worker held by "connect", the three commands after it are still queued when stop()
    // comes. The two edits are applied and saved; the generate between them is dropped.
    controller->connect();
    controller->setPrompt ("saved at exit", 2.0, 2);
    // Carries a prompt of its own, which would replace "saved at exit" if the command ran. The
    // prompt in the file therefore tells whether it did.
    controller->generate ("never sent", 1.0, 1, {});
    controller->setDraftOptions (draft, {});
    // Lets snapshots already on their way arrive before they are counted, and is short beside the
    // launcher's one second, so the queue stays blocked.
    pump (50);
    const auto delivered = snapshots.size();
    stop();
    EXPECT_EQ (snapshots.size(), delivered) << "nothing reaches the listener after the controller went";

    // Read after the worker has gone, so the file holds what closing itself wrote, with no delayed
    // write still to come.
    const auto saved = savedSession();
    EXPECT_EQ (saved.prompt, "saved at exit");
    EXPECT_DOUBLE_EQ (saved.durationSec, 2.0);
    EXPECT_DOUBLE_EQ (saved.options.amount, 0.8);
    EXPECT_TRUE (saved.jobState.isEmpty());
    EXPECT_TRUE (saved.modeDrafts.hasProperty ("text"));
}

TEST_F (SessionWorker, GenerationFromCommandToCandidates)
{
    if (!engineBuilt())
        GTEST_SKIP() << "Build tk-launcher and tk-refengine into this build folder for the engine tests.";
    start();
    connectReady();

    controller->generate ("A punchy electronic kick with a short deep tail", 0.5, 2, {});
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return !v.jobActive && v.jobState == "succeeded"; }))
        << last().jobState << " " << last().notice;
    // The end of the job and the arrival of its sounds are waited for separately, so the test does
    // not need both in one snapshot.
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.results.size() == 2; }));
    const auto v = last();
    EXPECT_EQ (v.selectedId, v.results[0].artifactId);
    EXPECT_EQ (v.jobSurface, "kiln");
    EXPECT_EQ (v.prompt, "A punchy electronic kick with a short deep tail");
    for (const auto& sound : v.results)
    {
        juce::String error;
        EXPECT_TRUE (sound.audioReady);
        // The artifact id is also the SHA-256 of the audio, so the cached file can be checked
        // against its own id. For the same reason the source's hash further down equals the id.
        EXPECT_TRUE (verifyCachedWav (sound.file, sound.artifactId, error)) << error;
    }
    // The file is written some time after the snapshot, so it is polled.
    ASSERT_TRUE (waitFor ([this] (const SessionView&) { return savedSession().jobState == "succeeded"; }, 3000));
    EXPECT_EQ (savedSession().selectedId, v.selectedId);
    EXPECT_TRUE (savedSession().selectedMetadata.isObject());

    const auto before = snapshots.size();
    controller->selectSound (v.results[0].artifactId);
    pump (300);
    EXPECT_EQ (snapshots.size(), before) << "a sound whose audio is local needs nothing";
    controller->selectSound (juce::String::repeatedString ("0", 64));
    ASSERT_TRUE (
        waitFor ([] (const SessionView& s) { return s.notice == "That sound is not in the Library or LAB results."; }));

    const auto exported = folder.child ("exports").getChildFile ("kick.wav");
    controller->exportSound (v.selectedId, exported);
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.lastExport == exported && !s.exporting; }))
        << last().notice;
    EXPECT_EQ (last().status, "Exported WAV");
    // The first export created this file, so the same target is now refused instead of
    // overwritten.
    controller->exportSound ({}, exported);
    ASSERT_TRUE (waitFor ([] (const SessionView& s)
                          { return s.notice == "Choose a new export filename; existing files are preserved."; }));

    // A result as the source of a variation: checked, and its bytes kept privately.
    const auto sourceId = v.results[1].artifactId;
    controller->useSourceSound (sourceId);
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.source.artifactId == sourceId; })) << last().notice;
    EXPECT_TRUE (last().source.valid);
    EXPECT_EQ (last().source.sha256, sourceId);
    EXPECT_EQ (last().draftOptions.sourceArtifactId, sourceId);

    // Copying the draft brings the id of the chosen sound along; only the operation has to change.
    GenerationOptions variation = last().draftOptions;
    variation.operation = "variation";
    const auto firstJob = last().jobId;
    controller->generate ("A punchy electronic kick with a short deep tail", 0.5, 1, variation);
    // The first job already left the state at "succeeded", so without the changed id this wait
    // could end before the variation has started.
    ASSERT_TRUE (waitFor ([&] (const SessionView& s) { return s.jobId != firstJob && s.jobState == "succeeded"; }))
        << last().jobState << " " << last().notice;
    // The private copy is named after the hash of its content, here the artifact id. The job's
    // source points to this copy and not to the cached sound.
    const auto copy = stateDir().getChildFile ("sources").getChildFile (sourceId + ".wav");
    juce::String error;
    EXPECT_TRUE (verifyCachedWav (copy, sourceId, error)) << error;
    EXPECT_EQ (last().jobSource.path, copy);
    EXPECT_EQ (last().jobOptions.operation, "variation");

    // Switching the draft to inpaint with a sound fits the region to that sound.
    auto inpaint = last().draftOptions;
    inpaint.operation = "inpaint";
    inpaint.startSec = 0.0;
    inpaint.endSec = 9.0;
    const auto otherId = v.results[0].artifactId;
    // The copied draft still carries the id of the earlier sound; the id passed beside it decides
    // which sound becomes the source.
    controller->setDraftOptions (inpaint, otherId);
    ASSERT_TRUE (waitFor ([&] (const SessionView& s)
                          { return s.draftOptions.operation == "inpaint" && s.source.artifactId == otherId; }))
        << last().notice;
    // Taken from the snapshot, so the check holds whatever length the engine delivered. For 0.5
    // seconds the region would run from 0.125 to 0.375, not from 0 to 9 as sent.
    const auto length = last().source.durationSec;
    EXPECT_DOUBLE_EQ (last().draftOptions.startSec, 0.25 * length);
    EXPECT_DOUBLE_EQ (last().draftOptions.endSec, 0.75 * length);

    // The selected sound comes back from the session file and the cache without the engine.
    const auto selectedId = last().selectedId;
    stop();
    start();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.status == "Ready to connect"; }));
    EXPECT_EQ (last().selectedId, selectedId);
    EXPECT_EQ (last().selected.artifactId, selectedId);
    EXPECT_TRUE (last().selected.audioReady);
    // The session file keeps the metadata of the selected sound, not the whole list, so of the
    // earlier results only this one returns.
    ASSERT_EQ (last().results.size(), 1u);
    EXPECT_EQ (last().results[0].artifactId, selectedId);
    EXPECT_EQ (last().draftOptions.operation, "inpaint");
    EXPECT_TRUE (last().source.valid) << "the source's cached audio is checked again";
}

TEST_F (SessionWorker, PlayAndLabJobsFillTheirOwnLists)
{
    if (!engineBuilt())
        GTEST_SKIP() << "Build tk-launcher and tk-refengine into this build folder for the engine tests.";
    start();
    connectReady();

    LabGenerationRequest recipe;
    recipe.prompt = "A short snare";
    recipe.durationSec = 0.5;
    recipe.variants = 1;
    // Set so that its loss can be seen: the job runs, but the recipe comes back without genres.
    recipe.options.genres = "dropped for PLAY";
    controller->generateForPlay (recipe);
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "succeeded" && v.results.size() == 1; }))
        << last().notice;
    EXPECT_EQ (last().jobSurface, "play");
    EXPECT_EQ (last().playRecipe.prompt, "A short snare");
    EXPECT_TRUE (last().playRecipe.options.genres.isEmpty());
    EXPECT_TRUE (last().prompt.isEmpty()) << "the KILN prompt is left alone";
    // Remembered to show afterwards that the LAB job changed neither this list nor the selection.
    const auto playResult = last().results[0].artifactId;
    EXPECT_EQ (last().selectedId, playResult);

    const auto clip = folder.child ("clip.wav");
    tktest::writeWav (clip, 2, 22050);
    GenerationOptions fromClip;
    fromClip.operation = "variation";
    // LAB names its source by path alone, without a hash. The job still gets a copy in the sources
    // folder, so it does not depend on the clip staying where it is.
    fromClip.sourcePath = clip.getFullPathName();
    const auto playJob = last().jobId;
    controller->generateForLab ("A LAB variation", 0.5, 2, fromClip);
    // The state is still "succeeded" from the PLAY job, so the wait also needs a new job id and
    // the two LAB results.
    ASSERT_TRUE (waitFor ([&] (const SessionView& v)
                          { return v.jobId != playJob && v.jobState == "succeeded" && v.labResults.size() == 2; }))
        << last().notice;
    EXPECT_EQ (last().jobSurface, "lab");
    ASSERT_EQ (last().results.size(), 1u);
    EXPECT_EQ (last().results[0].artifactId, playResult);
    EXPECT_EQ (last().selectedId, playResult);
    EXPECT_EQ (last().jobSource.title, "LAB clip");
    EXPECT_EQ (last().jobSource.path.getParentDirectory(), stateDir().getChildFile ("sources"));
    EXPECT_TRUE (last().jobSource.path.existsAsFile());
    EXPECT_TRUE (last().draftOptions.sourcePath.isEmpty()) << "the KILN draft is left alone";
}

TEST_F (SessionWorker, ASecondGenerateIsDroppedWhileOneIsInFlight)
{
    if (!engineBuilt())
        GTEST_SKIP() << "Build tk-launcher and tk-refengine into this build folder for the engine tests.";
    // Slows each variant down, so that the first job is still running when the third command is
    // posted.
    env.emplace_front ("TK_REFENGINE_VARIANT_DELAY_MS", "400");
    start();
    connectReady();
    // An entry with just a route and a count lets requests through and counts them down, as the
    // jobs below still succeed. A pending count of 99 therefore means that exactly one submit
    // arrived.
    inject ("{\"route\":\"jobs.submit\",\"count\":100}");

    // The two commands follow each other without a wait, so the second meets a job that may not
    // have an id yet. The third is posted once the id is known, which covers the other half of the
    // job's life.
    controller->generate ("first", 0.5, 2, {});
    controller->generate ("dropped at once", 0.5, 2, {});
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobActive && v.jobId.isNotEmpty(); }));
    controller->generate ("dropped while running", 0.5, 2, {});
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "succeeded"; }));
    // Gives a command that was queued instead of dropped the time to run before the submits are
    // counted.
    pump (300);
    EXPECT_EQ (pendingCount ("jobs.submit"), 99);
    // The drop is silent: it leaves neither a notice nor its prompt in any snapshot.
    EXPECT_EQ (firstIndex ([] (const SessionView& v) { return v.notice == "A generation is already active."; }), -1);
    EXPECT_EQ (firstIndex ([] (const SessionView& v) { return v.prompt.startsWith ("dropped"); }), -1);

    const auto firstJob = last().jobId;
    const auto selected = last().selectedId;
    // With auto-select off, the new result is marked for review and the old selection stays.
    controller->setAutoSelectResult (false);
    controller->generate ("accepted again", 0.5, 1, {});
    ASSERT_TRUE (waitFor ([&] (const SessionView& v) { return v.jobId != firstJob && v.jobState == "succeeded"; }));
    EXPECT_EQ (pendingCount ("jobs.submit"), 98);
    EXPECT_TRUE (last().reviewPending);
    EXPECT_EQ (last().selectedId, selected) << "without auto-select the first result is not selected";

    inject ("{\"route\":\"jobs.cancel\",\"count\":10}");
    controller->cancelJob();
    pump (300);
    EXPECT_EQ (pendingCount ("jobs.cancel"), 10) << "no job, no cancel request";

    const auto secondJob = last().jobId;
    controller->generate ("cancelled", 0.5, 4, {});
    // The cancel is posted once the new job has its own id and is active, so there is something to
    // cancel and the request reaches the engine: the count goes from 10 to 9.
    ASSERT_TRUE (waitFor ([&] (const SessionView& v) { return v.jobId != secondJob && v.jobActive; }));
    controller->cancelJob();
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "cancelled"; })) << last().jobState;
    EXPECT_FALSE (last().jobActive);
    EXPECT_EQ (pendingCount ("jobs.cancel"), 9);
    ASSERT_TRUE (waitFor ([this] (const SessionView&) { return savedSession().jobState == "cancelled"; }, 3000));
}

TEST_F (SessionWorker, ClosingDuringAJobReleasesTheLeaseAndTheJobIsLostNextTime)
{
    if (!engineBuilt())
        GTEST_SKIP() << "Build tk-launcher and tk-refengine into this build folder for the engine tests.";
    // Long enough that the job cannot finish before stop() interrupts it.
    env.emplace_front ("TK_REFENGINE_VARIANT_DELAY_MS", "5000");
    start();
    connectReady();
    inject ("{\"route\":\"leases.release\",\"count\":10}");

    controller->generate ("interrupted", 0.5, 2, {});
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "queued" || v.jobState == "running"; }));
    const auto jobId = last().jobId;
    stop();

    EXPECT_EQ (pendingCount ("leases.release"), 9) << "one release of the lease";
    const auto saved = savedSession();
    EXPECT_EQ (saved.jobId, jobId);
    // The file keeps the state the job had when the worker closed. It becomes "lost" only when the
    // next start reads it.
    EXPECT_TRUE (saved.jobState == "queued" || saved.jobState == "running") << saved.jobState;

    // Counts three kinds of request at once, to show that the restart sends none of them for the
    // old job.
    inject ("{\"faults\":[{\"route\":\"jobs.submit\",\"count\":10},{\"route\":\"jobs.poll\",\"count\":10},"
            "{\"route\":\"jobs.cancel\",\"count\":10}]}");
    start();
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "lost"; }));
    EXPECT_EQ (last().status, "Previous job interrupted. Start a new generation explicitly; no automatic resubmit.");
    EXPECT_FALSE (last().jobActive);
    EXPECT_EQ (last().jobId, jobId);
    // Connecting is the moment at which a worker could pick the job up again. The pump below
    // leaves time for a poll, and the cancel must find no active job, so all three counts stay at
    // 10.
    connectReady();
    controller->cancelJob();
    pump (800);
    EXPECT_EQ (pendingCount ("jobs.submit"), 10);
    EXPECT_EQ (pendingCount ("jobs.poll"), 10);
    EXPECT_EQ (pendingCount ("jobs.cancel"), 10);
    EXPECT_EQ (last().jobState, "lost");
}

TEST_F (SessionWorker, AnEscapedEmojiNameTravelsFromTheEngineToTheSessionFileAndBack)
{
    if (!engineBuilt())
        GTEST_SKIP() << "Build tk-launcher and tk-refengine into this build folder for the engine tests.";
    // These four bytes are one character in UTF-8. The explicit pointer type is needed because
    // juce::String expects a plain char pointer to hold ASCII.
    const juce::String bell (juce::CharPointer_UTF8 ("\xf0\x9f\x94\x94"));
    start();
    connectReady();

    // The reference engine names the sound after the prompt's emoji and escapes it as a surrogate pair.
    const auto prompt = "A bright bell " + bell;
    controller->generate (prompt, 0.5, 1, {});
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "succeeded" && v.results.size() == 1; }))
        << last().notice;
    const auto name = last().selected.name;
    EXPECT_TRUE (name.contains (bell)) << name;
    ASSERT_TRUE (waitFor ([&] (const SessionView&)
                          { return savedSession().selectedMetadata["naming"]["suggestedName"].toString() == name; },
                          3000));

    // Searches the raw bytes, because a JSON parser would turn an escaped pair back into the same
    // character and hide how the name was stored.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (sessionFile().loadFileAsData (bytes));
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_NE (text.find ("\xf0\x9f\x94\x94"), std::string::npos);
    // In UTF-8 a surrogate starts with ED followed by A0 or more; the first half of the bell,
    // U+D83D, would be ED A0 BD. The casts matter where char is signed, since a negative value
    // would never equal 0xed. The bound i + 1 keeps the second read inside the text, and writing
    // it as a sum avoids the wrap of size() - 1 on an empty file.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        ASSERT_FALSE ((unsigned char) text[i] == 0xed && (unsigned char) text[i + 1] >= 0xa0)
            << "a surrogate in session.json at byte " << i;

    stop();
    start();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.status == "Ready to connect"; }));
    EXPECT_EQ (last().selected.name, name);
    EXPECT_EQ (last().prompt, prompt);
}

TEST_F (SessionWorker, APlayLoopRecipeSurvivesARestart)
{
    if (!engineBuilt())
        GTEST_SKIP() << "Build tk-launcher and tk-refengine into this build folder for the engine tests.";
    start();
    connectReady();

    // A loop's length comes from its tempo and beats; the length the command carries is not checked.
    LabGenerationRequest recipe;
    recipe.prompt = "A tight drum loop";
    recipe.durationSec = 150.0;
    recipe.variants = 1;
    recipe.options.loop = true;
    // Two beats at 120 per minute last one second, so the job can run although 150 would be out of
    // range as a length.
    recipe.options.bpm = 120.0;
    recipe.options.beats = 2;
    controller->generateForPlay (recipe);
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.jobState == "succeeded"; })) << last().notice;
    // The 150 is not taken into the recipe either: the earlier 4.0 stays.
    EXPECT_DOUBLE_EQ (last().playRecipe.durationSec, 4.0);
    // The finished state must be on disk before the restart, which would otherwise report an
    // interrupted job instead of "Ready to connect".
    ASSERT_TRUE (waitFor ([this] (const SessionView&) { return savedSession().jobState == "succeeded"; }, 3000));

    stop();
    start();
    ASSERT_TRUE (waitFor ([] (const SessionView& s) { return s.status == "Ready to connect"; }));
    EXPECT_EQ (last().playRecipe.prompt, "A tight drum loop");
    EXPECT_TRUE (last().playRecipe.options.loop);
    EXPECT_DOUBLE_EQ (last().playRecipe.options.bpm, 120.0);
    EXPECT_EQ (last().playRecipe.options.beats, 2);
}
