// Sounds entering a LAB project: media that would replace a different file, a sound fetched twice before it
// arrives, unknown keys, renders placed at their recorded start, the length of a drop source, the import done
// at once, the render copy and play with missing media.
#include "WorkspaceFixture.h"

#include "base/Sha256OfFile.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/model/ProjectFixture.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
class LabWorkspaceSources : public WorkspaceTest
{
protected:
    // Writes a two-channel sine into the environment's "in" folder, outside the project, and
    // returns its absolute path. The default rate is 44100 Hz, so a test that needs a file at
    // another rate must pass one, as the 48k case does.
    juce::File wav (const juce::String& name, double seconds = 0.5, double rate = 44100.0)
    {
        const auto file = env.root().getChildFile ("in/" + name);
        writeSineWav (file, 2, seconds, rate);
        return file;
    }
};
} // namespace

TEST_F (LabWorkspaceSources, aDifferentFileUnderTheMediaNameIsNeverReplaced)
{
    auto workspace = makeWorkspace();
    const auto first = wav ("Hit.wav");
    addTracks (*workspace, {"Pad"}, env.root());
    // An imported file is stored under the hash of its content, so other bytes planted at exactly
    // this path make the collision that the import has to refuse.
    const auto target = workspace->getProjectFolder().getChildFile ("assets/" + sha256OfFile (first) + ".wav");
    writeText (target, "not this sound");
    const auto before = workspace->getProject();

    workspace->addSourcesByKey ({first.getFullPathName()}, {}, 0);
    // The import finishes in the background, so its refusal is visible only once messages have
    // been pumped.
    ASSERT_TRUE (pumpUntil ([&] { return workspace->isStatusWarning(); })) << workspace->getStatusText();
    EXPECT_EQ (workspace->getStatusText(), "Sound import could not be committed safely.");
    EXPECT_EQ (target.loadFileAsString(), "not this sound");
    EXPECT_TRUE (projectDifferences (workspace->getProject(), before).isEmpty());
    // The refused import must also leave no staging folder behind in the LAB root.
    EXPECT_TRUE (env.labRoot().findChildFiles (juce::File::findDirectories, false, ".tk-stage-*").isEmpty());
}

TEST_F (LabWorkspaceSources, aSoundFetchedTwiceGoesOnceToTheLastTargetAndUnknownKeysAddNothing)
{
    auto workspace = makeWorkspace();
    addTracks (*workspace, {"Pad"}, env.root());
    const auto file = wav ("Far.wav");
    // The item has a hash and a label but no file yet, so adding its key has to ask the host for
    // the sound.
    SourceItem sound;
    sound.kind = SourceItem::librarySound;
    sound.id = sha256OfFile (file);
    sound.label = "Far";
    workspace->setSources ({sound}, {});
    int asked = 0;
    // The hook only counts the requests and delivers nothing, which leaves the moment of arrival
    // to the test.
    workspace->host.retrieveSound = [&asked] (const juce::String&) { ++asked; };

    // The two requests differ in track and frame: first the existing track at 30000, then no track
    // at 44100. A new second track with its clip at 44100 therefore shows that the later request
    // won.
    workspace->addSourcesByKey ({"artifact:" + sound.id}, trackId (*workspace, 0), 30000);
    workspace->addSourcesByKey ({"artifact:" + sound.id}, {}, 44100);
    EXPECT_EQ (asked, 2);
    // Listing the same id again, now with a file, is the arrival that sets off the pending
    // placement.
    sound.file = file;
    workspace->setSources ({sound}, {});
    ASSERT_TRUE (pumpUntil ([&] { return workspace->getProject().tracks.size() == 2; }));
    // The pump above stops at the first placement. Draining the jobs and messages gives a second
    // one the chance to show up before the tracks are counted.
    workspace->waitForJobs (5000);
    flushMessages();
    EXPECT_EQ (workspace->getProject().tracks.size(), 2u) << "placed once";
    EXPECT_EQ (workspace->getProject().tracks[1].clips[0].timelineStartFrame, 44100) << "at the second target";

    const auto status = workspace->getStatusText();
    const auto revision = workspace->getProject().revision;
    // One key has the form of a hash but matches no listed source, the other is a relative path.
    // Neither may start a job, change the status or raise the revision.
    workspace->addSourcesByKey ({"artifact:" + juce::String::repeatedString ("c", 64), "relative/x.wav"}, {}, 0);
    EXPECT_EQ (workspace->getStatusText(), status) << "nothing reported";
    EXPECT_EQ (workspace->getJobPool().getNumJobs(), 0);
    EXPECT_EQ (workspace->getProject().revision, revision);
}

