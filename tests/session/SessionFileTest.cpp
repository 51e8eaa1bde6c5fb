/*
 * Checks that a session survives being saved, damaged, limited and interrupted. Most tests write
 * session.json into a temporary folder, by writeSessionFile or as handmade text, then read it back
 * with readSessionFile and look at the record, the notice and what is left in the folder. The
 * reader treats damage in two ways: a broken top-level field sets the whole file aside and returns
 * defaults, while a bad nested value is replaced or limited on its own. The last tests cover
 * writes that are refused, not confirmed by the disk, or killed midway.
 */
#include "session/SessionFile.h"
#include "base/AtomicFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace tonekiln;

namespace
{
const juce::String setAsideNotice = "Corrupt session preserved; safe defaults restored.";

// A minimal acceptable file, with one piece of it swapped on request. The text to replace must
// match exactly, spaces included; otherwise the file comes back unchanged and still valid.
juce::String validText (const juce::String& replaceFrom = {}, const juce::String& replaceTo = {})
{
    juce::String text = R"({"schemaVersion": 1, "prompt": "deep kick", "durationSec": 3, "variants": 2,
        "selectedId": "", "jobId": "job_1-a", "jobState": "succeeded", "instanceId": "i1"})";
    return replaceFrom.isEmpty() ? text : text.replace (replaceFrom, replaceTo);
}

// Looks in the folder itself, not below it, for damaged files that were renamed instead of
// deleted.
int setAsideCount (const juce::File& dir)
{
    return dir.findChildFiles (juce::File::findFiles, false, "session.corrupt-*.json").size();
}

// A record with values unlike the defaults, so that a field lost on the way to disk or back would
// show.
SessionRecord richRecord()
{
    SessionRecord r;
    // Quotes, a line break and a character outside ASCII: each needs care when written as JSON.
    r.prompt = juce::String::fromUTF8 ("Tief \"kick\"\n☃");
    r.selectedId = juce::String::repeatedString ("ab", 32);
    r.jobId = "job-123";
    r.jobState = "running";
    r.instanceId = "engine-7";
    r.durationSec = 2.5;
    r.variants = 3;
    r.selectedMetadata = juce::JSON::parse (R"({"artifactId": "x", "nested": {"k": [1, 2]}})");
    r.options.operation = "variation";
    r.options.sourceArtifactId = juce::String::repeatedString ("c", 64);
    // 2^53 + 1, the first whole number a double cannot hold. Passing through one would bring it
    // back as 9007199254740992.
    r.options.seed = 9007199254740993LL;
    r.options.bpm = 128.0;
    r.options.modelId = "small-music";
    r.options.trackType = "music";
    r.options.duo = true;
    r.source.artifactId = r.options.sourceArtifactId;
    r.source.title = "Source";
    r.source.path = juce::File ("/tmp/src.wav");
    r.source.durationSec = 1.25;
    r.source.modelId = "small-sfx";
    r.jobOptions = r.options;
    r.jobSource = r.source;
    r.modeDrafts = juce::JSON::parse (R"({"variation": {"options": {}, "source": {}}})");
    r.playRecipe.prompt = "snare";
    r.playRecipe.durationSec = 1.0;
    r.playRecipe.variants = 1;
    r.jobSurface = "lab";
    return r;
}
} // namespace

TEST (SessionFile, roundTripKeepsEveryFieldAndWritesStableText)
{
    tktest::TempFolder dir;
    const auto r = richRecord();
    juce::String error;
    ASSERT_TRUE (writeSessionFile (dir.path(), r, error)) << error;

    const auto text = dir.child ("session.json").loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // With the CRLF pairs removed no line feed may remain, so no line ends in a bare one. The
    // prompt's own line break does not count, since JSON stores it as an escape.
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 ("☃")));

    juce::String notice;
    const auto back = readSessionFile (dir.path(), notice);
    EXPECT_TRUE (notice.isEmpty());
    EXPECT_EQ (back.prompt, r.prompt);
    EXPECT_EQ (back.selectedId, r.selectedId);
    EXPECT_EQ (back.jobId, r.jobId);
    EXPECT_EQ (back.jobState, r.jobState);
    EXPECT_EQ (back.instanceId, r.instanceId);
    EXPECT_EQ (back.durationSec, 2.5);
    EXPECT_EQ (back.variants, 3);
    EXPECT_EQ (back.options.seed, 9007199254740993LL);
    EXPECT_EQ (back.options.operation, "variation");
    EXPECT_EQ (back.options.modelId, "small-music");
    EXPECT_TRUE (back.options.duo);
    EXPECT_EQ (back.source.path, juce::File ("/tmp/src.wav"));
    // The path is restored but not the validity: whether the file is still usable is only known
    // after it has been inspected again.
    EXPECT_FALSE (back.source.valid);
    EXPECT_EQ (back.jobSource.modelId, "small-sfx");
    EXPECT_EQ (back.playRecipe.prompt, "snare");
    EXPECT_EQ (back.jobSurface, "lab");
    // Compared as text because these values are nested JSON objects.
    EXPECT_EQ (juce::JSON::toString (back.selectedMetadata), juce::JSON::toString (r.selectedMetadata));
    EXPECT_EQ (sessionFileText (back), text) << "an unchanged state writes identical text";
}

