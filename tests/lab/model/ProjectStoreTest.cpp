/*
 * Runs saveProjectFolder and loadProjectFolder on real temporary folders and compares messages,
 * bytes and file counts. ProjectFolder supplies a folder that can be saved at once; tests then
 * damage files or inject failures through the write-fault and read-back hooks. Those hooks stay
 * set until cleared, so a test that uses them must reset them before it ends. The common promise
 * is that a refused or failed save leaves project.json, and a failed load leaves both the file and
 * the caller's project, as they were.
 */
#include "lab/model/ProjectStore.h"
#include "ProjectFixture.h"
#include "base/AtomicFile.h"
#include "lab/model/ProjectFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tonekiln::FileWriteStep;

namespace
{
// Starts with a space because it is matched against the end of a longer load message.
const juce::String keptSuffix (" The file was kept unchanged; earlier versions are in checkpoints/.");

// A missing file and an empty one both give an empty string, since the load result is not checked.
// The early return avoids building a string from an empty block's data pointer.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** A project folder with its one media file on disk and a valid project that uses it. */
struct ProjectFolder
{
    // Declaration order matters: folder is initialised from dir, so dir has to come first.
    tktest::TempFolder dir;
    juce::File folder = dir.child ("Song.tkiln");
    Project project = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (2, 0, 44100)})});

    ProjectFolder()
    {
        folder.createDirectory();
        // A hundred zero bytes are no audio, yet saves succeed with them: a save needs the media
        // file to exist and not be empty, not to decode.
        const char media[100] = {};
        tktest::writeBytes (folder.getChildFile (project.assets[0].path), media, sizeof (media));
    }

    juce::File document() const { return folder.getChildFile ("project.json"); }
    juce::File checkpoints() const { return folder.getChildFile ("checkpoints"); }
    int checkpointCount() const { return checkpoints().getNumberOfChildFiles (juce::File::findFiles); }
    // Looks in the project folder itself, not in subfolders. A count of 0 after a save means that
    // no temporary was left behind.
    int temporaryCount() const { return folder.getNumberOfChildFiles (juce::File::findFiles, "project.json*.tmp"); }
    juce::Array<juce::File> setAside() const
    {
        return folder.findChildFiles (juce::File::findFiles, false, "project.json.unreadable-*.json");
    }

    // Also changes the project, since a successful save gives it a new updatedAt. The assertion
    // returns from this helper alone, so a test goes on after a failed save.
    void save()
    {
        juce::String error;
        ASSERT_TRUE (saveProjectFolder (folder, project, error)) << error;
    }
};

// Clears both hooks when the scope ends, including when a failed ASSERT returns early; otherwise
// the fault would reach later tests.
struct SeamReset
{
    ~SeamReset()
    {
        tonekiln::setFileWriteFault (nullptr);
        setSaveReadBackHook (nullptr);
    }
};
} // namespace

TEST (ProjectStore, SavesLoadAndKeepCheckpoints)
{
    ProjectFolder p;
    const auto createdAt = p.project.createdAt;

    p.save();
    // The fixture sets both stamps to one fixed time, so any save must move updatedAt away from
    // createdAt.
    EXPECT_NE (p.project.updatedAt, createdAt);
    EXPECT_EQ (p.project.createdAt, createdAt);
    EXPECT_EQ (p.checkpointCount(), 0) << "the first save has nothing to keep";
    EXPECT_EQ (p.temporaryCount(), 0);

    const auto first = bytesOf (p.document());
    const auto text = juce::String::fromUTF8 (first.data(), (int) first.size());
    EXPECT_TRUE (text.contains ("\n") && !text.contains ("\r"));
    EXPECT_NE ((unsigned char) text[0], 0xef) << "no byte-order mark";
    // The stamp in the file has to equal the one in memory, or the loaded project would differ
    // from the saved one in the comparison below.
    EXPECT_TRUE (text.contains ("\"updatedAt\": \"" + p.project.updatedAt + "\""));

    Project loaded;
    juce::String error;
    ASSERT_TRUE (loadProjectFolder (p.folder, loaded, error)) << error;
    EXPECT_TRUE (loaded == p.project);

    p.project.title = "Second take";
    p.save();
    ASSERT_EQ (p.checkpointCount(), 1);
    const auto checkpoint = p.checkpoints().findChildFiles (juce::File::findFiles, false)[0];
    // The pattern is split into two literals because two question marks followed by a hyphen form
    // a trigraph, which some compiler modes replace. It stands for eight date digits and six time
    // digits.
    EXPECT_TRUE (checkpoint.getFileName().matchesWildcard ("project-????????"
                                                           "-??????.json",
                                                           false))
        << checkpoint.getFileName();
    // The checkpoint holds the replaced version byte for byte, not the one just written.
    EXPECT_EQ (bytesOf (checkpoint), first);

    p.save(); // within the same second: the stamp takes a number
    // Saving without an edit still keeps a checkpoint, under a name that does not overwrite the
    // first.
    EXPECT_EQ (p.checkpointCount(), 2);
    ASSERT_TRUE (loadProjectFolder (p.folder, loaded, error)) << error;
    EXPECT_EQ (loaded.title, "Second take");
}

