// Restoring the session at start, the starter recipe, the KILN drafts and local sources, without an
// engine.

#include "WorkerFixture.h"
#include "session/GenerationSources.h"
#include "session/SessionFile.h"

using namespace tonekiln;

namespace
{
// Adds the steps that the restore tests repeat: put a session file in place, start on it, and send
// a draft and wait for the answer.
class SessionRestore : public tktest::WorkerFixture
{
protected:
    // The first snapshot with a status text counts as the end of the restore. An ASSERT inside a
    // helper leaves only the helper, so after a failed wait the calling test still runs on.
    void startRestored (bool seed = false)
    {
        start (seed);
        ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.status.isNotEmpty(); }));
    }

    // Writes straight to the state folder, past the worker, so it belongs before startRestored(),
    // which reads the file.
    void save (const SessionRecord& record)
    {
        juce::String error;
        ASSERT_TRUE (writeSessionFile (stateDir(), record, error)) << error;
    }

    // Builds on the draft of the last snapshot, so the source and the other settings travel along
    // and only the operation and the region differ.
    GenerationOptions draftFor (const char* operation, double start, double end) const
    {
        auto options = last().draftOptions;
        options.operation = operation;
        options.startSec = start;
        options.endSec = end;
        return options;
    }

    void setDraftAndWait (const GenerationOptions& options)
    {
        // Taken before the command is posted. The operation alone proves nothing when it is sent
        // twice in a row, as "continue" is below, so a newer snapshot is asked for as well.
        const auto before = snapshots.size();
        controller->setDraftOptions (options, {});
        ASSERT_TRUE (waitFor ([&] (const SessionView& v)
                              { return snapshots.size() > before && v.draftOptions.operation == options.operation; }));
    }
};
} // namespace

TEST_F (SessionRestore, TheLastJobIsReportedNeverResumed)
{
    // The saved state decides the outcome. A job with an id that was still going becomes lost, a
    // submission without an id stays open because nobody knows whether it arrived, and a finished
    // job is left as it was.
    const struct
    {
        const char* jobId;
        const char* jobState;
        const char* wantState;
        const char* wantStatus;
        bool unknown;
    } cases[] = {
        {"abc", "running", "lost",
         "Previous job interrupted. Start a new generation explicitly; no automatic resubmit.", false},
        {"abc", "cancelling", "lost",
         "Previous job interrupted. Start a new generation explicitly; no automatic resubmit.", false},
        {"", "submitting", "submitting", "Previous submission outcome unknown. No automatic resubmit.", true},
        {"abc", "succeeded", "succeeded", "Ready to connect", false},
    };
    for (const auto& c : cases)
    {
        SessionRecord record;
        record.jobId = c.jobId;
        record.jobState = c.jobState;
        save (record);
        startRestored();
        EXPECT_EQ (last().jobState, c.wantState) << c.jobState;
        EXPECT_EQ (last().status, c.wantStatus) << c.jobState;
        EXPECT_EQ (last().submissionUnknown, c.unknown) << c.jobState;
        EXPECT_FALSE (last().jobActive);
        // Ends the worker, so that the next record is written while none is running and is read by
        // a new one.
        stop();
    }
}

TEST_F (SessionRestore, AFirstStartIsSeededOnce)
{
    startRestored (true);
    EXPECT_TRUE (last().starterSeeded);
    EXPECT_EQ (last().playRecipe.prompt, "A punchy electronic kick with a short deep tail");
    EXPECT_EQ (last().playRecipe.variants, 1);
    EXPECT_DOUBLE_EQ (last().playRecipe.durationSec, 4.0);
    EXPECT_EQ (last().playRecipe.options.operation, "text");
    // Must come straight after the start: the wait below lets the delayed write happen.
    EXPECT_FALSE (sessionFile().exists()) << "written half a second later, not at once";
    ASSERT_TRUE (waitFor ([this] (const SessionView&) { return sessionFile().existsAsFile(); }, 3000));
    stop();

    // The flag is set again, but a session file now exists, and that prevents a second seed. The
    // prompt is the one read back from the file.
    startRestored (true);
    EXPECT_FALSE (last().starterSeeded);
    EXPECT_EQ (last().playRecipe.prompt, "A punchy electronic kick with a short deep tail");
    stop();

    // The opposite case: no file, but no flag either. Neither condition seeds on its own.
    sessionFile().deleteFile();
    startRestored (false);
    EXPECT_FALSE (last().starterSeeded) << "only with the fresh-start flag";
}