TEST (SessionFile, damagedFilesAreSetAsideAndDefaultsReturned)
{
    // 5 * 25 + 3 = 128 characters, the longest job id accepted, and made of each kind allowed:
    // both letter cases, digits, underscore and hyphen. One more character makes the refused case.
    const juce::String job128 = juce::String::repeatedString ("aZ9_-", 25) + "abc";
    struct Case
    {
        const char* name;
        juce::String text;
        bool valid;
    };
    // Mostly pairs on either side of a rule: 63 against 64 hex digits, 128 against 129 characters.
    // The type counts as well as the value, so variants written as 2.0 is refused although it
    // equals 2.
    const Case cases[] = {
        {"valid", validText(), true},
        {"not json", "{\"schemaVersion\": 1,", false},
        {"array", "[1]", false},
        {"overlong integer", validText ("\"variants\": 2", "\"variants\": 44444444444444444444444"), false},
        {"schema 2", validText ("\"schemaVersion\": 1", "\"schemaVersion\": 2"), false},
        {"prompt number", validText ("\"prompt\": \"deep kick\"", "\"prompt\": 5"), false},
        {"variants fraction", validText ("\"variants\": 2", "\"variants\": 2.0"), false},
        {"variants 5", validText ("\"variants\": 2", "\"variants\": 5"), false},
        {"length too long", validText ("\"durationSec\": 3", "\"durationSec\": 120.5"), false},
        {"length fraction ok", validText ("\"durationSec\": 3", "\"durationSec\": 0.1"), true},
        {"selected 63",
         validText ("\"selectedId\": \"\"", "\"selectedId\": \"" + juce::String::repeatedString ("a", 63) + "\""),
         false},
        {"selected upper",
         validText ("\"selectedId\": \"\"", "\"selectedId\": \"" + juce::String::repeatedString ("A", 64) + "\""),
         false},
        {"selected 64 ok",
         validText ("\"selectedId\": \"\"", "\"selectedId\": \"" + juce::String::repeatedString ("0f", 32) + "\""),
         true},
        {"job 129", validText ("job_1-a", job128 + "x"), false},
        {"job slash", validText ("job_1-a", "job/1"), false},
        {"job 128 ok", validText ("job_1-a", job128), true},
    };

    for (const auto& c : cases)
    {
        tktest::TempFolder dir;
        tktest::writeText (dir.child ("session.json"), c.text);
        juce::String notice;
        // Starts as true, so the reader has to clear it. Having set a damaged file aside, it
        // leaves the way free for new saves.
        bool blocked = true;
        const auto r = readSessionFile (dir.path(), notice, blocked);
        EXPECT_FALSE (blocked) << c.name;
        if (c.valid)
        {
            EXPECT_TRUE (notice.isEmpty()) << c.name;
            EXPECT_EQ (r.prompt, "deep kick") << c.name;
            EXPECT_TRUE (dir.child ("session.json").existsAsFile()) << c.name;
        }
        else
        {
            EXPECT_EQ (notice, setAsideNotice) << c.name;
            EXPECT_TRUE (r.prompt.isEmpty()) << c.name;
            // 4 is the default; the file's own 2 would mean that part of a damaged file had been
            // used.
            EXPECT_EQ (r.variants, 4) << c.name;
            // Moved, not copied: the old name is free again and exactly one preserved file
            // remains.
            EXPECT_FALSE (dir.child ("session.json").exists()) << c.name;
            EXPECT_EQ (setAsideCount (dir.path()), 1) << c.name;
        }
    }
}

