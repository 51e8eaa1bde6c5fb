// The LAB's clip, loop and track commands as a table: each case starts from the same small project with a
// selection and a playhead, runs one command and compares the project that results, the status line and the
// history with what the command must leave.
#include "MenuText.h"
#include "WorkspaceFixture.h"

#include "lab/model/ProjectFixture.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** Clips named by place rather than id (new clips get fresh ids): "T<track>.<n>" with the clips of a track
    counted by their start. */
std::map<juce::String, juce::String> placeNames (const Project& project)
{
    // Keyed by clip id, so a caller can look up any id the project holds; an id that belongs to no
    // clip has no entry. Both numbers count from 0: "T1.1" is the second clip of the second track.
    std::map<juce::String, juce::String> names;
    for (size_t t = 0; t < project.tracks.size(); ++t)
    {
        // Sorted as a copy, since the project is const and the order in which a track stores its
        // clips is not what the names follow.
        auto clips = project.tracks[t].clips;
        // Clips are ordered by start alone and std::sort is not stable, so two clips of one track
        // with the same start could be named either way round. None of the expected texts below
        // holds such a pair.
        std::sort (clips.begin(), clips.end(),
                   [] (const Clip& a, const Clip& b) { return a.timelineStartFrame < b.timelineStartFrame; });
        for (size_t c = 0; c < clips.size(); ++c)
            names[clips[c].clipId] = "T" + juce::String ((int) t) + "." + juce::String ((int) c);
    }
    return names;
}

/** The project as lines: a track per line with its clips by start ("start+length", the source range when it is
    not the clip's own from 0, fades, a curve other than linear, and mute), then the selection and the loop. */
juce::String describe (const Project& project)
{
    // Named before the clips are printed, because the selection line at the end needs the place of
    // a clip on whichever track it sits.
    const auto names = placeNames (project);
    juce::StringArray lines;
    for (const auto& track : project.tracks)
    {
        // Ordered just as in placeNames, so the n-th clip printed on a track's line is the one the
        // selection line calls ".n".
        auto clips = track.clips;
        std::sort (clips.begin(), clips.end(),
                   [] (const Clip& a, const Clip& b) { return a.timelineStartFrame < b.timelineStartFrame; });
        juce::String line = track.name + ":";
        for (const auto& clip : clips)
        {
            line << " " << clip.timelineStartFrame << "+" << clip.timelineDurationFrames;
            // A clip trimmed at its end to 22050 still reads from 0 to its own length and prints
            // plainly as "0+22050". One trimmed at its start to 11025 starts reading later and
            // prints "11025+33075[11025..44100]", where 33075 is 44100 - 11025.
            if (clip.sourceInFrame != 0 || clip.sourceOutFrame != clip.timelineDurationFrames)
                line << "[" << clip.sourceInFrame << ".." << clip.sourceOutFrame << "]";
            // A fade of zero frames prints nothing, so an expected line without "in" or "out" also
            // demands that the fade is absent.
            if (clip.fadeInFrames > 0)
                line << " in" << clip.fadeInFrames;
            if (clip.fadeOutFrames > 0)
                line << " out" << clip.fadeOutFrames;
            // The curve belongs to the clip and not to one fade, so it is printed once, after both
            // fades. It shows even on a clip that has no fade at all.
            if (clip.fadeCurve != "linear")
                line << " " << clip.fadeCurve;
        }
        if (track.mute)
            line << " (muted)";
        lines.add (line);
    }
    // The selection keeps its stored order and is not sorted by place, so the order is part of
    // what a case checks. Splitting A and C at the playhead expects "T0.0,T2.0,T0.1", with the new
    // right-hand piece last.
    juce::StringArray selected;
    // A selected id that no clip has any more prints as "?", so a command that removes a clip but
    // leaves it selected fails its comparison.
    for (const auto& id : project.uiState.selectedClipIds)
        selected.add (names.count (id) > 0 ? names.at (id) : "?");
    // The line is there without a selection too and then ends in a space, which is why the
    // expected texts spell it "sel ".
    lines.add ("sel " + selected.joinIntoString (","));
    // A project without a range gets no loop line at all, which keeps "no range yet" apart from a
    // range that is switched off ("off").
    if (project.renderRange)
        lines.add ("loop " + juce::String (project.renderRange->startFrame) + ".." +
                   juce::String (project.renderRange->endFrame) + (project.loopEnabled() ? " on" : " off"));
    return lines.joinIntoString ("\n");
}

