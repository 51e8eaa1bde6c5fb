/*
 * Runs the recovery journal's write, list and delete calls against real files in a temporary LAB
 * folder. A journal is one JSON file per project id in the recovery folder, holding the path of
 * the package folder and the whole project document. Listing compares the journal's file time with
 * project.json in that folder, deletes a journal that a save of the same project has overtaken,
 * and sweeps abandoned temporaries. Because file times decide the outcome, the tests write first
 * and set times afterwards. A write fault stays installed until it is cleared, so each test that
 * sets one also resets it.
 */
#include "lab/model/RecoveryJournal.h"
#include "ProjectFixture.h"
#include "base/AtomicFile.h"
#include "base/JsonWriter.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectStore.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace tonekiln::lab;
using tonekiln::FileWriteStep;

namespace
{
// The result of the load is ignored, so a missing file gives an empty block, and a comparison with
// earlier bytes then fails as an ordinary expectation.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** A LAB root with one saved project folder. */
struct Lab
{
    // Members are initialised in declaration order: root is built from dir and folder from root,
    // so these three must stay in this sequence.
    tktest::TempFolder dir;
    juce::File root = dir.child ("LAB");
    juce::File folder = root.getChildFile ("Song.tkiln");
    Project project = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (2, 0, 44100)})});

    Lab()
    {
        // This also creates LAB, the parent folder. There is no project.json yet; a test that
        // needs a saved project must call save() itself.
        folder.createDirectory();
        tktest::writeText (folder.getChildFile (project.assets[0].path), "media");
    }

    juce::File recovery() const { return root.getChildFile ("recovery"); }
    // The file name comes from the project id alone, so two projects that share a package folder
    // still have separate journals.
    juce::File journalOf (const Project& p) const { return recovery().getChildFile (p.projectId + ".json"); }

    void write (const Project& p, const juce::File& packageFolder)
    {
        juce::String error;
        // A failed ASSERT returns from this helper, not from the calling test, which then runs on
        // without its journal.
        ASSERT_TRUE (writeRecoveryJournal (root, p, packageFolder, error)) << error;
    }

    void save()
    {
        juce::String error;
        ASSERT_TRUE (saveProjectFolder (folder, project, error)) << error;
    }

    /** A journal written by hand, for contents the writer never makes. */
    juce::File handWritten (const juce::String& id, const juce::var& package, const juce::var& projectDocument,
                            const juce::String& schema = recoverySchemaId)
    {
        // The var below takes shared ownership of the object, so the raw pointer stays usable
        // while journal lives and must not be deleted.
        auto* object = new juce::DynamicObject();
        juce::var journal (object);
        object->setProperty ("schema", schema);
        object->setProperty ("writtenAt", "2026-01-01T00:00:00.000Z");
        object->setProperty ("package", package);
        object->setProperty ("project", projectDocument);
        // The id just names the file and need not match the project id inside projectDocument.
        const auto file = recovery().getChildFile (id + ".json");
        tktest::writeText (file, tonekiln::toJsonOneLine (journal));
        return file;
    }
};

void setModified (const juce::File& file, std::filesystem::file_time_type at)
{
    // Takes a time on the file clock, so a test can place two files milliseconds apart; age()
    // below works in whole seconds.
    std::filesystem::last_write_time (file.getFullPathName().toStdString(), at);
}

void age (const juce::File& file, int seconds)
{
    // Counts back from now, so a larger number means an older file, and a project.json saved a
    // moment ago is newer than an aged journal.
    file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (seconds));
}
} // namespace