TEST (SessionFile, sizeLimitIsOneMebibyteInclusive)
{
    for (int extra : {0, 1})
    {
        tktest::TempFolder dir;
        auto text = validText();
        text = text.replace ("\"instanceId\": \"i1\"", "\"instanceId\": \"i1\", \"pad\": \"\"");
        // The text already holds the empty pad field, so only the missing bytes are added. Each x
        // is one byte, which makes the file exactly the limit, or one byte more.
        const int pad = (int) maximumSessionFileBytes - (int) text.getNumBytesAsUTF8() + extra;
        text = text.replace ("\"pad\": \"\"", "\"pad\": \"" + juce::String::repeatedString ("x", pad) + "\"");
        ASSERT_EQ ((juce::int64) text.getNumBytesAsUTF8(), maximumSessionFileBytes + extra);
        tktest::writeText (dir.child ("session.json"), text);

        juce::String notice;
        readSessionFile (dir.path(), notice);
        // No notice at the limit, a notice one byte above it.
        EXPECT_EQ (notice.isEmpty(), extra == 0);
    }
}

TEST (SessionFile, nestedValuesFollowTheirOwnRules)
{
    tktest::TempFolder dir;
    // The top-level fields are valid, so the file is accepted as a whole; the faults are all
    // inside nested values.
    tktest::writeText (dir.child ("session.json"),
                       R"({"schemaVersion": 1, "prompt": "p", "durationSec": 3, "variants": 2,
        "selectedId": "", "jobId": "", "jobState": "submitting", "submissionUnknown": false,
        "options": {"operation": "remix", "sourceModelId": "big", "modelId": "small-sfx", "trackType": "song", "seed": 42},
        "jobSource": {"durationSec": 1e300},
        "modeDrafts": {"text": {"options": {"seed": 1e300, "rootMidi": -1e300, "beats": 1e300}}},
        "source": {"title": "rel", "path": "relative/file.wav", "durationSec": 2},
        "jobOptions": 7,
        "playRecipe": {"prompt": "x", "durationSec": 1, "variants": 7, "options": {}}})");

    juce::String notice;
    const auto r = readSessionFile (dir.path(), notice);
    ASSERT_TRUE (notice.isEmpty());
    // The file says false, but it was saved while submitting and has no job id. Whether that
    // request arrived cannot be known, so the reader sets the flag.
    EXPECT_TRUE (r.submissionUnknown);
    // The file has no jobSurface, so the default applies.
    EXPECT_EQ (r.jobSurface, "kiln");
    EXPECT_EQ (r.options.operation, "text");
    EXPECT_TRUE (r.options.sourceModelId.isEmpty());
    EXPECT_TRUE (r.options.modelId.isEmpty());
    EXPECT_TRUE (r.options.trackType.isEmpty());
    // A good value survives next to bad ones in the same object: unknown words fall back one by
    // one.
    EXPECT_EQ (r.options.seed, 42);
    EXPECT_EQ (r.source.title, "rel");
    // A relative path is dropped, since it would depend on the working directory; the title beside
    // it is kept.
    EXPECT_EQ (r.source.path, juce::File());
    // The file has the number 7 where an object belongs, which gives default options and does not
    // condemn the file.
    EXPECT_EQ (r.jobOptions.operation, "text");
    EXPECT_EQ (r.jobOptions.amount, 0.5);

    // Numbers beyond every integer saturate instead of overflowing, then land in their ranges.
    const auto huge = optionsFromJson (r.modeDrafts["text"]["options"]);
    EXPECT_EQ (huge.seed, std::numeric_limits<juce::int64>::max());
    EXPECT_EQ (huge.rootMidi, -1);
    EXPECT_EQ (huge.beats, 800);
    EXPECT_EQ (r.jobSource.durationSec, 120.0);
    // A recipe is taken whole or not at all: an impossible variants count brings back the
    // fallback, not the recipe's prompt with a corrected count.
    LabGenerationRequest fallback;
    fallback.prompt = "fallback";
    EXPECT_EQ (
        playRecipeFromJson (juce::JSON::parse (R"({"prompt": "x", "durationSec": 1, "variants": 1e300})"), fallback)
            .prompt,
        "fallback");

    // The recipe with 7 candidates falls back to the file's own KILN fields as a text recipe.
    EXPECT_EQ (r.playRecipe.prompt, "p");
    EXPECT_EQ (r.playRecipe.durationSec, 3.0);
    EXPECT_EQ (r.playRecipe.variants, 2);
    EXPECT_EQ (r.playRecipe.options.operation, "text");
}