TEST (ProjectStore, SaveRefusalsLeaveTheFileAlone)
{
    ProjectFolder p;
    p.save();
    const auto saved = bytesOf (p.document());
    const auto updatedAt = p.project.updatedAt;
    juce::String error;

    // Saves a copy, so the project used for the later refusals is not involved.
    auto gone = p.project;
    EXPECT_FALSE (saveProjectFolder (p.dir.child ("missing.tkiln"), gone, error));
    EXPECT_EQ (error, "The project folder is unavailable. Nothing was saved.");

    p.project.assets[0].sourceName = "kick.wav";
    const auto media = p.folder.getChildFile (p.project.assets[0].path);
    // An empty media file counts as missing, with the same message as a deleted one. The message
    // shows the asset's source name, not its path in the folder.
    tktest::writeBytes (media, "", 0);
    EXPECT_FALSE (saveProjectFolder (p.folder, p.project, error));
    EXPECT_EQ (error, "Project media is missing (kick.wav). Nothing was saved.");
    media.deleteFile();
    EXPECT_FALSE (saveProjectFolder (p.folder, p.project, error));
    EXPECT_EQ (error, "Project media is missing (kick.wav). Nothing was saved.");
    // Restores the media so that the next refusal can come from the bad track id alone.
    tktest::writeText (media, "back");

    p.project.tracks[0].trackId = "not an id";
    EXPECT_FALSE (saveProjectFolder (p.folder, p.project, error));
    EXPECT_TRUE (error.startsWith ("The project is not valid and was not saved: ")) << error;
    // Longer than the fixed opening, so the reason given by validation must follow it.
    EXPECT_GT (error.length(), juce::String ("The project is not valid and was not saved: ").length());

    EXPECT_EQ (bytesOf (p.document()), saved);
    // The new stamp reaches the caller's project only when a save succeeds.
    EXPECT_EQ (p.project.updatedAt, updatedAt);
    EXPECT_EQ (p.checkpointCount(), 0);
}