TEST (RecoveryJournal, WrittenJournalIsListed)
{
    Lab lab;
    lab.project.title = "Unsaved edit";
    lab.write (lab.project, lab.folder);

    const auto journal = lab.journalOf (lab.project);
    const auto text = bytesOf (journal).toString();
    EXPECT_FALSE (text.contains ("\n"));
    EXPECT_TRUE (text.startsWith ("{\"schema\":\"tonekiln.lab_recovery.v1\",\"writtenAt\":\"")) << text;
    // JSON::toString adds the quotes and escapes the path, which matters where paths contain
    // backslashes.
    EXPECT_TRUE (
        text.contains (",\"package\":" + juce::JSON::toString (lab.folder.getFullPathName()) + ",\"project\":{"));
    EXPECT_EQ (lab.recovery().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left";

    const auto entries = listRecoveryJournals (lab.root);
    // Nothing was saved in this test, so the folder has no project.json that could supersede the
    // journal.
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].journalFile, journal);
    EXPECT_EQ (entries[0].packageFolder, lab.folder);
    EXPECT_TRUE (entries[0].project == lab.project);
    // The reported time is the file's modification time, not the writtenAt text stored inside the
    // journal.
    EXPECT_EQ (entries[0].journalTime, journal.getLastModificationTime());

    // Rewriting replaces the one journal of the project.
    lab.project.title = "Later edit";
    lab.write (lab.project, lab.folder);
    const auto again = listRecoveryJournals (lab.root);
    ASSERT_EQ (again.size(), 1u);
    EXPECT_EQ (again[0].project.title, "Later edit");
}

TEST (RecoveryJournal, AJournalWrittenInTheSecondOfItsSaveIsStillNewer)
{
    // The files' times are set on the file system's own clock, milliseconds apart in one second.
    using std::chrono::milliseconds;
    // Rounding down to a whole second keeps both offsets inside the same second. A comparison in
    // whole seconds would see 100 ms and 130 ms as equal, and since equal times count as
    // superseded, it would delete the journal in the first case and lose the unsaved edit.
    const auto second = std::chrono::floor<std::chrono::seconds> (std::filesystem::file_time_type::clock::now());
    const struct
    {
        milliseconds saved, journal;
        bool listed;
        const char* what;
    } cases[] = {
        {milliseconds (100), milliseconds (130), true, "a journal written right after the save"},
        {milliseconds (130), milliseconds (100), false, "a save right after the journal"},
    };
    for (const auto& c : cases)
    {
        Lab lab;
        lab.save();
        lab.write (lab.project, lab.folder);
        // Both files must exist before their times are set, because writing either one again would
        // give it a fresh time.
        setModified (lab.folder.getChildFile ("project.json"), second + c.saved);
        setModified (lab.journalOf (lab.project), second + c.journal);
        const auto entries = listRecoveryJournals (lab.root);
        ASSERT_EQ (entries.size(), c.listed ? 1u : 0u) << c.what;
        EXPECT_EQ (lab.journalOf (lab.project).exists(), c.listed) << c.what;
    }
}

TEST (RecoveryJournal, ListingDeletesOnlyJournalsSupersededByTheirOwnSave)
{
    Lab lab;
    lab.save();
    lab.write (lab.project, lab.folder);
    const auto journal = lab.journalOf (lab.project);

    // The journal is now about ten seconds older than project.json, and both carry the same
    // project id, so listing removes the file as well as leaving it out.
    age (journal, 10);
    EXPECT_TRUE (listRecoveryJournals (lab.root).empty());
    EXPECT_FALSE (journal.exists()) << "older than its saved project";

    lab.write (lab.project, lab.folder);
    // Copies the save's time exactly, to pin the boundary: a tie goes to the saved project.
    journal.setLastModificationTime (lab.folder.getChildFile ("project.json").getLastModificationTime());
    EXPECT_TRUE (listRecoveryJournals (lab.root).empty());
    EXPECT_FALSE (journal.exists()) << "as old as its saved project";

    // A newer "project.json" of another project in that folder does not make this journal stale.
    auto other = lab.project;
    other.projectId = tktest::fixedId (0x777);
    lab.write (other, lab.folder);
    // Old enough to be deleted if time alone decided, but project.json still carries the id of
    // lab.project, so this journal stays. It is the single entry because the other journal was
    // removed above.
    age (lab.journalOf (other), 10);
    const auto entries = listRecoveryJournals (lab.root);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].project.projectId, other.projectId);
    EXPECT_TRUE (lab.journalOf (other).exists());

    // Nor does a damaged one.
    tktest::writeText (lab.folder.getChildFile ("project.json"), "{ damaged");
    lab.write (lab.project, lab.folder);
    age (lab.journalOf (lab.project), 10);
    // Counts the journal of the other project and the fresh one. With project.json unreadable, no
    // id can be matched, so age is no ground for deleting either.
    EXPECT_EQ (listRecoveryJournals (lab.root).size(), 2u);
    EXPECT_TRUE (lab.journalOf (lab.project).exists());
}