TEST (SessionFile, numbersOutOfTheirRangesAreLimitedWhenRead)
{
    const struct
    {
        const char* key;
        const char* json;
        double want;
        // Whether the reader should report that it changed a number. True for each case but the
        // one that sets it to false.
        bool limited = true;
    } cases[] = {
        {"endSec", "10000000.36", 120.0},
        {"endSec", "1.5e29", 120.0},
        {"endSec", "-5", 0.0},
        {"endSec", "1e999", 4.0},
        {"startSec", "-1e300", 0.0},
        {"startSec", "\"\"", 0.0, false},
        {"amount", "1e300", 1.0},
        {"amount", "0", 0.01},
        {"strength", "-3", 0.0},
        {"bpm", "-1e999", 0.0},
        {"bpm", "99999", 400.0},
        {"sourceDurationSec", "1e308", 120.0},
        {"seed", "-7", -1.0},
        {"rootMidi", "300", -1.0},
        {"beats", "0", 4.0},
        {"beats", "2000000000", 800.0},
    };
    // Fetches a field by its JSON name so that one table can cover them all. at() throws on an
    // unknown name, so a misspelt key in the table cannot pass unnoticed.
    const auto valueOf = [] (const GenerationOptions& o, const juce::String& key)
    {
        const std::map<juce::String, double> values{{"endSec", o.endSec},
                                                    {"startSec", o.startSec},
                                                    {"amount", o.amount},
                                                    {"strength", o.strength},
                                                    {"bpm", o.bpm},
                                                    {"sourceDurationSec", o.sourceDurationSec},
                                                    {"seed", (double) o.seed},
                                                    {"rootMidi", (double) o.rootMidi},
                                                    {"beats", (double) o.beats}};
        return values.at (key);
    };

    for (const auto& c : cases)
    {
        tktest::TempFolder dir;
        // The number goes in unquoted as written in the table, so the JSON reader itself has to
        // deal with forms such as 1e999.
        const juce::String options = juce::String ("{\"operation\": \"continue\", \"") + c.key + "\": " + c.json + "}";
        // The same options are placed in the session and in its play recipe, to show that both are
        // read under the same limits.
        tktest::writeText (
            dir.child ("session.json"),
            validText ("\"instanceId\": \"i1\"", "\"instanceId\": \"i1\", \"options\": " + options +
                                                     ", \"playRecipe\": {\"prompt\": \"p\", "
                                                     "\"durationSec\": 2, \"variants\": 1, \"options\": " +
                                                     options + "}"));
        juce::String notice;
        const auto r = readSessionFile (dir.path(), notice);
        EXPECT_TRUE (notice.isEmpty()) << c.key << " " << c.json;
        EXPECT_EQ (valueOf (r.options, c.key), c.want) << c.key << " " << c.json;
        EXPECT_EQ (valueOf (r.playRecipe.options, c.key), c.want) << c.key << " " << c.json;
        // The flag tells the caller that the record differs from the file, even though there is no
        // notice.
        EXPECT_EQ (r.valuesLimited, c.limited) << c.key << " " << c.json;
    }

    // A number of 30 digits is beyond what the reader takes at all: the file is set aside.
    tktest::TempFolder dir;
    // The digits matter, not the size: 1.5e29 above is of the same magnitude and is merely
    // limited.
    tktest::writeText (dir.child ("session.json"),
                       validText ("\"instanceId\": \"i1\"",
                                  "\"instanceId\": \"i1\", \"options\": {\"endSec\": 123456789012345678901234567890}"));
    juce::String notice;
    // False because defaults were returned: none of the file's values was used, so none was
    // limited.
    EXPECT_FALSE (readSessionFile (dir.path(), notice).valuesLimited);
    EXPECT_EQ (notice, setAsideNotice);
}

TEST (SessionFile, writeRefusalsLeaveThePreviousFileWhole)
{
    tktest::TempFolder dir;
    juce::String error;
    SessionRecord r;
    ASSERT_TRUE (writeSessionFile (dir.path(), r, error));
    // The reference for the refusals below: a refused save must not touch what is on disk.
    const auto before = dir.child ("session.json").loadFileAsString();

    r.variants = 5;
    EXPECT_FALSE (writeSessionFile (dir.path(), r, error));
    EXPECT_EQ (error, "Draft settings are invalid.");
    // Put back in range so that the infinite length is the only fault left.
    r.variants = 4;
    r.durationSec = std::numeric_limits<double>::infinity();
    EXPECT_FALSE (writeSessionFile (dir.path(), r, error));
    EXPECT_EQ (error, "Draft settings are invalid.");
    EXPECT_EQ (dir.child ("session.json").loadFileAsString(), before);

    // A plain file stands where a parent folder is needed, so the state folder cannot be created,
    // whatever the user's rights.
    tktest::writeText (dir.child ("blocker"), "file");
    r.durationSec = 4.0;
    EXPECT_FALSE (writeSessionFile (dir.child ("blocker").getChildFile ("state"), r, error));
    EXPECT_EQ (error, "Cannot create session state directory.");

    // An absent value is written as an explicit null, so the key stays in the file.
    r.selectedMetadata = juce::var();
    EXPECT_TRUE (sessionFileText (r).contains ("\"selectedMetadata\": null"));
}