TEST (ProjectStore, InterruptedSaveKeepsTheLastSavedVersion)
{
    SeamReset reset;
    const juce::String unchanged (" The last saved version is unchanged.");

    // One failure per row: either a write step to break or a read-back hook that spoils the
    // written file before it is verified. newCheckpoints is how many checkpoints the failed save
    // still adds.
    struct Case
    {
        const char* what;
        std::function<bool (FileWriteStep)> fault;
        std::function<void (const juce::File&)> readBack;
        juce::String message;
        int newCheckpoints;
    };

    // Fails the nth rename and lets other steps pass. The counter lives in the closure and moves
    // only on renames: with n = 2 the first rename makes it 1 and passes, the second makes it 2
    // and fails.
    const auto nthRename = [] (int n)
    { return [n, seen = 0] (FileWriteStep s) mutable { return s == FileWriteStep::rename && ++seen == n; }; };

    // The rows follow the order of a save: create, write, flush, verify, checkpoint, final move.
    // The first rename belongs to the checkpoint and the second puts the new document in place, so
    // only a failure of the last leaves one new checkpoint.
    const Case cases[] = {
        {"temporary not created", [] (FileWriteStep s) { return s == FileWriteStep::createTemporary; }, nullptr,
         "The project could not be written." + unchanged, 0},
        {"write fails", [] (FileWriteStep s) { return s == FileWriteStep::write; }, nullptr,
         "The project could not be written (Input/output error)." + unchanged, 0},
        {"flush fails", [] (FileWriteStep s) { return s == FileWriteStep::flush; }, nullptr,
         "The project could not be written (Input/output error)." + unchanged, 0},
        {"read-back truncated", nullptr, [] (const juce::File& f) { tktest::writeText (f, "{\"schema\": \"tonek"); },
         "The written project did not verify (Project file is not a JSON object.)." + unchanged, 0},
        {"read-back refused", nullptr, [] (const juce::File& f) { tktest::writeText (f, "{\"schema\": \"other\"}"); },
         "The written project did not verify (Not a Tone Kiln LAB project.)." + unchanged, 0},
        {"checkpoint fails", nthRename (1), nullptr,
         "The previous version could not be checkpointed. Nothing was replaced.", 0},
        {"final move fails", nthRename (2), nullptr, "The project could not be committed." + unchanged, 1},
    };

    for (const auto& c : cases)
    {
        ProjectFolder p;
        // Two saves leave a document titled "Edited" and one checkpoint, so both kinds of rename
        // happen in the save under test.
        p.save();
        p.project.title = "Edited";
        p.save();
        const auto saved = bytesOf (p.document());
        const auto checkpoints = p.checkpointCount();
        const auto updatedAt = p.project.updatedAt;

        p.project.title = "Edited again";
        // Set only after the good saves, because their renames would otherwise use up the count.
        // An empty function in a row leaves that hook off.
        tonekiln::setFileWriteFault (c.fault);
        setSaveReadBackHook (c.readBack);
        juce::String error;
        const bool ok = saveProjectFolder (p.folder, p.project, error);
        // Cleared before any check, so the load below runs without faults.
        tonekiln::setFileWriteFault (nullptr);
        setSaveReadBackHook (nullptr);

        EXPECT_FALSE (ok) << c.what;
        EXPECT_EQ (error, c.message) << c.what;
        EXPECT_EQ (bytesOf (p.document()), saved) << c.what;
        EXPECT_EQ (p.project.updatedAt, updatedAt) << c.what;
        EXPECT_EQ (p.temporaryCount(), 0) << c.what;
        EXPECT_EQ (p.checkpointCount(), checkpoints + c.newCheckpoints) << c.what;

        Project loaded;
        ASSERT_TRUE (loadProjectFolder (p.folder, loaded, error)) << c.what << ": " << error;
        EXPECT_EQ (loaded.title, "Edited") << c.what;
    }
}

