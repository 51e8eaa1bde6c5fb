#pragma once

// A LAB timeline in a window on the test display, over the workspace's dark card, with its callbacks wired to
// the project operations the workspace runs for them. Every callback that asks for an edit is recorded as one
// line: the operation's name when it succeeded, else the model's own sentence (as the status line shows it).
// The view is the fixture view of TimelineFixture.h: one pixel of the clip area is 441 frames.

#include "lab/model/ClipboardClip.h"
#include "lab/model/ProjectFixture.h"
#include "lab/workspace/LabTimeline.h"
#include "support/ViewHarness.h"

namespace tktest
{
/** What the workspace puts around the timeline: its display card. */
class TimelineCard : public juce::Component
{
public:
    TimelineCard (const tonekiln::lab::Project& project, const tonekiln::lab::MediaMap& media,
                  const std::map<juce::String, int>& status)
        : timeline (project, media, status)
    {
        addAndMakeVisible (timeline);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF141617)); }
    void resized() override { timeline.setBounds (getLocalBounds()); }

    tonekiln::lab::LabTimeline timeline;
};

/** The x of a frame in the fixture view at its left frame 0. */
inline float xOfFrame (juce::int64 frame)
{
    return 370.0f + (float) frame / 441.0f;
}

/** The top of a lane in the fixture view without vertical scroll. */
inline float laneTopY (int lane)
{
    return 86.0f + 66.0f * (float) lane;
}

class TimelineRig
{
public:
    explicit TimelineRig (tonekiln::lab::Project initial, int width = 1404, int height = 400)
        : project (std::move (initial))
    {
        auto card = std::make_unique<TimelineCard> (project, media, status);
        window = std::make_unique<ViewWindow> (std::move (card), width, height);
        wire();
    }

    tonekiln::lab::LabTimeline& timeline() { return window->as<TimelineCard>().timeline; }

    /** The edits asked for since the last call, one line each. */
    juce::StringArray takeEdits()
    {
        auto taken = edits;
        edits.clear();
        return taken;
    }

    tonekiln::lab::Project project;
    tonekiln::lab::MediaMap media;
    std::map<juce::String, int> status;
    juce::int64 playhead = 0;
    juce::StringArray edits;  // one line per edit asked for
    juce::StringArray events; // menus, channel and stem requests, drops, seeks
    std::map<juce::String, juce::int64> sourceLengths;
    int zoomChanges = 0;
    std::unique_ptr<ViewWindow> window;

private:
    void record (const char* operation, bool done, const juce::String& error)
    {
        edits.add (done ? juce::String (operation) : error);
        timeline().repaint();
    }