TEST_F (LabWorkspaceSources, rendersGoToTheirRecordedStartAndDropSourcesHaveTheirLength)
{
    auto workspace = makeWorkspace();
    addTracks (*workspace, {"Pad"}, env.root());
    const auto renders = workspace->getProjectFolder().getChildFile ("renders");

    const auto missing = renders.getChildFile ("gone.wav");
    workspace->addRenderToTimeline (missing);
    EXPECT_EQ (workspace->getStatusText(), "The render file is no longer there: " + missing.getFullPathName());
    EXPECT_TRUE (workspace->isStatusWarning());

    // A start of 0 stands for a render without a provenance record, which must land at frame 0.
    // The other start, 66150, is 1.5 seconds at 44100 Hz.
    for (const auto& [name, start] : {std::pair<const char*, juce::int64>{"with.wav", 66150}, {"without.wav", 0}})
    {
        const auto render = renders.getChildFile (name);
        writeSineWav (render, 2, 0.25);
        if (start > 0)
        {
            // The start is nested as output.startFrame. Each juce::var takes a counted reference
            // to its object, so the plain new needs no delete.
            auto* output = new juce::DynamicObject();
            output->setProperty ("startFrame", start);
            auto* record = new juce::DynamicObject();
            record->setProperty ("output", juce::var (output));
            ASSERT_TRUE (writeRenderProvenance (provenanceFileFor (render), juce::var (record)));
        }
        // Counted anew in each pass because the renders accumulate: the project goes from one
        // track to two, then to three, and the newest is at the back.
        const auto tracks = workspace->getProject().tracks.size();
        workspace->addRenderToTimeline (render);
        ASSERT_TRUE (pumpUntil ([&] { return workspace->getProject().tracks.size() == tracks + 1; }))
            << workspace->getStatusText();
        EXPECT_EQ (workspace->getProject().tracks.back().clips[0].timelineStartFrame, start) << name;
        EXPECT_TRUE (workspace->getStatusText().startsWith ("Render added as a track at ")) << name;
    }

    // Lengths are in frames at 44100 Hz, not in the file's own: one second at 48000 Hz gives
    // 44100. The keys after it give 0 for an absent file, an unknown hash and a relative path,
    // even though in/48k.wav exists under the environment's root.
    EXPECT_EQ (workspace->sourceLengthForKey (wav ("48k.wav", 1.0, 48000.0).getFullPathName()), 44100);
    EXPECT_EQ (workspace->sourceLengthForKey (env.root().getChildFile ("in/none.wav").getFullPathName()), 0);
    EXPECT_EQ (workspace->sourceLengthForKey ("artifact:" + juce::String::repeatedString ("d", 64)), 0);
    EXPECT_EQ (workspace->sourceLengthForKey ("in/48k.wav"), 0);
}

TEST_F (LabWorkspaceSources, theImportAtOncePlacesAndDecodesInTheCallingThread)
{
    auto workspace = makeWorkspace();
    juce::String error;
    // Nothing is pumped or waited for between this call and the checks, so the track, the decoded
    // media and the undo step must all be there when it returns.
    ASSERT_TRUE (workspace->addFileAsClip (wav ("Now.wav"), "Take one", 4410, error, {})) << error;
    ASSERT_EQ (workspace->getProject().tracks.size(), 1u);
    EXPECT_EQ (workspace->getProject().tracks[0].name, "Take one");
    EXPECT_EQ (workspace->getProject().tracks[0].clips[0].timelineStartFrame, 4410);
    EXPECT_EQ (workspace->getDecodedMedia().size(), 1u);
    EXPECT_EQ (workspace->getUndoIndex(), 1);

    const auto bad = env.root().getChildFile ("in/bad.wav");
    writeText (bad, "not a wav");
    EXPECT_FALSE (workspace->addFileAsClip (bad, {}, 0, error, {}));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (workspace->getProject().tracks.size(), 1u);
}

TEST_F (LabWorkspaceSources, theRenderCopyKeepsTheLoopRangeOnlyWhileTheLoopIsOnAndPlayWarnsOfMissingMedia)
{
    auto workspace = makeWorkspace();
    // The project is put in place directly and no media is imported for its clip, which is what
    // makes the play below warn.
    live (*workspace) = makeProject ({makeTrack (1, {makeClip (2, 0, 44100)})});
    // The range is stored with the loop off, so the first render copy has no range. Toggling the
    // loop then brings back the same 0 to 22050 without setting it again.
    workspace->setLoopRange ({0, 22050}, false, "Loop range");
    EXPECT_FALSE (workspace->projectForRender().renderRange.has_value());
    workspace->toggleLoop();
    EXPECT_EQ (workspace->projectForRender().renderRange, (RenderRange{0, 22050}));

    workspace->togglePlay();
    EXPECT_TRUE (workspace->getEngine().getClock().isPlaying());
    EXPECT_EQ (workspace->getStatusText(),
               "Playing without clips whose media is missing (they are not replaced by silence in a bounce)");
    EXPECT_TRUE (workspace->isStatusWarning());
    workspace->togglePlay();
    EXPECT_FALSE (workspace->getEngine().getClock().isPlaying());
}