TEST (RecoveryJournal, UnusableJournalsAreSkippedAndKept)
{
    Lab lab;
    const auto document = projectToJson (lab.project);
    // Going through text makes a separate copy. A var shares its object, so setting schemaVersion
    // on document directly would change the other entries below too.
    auto newer = juce::JSON::parse (juce::JSON::toString (document));
    newer.getDynamicObject()->setProperty ("schemaVersion", 2);
    const auto gone = lab.dir.child ("Deleted.tkiln");

    // Each entry spoils one thing in an otherwise usable journal: a null package, a folder that
    // was never created, a relative path, a later project schema, another journal schema, and a
    // number where a path belongs.
    const juce::File kept[] = {
        lab.handWritten (tktest::fixedId (1), juce::var(), document),
        lab.handWritten (tktest::fixedId (2), gone.getFullPathName(), document),
        lab.handWritten (tktest::fixedId (3), "relative/Song.tkiln", document),
        lab.handWritten (tktest::fixedId (4), lab.folder.getFullPathName(), newer),
        lab.handWritten (tktest::fixedId (5), lab.folder.getFullPathName(), document, "tonekiln.lab_recovery.v2"),
        lab.handWritten (tktest::fixedId (6), 42, document),
    };
    tktest::writeText (lab.recovery().getChildFile (tktest::fixedId (7) + ".json"), "{ not json");

    EXPECT_TRUE (listRecoveryJournals (lab.root).empty());
    for (const auto& file : kept)
        EXPECT_TRUE (file.existsAsFile()) << file.getFileName();
    EXPECT_TRUE (listRecoveryJournals (juce::File()).empty());
}

TEST (RecoveryJournal, NullPackageIsWrittenButNotListed)
{
    Lab lab;
    lab.write (lab.project, juce::File());
    // The comma in the search text shows that an empty File is stored as a bare null and not as an
    // empty string.
    EXPECT_TRUE (bytesOf (lab.journalOf (lab.project)).toString().contains ("\"package\":null,"));
    EXPECT_TRUE (listRecoveryJournals (lab.root).empty());
    EXPECT_TRUE (lab.journalOf (lab.project).exists());
}

TEST (RecoveryJournal, NewestFirst)
{
    Lab lab;
    auto second = lab.project;
    second.projectId = tktest::fixedId (0x222);
    lab.write (lab.project, lab.folder);
    lab.write (second, lab.folder);
    // The times are set against the order of writing: the journal written last becomes the oldest,
    // so the result must come from the file times.
    age (lab.journalOf (second), 20);
    age (lab.journalOf (lab.project), 10);

    const auto entries = listRecoveryJournals (lab.root);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].project.projectId, lab.project.projectId);
    EXPECT_EQ (entries[1].project.projectId, second.projectId);
}

TEST (RecoveryJournal, TemporariesAreNeverListedAndAreCleanedUp)
{
    Lab lab;
    const auto legacy = lab.recovery().getChildFile (lab.project.projectId + ".json.part");
    const auto unique = lab.recovery().getChildFile (lab.project.projectId + ".json.0123456789ab.part");
    tktest::writeText (legacy, "partial");
    tktest::writeText (unique, "partial");
    // Another running copy of the program writing the same journal holds its temporary locked.
    const tonekiln::TempSibling held (lab.journalOf (lab.project), ".part");
    // The locked temporary stays held until the end of the test, so each sweep below meets
    // abandoned files and one in use side by side.
    EXPECT_TRUE (listRecoveryJournals (lab.root).empty());
    EXPECT_FALSE (legacy.exists()) << "abandoned temporaries are swept";
    EXPECT_FALSE (unique.exists());
    EXPECT_TRUE (held.file().existsAsFile());

    tktest::writeText (unique, "partial");
    // Writing sweeps too: the leftover planted just before is gone without a listing in between.
    lab.write (lab.project, lab.folder);
    EXPECT_FALSE (unique.exists());
    EXPECT_TRUE (held.file().existsAsFile()) << "a temporary being written is left alone";

    const auto otherJournal = lab.recovery().getChildFile (tktest::fixedId (9) + ".json");
    tktest::writeText (otherJournal, "{}");
    tktest::writeText (unique, "partial");
    // Deleting takes the project's journal and its abandoned temporaries together, and leaves the
    // journal of project 9 alone.
    deleteRecoveryJournal (lab.root, lab.project.projectId);
    EXPECT_FALSE (lab.journalOf (lab.project).exists());
    EXPECT_FALSE (unique.exists());
    EXPECT_TRUE (held.file().existsAsFile());
    EXPECT_TRUE (otherJournal.exists());

    // An empty root, an empty id and an id that contains a path must all leave the other project's
    // journal in place.
    deleteRecoveryJournal (juce::File(), tktest::fixedId (9));
    deleteRecoveryJournal (lab.root, "");
    deleteRecoveryJournal (lab.root, "../LAB/recovery/" + tktest::fixedId (9));
    EXPECT_TRUE (otherJournal.exists());
}