    void wire()
    {
        using namespace tonekiln::lab;
        auto& t = timeline();
        t.playheadFrame = [this] { return playhead; };
        t.onSelectionChanged = [this] (const juce::StringArray& ids) { project.uiState.selectedClipIds = ids; };
        t.onSeek = [this] (juce::int64 frame)
        {
            playhead = frame;
            events.add ("seek " + juce::String (frame));
        };
        t.onMoveClip = [this] (const juce::String& clipId, const juce::String& trackId, juce::int64 start)
        {
            juce::String error;
            record ("moveClip", project.moveClip (clipId, trackId, start, error), error);
        };
        t.onMoveClips = [this] (const juce::StringArray& ids, juce::int64 delta, int laneDelta, bool duplicate)
        {
            juce::String error;
            if (!duplicate)
            {
                record ("moveClips", project.moveClips (ids, delta, laneDelta, error), error);
                return;
            }
            juce::int64 earliest = maxProjectFrames;
            for (const auto& id : ids)
                if (const auto* clip = project.findClip (id))
                    earliest = std::min (earliest, clip->timelineStartFrame);
            const auto pasted = pasteClips (project, copyClips (project, ids), project.topLaneOf (ids) + laneDelta,
                                            earliest + delta, &error);
            record ("duplicate", !pasted.isEmpty(), error);
        };
        t.onTrimClip = [this] (const juce::String& clipId, bool atStart, juce::int64 frame)
        {
            juce::String error;
            const auto done =
                atStart ? project.trimClipStart (clipId, frame, error) : project.trimClipEnd (clipId, frame, error);
            record (atStart ? "trimStart" : "trimEnd", done, error);
        };
        t.onStretchClip = [this] (const juce::String& clipId, juce::int64 length)
        {
            juce::String error;
            record ("stretch", project.setClipLength (clipId, length, error), error);
        };
        t.onMoveCrossfade = [this] (const juce::String& outgoing, const juce::String& incoming, juce::int64 delta)
        {
            juce::String error;
            record ("moveCrossfade", project.moveCrossfade (outgoing, incoming, delta, error), error);
        };
        t.onSetFades = [this] (const juce::String& clipId, juce::int64 fadeIn, juce::int64 fadeOut)
        {
            juce::String error;
            record ("setFades", project.setClipFades (clipId, fadeIn, fadeOut, error), error);
        };
        t.onSplitClip = [this] (const juce::String& clipId, juce::int64 frame)
        {
            juce::String error, newId;
            record ("split", project.splitClip (clipId, frame, newId, error), error);
        };
        t.onToggleMuteSolo = [this] (const juce::String& trackId, bool solo)
        {
            auto* track = project.findTrack (trackId);
            (solo ? track->solo : track->mute) = !(solo ? track->solo : track->mute);
            record (solo ? "solo" : "mute", true, {});
        };
        t.onTrackGain = [this] (const juce::String& trackId, double gainDb, bool final)
        {
            project.findTrack (trackId)->gainDb = gainDb;
            if (final)
                record ("trackGain", true, {});
        };
        t.onLoopRange = [this] (std::pair<juce::int64, juce::int64> range)
        {
            juce::String error;
            const auto done = project.setRenderRange (RenderRange{range.first, range.second}, error);
            if (done)
            {
                project.setLoopEnabled (true);
                timeline().loopEnabled = true;
            }
            record ("loopRange", done, error);
        };
        t.onToggleLoop = [this]
        {
            project.setLoopEnabled (!project.loopEnabled());
            timeline().loopEnabled = project.loopEnabled();
            record ("toggleLoop", true, {});
        };
        t.onRulerMode = [this] (bool bars) { timeline().barsRuler = bars; };
        t.onZoomChanged = [this] { ++zoomChanges; };
        t.onClipMenu = [this] (const juce::String& clipId, juce::Point<int>) { events.add ("clipMenu " + clipId); };
        t.onCrossfadeMenu = [this] (const juce::String& outgoing, const juce::String& incoming, juce::Point<int>)
        { events.add ("crossfadeMenu " + outgoing + " " + incoming); };
        t.onTrackMenu = [this] (const juce::String& trackId, juce::Rectangle<int>)
        { events.add ("trackMenu " + trackId); };
        t.onSelectTrack = [this] (const juce::String& trackId) { events.add ("selectTrack " + trackId); };
        t.onOpenChannel = [this] (const juce::String& trackId) { events.add ("openChannel " + trackId); };
        t.onStemDrag = [this] (const juce::String& trackId) { events.add ("stemDrag " + trackId); };
        t.onDropSources = [this] (const juce::StringArray& keys, const juce::String& trackId, juce::int64 start)
        { events.add ("drop " + keys.joinIntoString ("|") + " on [" + trackId + "] at " + juce::String (start)); };
        t.sourceLength = [this] (const juce::String& key)
        {
            const auto found = sourceLengths.find (key);
            return found != sourceLengths.end() ? found->second : (juce::int64) 0;
        };
    }
};

/** A project with crossfades derived from its overlaps, as the model keeps them. */
inline tonekiln::lab::Project withCrossfades (tonekiln::lab::Project project)
{
    tonekiln::lab::Project().syncCrossfades (project);
    return project;
}
} // namespace tktest