/** Three tracks of 44100-frame clips: A at 0; B at 0 and at 33075 (a crossfade of 11025 frames); C at 22050. */
Project startingProject()
{
    // The first number given to each track and clip is the one fixedId turns into its id below;
    // then come a clip's start and length. B's first clip ends at 44100 and its second starts at
    // 33075, so they share 44100 - 33075 = 11025 frames.
    auto project = makeProject ({makeTrack (1, {makeClip (11, 0, 44100)}),
                                 makeTrack (2, {makeClip (21, 0, 44100), makeClip (22, 33075, 44100)}),
                                 makeTrack (3, {makeClip (31, 22050, 44100)})});
    const char* names[] = {"A", "B", "C"};
    // The count is written out and must match both the names and the tracks above; a fourth track
    // needs all three places changed.
    for (size_t i = 0; i < 3; ++i)
        project.tracks[i].name = names[i];
    // The project returned is the copy handed to syncCrossfades. The cases count on B's two fades
    // of 11025 frames being there from the start, so that they do not appear as a change made by
    // the command under test.
    Project synced = project;
    project.syncCrossfades (synced);
    return synced;
}

// These ids stay valid for the whole table because every case installs the same starting project
// again. The numbers must match those in startingProject.
const juce::String a1 = fixedId (11), b1 = fixedId (21), b2 = fixedId (22), c1 = fixedId (31);
const juce::String trackB = fixedId (2), trackC = fixedId (3);

class LabWorkspaceClipCommands : public WorkspaceTest
{
};
} // namespace