TEST (ProjectStore, DamagedFilesAreSetAsideAndKept)
{
    struct Case
    {
        const char* what;
        std::function<std::string (const std::string&)> damage;
        juce::String messageStart;
    };

    // Just the start of each message is compared, as parser details may follow it. The oversize
    // row adds spaces, which JSON allows after the object, so the size limit alone refuses it.
    const Case cases[] = {
        {"truncated", [] (const std::string& good) { return good.substr (0, good.size() / 2); },
         "The project file is damaged ("},
        {"empty", [] (const std::string&) { return std::string(); }, "Project file is not a JSON object."},
        {"binary", [] (const std::string&) { return std::string ("\xff\xfe\x13garbage"); },
         "The project file is damaged ("},
        {"not an object", [] (const std::string&) { return std::string ("[1, 2]"); },
         "Project file is not a JSON object."},
        {"newer schema",
         [] (const std::string& good)
         {
             // The search text must match the writer's spacing. If it is not found, the file stays
             // good, the load succeeds and the row fails visibly. The expected message says schema
             // 1 because only the minimum reader version is raised.
             const std::string from ("\"minimumReaderVersion\": 1"), to ("\"minimumReaderVersion\": 5");
             auto text = good;
             const auto at = text.find (from);
             return at == std::string::npos ? text : text.replace (at, from.size(), to);
         },
         "This project needs a newer Tone Kiln (schema 1). It was not opened or changed."},
        {"oversize",
         [] (const std::string& good) { return good + std::string ((size_t) maximumProjectFileBytes, ' '); },
         "The project file is damaged (larger than 64 MiB)."},
    };

    for (const auto& c : cases)
    {
        ProjectFolder p;
        p.save();
        const auto damaged = c.damage (bytesOf (p.document()));
        tktest::writeBytes (p.document(), damaged.data(), damaged.size());

        // Has content of its own, so a load that filled the project before failing would be
        // noticed.
        Project untouched = tktest::makeProject();
        untouched.title = "Before";
        const auto before = untouched;
        juce::String error;

        // The second attempt shows that a failed load adds a new copy and does not replace the
        // first: after attempt 2 there are two, both with the damaged bytes.
        for (int attempt = 1; attempt <= 2; ++attempt)
        {
            EXPECT_FALSE (loadProjectFolder (p.folder, untouched, error)) << c.what;
            EXPECT_TRUE (error.startsWith (c.messageStart)) << c.what << ": " << error;
            EXPECT_TRUE (error.endsWith (keptSuffix)) << c.what << ": " << error;
            EXPECT_TRUE (untouched == before) << c.what;
            // The document itself is copied, not moved away, so it is still there to be read
            // again.
            EXPECT_EQ (bytesOf (p.document()), damaged) << c.what;

            const auto copies = p.setAside();
            ASSERT_EQ (copies.size(), attempt) << c.what << ": each failed load keeps its own copy";
            for (const auto& copy : copies)
                EXPECT_EQ (bytesOf (copy), damaged) << c.what;
        }
    }
}

TEST (ProjectStore, MissingDocumentNamesWhatIsLeft)
{
    ProjectFolder p;
    Project project;
    juce::String error;

    EXPECT_FALSE (loadProjectFolder (p.folder, project, error));
    EXPECT_EQ (error, "No project.json in Song.tkiln.");

    p.save();
    p.save();
    p.save();
    // Newest by both its name and its modification time, so the test does not depend on which one
    // decides. Its content is no valid project, yet it is still named.
    const auto newest = p.checkpoints().getChildFile ("project-20991231-235959.json");
    tktest::writeText (newest, "{}");
    newest.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::hours (1));
    // One move sets up both conditions: project.json is gone and a temporary with a matching name
    // remains.
    p.document().moveFileTo (p.folder.getChildFile ("project.json.4f2a9c0d1e3b.tmp"));

    EXPECT_FALSE (loadProjectFolder (p.folder, project, error));
    EXPECT_EQ (error, "No project.json in Song.tkiln. An interrupted save left a temporary file in the folder. "
                      "The newest earlier version is checkpoints/project-20991231-235959.json.");
    // With no document there is nothing to set aside.
    EXPECT_TRUE (p.setAside().isEmpty());
}

TEST (ProjectStore, ASaveTheDiskDidNotConfirmIsKeptWithAWarning)
{
    SeamReset reset;
    ProjectFolder p;
    p.save();
    p.project.title = "Edited";

    // The old text in warning must be replaced by this save, and the clean save at the end must
    // empty it.
    juce::String error, warning = "earlier";
    // The folder sync comes after the new document is in place. Its failure therefore gives
    // success with a warning, and the load below finds the new title.
    tonekiln::setFileWriteFault ([] (FileWriteStep s) { return s == FileWriteStep::syncFolder; });
    ASSERT_TRUE (saveProjectFolder (p.folder, p.project, error, &warning)) << error;
    tonekiln::setFileWriteFault (nullptr);
    EXPECT_EQ (warning, "The project was saved, but the system could not confirm it is on disk; a power loss could "
                        "still undo this save.");

    Project loaded;
    ASSERT_TRUE (loadProjectFolder (p.folder, loaded, error)) << error;
    EXPECT_EQ (loaded.title, "Edited");
    ASSERT_TRUE (saveProjectFolder (p.folder, p.project, error, &warning)) << error;
    EXPECT_TRUE (warning.isEmpty());
}