TEST (RecoveryJournal, WriteFailures)
{
    Lab lab;
    juce::String error;

    auto noId = lab.project;
    noId.projectId = {};
    EXPECT_FALSE (writeRecoveryJournal (lab.root, noId, lab.folder, error));
    EXPECT_EQ (error, "No LAB folder for the recovery journal.");
    EXPECT_FALSE (writeRecoveryJournal (juce::File(), lab.project, lab.folder, error));
    EXPECT_EQ (error, "No LAB folder for the recovery journal.");
    // The id and the root are checked before the recovery folder is created, so a refused call
    // leaves no empty folder behind.
    EXPECT_FALSE (lab.recovery().exists()) << "nothing touched";

    // A plain file with the folder's name makes creating the folder fail. It is deleted afterwards
    // so that the next write can succeed.
    tktest::writeText (lab.recovery(), "a file in the way");
    EXPECT_FALSE (writeRecoveryJournal (lab.root, lab.project, lab.folder, error));
    EXPECT_EQ (error, "The recovery folder could not be created.");
    lab.recovery().deleteFile();

    lab.write (lab.project, lab.folder);
    // The edited copy keeps the project id and so targets this same file; its different title
    // would show up in the bytes if a failed write reached it.
    const auto previous = bytesOf (lab.journalOf (lab.project));
    auto edited = lab.project;
    edited.title = "Edited";

    struct Case
    {
        FileWriteStep step;
        const char* message;
    };
    // The first three steps share a message because the temporary is not complete yet; a failed
    // rename has its own, since by then the contents are written.
    const Case cases[] = {
        {FileWriteStep::createTemporary, "The recovery journal could not be written."},
        {FileWriteStep::write, "The recovery journal could not be written."},
        {FileWriteStep::flush, "The recovery journal could not be written."},
        {FileWriteStep::rename, "The recovery journal could not be finalised."},
    };

    for (const auto& c : cases)
    {
        tonekiln::setFileWriteFault ([step = c.step] (FileWriteStep s) { return s == step; });
        const bool ok = writeRecoveryJournal (lab.root, edited, lab.folder, error);
        // Cleared straight after the call, so the fault cannot reach later writes, such as those
        // of the next test.
        tonekiln::setFileWriteFault (nullptr);

        EXPECT_FALSE (ok);
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (bytesOf (lab.journalOf (lab.project)), previous) << "the previous journal stays";
        EXPECT_EQ (lab.recovery().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left";
    }
}

TEST (RecoveryJournal, AJournalTheDiskDidNotConfirmIsWrittenWithAWarning)
{
    Lab lab;
    juce::String error, warning = "earlier";
    // Syncing the folder fails after the journal is already in place, so the call still returns
    // true and reports the doubt through warning instead of error.
    tonekiln::setFileWriteFault ([] (FileWriteStep s) { return s == FileWriteStep::syncFolder; });
    const bool ok = writeRecoveryJournal (lab.root, lab.project, lab.folder, error, &warning);
    tonekiln::setFileWriteFault (nullptr);

    ASSERT_TRUE (ok) << error;
    EXPECT_EQ (warning, "The recovery journal was written, but the system could not confirm it is on disk; a power "
                        "loss could still lose it.");
    EXPECT_EQ (listRecoveryJournals (lab.root).size(), 1u);
    // With the fault gone, a clean write must empty the warning left by the call before, or a
    // caller that reuses the string would show it again.
    ASSERT_TRUE (writeRecoveryJournal (lab.root, lab.project, lab.folder, error, &warning)) << error;
    EXPECT_TRUE (warning.isEmpty());
}