// One workspace serves the whole table. Only the project, the selection and the playhead are set
// again for each case; the clipboard, the history and the status line carry over. So the order of
// the cases matters: pasting with nothing copied has to come before the first copy.
TEST_F (LabWorkspaceClipCommands, eachCommandFromTheStartingProject)
{
    auto workspace = makeWorkspace();
    auto& ws = *workspace;
    const auto start = startingProject();
    // The expected texts below repeat these lines for the tracks a command must not touch. If the
    // starting project drifts, the test stops here with one clear failure instead of failing in
    // nearly every case.
    ASSERT_EQ (describe (start),
               lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel "}));

    struct Case
    {
        const char* name;
        // Ids placed in the project before the command runs. It stays empty for commands that are
        // handed their clips directly, and a selection in the expected text then comes from the
        // command itself.
        juce::StringArray selection;
        // In frames, on the project's timeline; at this project's rate 11025 frames are a quarter
        // of a second, shown as 0:00.250.
        juce::int64 playhead;
        std::function<void (LabWorkspace&)> command;
        juce::String expected; // the project afterwards; empty: unchanged and nothing committed
        // Empty means the command must leave the previous text standing, not that it must clear
        // the line.
        juce::String status;
        // Counts only when a status is given. With an empty status the flag must stay as the
        // previous case left it.
        bool warning = false;
    };
    // It cannot be mistaken for a real expectation, because describe puts out at least the
    // selection line.
    const auto unchanged = juce::String();
    // Some expected numbers are rounded. The crossfade on B spans 33075..44100 with its centre at
    // 38587.5, so the clips meet at 38587: the second then reads from 38587 - 33075 = 5512 and
    // lasts 77175 - 38587 = 38588 frames. A typed 25 ms is 1102.5 frames and becomes 1103; a typed
    // -5 gives the length of 5 ms, 220.5 frames, as 221.
    const std::vector<Case> cases = {
        {"paste before anything was copied",
         {},
         0,
         [] (LabWorkspace& w) { w.pasteClips (0, 0); },
         unchanged,
         "Nothing to paste: copy clips first (Ctrl+C).",
         true},
        {"copy",
         {a1, b1},
         0,
         [] (LabWorkspace& w)
         {
             w.copySelectedClips();
             // The clipboard is not part of the project, so the comparison after the command
             // cannot see it; the count is checked here.
             EXPECT_EQ (w.getClipClipboard().size(), 2u);
         },
         unchanged,
         "Copied 2 clip(s). Ctrl+V pastes at the playhead."},
        {"copy without a selection",
         {},
         0,
         [] (LabWorkspace& w) { w.copySelectedClips(); },
         unchanged,
         "Select clips to copy.",
         true},
        {"cut",
         {b1, b2},
         0,
         [] (LabWorkspace& w) { w.cutSelectedClips(); },
         lines ({"A: 0+44100", "B:", "C: 22050+44100", "sel "}),
         "Cut 2 clip(s). Media stays in the project; Ctrl+Z brings them back."},
        {"cut without a selection",
         {},
         0,
         [] (LabWorkspace& w) { w.cutSelectedClips(); },
         unchanged,
         "Select clips to cut.",
         true},
        {"remove",
         {c1},
         0,
         [] (LabWorkspace& w) { w.removeClips ("Removed"); },
         lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C:", "sel "}),
         "Removed 1 clip(s). Media stays in the project; Ctrl+Z brings them back."},
        {"remove without a selection", {}, 0, [] (LabWorkspace& w) { w.removeClips ("Removed"); }, unchanged, ""},
        {"duplicate right after the selection",
         {a1, c1},
         0,
         [] (LabWorkspace& w) { w.duplicateSelectedClips(); },
         lines ({"A: 0+44100 66150+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100 88200+44100",
                 "sel T0.1,T2.1"}),
         "Duplicated 2 clip(s) right after the selection."},
        {"duplicate without a selection",
         {},
         0,
         [] (LabWorkspace& w) { w.duplicateSelectedClips(); },
         unchanged,
         "Select clips to duplicate.",
         true},
        {"paste onto a free lane spot",
         {a1},
         0,
         [] (LabWorkspace& w)
         {
             // Copied within the case, since the clipboard still holds clips from earlier cases
             // and the paste would otherwise bring those.
             w.copySelectedClips();
             // C's own clip ends at 22050 + 44100 = 66150, so a paste at 88200 on the third track
             // touches nothing and needs neither a crossfade nor a new track.
             w.pasteClips (2, 88200);
         },
         lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100 88200+44100", "sel T2.1"}),
         "Pasted 1 clip(s) at 0:02.000. Partial overlaps crossfade; covered spots went to new tracks."},
        {"paste over a whole clip goes to a new track",
         {a1},
         0,
         [] (LabWorkspace& w)
         {
             w.copySelectedClips();
             // Both the track and the frame lie below zero. The paste is still expected, at frame
             // 0, where a whole clip is in the way, so the copy lands on a fourth track, "A 2".
             w.pasteClips (-3, -10);
         },
         lines (
             {"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "A 2: 0+44100", "sel T3.0"}),
         "Pasted 1 clip(s) at 0:00.000. Partial overlaps crossfade; covered spots went to new tracks."},
        {"group move",
         {},
         0,
         [] (LabWorkspace& w) {
             // The offset applies to each clip alike: A goes from 0 to 44100 and C from 22050 to
             // 66150, which keeps their distance. The zero keeps them on their own tracks.
             w.moveOrDuplicateClips ({a1, c1}, 44100, 0, false);
         },
         lines ({"A: 44100+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 66150+44100", "sel T0.0,T2.0"}),
         ""},
        {"group move past the last track",
         {},
         0,
         [] (LabWorkspace& w) { w.moveOrDuplicateClips ({c1}, 0, 1, false); },
         unchanged,
         "Not enough tracks for that move.",
         true},
        {"duplicate drag",
         {},
         0,
         [] (LabWorkspace& w) { w.moveOrDuplicateClips ({a1}, 88200, 2, true); },
         lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100 88200+44100", "sel T2.1"}),
         "Duplicated 1 clip(s). Taken spots went to new tracks."},
        {"single move onto a free spot",
         {},
         0,
         [] (LabWorkspace& w) { w.moveClipWithChoice (a1, trackC, 66150); },
         lines ({"A:", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100 66150+44100", "sel "}),
         ""},
        {"single move into a partial overlap reports the crossfade",
         {},
         0,
         [] (LabWorkspace& w) { w.moveClipWithChoice (a1, trackC, 44100); },
         lines ({"A:", "B: 0+44100 out11025 33075+44100 in11025",
                 "C: 22050+44100 out22050 equal-power 44100+44100 in22050 equal-power", "sel "}),
         "Crossfaded 500 ms (equal power). Drag the diamond to move it, its clip edges to change its length; "
         "right-click "
         "it for the curve. Ctrl+Z undoes."},
        {"trim an end",
         {},
         0,
         [] (LabWorkspace& w) { w.trimClip (a1, false, 22050); },
         lines ({"A: 0+22050", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel "}),
         ""},
        {"trim a start into a new overlap",
         {},
         0,
         [] (LabWorkspace& w) { w.trimClip (b1, true, 11025); },
         lines ({"A: 0+44100", "B: 11025+33075[11025..44100] out11025 33075+44100 in11025", "C: 22050+44100", "sel "}),
         ""},
        {"trim past the source is refused",
         {},
         0,
         [] (LabWorkspace& w) { w.trimClip (a1, false, 500000); },
         unchanged,
         "Trim end is outside the source.",
         true},
        {"trim start to the playhead",
         {a1},
         11025,
         [] (LabWorkspace& w) { w.onTrimMenuResult (1); },
         lines (
             {"A: 11025+33075[11025..44100]", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T0.0"}),
         ""},
        {"trim end to the playhead",
         {a1},
         11025,
         [] (LabWorkspace& w) { w.onTrimMenuResult (2); },
         lines ({"A: 0+11025", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T0.0"}),
         ""},
        {"trim with the playhead on the clip's start",
         {a1},
         0,
         [] (LabWorkspace& w) { w.onTrimMenuResult (1); },
         unchanged,
         "Place the playhead inside the selected clip first (click the ruler or an empty spot on the track).",
         true},
        {"fade in to the playhead",
         {a1},
         1,
         [] (LabWorkspace& w) { w.fadeToPlayhead (true); },
         lines ({"A: 0+44100 in1", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T0.0"}),
         ""},
        {"fade out to the playhead",
         {a1},
         44000,
         [] (LabWorkspace& w) { w.fadeToPlayhead (false); },
         lines ({"A: 0+44100 out100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T0.0"}),
         ""},
        {"fade at the clip's start",
         {a1},
         0,
         [] (LabWorkspace& w) { w.fadeToPlayhead (true); },
         unchanged,
         "Place the playhead inside the selected clip first (click the ruler or an empty spot on the track).",
         true},
        {"fade over a crossfade side is refused",
         {b2},
         70000,
         [] (LabWorkspace& w) { w.fadeToPlayhead (true); },
         unchanged,
         "That fade is a crossfade: change its length by moving the clips or their edges, or drag its diamond.",
         true},
        {"typed fades",
         {a1},
         0,
         [] (LabWorkspace& w) { w.applyFadeBoxes ("25 ms", "-5"); },
         lines ({"A: 0+44100 in1103 out221", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T0.0"}),
         ""},
        {"typed fades as they are", {a1}, 0, [] (LabWorkspace& w) { w.applyFadeBoxes ("0", "abc"); }, unchanged, ""},
        {"split at a point",
         {},
         0,
         [] (LabWorkspace& w) { w.splitClipAt (a1, 22050); },
         lines ({"A: 0+22050 22050+22050[22050..44100]", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100",
                 "sel T0.1"}),
         "Split at 0:00.500 (Alt-click; Ctrl+Z undoes it)."},
        {"split outside the clip",
         {},
         0,
         [] (LabWorkspace& w) { w.splitClipAt (a1, 44100); },
         unchanged,
         "Alt-click inside a clip to split it there.",
         true},
        {"split next to an edge",
         {},
         0,
         [] (LabWorkspace& w) { w.splitClipAt (a1, 10); },
         unchanged,
         "Put the playhead inside the clip to split it.",
         true},
        {"split the selection at the playhead",
         {a1, c1},
         11025,
         [] (LabWorkspace& w) { w.splitSelectedAtPlayhead(); },
         lines ({"A: 0+11025 11025+33075[11025..44100]", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100",
                 "sel T0.0,T2.0,T0.1"}),
         "Split 1 clip at 0:00.250"},
        {"split with the playhead on a start",
         {c1},
         22050,
         [] (LabWorkspace& w) { w.splitSelectedAtPlayhead(); },
         unchanged,
         "Select a clip under the playhead to split it.",
         true},
        {"remove a crossfade",
         {},
         0,
         [] (LabWorkspace& w) { EXPECT_TRUE (w.removeCrossfade (b1, b2)); },
         lines ({"A: 0+44100", "B: 0+38587 38587+38588[5512..44100]", "C: 22050+44100", "sel "}),
         "Crossfade removed: the clips now meet at its centre. Ctrl+Z undoes."},
        {"a crossfade curve",
         {},
         0,
         [] (LabWorkspace& w) { EXPECT_TRUE (w.setCrossfadeCurve (b1, b2, "equal-power")); },
         lines ({"A: 0+44100", "B: 0+44100 out11025 equal-power 33075+44100 in11025 equal-power", "C: 22050+44100",
                 "sel "}),
         "Crossfade curve: equal power. In v1 a clip's curve applies to all its fades."},
        {"an unknown curve",
         {},
         0,
         [] (LabWorkspace& w) { EXPECT_FALSE (w.setCrossfadeCurve (b1, b2, "bent")); },
         unchanged,
         "Unknown crossfade curve.",
         true},
        {"loop to the selection",
         {a1, c1},
         0,
         [] (LabWorkspace& w) { w.setLoopToSelection(); },
         lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T0.0,T2.0",
                 "loop 0..66150 on"}),
         juce::String (juce::CharPointer_UTF8 ("Loop set to the selection: 0:00.000 \xe2\x80\x93 0:01.500: loop on. "
                                               "Render and Export render this range."))},
        {"loop to no selection",
         {},
         0,
         [] (LabWorkspace& w) { w.setLoopToSelection(); },
         unchanged,
         "Select clips first: P sets the loop range to the selection.",
         true},
        {"a loop range too short",
         {},
         0,
         [] (LabWorkspace& w) {
             // The range is 110 - 100 = 10 frames long, below the limit the message names, so no
             // range may be stored and no step recorded.
             w.setLoopRange ({100, 110}, true, "Loop range");
         },
         unchanged,
         "A loop range must start at or after zero and be longer than 16 frames.",
         true},
        {"the loop switch without a range",
         {},
         0,
         [] (LabWorkspace& w) { w.toggleLoop(); },
         unchanged,
         "No loop range yet: drag on the ruler's top strip, or select clips and press P.",
         true},
        {"the loop switch without a range sets it to the selection",
         {b2},
         0,
         [] (LabWorkspace& w) { w.toggleLoop(); },
         lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "C: 22050+44100", "sel T1.1",
                 "loop 33075..77175 on"}),
         juce::String (juce::CharPointer_UTF8 ("Loop set to the selection: 0:00.750 \xe2\x80\x93 0:01.750: loop on. "
                                               "Render and Export render this range."))},
        {"move a track up",
         {},
         0,
         [] (LabWorkspace& w) { w.onTrackMenuResult (fixedId (2), 2); },
         lines ({"B: 0+44100 out11025 33075+44100 in11025", "A: 0+44100", "C: 22050+44100", "sel "}),
         ""},
        {"move the last track down",
         {},
         0,
         [] (LabWorkspace& w) { w.onTrackMenuResult (fixedId (3), 3); },
         unchanged,
         ""},
        {"remove a track",
         {c1, a1},
         0,
         [] (LabWorkspace& w) { w.onTrackMenuResult (fixedId (3), 4); },
         lines ({"A: 0+44100", "B: 0+44100 out11025 33075+44100 in11025", "sel T0.0"}),
         "Track removed from the project (media stays in the project folder)"},
        {"a track that is gone", {}, 0, [] (LabWorkspace& w) { w.onTrackMenuResult (fixedId (9), 4); }, unchanged, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh copy for each case, so that no case sees the edits of the one before it.
        auto installed = start;
        installed.uiState.selectedClipIds = c.selection;
        // Written straight into the live project rather than through a command, so setting up adds
        // nothing to the history that the checks count.
        live (ws) = installed;
        ws.getEngine().getClock().seek (c.playhead);
        // A real copy, unlike the reference taken after the command; a reference here would follow
        // the edit and the two would always be equal.
        const auto before = ws.getProject();
        const auto stepsBefore = ws.getUndoIndex();
        // Kept because the status line outlives a case. The refused trim past the source leaves
        // its warning up, and the two playhead trims after it, which expect no message, must still
        // find that text and its warning flag.
        const auto statusBefore = ws.getStatusText();
        const auto warningBefore = ws.isStatusWarning();

        c.command (ws);

        const auto& after = ws.getProject();
        if (c.expected.isEmpty())
        {
            // Compared as whole projects, since describe leaves out ids and the revision, and
            // equal lines would not prove that nothing changed.
            const auto differences = projectDifferences (after, before);
            EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString (", ");
            EXPECT_EQ (ws.getUndoIndex(), stepsBefore) << "nothing committed";
        }
        else
        {
            EXPECT_EQ (describe (after), c.expected);
            // The revision only has to grow, by whatever amount; the history below is held to
            // exactly one step, so that a single undo takes the whole command back, even one that
            // edits several clips.
            EXPECT_GT (after.revision, before.revision);
            EXPECT_EQ (ws.getUndoIndex(), stepsBefore + 1) << "one recorded commit";
            juce::String error;
            // A result can match the expected text and still break a rule of the project that the
            // text does not show, so it is validated too; the reason is printed on failure.
            EXPECT_TRUE (after.validate (error)) << error;
        }
        EXPECT_EQ (ws.getStatusText(), c.status.isEmpty() ? statusBefore : c.status);
        EXPECT_EQ (ws.isStatusWarning(), c.status.isEmpty() ? warningBefore : c.warning);
    }
}
