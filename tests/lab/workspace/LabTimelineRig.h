#pragma once

// The LAB timeline on the test display at the fixture view's scale (TimelineFixture.h: one pixel of the clip area
// is 441 frames). TimelineWorkspaceTest shows it inside the LAB workspace, wired as the workspace wires it, for the
// tests of what its gestures and drops do. TimelineRig shows it alone over the workspace's dark card, for the tests
// of what it paints: it applies no edit, keeps the selection as any host must for the timeline to show it, and
// answers the length of a dropped source from its own table.

#include "LabHost.h"
#include "WorkspaceFixture.h"

#include "lab/model/ProjectFixture.h"
#include "lab/workspace/timeline/LabTimeline.h"
#include "support/ViewHarness.h"

namespace tktest
{
/** The workspace (the timeline at scale 1, its clip area from x 370) in a window of the test display, one for the
    test. Its clips play a tone it imported, so that renders of them (a stretch, a stem) work; each project is
    installed as one recorded commit with the timeline at the fixture view's zoom. */
class TimelineWorkspaceTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        WorkspaceTest::TearDown();
    }

    /** The workspace (made at the first call) showing the project. */
    void open (const tonekiln::lab::Project& project)
    {
        if (window == nullptr)
        {
            window = std::make_unique<ViewWindow> (std::make_unique<LabHost> (makeWorkspace()), 1920, 1080);
            addTracks (lab(), {"Tone"}, env.root(), 10.0);
            ASSERT_EQ (lab().getProject().assets.size(), 1u);
            tone = lab().getProject().assets[0];
        }
        install (project);
    }

    /** The project on the imported tone in place of the live one once the jobs of the last one are done, the
        playhead at 0 and the view at frame 0, 100 px/s. */
    void install (tonekiln::lab::Project project)
    {
        lab().waitForJobs (30000);
        flushMessages();
        project.assets = {tone};
        for (auto& track : project.tracks)
            for (auto& clip : track.clips)
                clip.assetSha256 = tone.sha256;
        live (lab()) = project;
        lab().commitEdit (true);
        lab().getEngine().getClock().seek (0);
        auto& view = timeline().view;
        view.pixelsPerSecond = 100.0;
        view.viewStartFrame = 0;
        view.scrollY = 0.0f;
        timeline().repaint();
        steps = lab().getUndoIndex();
        statusAtInstall = lab().getStatusText();
    }

    /** The undo steps recorded since the project was installed. */
    int stepsSinceInstall() { return lab().getUndoIndex() - steps; }

    /** What the workspace answered the last gesture with besides the project: "menu: " and the heading of the
        choice menu it opened when the heading expected is one (the menu is closed again), else a warning it showed
        since the install; empty for neither. */
    juce::String answer (const juce::String& expected)
    {
        juce::String said;
        const auto heading = expected.fromFirstOccurrenceOf ("menu: ", false, false);
        if (heading.isNotEmpty() && menuItemEnabled (heading) == false)
            said = expected;
        const auto menuShown = juce::PopupMenu::dismissAllActiveMenus();
        flushMessages();
        if (said.isEmpty() && menuShown)
            said = "menu: (another)";
        if (said.isEmpty() && lab().isStatusWarning() && lab().getStatusText() != statusAtInstall)
            said = lab().getStatusText();
        return said;
    }

    tonekiln::lab::LabWorkspace& lab() { return *window->as<LabHost>().workspace; }
    tonekiln::lab::LabTimeline& timeline() { return lab().getTimeline(); }

    std::unique_ptr<ViewWindow> window;
    tonekiln::lab::Asset tone;
    int steps = 0;
    juce::String statusAtInstall;
};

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
        auto& t = timeline();
        t.playheadFrame = [this] { return playhead; };
        t.onSelectionChanged = [this] (const juce::StringArray& ids) { project.uiState.selectedClipIds = ids; };
        t.sourceLength = [this] (const juce::String& key)
        {
            const auto found = sourceLengths.find (key);
            return found != sourceLengths.end() ? found->second : (juce::int64) 0;
        };
    }

    tonekiln::lab::LabTimeline& timeline() { return window->as<TimelineCard>().timeline; }

    tonekiln::lab::Project project;
    tonekiln::lab::MediaMap media;
    std::map<juce::String, int> status;
    juce::int64 playhead = 0;
    std::map<juce::String, juce::int64> sourceLengths;
    std::unique_ptr<ViewWindow> window;
};
} // namespace tktest