TEST_F (SessionRestore, ACorruptFileGivesDefaultsAndNoSeed)
{
    // Valid JSON, yet refused as a session. A refused file does not count as a first start, so the
    // seed flag has no effect, and the file stays in the folder under a session.corrupt name.
    tktest::writeText (sessionFile(), "{\"schemaVersion\":2}");
    startRestored (true);
    EXPECT_FALSE (last().starterSeeded);
    EXPECT_EQ (last().notice, "Corrupt session preserved; safe defaults restored.");
    EXPECT_TRUE (last().playRecipe.prompt.isEmpty());
    EXPECT_EQ (stateDir().findChildFiles (juce::File::findFiles, false, "session.corrupt-*.json").size(), 1);
}

TEST_F (SessionRestore, SavedSettingsOutOfRangeAreLimitedWithANotice)
{
    stateDir().createDirectory();
    // The end of 10000000.36 comes back as 120, the nearest allowed value, while the operation
    // beside it is kept. One bad number does not cost the whole session.
    tktest::writeText (sessionFile(), R"({"schemaVersion": 1, "prompt": "p", "durationSec": 3, "variants": 2,
        "selectedId": "", "jobId": "", "jobState": "",
        "options": {"operation": "continue", "startSec": 1.36, "endSec": 10000000.36}})");
    startRestored();
    EXPECT_EQ (last().draftOptions.operation, "continue");
    EXPECT_EQ (last().draftOptions.endSec, 120.0);
    EXPECT_EQ (last().notice, "Some saved settings were out of range and were reset to the nearest allowed values.");
    // The limited values are on disk by the time this returns; the second start depends on it.
    stop();

    // Written back limited, so the next start finds nothing to say.
    startRestored();
    EXPECT_EQ (last().draftOptions.endSec, 120.0);
    EXPECT_TRUE (last().notice.isEmpty()) << last().notice;
}

TEST_F (SessionRestore, SavedSourcesAreCheckedAgain)
{
    const auto wav = folder.child ("src.wav");
    // The last argument counts frames at 44.1 kHz, so this file lasts two seconds.
    tktest::writeWav (wav, 1, 44100 * 2);
    GenerationSource source;
    juce::String error;
    // Records the file as it is now, which gives the restore something to compare with later.
    ASSERT_TRUE (inspectSourceWav (wav, source, error));

    SessionRecord record;
    record.source = source;
    record.options.operation = "variation";
    save (record);
    startRestored();
    EXPECT_TRUE (last().source.valid);
    EXPECT_EQ (last().source.peaks.size(), 256u);
    EXPECT_EQ (last().draftOptions.sourcePath, wav.getFullPathName());
    EXPECT_TRUE (last().notice.isEmpty());
    stop();

    // The same path with half the length. The file still exists and is a proper WAV, so only the
    // comparison with the saved record can refuse it. The view keeps the path but marks the source
    // as not valid.
    tktest::writeWav (wav, 1, 44100);
    startRestored();
    EXPECT_FALSE (last().source.valid);
    EXPECT_EQ (last().source.path, wav);
    EXPECT_EQ (last().notice, "Saved source is unavailable or changed. Choose it again before generating.");
}

TEST_F (SessionRestore, DraftSwitchesKeepOneDraftPerOperationAndFitTheRegion)
{
    const auto eight = folder.child ("eight.wav");
    const auto three = folder.child ("three.wav");
    tktest::writeWav (eight, 1, 44100 * 8);
    tktest::writeWav (three, 2, 44100 * 3);
    startRestored();

    controller->useSourceFile (eight);
    ASSERT_TRUE (waitFor ([&] (const SessionView& v) { return v.source.path == eight; })) << last().notice;
    EXPECT_TRUE (last().source.valid);

    // The operation switches, so the region sent is replaced by the middle half of the eight
    // second source: 0.25 * 8 = 2 and 0.75 * 8 = 6.
    setDraftAndWait (draftFor ("inpaint", 1.0, 9.0));
    EXPECT_DOUBLE_EQ (last().draftOptions.startSec, 2.0);
    EXPECT_DOUBLE_EQ (last().draftOptions.endSec, 6.0);
    EXPECT_EQ (last().draftOptions.sourcePath, eight.getFullPathName());

    // The operation stays the same here and the new file alone refits the region: 0.25 * 3 = 0.75
    // and 0.75 * 3 = 2.25.
    controller->useSourceFile (three);
    ASSERT_TRUE (waitFor ([&] (const SessionView& v) { return v.source.path == three; }));
    EXPECT_DOUBLE_EQ (last().draftOptions.startSec, 0.75) << "a new source fits the inpaint region";
    EXPECT_DOUBLE_EQ (last().draftOptions.endSec, 2.25);

    // Text was left while eight.wav was the source, and that source returns although three.wav is
    // the current one. The amount sent, 0.9, gives way to 0.5, but the genres sent are taken: a
    // switch mixes the stored draft with the new options.
    auto back = draftFor ("text", 0.0, 4.0);
    back.amount = 0.9;
    back.genres = "techno";
    setDraftAndWait (back);
    EXPECT_EQ (last().source.path, eight) << "the text draft's own source comes back";
    EXPECT_DOUBLE_EQ (last().draftOptions.amount, 0.5);
    EXPECT_EQ (last().draftOptions.genres, "techno");

    // The inpaint draft kept three.wav, so the region is fitted to three seconds again and the 0
    // to 4 sent is not used.
    setDraftAndWait (draftFor ("inpaint", 0.0, 4.0));
    EXPECT_EQ (last().source.path, three);
    EXPECT_DOUBLE_EQ (last().draftOptions.startSec, 0.75);
    EXPECT_DOUBLE_EQ (last().draftOptions.endSec, 2.25);

    // A switch to "continue" puts the region behind the source: it starts at the end of the three
    // seconds and runs for four, not for the two that were sent.
    setDraftAndWait (draftFor ("continue", 0.0, 2.0));
    EXPECT_DOUBLE_EQ (last().draftOptions.startSec, 3.0);
    EXPECT_DOUBLE_EQ (last().draftOptions.endSec, 7.0);

    setDraftAndWait (draftFor ("continue", 0.0, 2.0));
    EXPECT_DOUBLE_EQ (last().draftOptions.startSec, 0.0) << "no fitting without a switch";

    auto bad = draftFor ("remix", 0.0, 1.0);
    // setDraftAndWait() would wait in vain for an operation that is refused, so the test waits for
    // the notice and then checks that the old draft is still there.
    controller->setDraftOptions (bad, {});
    ASSERT_TRUE (
        waitFor ([] (const SessionView& v) { return v.notice == "Choose a supported generation operation."; }));
    EXPECT_EQ (last().draftOptions.operation, "continue");

    // The draft holds its own path and hash of the source, and these must go together with the
    // view's source.
    controller->clearSource();
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.source.path == juce::File(); }));
    EXPECT_TRUE (last().draftOptions.sourcePath.isEmpty());
    EXPECT_TRUE (last().draftOptions.sourceSha256.isEmpty());
}