TEST (SessionFile, aFileTheDiskDidNotConfirmIsWrittenWithAWarning)
{
    tktest::TempFolder dir;
    // The earlier text shows that a save replaces the warning: with the new one here, and with
    // nothing after the clean save at the end.
    juce::String error, warning = "earlier";
    SessionRecord r;
    r.prompt = "unconfirmed";
    // Fails only the step that syncs the folder. By then the new file is in place, so the save
    // succeeds and just its survival of a power loss is uncertain.
    setFileWriteFault ([] (FileWriteStep s) { return s == FileWriteStep::syncFolder; });
    const bool ok = writeSessionFile (dir.path(), r, error, &warning);
    // Removed before the first assertion: the fault is global, and a test that stopped early would
    // leave it on for the tests that follow.
    setFileWriteFault (nullptr);

    ASSERT_TRUE (ok) << error;
    EXPECT_EQ (warning, "The session was saved, but the system could not confirm it is on disk; a power loss could "
                        "still lose it.");
    EXPECT_EQ (readSessionFile (dir.path(), error).prompt, "unconfirmed");
    ASSERT_TRUE (writeSessionFile (dir.path(), r, error, &warning));
    EXPECT_TRUE (warning.isEmpty());
}

TEST (SessionFile, unmovableDamagedFileBlocksSaving)
{
    // Root may write into a read-only folder, so the damaged file could be moved and the case
    // would not arise.
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";

    tktest::TempFolder dir;
    const auto state = dir.child ("state");
    state.createDirectory();
    tktest::writeText (state.getChildFile ("session.json"), "garbage");
    // Renaming a file needs write permission on its folder, so this keeps the reader from setting
    // the file aside while it can still read it.
    state.setReadOnly (true);

    juce::String notice;
    bool blocked = false;
    readSessionFile (state, notice, blocked);
    // Lifted before the checks, so that the temporary folder can be removed whatever their
    // outcome.
    state.setReadOnly (false);
    // The original could not be moved out of the way, so saving has to stay off or it would
    // overwrite the only copy.
    EXPECT_TRUE (blocked);
    EXPECT_EQ (notice,
               "Session is corrupt; safe defaults restored. Original file retained; changes are not being saved.");
    EXPECT_EQ (state.getChildFile ("session.json").loadFileAsString(), "garbage");
}

TEST (SessionFile, killedWriterNeverLeavesADamagedFile)
{
    tktest::TempFolder dir;
    juce::String error;
    auto r = richRecord();
    // A good file must exist first: the earliest kill may come before the child has written
    // anything.
    ASSERT_TRUE (writeSessionFile (dir.path(), r, error));

    // Different delays stop the child at different points, from before its first write to the
    // middle of a later one.
    for (int delayMicros : {0, 300, 1500, 5000})
    {
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        // The child never leaves this loop except by being killed, so it neither runs the rest of
        // the tests nor deletes the shared folder.
        if (child == 0)
        {
            juce::String e;
            for (int i = 0;; ++i)
            {
                // A prompt of 20000 characters makes each write longer, and so likelier to be cut.
                // The change stays in the child, as fork gave it its own copy of the record.
                r.prompt = "prompt " + juce::String (i) + juce::String::repeatedString ("y", 20000);
                writeSessionFile (dir.path(), r, e);
            }
        }
        ::usleep ((useconds_t) delayMicros);
        ::kill (child, SIGKILL);
        // Waiting matters: kill only sends the signal, and until the child is gone it could still
        // be writing while the parent reads.
        int status = 0;
        ::waitpid (child, &status, 0);

        juce::String notice;
        const auto back = readSessionFile (dir.path(), notice);
        EXPECT_TRUE (notice.isEmpty()) << "damaged after kill at " << delayMicros << " us";
        // The old and the new versions both carry this value and the defaults do not, so it proves
        // that a whole record was read, whichever save was the last to finish.
        EXPECT_EQ (back.jobSurface, "lab");
    }

    // The killed writers' temporaries go with the next save.
    ASSERT_TRUE (writeSessionFile (dir.path(), r, error));
    // Only session.json may remain, which also means that no read during the test set a damaged
    // file aside.
    EXPECT_EQ (dir.path().getNumberOfChildFiles (juce::File::findFiles), 1);
}