TEST_F (SessionRestore, ASourceChangedOnDiskIsCaughtBeforeSubmitting)
{
    const auto wav = folder.child ("mine.wav");
    tktest::writeWav (wav, 1, 44100);
    startRestored();
    controller->useSourceFile (wav);
    ASSERT_TRUE (waitFor ([&] (const SessionView& v) { return v.source.valid; })) << last().notice;

    auto options = last().draftOptions;
    options.operation = "variation";
    // There is no engine, so this attempt ends with the engine notice. It gets that far only after
    // the source was checked and copied, which the test uses to show the order of the two steps.
    controller->generate ("p", 1.0, 1, options);
    ASSERT_TRUE (
        waitFor ([] (const SessionView& v) { return v.notice == "Connect and wait for the engine to become ready."; }))
        << last().notice;
    const auto copy = stateDir().getChildFile ("sources").getChildFile (last().source.sha256 + ".wav");
    ASSERT_TRUE (copy.existsAsFile()) << "the private copy is prepared before the engine is needed";

    // The options are the same as before but the file is now half a second long. The source notice
    // appears instead of the engine notice, because the source is checked first.
    tktest::writeWav (wav, 1, 22050);
    controller->generate ("p", 1.0, 1, options);
    ASSERT_TRUE (
        waitFor ([] (const SessionView& v)
                 { return v.notice == "The selected source changed or became unavailable. Choose it again."; }))
        << last().notice;
    EXPECT_FALSE (last().source.valid);

    controller->useSourceFile (folder.child ("none.wav"));
    ASSERT_TRUE (
        waitFor ([] (const SessionView& v) { return v.notice == "Choose an available WAV source up to 256 MiB."; }));
    EXPECT_EQ (last().source.path, wav) << "a refused file leaves the source alone";
}

TEST_F (SessionRestore, ASourceSoundNeedsTheEngine)
{
    startRestored();
    controller->setPrompt ("x", 4.0, 4);
    // Repeating two characters 32 times gives 64, the length of a SHA-256 in hex and so of an
    // artifact id.
    controller->useSourceSound (juce::String::repeatedString ("ab", 32));
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.notice == "Connect to retrieve this sound."; }));
    EXPECT_TRUE (last().source.artifactId.isEmpty());

    auto options = last().draftOptions;
    options.operation = "variation";
    // A sound that cannot be fetched does not refuse the draft: the operation changes to
    // "variation" all the same, and only the source and its id stay empty.
    controller->setDraftOptions (options, juce::String::repeatedString ("ab", 32));
    ASSERT_TRUE (waitFor ([] (const SessionView& v) { return v.draftOptions.operation == "variation"; }));
    EXPECT_TRUE (last().source.artifactId.isEmpty()) << "a failed sound leaves an empty source";
    EXPECT_TRUE (last().draftOptions.sourceArtifactId.isEmpty());
}
