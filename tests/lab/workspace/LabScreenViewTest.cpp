// The LAB screen as the user sees it: the real workspace in a parent the size of the main window's content,
// placed as the Workbench places it. Its children's bounds against the reference grid at four window sizes,
// the key map through real key presses, EDIT/MIX and the fold across save and reopen, the seek bar and the
// clock, the controls' texts and states, and snapshots in both appearances.
#include "WorkspaceFixture.h"

#include "lab/workspace/LabSeek.h"
#include "lab/workspace/TimeFormats.h"
#include "visual/Appearance.h"
#include "visual/AppearanceSwitch.h"
#include "visual/Fonts.h"

#include <cmath>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** The Workbench's LAB content: the workspace below the mode tabs, the grid spanning the whole content. */
class LabHost : public juce::Component, public visual::AppearanceHost
{
public:
    // The style is set before the workspace becomes a child, so the workspace finds it through its
    // parent from the start. No bounds are set here: they follow from resized() once the host gets
    // its size.
    LabHost (std::unique_ptr<LabWorkspace> lab, int topOffset) : workspace (std::move (lab)), top (topOffset)
    {
        setLookAndFeel (&style);
        addAndMakeVisible (*workspace);
    }

    // Clears the pointer to the style, a member that is gone by the time the Component base is
    // destroyed.
    ~LabHost() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (visual::currentPalette().paper); }
    // The workspace loses at the top exactly what it is moved down, so its bottom edge stays on
    // the parent's. The reference grid is measured over the whole parent, which is why onGrid()
    // takes the offset off again.
    void resized() override { workspace->setBounds (0, top, getWidth(), getHeight() - top); }

    juce::Component& appearanceRoot() override { return *this; }
    visual::Style& appearanceStyle() override { return style; }
    juce::Component* labWorkspace() override { return workspace.get(); }
    juce::Array<juce::DocumentWindow*> labWindows() override { return workspace->floatingWindows(); }

    // The host's own size does not change here, so JUCE would not call resized(); without the
    // explicit call the workspace would keep its old place.
    void setTop (int topOffset)
    {
        top = topOffset;
        resized();
    }

    // Declared before the workspace and so destroyed after it: no component of the workspace
    // outlives the style it draws with.
    visual::Style style;
    std::unique_ptr<LabWorkspace> workspace;
    int top;
};

/** Where the Workbench puts the LAB in a content area that high. */
int workbenchTop (int height)
{
    // The part above the LAB is 98 reference units that scale with the height plus 60 fixed
    // pixels. A height of 900 gives 81.67 + 60, rounded to 142; 1080 gives 158.
    return juce::roundToInt (98.0 * height / 1080.0 + 60.0);
}

/** A reference rectangle in pixels of the workspace: scaled by the parent's size, the workspace's top taken off. */
juce::Rectangle<int> onGrid (int width, int height, int top, double x, double y, double w, double h)
{
    // Widths and heights scale separately, and each of the four numbers is rounded by itself,
    // halves away from zero. EXPORT at (1652, 1023, 210, 46) in 1440 x 900 with top 142 gives x
    // 1239, y 852.5 - 142 = 710.5 and so 711, width 157.5 and so 158, height 38. The bounds are
    // compared exactly, so a layout that rounded the right edge instead of the width could miss by
    // a pixel.
    const auto r = [] (double v) { return (int) std::lround (v); };
    return {r (x * width / 1920.0), r (y * height / 1080.0 - top), r (w * width / 1920.0), r (h * height / 1080.0)};
}

/** The first child of the workspace that the test picks. */
juce::Component* childWhere (juce::Component& root, const std::function<bool (juce::Component&)>& test)
{
    // Looks at direct children only, in their z-order from back to front; a control nested in
    // another component is not found, and the result is then null.
    for (auto* child : root.getChildren())
        if (test (*child))
            return child;
    return nullptr;
}

// Finds a control by its component title, which also serves sliders and boxes that have no text of
// their own.
juce::Component* childTitled (juce::Component& root, const juce::String& title)
{
    return childWhere (root, [&] (juce::Component& c) { return c.getTitle() == title; });
}

// Matches the text or the title, so buttons drawn as icons are found too. The start of the tooltip
// separates buttons with the same text: there are two called PROCESS, one for the mode and one for
// the lower panel's tab. With the default empty start, the first match in child order wins.
juce::Button* buttonWithText (juce::Component& root, const juce::String& text, const juce::String& tooltipStart = {})
{
    return dynamic_cast<juce::Button*> (childWhere (root,
                                                    [&] (juce::Component& c)
                                                    {
                                                        auto* b = dynamic_cast<juce::Button*> (&c);
                                                        return b != nullptr &&
                                                               (b->getButtonText() == text || b->getTitle() == text) &&
                                                               b->getTooltip().startsWith (tooltipStart);
                                                    }));
}

class LabScreen : public WorkspaceTest
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is opened without
    // a display. TearDown still runs, which is harmless as the window pointer is then null.
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
    }

    void TearDown() override
    {
        // The window goes first, while the fixture's environment still stands. The appearance is
        // global to the process and the snapshot test ends in the dark one, so it is put back to
        // light for whichever test runs next.
        window.reset();
        visual::setAppearance (visual::lightAppearance);
        WorkspaceTest::TearDown();
    }

    // The old window is destroyed before makeWorkspace() runs. With the assignment alone the new
    // workspace would be built while the old one still lived, and the test that reopens the last
    // project would not be a real restart.
    void open (int width, int height, int top)
    {
        window.reset();
        window = std::make_unique<ViewWindow> (std::make_unique<LabHost> (makeWorkspace(), top), width, height);
    }

    LabHost& host() { return window->as<LabHost>(); }
    LabWorkspace& lab() { return *host().workspace; }
    // A missing button is recorded as a failure, but the test goes on with the dummy, since a
    // reference cannot be null. Further failures about the same control usually follow from the
    // first.
    juce::Button& button (const juce::String& text, const juce::String& tooltipStart = {})
    {
        auto* found = buttonWithText (lab(), text, tooltipStart);
        EXPECT_NE (found, nullptr) << text;
        return found != nullptr ? *found : dummyButton;
    }
    // Same fallback as button(). The dummy is a TextButton, so a caller that casts the result to a
    // Slider or ComboBox reference gets a std::bad_cast when the title is missing, while a pointer
    // cast gives null.
    juce::Component& titled (const juce::String& title)
    {
        auto* found = childTitled (lab(), title);
        EXPECT_NE (found, nullptr) << title;
        return found != nullptr ? *found : dummyButton;
    }

    std::unique_ptr<ViewWindow> window;
    // Stands in for controls that were not found. It is never added to the window.
    juce::TextButton dummyButton;
};
} // namespace

TEST_F (LabScreen, snapshotsEmptyAndWithAProjectInBothAppearances)
{
    open (1920, 1080, workbenchTop (1080));
    // Empty comes first because the tracks are added to the same workspace and stay there. Two
    // states in two appearances make four images, from lab-screen-empty-light to
    // lab-screen-project-dark.
    for (const auto withProject : {false, true})
    {
        if (withProject)
        {
            addTracks (lab(), {"Kick", "Pad loop", "Vox"}, env.root(), 2.0);
            // The clip of the second track is selected so that the pictures also show a selection
            // and the clip controls in use.
            lab().selectClip (lab().getProject().tracks[1].clips[0].clipId);
        }
        for (const auto appearance : {visual::lightAppearance, visual::darkAppearance})
        {
            visual::applyAppearance (host(), appearance, false);
            pump (50);
            const auto name = juce::String ("lab-screen-") + (withProject ? "project-" : "empty-") +
                              (appearance == visual::darkAppearance ? "dark" : "light");
            EXPECT_TRUE (saveSnapshot (host(), name).existsAsFile()) << name;
        }
    }
}

TEST_F (LabScreen, childrenSitOnTheReferenceGridAtFourWindowSizes)
{
    // The component is looked up by a function and not stored, because the rows are built once
    // while every window size opens a new workspace. A stored reference would dangle after the
    // first open().
    struct Row
    {
        const char* what;
        std::function<juce::Component&()> find;
        double x, y, w, h;
    };
    // The inner lambda copies the text pointers, as the outer one's parameters are gone when it
    // runs; they point to string literals, which last. Its return type is spelled out because a
    // deduced one would drop the reference and try to copy the component.
    const auto text = [this] (const char* t, const char* tip = "")
    {
        return [this, t, tip]() -> juce::Component& { return button (t, tip); };
    };
    const auto title = [this] (const char* t)
    {
        return [this, t]() -> juce::Component& { return titled (t); };
    };
    // Numbers are units of the 1920 x 1080 reference, with y counted from the top of the parent
    // and not of the workspace. The lookup goes by text or title, so the name in the first column
    // serves only the failure messages.
    const Row rows[] = {
        {"INSPECTOR", text ("INSPECTOR"), 68, 184, 134, 44},
        {"EDIT", text ("EDIT"), 208, 184, 84, 44},
        {"MIX", text ("MIX"), 298, 184, 70, 44},
        {"PROCESS mode", text ("PROCESS", "Process mode"), 374, 184, 124, 44},
        {"FADE IN", text ("FADE IN"), 838, 190, 92, 32},
        {"FADE OUT", text ("FADE OUT"), 940, 190, 112, 32},
        {"TRIM", text ("TRIM"), 1062, 190, 66, 32},
        {"SNAP", text ("SNAP v"), 1160, 190, 78, 32},
        {"GRID", text ("GRID v"), 1262, 190, 78, 32},
        {"zoom", title ("Timeline zoom"), 1590, 196, 120, 22},
        {"PROJECT", text ("PROJECT v"), 1718, 190, 110, 32},
        {"timeline", title ("LAB timeline"), 78, 262, 1764, 428},
        {"ADD SOUND", text ("Add Sound"), 90, 694, 170, 32},
        {"Play", text ("Play"), 93, 745, 44, 44},
        {"Stop", text ("Stop"), 148, 745, 44, 44},
        {"LOOP", text ("LOOP"), 203, 745, 44, 44},
        {"tempo", title ("Project tempo"), 578, 749, 132, 36},
        {"time signature", title ("Time signature"), 718, 749, 88, 36},
        {"seek bar", title ("LAB playback position"), 840, 752, 420, 30},
        {"speaker", title ("Speaker (monitor) volume"), 1618, 754, 136, 26},
        {"CLIP", text ("CLIP"), 58, 830, 112, 43},
        {"PITCH / TIME", text ("PITCH / TIME"), 178, 830, 162, 43},
        {"PROCESS tab", text ("PROCESS", "The selected clip's"), 348, 830, 134, 43},
        {"ANALYZE", text ("ANALYZE"), 490, 830, 132, 43},
        {"HIDE PANEL", text ("HIDE PANEL"), 1712, 830, 150, 43},
        {"clip gain", title ("Clip gain in dB"), 421, 958, 128, 22},
        {"track pan", title ("Track pan"), 630, 958, 128, 22},
        {"fade in", title ("Fade in duration"), 1243, 923, 146, 50},
        {"fade out", title ("Fade out duration"), 1464, 923, 146, 50},
        {"RENDER NEW", text ("RENDER NEW"), 1470, 1023, 170, 46},
        {"EXPORT", text ("EXPORT"), 1652, 1023, 210, 46},
    };
    // The offset is a value of its own, so 1920 x 1080 can be tested twice: at the parent's top,
    // where units equal pixels, and 158 px down, where the Workbench puts it.
    struct Size
    {
        int width, height, top;
    };
    // At the reference size with the workspace at the top of its parent, the grid's own numbers.
    const Size sizes[] = {{1920, 1080, 0},
                          {1280, 800, workbenchTop (800)},
                          {1440, 900, workbenchTop (900)},
                          {1920, 1080, workbenchTop (1080)},
                          {2560, 1440, workbenchTop (1440)}};
    for (const auto& size : sizes)
    {
        // Each size gets a fresh workspace, so no layout left over from the previous size can make
        // a row pass.
        open (size.width, size.height, size.top);
        const auto where = juce::String (size.width) + "x" + juce::String (size.height);
        for (const auto& row : rows)
        {
            auto& component = row.find();
            // Compared exactly, with no tolerance, so the layout must scale and round as onGrid()
            // does.
            EXPECT_EQ (component.getBounds(), onGrid (size.width, size.height, size.top, row.x, row.y, row.w, row.h))
                << row.what << " at " << where;
            EXPECT_TRUE (component.isVisible()) << row.what << " at " << where;
        }
        // Checked against plain numbers, without onGrid(). Otherwise a mistake made both in the
        // helper and in the layout would go unseen.
        if (size.top == 0)
        {
            EXPECT_EQ (button ("INSPECTOR").getBounds(), juce::Rectangle<int> (68, 184, 134, 44));
        }

        // The five tool buttons fill 296 units from x 524, each at least its text and 6 px wide.
        const auto sx = size.width / 1920.0;
        // Carries the right edge of the previous button. Each button must begin there within 1 px,
        // so the row has neither gaps nor overlaps, whatever width each text asks for. At 1280 px
        // the row starts at 349 and must end near 820 * 1280 / 1920 = 546.7.
        int right = (int) std::lround (524 * sx);
        for (const auto* name : {"SELECT", "SPLIT", "COPY", "CUT", "UNDO"})
        {
            const auto bounds = button (name).getBounds();
            EXPECT_NEAR (bounds.getX(), right, 1) << name << " at " << where;
            EXPECT_GE (bounds.getWidth(), visual::uiFont (12.0f, juce::Font::bold).getStringWidth (name) + 6)
                << name << " at " << where;
            // Only the y is used, so the x and width given to onGrid() do not matter.
            EXPECT_EQ (bounds.getY(), onGrid (size.width, size.height, size.top, 0, 190, 0, 32).getY()) << name;
            right = bounds.getRight();
        }
        EXPECT_NEAR (right, 820 * sx, 3) << where;
    }
}

// One workspace goes through all the switches, and each step starts from what the one before left
// behind. A step moved or removed changes what the later ones find.
TEST_F (LabScreen, theSwitchesShowAndMoveTheirParts)
{
    const int width = 1440, height = 900, top = workbenchTop (900);
    open (width, height, top);
    // Bound to the offset the window was opened with, 142 px here. The last check moves the
    // workspace and therefore calls onGrid() directly with the new offset.
    const auto grid = [&] (double x, double y, double w, double h) { return onGrid (width, height, top, x, y, w, h); };
    const juce::StringArray pitchTimeTitles{"Pitch in semitones", "Fine pitch in cents",
                                            "Length in percent of the original", "Source tempo of the sound"};
    const juce::StringArray clipTitles{"Clip gain in dB", "Track pan", "Fade in duration", "Fade out duration"};
    // Takes the state to expect, so the same titles serve for a set being shown and for it being
    // hidden.
    const auto allShown = [&] (const juce::StringArray& titles, bool shown)
    {
        for (const auto& t : titles)
            EXPECT_EQ (titled (t).isVisible(), shown) << t;
    };

    // PITCH / TIME: its eleven controls at their places, the CLIP controls hidden.
    allShown (pitchTimeTitles, false);
    click (button ("PITCH / TIME"));
    EXPECT_TRUE (lab().isPitchTimeTabShown());
    // The tab is also written to the project's view state, which is how it can travel with a saved
    // project.
    EXPECT_EQ (lab().getProject().uiState.shelfTab, "pitch_time");
    allShown (pitchTimeTitles, true);
    allShown (clipTitles, false);
    EXPECT_EQ (titled ("Length in percent of the original").getBounds(), grid (777, 958, 240, 22));
    EXPECT_EQ (button ("APPLY").getBounds(), grid (1712, 911, 150, 50));
    EXPECT_EQ (button ("FOLLOW").getBounds(), grid (1046, 954, 174, 30));
    EXPECT_EQ (button ("REVERT").getBounds(), grid (1636, 919, 70, 34));
    EXPECT_TRUE (button ("PITCH / TIME").getToggleState());
    EXPECT_FALSE (button ("CLIP").getToggleState());

    // PROCESS: neither set of controls.
    click (button ("PROCESS", "The selected clip's"));
    // PROCESS is a third state and not the absence of a tab: both sets of controls are hidden, and
    // the project stores a name of its own for it.
    EXPECT_EQ (lab().getProject().uiState.shelfTab, "process");
    allShown (pitchTimeTitles, false);
    allShown (clipTitles, false);
    click (button ("CLIP"));
    allShown (clipTitles, true);
    // By now three tab clicks have written to the project's view state, and none may mark the
    // project as changed.
    EXPECT_FALSE (lab().isProjectDirty()) << "a tab is not an edit";

    // Folding: only the fold button stays, reading SHOW CLIP PANEL; the editor grows and the transport moves down.
    click (button ("HIDE PANEL"));
    EXPECT_TRUE (lab().isLowerPanelFolded());
    // The fold is kept among the extras of the view state, as text and not as a flag.
    EXPECT_EQ (lab().getProject().uiState.extras["lowerPanel"].toString(), "hidden");
    allShown (clipTitles, false);
    EXPECT_FALSE (button ("CLIP").isVisible());
    EXPECT_FALSE (button ("ANALYZE").isVisible());
    EXPECT_EQ (button ("SHOW CLIP PANEL").getBounds(), grid (58, 962, 260, 36));
    // Folding gives the timeline 150 more units, 578 instead of 428, and moves the transport down
    // by the same 150: Play from 745 to 895, the seek bar from 752 to 902. If one number changes,
    // the others must follow or the rows overlap.
    EXPECT_EQ (titled ("LAB timeline").getBounds(), grid (78, 262, 1764, 578));
    EXPECT_EQ (button ("Play").getBounds(), grid (93, 895, 44, 44));
    EXPECT_EQ (titled ("LAB playback position").getBounds(), grid (840, 902, 420, 30));
    EXPECT_FALSE (lab().isProjectDirty()) << "the fold is not an edit";
    click (button ("SHOW CLIP PANEL"));
    // Unfolding must bring back exactly the first places, so nothing may add up over repeated
    // folds.
    EXPECT_EQ (button ("HIDE PANEL").getBounds(), grid (1712, 830, 150, 43));
    EXPECT_EQ (button ("Play").getBounds(), grid (93, 745, 44, 44));

    // The inspector narrows the timeline; MIX takes the editor and hides both.
    click (button ("INSPECTOR"));
    EXPECT_TRUE (lab().getInspector().isVisible());
    // The inspector takes 330 units from x 78 and leaves a gap of 10, so the timeline starts at
    // 418. Its right edge stays where it was: 418 + 1424 = 78 + 1764 = 1842.
    EXPECT_EQ (lab().getInspector().getBounds(), grid (78, 262, 330, 428));
    EXPECT_EQ (titled ("LAB timeline").getBounds(), grid (418, 262, 1424, 428));
    click (button ("MIX"));
    EXPECT_TRUE (lab().isMixerVisible());
    EXPECT_TRUE (button ("MIX").getToggleState());
    EXPECT_FALSE (button ("EDIT").getToggleState());
    EXPECT_FALSE (titled ("LAB timeline").isVisible());
    // The inspector is only hidden while MIX has the editor. Its toggle must survive, as the
    // return to EDIT below expects it to be shown again.
    EXPECT_FALSE (lab().getInspector().isVisible());
    EXPECT_EQ (lab().getStatusText(),
               "Mixer: track strips and the MASTER mix gain (plays and renders). F3 or EDIT returns to the timeline.");
    click (button ("EDIT"));
    EXPECT_TRUE (titled ("LAB timeline").isVisible());
    EXPECT_TRUE (lab().getInspector().isVisible()) << "the toggle is still on";
    EXPECT_EQ (lab().getStatusText(), "");

    // Moving the workspace in its parent keeps the grid on the parent.
    host().setTop (top + 20);
    // On the screen EXPORT has not moved, so inside the workspace its y must fall by the 20 px the
    // workspace went down: 710.5 becomes 690.5, rounded to 691.
    EXPECT_EQ (button ("EXPORT").getBounds(), onGrid (width, height, top + 20, 1652, 1023, 210, 46));
}

// Three tables of keys run in order on one workspace: an empty project, then two tracks, then clip
// and file edits. Many rows rely on the row before, such as a second Space that pauses what the
// first one started, so rows cannot be reordered or run alone.
TEST_F (LabScreen, keysReachTheirCommandsThroughTheFocusedComponent)
{
    open (1440, 900, workbenchTop (900));
    auto& clock = lab().getEngine().getClock();
    // Keys are pressed on the timeline and not on the workspace, so a command is reached only if
    // the key travels up through the parents as it does for a user.
    auto& timelineView = titled ("LAB timeline");
    // Builds the key without a text character, so the key map has to decide by code and modifiers.
    const auto K = [] (int code, int mods = 0) { return juce::KeyPress (code, juce::ModifierKeys (mods), 0); };
    constexpr int shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
                  alt = juce::ModifierKeys::altModifier;
    const auto pps = [&] { return lab().getTimeline().view.pixelsPerSecond; };
    auto* zoom = dynamic_cast<juce::Slider*> (&titled ("Timeline zoom"));
    ASSERT_NE (zoom, nullptr);

    // A row is prepared, its key pressed, and then two things are checked: whether the key was
    // reported as used, and what it did. Both are needed, as a key can be used and do nothing,
    // like Ctrl+E while EXPORT is disabled.
    struct Row
    {
        const char* what;
        juce::KeyPress key;
        std::function<void()> prepare;
        std::function<bool()> reached; // the command's effect; for an unused key, that nothing happened
        bool used = true;
    };
    // Written by notePps just before the key and read by zoomedBy after it, so each zoom row
    // measures its own step and not the sum of all steps so far.
    double before = 0.0;
    const auto nothing = [] {};
    // Checks the view and the slider together, since a key must move both. The slider is
    // logarithmic from 2 to 20000 pixels per second: 2 gives 0, 200 gives log(100) / log(10000) =
    // 0.5, and 20000 gives 1. Its tolerance is one slider step. The factor is captured by value
    // because the parameter is gone when the inner lambda runs.
    const auto zoomedBy = [&] (double factor)
    {
        return [&, factor]
        {
            return std::abs (pps() - before * factor) < 1e-6 &&
                   std::abs (zoom->getValue() - std::log (pps() / 2.0) / std::log (10000.0)) < 0.001;
        };
    };
    const auto notePps = [&] { before = pps(); };

    // An empty project: no track to open, nothing selected, nothing to cancel.
    const std::vector<Row> emptyRows{
        {"E without a track warns", K ('e'), nothing,
         [&] { return lab().getStatusText() == channelKeyWarning && lab().isStatusWarning(); }},
        {"Delete without a selection is not used", K (juce::KeyPress::deleteKey), nothing, [] { return true; }, false},
        {"Escape with nothing open and no drag is not used", K (juce::KeyPress::escapeKey), nothing,
         [] { return true; }, false},
        {"Ctrl+E with EXPORT disabled is used and does nothing", K ('e', ctrl), nothing,
         [this] { return lab().getChannelWindow() == nullptr; }},
        {"F3 shows MIX", K (juce::KeyPress::F3Key), nothing, [this] { return lab().isMixerVisible(); }},
        {"E in MIX without a track opens MASTER", K ('E'), nothing,
         [this]
         {
             // The window pointer is tested first, since the window need not exist before the
             // first E; the other conditions then read from it.
             return lab().getChannelWindow() != nullptr && lab().getChannelSettings().isVisible() &&
                    lab().getChannelWindow()->getName() == "MASTER  -  Channel Settings";
         }},
        {"E again closes Channel Settings", K ('e'), nothing,
         [this] { return !lab().getChannelSettings().isVisible(); }},
        {"F3 returns to EDIT", K (juce::KeyPress::F3Key), nothing, [this] { return !lab().isMixerVisible(); }},
    };
    // The keys run before any track is added. The rows that open MIX and Channel Settings are
    // followed by rows that close them, so the next table starts in EDIT with nothing open.
    for (const auto& row : emptyRows)
    {
        row.prepare();
        EXPECT_EQ (pressKeyOn (timelineView, row.key), row.used) << row.what;
        EXPECT_TRUE (row.reached()) << row.what << " / status: " << lab().getStatusText();
    }

    addTracks (lab(), {"Hit", "Pad"}, env.root(), 2.0);
    const auto end = lab().getProject().endFrame();
    // Two seconds at 44100 Hz. The test stops here if this is off, because later rows count on
    // frames such as 44100 for the middle of a clip.
    ASSERT_EQ (end, 88200);
    // The id is kept and not the index, as the channel callbacks name a track by its id.
    const auto pad = trackId (lab(), 1);
    const std::vector<Row> rows{
        {"Space plays", K (juce::KeyPress::spaceKey), nothing, [&] { return clock.isPlaying(); }},
        {"Space pauses", K (juce::KeyPress::spaceKey), nothing, [&] { return !clock.isPlaying(); }},
        {"Shift+Space plays", K (juce::KeyPress::spaceKey, shift), nothing, [&] { return clock.isPlaying(); }},
        {"Ctrl+Space is not used", K (juce::KeyPress::spaceKey, ctrl), [&] { clock.stop(); },
         [&] { return !clock.isPlaying(); }, false},
        {"End goes to the project's end", K (juce::KeyPress::endKey), nothing,
         [&] { return clock.getPosition() == end; }},
        {"Home goes to zero", K (juce::KeyPress::homeKey), nothing, [&] { return clock.getPosition() == 0; }},
        {"I shows the inspector", K ('i'), nothing, [this] { return lab().getInspector().isVisible(); }},
        {"Shift+I is not used", K ('I', shift), nothing, [this] { return lab().isInspectorVisible(); }, false},
        {"I hides it", K ('I'), nothing, [this] { return !lab().isInspectorVisible(); }},
        {"Alt+L is not used", K ('l', alt), nothing, [] { return true; }, false},
        {"Shift+L is not used", K ('L', shift), nothing, [] { return true; }, false},
        {"+ zooms in about the playhead", K ('+'), notePps, zoomedBy (1.25)},
        {"= zooms in", K ('='), notePps, zoomedBy (1.25)},
        {"Shift+= zooms in", K ('=', shift), notePps, zoomedBy (1.25)},
        {"- zooms out", K ('-'), notePps, zoomedBy (0.8)},
        {"Ctrl+A selects every clip", K ('a', ctrl), [this] { lab().selectClip ({}); },
         [this] { return lab().getProject().uiState.selectedClipIds.size() == 2; }},
        {"Ctrl+Z undoes", K ('z', ctrl), [&] { lab().getChannelCallbacks().panChanged (pad, 0.5, true); },
         [this] { return lab().getStatusText().startsWith ("Undone") && lab().getProject().tracks[1].pan == 0.0; }},
        {"Ctrl+Shift+Z redoes", K ('Z', ctrl | shift), nothing,
         [this] { return lab().getStatusText().startsWith ("Redone") && lab().getProject().tracks[1].pan == 0.5; }},
        {"Ctrl+Y redoes", K ('y', ctrl), [this] { lab().undo(); },
         [this] { return lab().getStatusText().startsWith ("Redone") && lab().getProject().tracks[1].pan == 0.5; }},
        {"Ctrl+S saves", K ('s', ctrl), nothing,
         [this]
         {
             // The status text alone would not prove a save, so the file on disk and the cleared
             // dirty flag are checked as well.
             return lab().getStatusText().startsWith ("Saved ") &&
                    lab().getProjectFolder().getChildFile ("project.json").existsAsFile() && !lab().isProjectDirty();
         }},
        {"E opens the selected track's Channel Settings", K ('e'), [&] { lab().selectTrack (pad); },
         [this]
         {
             // Only the end of the name is compared; the track called Pad appears there in
             // capitals.
             return lab().getChannelSettings().isVisible() &&
                    lab().getChannelWindow()->getName().endsWith ("PAD  -  Channel Settings");
         }},
        {"E closes it", K ('e'), nothing, [this] { return !lab().getChannelSettings().isVisible(); }},
        {"Escape closes the effect browser only", K (juce::KeyPress::escapeKey),
         [&] { lab().getChannelCallbacks().openEffectBrowser (pad); },
         [this] { return !lab().getEffectBrowser().isVisible() && !lab().getShade().isVisible(); }},
        {"a second Escape finds no drag to cancel", K (juce::KeyPress::escapeKey), nothing, [] { return true; }, false},
        {"Ctrl+C copies the selected clips", K ('c', ctrl),
         [this] { lab().selectClip (lab().getProject().tracks[0].clips[0].clipId); },
         [this] { return lab().getStatusText().startsWith ("Copied 1 clip(s)."); }},
    };
    for (const auto& row : rows)
    {
        row.prepare();
        EXPECT_EQ (pressKeyOn (timelineView, row.key), row.used) << row.what;
        EXPECT_TRUE (row.reached()) << row.what << " / status: " << lab().getStatusText();
    }
    clock.stop();

    // With the seek bar focused, it takes the arrows itself; Space goes on to the key map.
    auto& seek = titled ("LAB playback position");
    EXPECT_TRUE (pressKeyOn (seek, K (juce::KeyPress::rightKey)));
    // Home left the playhead at zero and nothing has played since, so one arrow press shows the
    // bar's step: a fiftieth of the project, 88200 * 0.02 = 1764 frames.
    EXPECT_EQ (clock.getPosition(), (juce::int64) (end * 0.02));
    EXPECT_TRUE (pressKeyOn (seek, K (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (clock.isPlaying());
    clock.stop();

    // With Channel Settings focused, the window passes on only Space, Ctrl+S/Y/Z and a bare E or I.
    lab().getChannelCallbacks().openChannelSettings (pad, {});
    juce::Component& settings = lab().getChannelSettings();
    EXPECT_TRUE (pressKeyOn (settings, K (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (clock.isPlaying()) << "Space from Channel Settings";
    clock.stop();
    // S is a command of the key map and splits clips when pressed on the timeline further down, so
    // the false result shows that the window holds the key back, not that the key is unknown.
    EXPECT_FALSE (pressKeyOn (settings, K ('s'))) << "a bare S stays with the window";
    EXPECT_FALSE (pressKeyOn (settings, K ('a', ctrl))) << "Ctrl+A stays with the window";
    EXPECT_FALSE (pressKeyOn (settings, K (juce::KeyPress::F3Key))) << "F3 stays with the window";
    // Makes the project dirty again, or the check after Ctrl+S would pass without any save.
    lab().getChannelCallbacks().panChanged (pad, -0.5, true);
    EXPECT_TRUE (pressKeyOn (settings, K ('s', ctrl)));
    EXPECT_FALSE (lab().isProjectDirty()) << "Ctrl+S from Channel Settings saves";
    EXPECT_TRUE (pressKeyOn (settings, K ('i')));
    EXPECT_TRUE (lab().isInspectorVisible()) << "I from Channel Settings";
    EXPECT_TRUE (pressKeyOn (settings, K ('e')));
    EXPECT_FALSE (lab().getChannelSettings().isVisible()) << "E from Channel Settings closes it";

    // The clip, loop and file keys, each checked by what it did to the project, the selection and the screen.
    const auto& project = lab().getProject();
    // Counts over all tracks, because a bounce adds its clip on a new track and a paste need not
    // be tied to the track a row looks at.
    const auto clipCount = [&]
    {
        size_t count = 0;
        for (const auto& track : project.tracks)
            count += track.clips.size();
        return count;
    };
    // Gives -1 when the selection is not exactly one existing clip. No expected start is negative,
    // so a comparison with it also proves that a single clip is selected.
    const auto selectedStart = [&]
    {
        const auto* clip = project.uiState.selectedClipIds.size() == 1
                               ? project.findClip (project.uiState.selectedClipIds[0])
                               : nullptr;
        return clip != nullptr ? clip->timelineStartFrame : (juce::int64) -1;
    };
    // The dialog may appear some time after the key, so this pumps messages until one with the
    // given title shows. It is then answered with no file, so that it does not stay open over the
    // rows that follow. A dialog with another title counts as not opened.
    const auto dialogOpened = [] (const juce::String& title)
    {
        const auto shown = pumpUntil (
            [&]
            {
                return findShowingOnDesktop<juce::FileChooserDialogBox> ([&] (auto& box)
                                                                         { return box.getName() == title; }) != nullptr;
            },
            5000);
        return shown && answerFileDialog ({});
    };
    const auto hit = trackId (lab(), 0);
    // Taken before the split. The left half keeps this id, which is why the later rows can still
    // select and remove that half by it.
    const auto hitClip = project.tracks[0].clips[0].clipId;
    size_t clips = 0;
    const auto noteClips = [&] { clips = clipCount(); };
    const std::vector<Row> clipRows{
        {"S splits the selected clip at the playhead", K ('s'),
         [&]
         {
             // The playhead is put inside the clip, which runs from 0 to 88200, so the split gives
             // two halves of 44100 frames.
             lab().selectClip (hitClip);
             clock.seek (44100);
         },
         [&]
         {
             const auto& parts = project.findTrack (hit)->clips;
             return parts.size() == 2 && parts[0].endFrame() == 44100 && parts[1].timelineStartFrame == 44100 &&
                    project.uiState.selectedClipIds.size() == 2;
         }},
        {"Shift+S is not used", K ('S', shift), [&] { lab().selectClip (hitClip); },
         [&] { return project.findTrack (hit)->clips.size() == 2; }, false},
        {"Ctrl+D duplicates the selection right after it and selects the copy", K ('d', ctrl), noteClips,
         [&] {
             // The row before left only the left half selected, which ends at 44100, so the copy
             // must start there. The check of the id makes sure that the selection has moved off
             // the source clip.
             return clipCount() == clips + 1 && selectedStart() == 44100 &&
                    project.uiState.selectedClipIds[0] != hitClip;
         }},
        {"Ctrl+X cuts the selection to the clipboard", K ('x', ctrl), noteClips,
         [&]
         {
             // What is cut is the duplicate the row before selected. The count, the selection, the
             // clipboard and the status are checked together, as a plain delete would satisfy the
             // first two.
             return clipCount() == clips - 1 && project.uiState.selectedClipIds.isEmpty() &&
                    lab().getClipClipboard().size() == 1 && lab().getStatusText().startsWith ("Cut 1 clip(s).");
         }},
        {"Ctrl+V pastes it at the playhead", K ('v', ctrl),
         [&]
         {
             // Three seconds in, past the end of every clip, so the pasted clip cannot be mistaken
             // for one that was already there.
             noteClips();
             clock.seek (132300);
         },
         [&] { return clipCount() == clips + 1 && selectedStart() == 132300; }},
        {"Delete removes the selected clips", K (juce::KeyPress::deleteKey), noteClips,
         [&]
         {
             return clipCount() == clips - 1 && project.uiState.selectedClipIds.isEmpty() &&
                    lab().getStatusText().startsWith ("Removed 1 clip(s).");
         }},
        {"Alt+Backspace is not used", K (juce::KeyPress::backspaceKey, alt),
         [&]
         {
             // A clip is selected on purpose: without one, the key would remove nothing anyway and
             // the row would prove little. The selection also serves the next row, where plain
             // Backspace removes this clip.
             lab().selectClip (hitClip);
             noteClips();
         },
         [&] { return clipCount() == clips; }, false},
        {"Backspace removes the selected clips too", K (juce::KeyPress::backspaceKey), noteClips,
         [&] { return clipCount() == clips - 1 && project.findClip (hitClip) == nullptr; }},
        {"P sets the loop range to the selection and switches the loop on", K ('p'),
         [&] { lab().selectClip (project.tracks[1].clips[0].clipId); },
         [&] {
             // The selected clip is the whole Pad clip, hence 0 to 88200. The loop switch exists
             // in the project and in the timeline view, and both must agree.
             return project.renderRange == RenderRange{0, 88200} && project.loopEnabled() &&
                    lab().getTimeline().loopEnabled;
         }},
        {"L switches the loop off", K ('l'), nothing,
         [&] { return !project.loopEnabled() && !lab().getTimeline().loopEnabled; }},
        {"L switches it on again", K ('L'), nothing,
         [&] { return project.loopEnabled() && lab().getTimeline().loopEnabled; }},
        {"Shift+B is not used", K ('B', shift), noteClips, [&] { return clipCount() == clips; }, false},
        {"B bounces the selection in place onto a new track", K ('b'), noteClips,
         [&]
         {
             // The bounce finishes after the key press returns, so the row pumps messages until
             // the new clip is there. It starts at 0 because the selected Pad clip does.
             return pumpUntil ([&] { return clipCount() == clips + 1; }) &&
                    project.tracks.back().name.endsWith (" bounce") &&
                    project.tracks.back().clips[0].timelineStartFrame == 0;
         }},
        {"Ctrl+O opens the project dialog", K ('o', ctrl), nothing,
         [&] { return dialogOpened ("Open LAB project (.tkiln folder)"); }},
        {"Ctrl+E with EXPORT enabled opens the export dialog", K ('e', ctrl), nothing,
         [&] { return dialogOpened ("Export LAB bounce"); }},
        {"Ctrl+Shift+Alt+S still saves", K ('s', ctrl | shift | alt),
         [&] { lab().getChannelCallbacks().panChanged (pad, 0.25, true); }, [this] { return !lab().isProjectDirty(); }},
        {"Shift+End goes to the project's end", K (juce::KeyPress::endKey, shift), nothing,
         [&] { return clock.getPosition() == project.endFrame(); }},
        {"Ctrl+Shift+Space plays: Shift held lets Ctrl through", K (juce::KeyPress::spaceKey, ctrl | shift), nothing,
         [&] { return clock.isPlaying(); }},
    };
    for (const auto& row : clipRows)
    {
        row.prepare();
        EXPECT_EQ (pressKeyOn (timelineView, row.key), row.used) << row.what;
        EXPECT_TRUE (row.reached()) << row.what << " / status: " << lab().getStatusText();
    }
    // The last row leaves the clock playing.
    clock.stop();

    // Keys the map does not take go on to the parent.
    for (const auto& unused : {K ('q', ctrl), K ('l', ctrl), K ('-', alt), K ('q'), K (juce::KeyPress::returnKey)})
        EXPECT_FALSE (pressKeyOn (timelineView, unused)) << unused.getTextDescription();
}

// The fold and the tab are stored in the project, while EDIT/MIX belongs to the workspace. Opening
// another project must therefore change the first two and leave the third alone, and a new
// workspace must start in EDIT even with the same project.
TEST_F (LabScreen, foldAndTabTravelWithTheProjectWhileEditMixStaysAsTheUserLeftIt)
{
    open (1440, 900, workbenchTop (900));
    addTracks (lab(), {"Hit"}, env.root());
    click (button ("MIX"));
    click (button ("PITCH / TIME"));
    click (button ("HIDE PANEL"));
    EXPECT_FALSE (button ("PITCH / TIME").isVisible()) << "a folded panel hides its tabs";
    lab().saveProject();
    // Remembered now, because the workspace moves on to another project below and this one has to
    // be opened again by its folder.
    const auto folder = lab().getProjectFolder();
    ASSERT_TRUE (folder.getChildFile ("project.json").existsAsFile());

    // Another project brings its own view settings; EDIT/MIX stays.
    lab().newProject ("Other");
    // The new project has no stored view settings, so the panel is open on CLIP. Values left over
    // from the first project would show here.
    EXPECT_FALSE (lab().isLowerPanelFolded());
    EXPECT_FALSE (lab().isPitchTimeTabShown());
    EXPECT_TRUE (button ("HIDE PANEL").isVisible());
    EXPECT_TRUE (button ("CLIP").getToggleState());
    EXPECT_TRUE (lab().isMixerVisible());
    EXPECT_TRUE (button ("MIX").getToggleState());

    // Reopened, the saved one is folded again, on the PITCH / TIME tab.
    ASSERT_TRUE (lab().openProject (folder, true));
    EXPECT_TRUE (lab().isLowerPanelFolded());
    EXPECT_TRUE (button ("SHOW CLIP PANEL").isVisible());
    EXPECT_TRUE (lab().isPitchTimeTabShown());
    EXPECT_TRUE (lab().isMixerVisible());
    click (button ("SHOW CLIP PANEL"));
    EXPECT_TRUE (titled ("Pitch in semitones").isVisible()) << "the tab comes back with the panel";
    EXPECT_TRUE (button ("PITCH / TIME").getToggleState());
    // Saves the panel unfolded, so the folded state found after the restart can only come from the
    // second save below and not from the first one.
    lab().saveProject();

    // A new start reopens the last project with its fold and tab, in EDIT.
    click (button ("HIDE PANEL"));
    lab().saveProject();
    // Destroys the workspace and builds a new one. What it knows about the last project has to
    // come from outside the old workspace.
    open (1440, 900, workbenchTop (900));
    EXPECT_EQ (lab().getProjectFolder(), folder);
    EXPECT_TRUE (lab().isLowerPanelFolded());
    EXPECT_TRUE (lab().isPitchTimeTabShown());
    // MIX was still on when the old workspace was closed, so this shows that the mode is not
    // carried over.
    EXPECT_FALSE (lab().isMixerVisible());
    EXPECT_TRUE (button ("EDIT").getToggleState());
    EXPECT_TRUE (titled ("LAB timeline").isVisible());
}

TEST_F (LabScreen, theSeekBarAndTheClockFollowThePlayhead)
{
    open (1440, 900, workbenchTop (900));
    auto& clock = lab().getEngine().getClock();
    auto& seek = dynamic_cast<LabSeek&> (titled ("LAB playback position"));

    // An empty project: the bar is disabled and ignores clicks.
    EXPECT_FALSE (seek.isEnabled());
    EXPECT_EQ (seek.position, 0.0);
    EXPECT_EQ (lab().getClockText(), "0:00.000 / 0:00.000");
    // The same point is clicked again once the project has a sound. There it jumps to the end, so
    // the zero here is due to the disabled bar and not to the place of the click.
    clickAt (seek, {seek.getWidth() - 2, seek.getHeight() / 2});
    EXPECT_EQ (clock.getPosition(), 0);

    addTracks (lab(), {"Hit"}, env.root(), 2.0);
    ASSERT_TRUE (seek.isEnabled());
    clickAt (seek, {seek.getWidth() - 2, seek.getHeight() / 2});
    // The track stops 11 px short of each edge, so a click 2 px from the right lies beyond it and
    // is held at the end. Position is a share of the project, from 0 to 1.
    EXPECT_EQ (clock.getPosition(), 88200) << "the far right is the end";
    EXPECT_EQ (seek.position, 1.0);
    EXPECT_EQ (lab().getClockText(), "0:02.000 / 0:02.000");
    // Five frames are 5 / 88200, about 0.00006 and below the threshold of 0.0001; the 20 frames
    // below are about 0.00023 and do move the bar. After each bare seek the test clears the
    // selection before it reads the bar.
    clock.seek (88200 - 5);
    lab().selectClip ({});
    EXPECT_EQ (seek.position, 1.0) << "less than a ten-thousandth of the project: the bar stays";
    clock.seek (88200 - 20);
    lab().selectClip ({});
    EXPECT_DOUBLE_EQ (seek.position, (88200.0 - 20.0) / 88200.0);
    clickAt (seek, {3, seek.getHeight() / 2});
    EXPECT_EQ (clock.getPosition(), 0) << "left of the track is the start";
    // A quarter along the track, without the two margins of 11 px. The bar is 315 px wide here, so
    // the track has 293 px and the click lands on 73 / 293 of it, frame 21975. The tolerance is
    // one pixel's worth of frames, about 301.
    clickAt (seek, {11 + (seek.getWidth() - 22) / 4, seek.getHeight() / 2});
    EXPECT_NEAR ((double) clock.getPosition(), 22050.0, 88200.0 / (seek.getWidth() - 22));
    // The frame depends on whole pixels, so the expected text is made from the actual position and
    // not written out.
    EXPECT_EQ (lab().getClockText(), formatTime (clock.getPosition(), 44100) + " / 0:02.000");

    // With a tempo the bars ruler reads bars and beats first.
    lab().setRulerMode (true);
    // Without a tempo there are no bars to show. The request is refused with a warning, and the
    // setting must not be stored either, or it would take effect later by surprise.
    EXPECT_EQ (lab().getStatusText(), "Set a project tempo (next to the clock) to use the bars and beats ruler.");
    EXPECT_TRUE (lab().isStatusWarning());
    EXPECT_FALSE (lab().getProject().uiState.extras.contains ("rulerMode"));
    // The project is changed directly here, so the commit has to follow for the screen to learn of
    // it.
    live (lab()).tempoBpm = 120.0;
    lab().commitEdit (true);
    lab().setRulerMode (true);
    clock.seek (44100);
    lab().selectClip ({});
    // One second at 120 BPM is two beats, so the playhead stands on the third beat of the first
    // bar: 1.3.000, followed by the plain time.
    EXPECT_EQ (lab().getClockText(), "1.3.000   0:01.000");

    // The painted read-out is that text: the display card shows the clock colour in the clock's box.
    const auto image = lab().createComponentSnapshot (lab().getLocalBounds());
    const auto clockArea = onGrid (1440, 900, workbenchTop (900), 268, 745, 300, 44);
    // Counts bright pixels in the first 160 px of the clock's box. This shows that something light
    // is drawn there, not which digits; the text itself is checked above.
    int clockPixels = 0;
    for (int y = clockArea.getY(); y < clockArea.getBottom(); ++y)
        for (int x = clockArea.getX(); x < clockArea.getX() + 160; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
                ++clockPixels;
    EXPECT_GT (clockPixels, 40) << "the clock's text is drawn";
}

TEST_F (LabScreen, controlsCarryTheirFacesTooltipsAndRangesAndWaitDisabledForMissingCommands)
{
    open (1440, 900, workbenchTop (900));
    addTracks (lab(), {"Hit"}, env.root());
    lab().selectClip (lab().getProject().tracks[0].clips[0].clipId);

    // The tooltip's start is also used to find the button, so a changed tooltip shows up as a
    // button that was not found, followed by failures of the dummy. An empty start leaves the
    // tooltip unchecked. The face is the component ID.
    struct ButtonRow
    {
        const char *text, *tooltipStart, *face;
        bool enabled, toggled;
    };
    // Buttons whose commands come later are built and stay disabled.
    const ButtonRow buttons[] = {
        {"EDIT", "EDIT: the timeline (F3 toggles EDIT / MIX)", "mode", true, true},
        {"MIX", "MIX: the channel strips and MASTER (F3)", "mode", true, false},
        {"PROCESS", "Process mode is not available in this build", "mode", false, false},
        {"SELECT", "Select tool: click a clip to select it", "tool", true, true},
        {"SPLIT", "Split the selected clips at the playhead (S)", "tool", true, false},
        {"COPY", "Copy the selected clips (Ctrl+C); paste at the playhead with Ctrl+V", "tool", true, false},
        {"CUT", "Cut the selected clips (Ctrl+X); the gap stays", "tool", true, false},
        {"UNDO", "Undo (Ctrl+Z); redo with Ctrl+Shift+Z or Ctrl+Y", "tool", true, false},
        {"FADE IN", "Set the selected clip's fade-in to end at the playhead", "tool", true, false},
        {"FADE OUT", "Set the selected clip's fade-out to start at the playhead", "tool", true, false},
        {"TRIM", "Trim the selected clip's start or end to the playhead", "tool", true, false},
        {"SNAP v", "Snapping (off by default). With a project tempo", "tool", true, false},
        {"GRID v", "Grid: snap resolution (bar, beat, 1/8, 1/16, 1/32)", "tool", true, true},
        {"PROJECT v", "Project: new, open, save, rename, reveal folder, fit in view", "tool", true, false},
        {"Play", "Play / pause (Space)", "transport", true, false},
        {"Stop", "Stop and return to zero", "dark:stop", true, false},
        {"LOOP", "Loop (L): cycle playback inside the loop range.", "dark:loop", true, false},
        {"CLIP", "", "mode", true, true},
        {"PITCH / TIME", "Independent pitch and length for the selected clip (quentara pitch/time)", "mode", true,
         false},
        {"PROCESS", "The selected clip's track effects: open an editor, add an effect, Channel Settings", "mode", true,
         false},
        {"ANALYZE", "Analysis is not available in this build", "mode", false, false},
        {"HIDE PANEL", "Fold the lower panel away for a taller editor, or bring it back (saved with the project)",
         "tool", true, false},
        {"INSPECTOR", "Channel Inspector (I): the selected track's level, EQ, inserts and pan beside the timeline",
         "mode", true, false},
        {"Add Sound", "Add sound: create from a prompt, or add from Library, files or this project's renders", "", true,
         false},
        {"RENDER NEW", "Render the project offline to a new WAV inside the project (renders/), with provenance", "mode",
         true, false},
        {"EXPORT", "Render the project offline and save the WAV where you choose", "primary", true, false},
    };
    for (const auto& row : buttons)
    {
        auto& b = button (row.text, row.tooltipStart);
        EXPECT_EQ (b.getComponentID(), row.face) << row.text;
        EXPECT_EQ (b.isEnabled(), row.enabled) << row.text;
        EXPECT_EQ (b.getToggleState(), row.toggled) << row.text;
        // A button that took the focus on a click would get the next Space itself, and playback
        // would not start.
        EXPECT_FALSE (b.getWantsKeyboardFocus()) << row.text << ": keys belong to the key map";
        // Enabled and having a command must go together. SELECT is the one exception, enabled but
        // without a command. The text is wrapped in a juce::String because comparing two char
        // pointers would compare addresses.
        EXPECT_EQ (b.onClick != nullptr, row.enabled && juce::String (row.text) != "SELECT")
            << row.text << ": disabled exactly while its command is missing";
    }
    // This button was found by its title, since its text is empty.
    EXPECT_EQ (button ("Stop").getButtonText(), "") << "drawn as an icon";

    // A value below the minimum means that the start value is not checked, as for the zoom with
    // -1. An empty reset means that a double click must not reset the slider at all, which differs
    // from a reset to 0.
    struct SliderRow
    {
        const char* title;
        double minimum, maximum, step, value;
        std::optional<double> reset;
        const char* tooltip;
        bool enabled;
    };
    const SliderRow sliders[] = {
        {"Timeline zoom", 0, 1, 0.001, -1, std::nullopt, "", true},
        {"Speaker (monitor) volume", 0, 1, 0.01, 0.8, std::nullopt, "Monitor volume only. Never changes the bounce.",
         true},
        {"Clip gain in dB", -48, 12, 0.1, 0, 0.0, "", true},
        {"Track pan", -1, 1, 0.01, 0, 0.0, "Track pan (equal-power for mono, balance for stereo)", true},
        {"Pitch in semitones", -24, 24, 1, 0, 0.0, "", true},
        {"Fine pitch in cents", -100, 100, 1, 0, 0.0, "", true},
        {"Length in percent of the original", 0.5, 2, 0.01, 1, 1.0, "", true},
    };
    for (const auto& row : sliders)
    {
        auto* slider = dynamic_cast<juce::Slider*> (&titled (row.title));
        ASSERT_NE (slider, nullptr) << row.title;
        EXPECT_EQ (slider->getMinimum(), row.minimum) << row.title;
        EXPECT_EQ (slider->getMaximum(), row.maximum) << row.title;
        EXPECT_EQ (slider->getInterval(), row.step) << row.title;
        if (row.value >= row.minimum)
        {
            EXPECT_EQ (slider->getValue(), row.value) << row.title;
        }
        EXPECT_EQ (slider->isDoubleClickReturnEnabled(), row.reset.has_value()) << row.title;
        if (row.reset)
        {
            EXPECT_EQ (slider->getDoubleClickReturnValue(), *row.reset) << row.title;
        }
        EXPECT_EQ (slider->getTooltip(), row.tooltip) << row.title;
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox) << row.title;
        EXPECT_EQ (slider->isEnabled(), row.enabled) << row.title;
    }
    // The range from 0.5 to 2 is skewed. On a linear slider 1.0 would sit at a third of the
    // travel, (1 - 0.5) / 1.5, and not in the middle.
    auto* length = dynamic_cast<juce::Slider*> (&titled ("Length in percent of the original"));
    EXPECT_NEAR (length->valueToProportionOfLength (1.0), 0.5, 1e-9) << "1.0 at mid-travel";

    // The shown text is what the box displays for a fresh clip and project. The source tempo
    // starts out blank and not on its first item.
    struct BoxRow
    {
        const char *title, *face;
        int items, firstId;
        const char *firstText, *lastText, *shown;
    };
    const BoxRow boxes[] = {
        {"Fade in duration", "", 10, 1, "0 ms", "1000 ms", "0 ms"},
        {"Fade out duration", "", 10, 1, "0 ms", "1000 ms", "0 ms"},
        {"Project tempo", "boxed", 17, 1, "Not set", "174 BPM", "Not set"},
        {"Time signature", "boxed", 7, 1, "4/4", "12/8", "4/4"},
        {"Source tempo of the sound", "boxed", 16, 70, "70", "174", ""},
    };
    for (const auto& row : boxes)
    {
        auto* box = dynamic_cast<juce::ComboBox*> (&titled (row.title));
        ASSERT_NE (box, nullptr) << row.title;
        EXPECT_EQ (box->getComponentID(), row.face) << row.title;
        EXPECT_TRUE (box->isTextEditable()) << row.title;
        EXPECT_EQ (box->getNumItems(), row.items) << row.title;
        EXPECT_EQ (box->getItemId (0), row.firstId) << row.title;
        EXPECT_EQ (box->getItemText (0), row.firstText) << row.title;
        EXPECT_EQ (box->getItemText (row.items - 1), row.lastText) << row.title;
        EXPECT_EQ (box->getText(), row.shown) << row.title;
        // Checks that the two agree, not which of them holds, so a box may gain its command later
        // without a change to the table.
        EXPECT_EQ (box->isEnabled(), box->onChange != nullptr)
            << row.title << ": disabled while its command is missing";
    }
    auto* tempo = dynamic_cast<juce::ComboBox*> (&titled ("Project tempo"));
    // In this box the id is the tempo plus one, as id 1 is taken by "Not set". The source tempo
    // box has no such entry and uses the tempo itself, 70 for "70".
    EXPECT_EQ (tempo->getItemId (8), 121) << "120 BPM has the id 121";
    EXPECT_EQ (tempo->getTooltip(), "Project tempo in quarter notes per minute. Sets the bars/beats ruler and grid; "
                                    "it never moves or stretches audio. Type any value from 10 to 400.");

    // Refreshed from the project: a tempo, a time signature and the selected clip's fades.
    auto& project = live (lab());
    project.tempoBpm = 92.5;
    project.hasTimeSignature = true;
    project.numerator = 6;
    project.denominator = 8;
    // 2205 frames at 44100 Hz are 50 ms, the text the box must show after the commit.
    project.tracks[0].clips[0].fadeInFrames = 2205;
    lab().commitEdit (true);
    EXPECT_EQ (tempo->getText(), "92.5 BPM");
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (titled ("Time signature")).getText(), "6/8");
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (titled ("Fade in duration")).getText(), "50 ms");

    // Without a selection the clip controls are disabled and the fades cleared.
    lab().selectClip ({});
    EXPECT_FALSE (titled ("Clip gain in dB").isEnabled());
    EXPECT_FALSE (titled ("Track pan").isEnabled());
    // Blank and not "0 ms", which would read as a selected clip without a fade.
    EXPECT_EQ (dynamic_cast<juce::ComboBox&> (titled ("Fade in duration")).getText(), "");
}

// Follows the undo index through four kinds of change: a drag, a click without effect, a value set
// without the mouse, and controls that are no part of the project's edits.
TEST_F (LabScreen, sliderGesturesRecordOneUndoStepAndTheSpeakerStaysMonitorOnly)
{
    open (1440, 900, workbenchTop (900));
    addTracks (lab(), {"Hit"}, env.root());
    lab().selectClip (lab().getProject().tracks[0].clips[0].clipId);
    // The base for the counts below; adding the track may already have recorded steps, so only
    // differences are compared.
    const auto steps = lab().getUndoIndex();
    const auto revision = lab().getProject().revision;

    auto& gain = dynamic_cast<juce::Slider&> (titled ("Clip gain in dB"));
    const auto y = gain.getHeight() / 2;
    // The drag goes left in steps of 10 px and so sends many values, as a real one does. The
    // slider is 96 px wide here, so x runs from 48 down to 18 and the release comes at 10. If
    // every value made a step, the count after the release would show it.
    pressAt (gain, {gain.getWidth() / 2, y});
    for (int x = gain.getWidth() / 2; x > 10; x -= 10)
        dragTo (gain, {x, y});
    EXPECT_LT (lab().getProject().tracks[0].clips[0].gainDb, -20.0) << "heard while the drag lasts";
    EXPECT_EQ (lab().getUndoIndex(), steps) << "no step before the release";
    releaseAt (gain, {10, y});
    EXPECT_EQ (lab().getUndoIndex(), steps + 1) << "one step for the gesture";
    // The revision must move as well, since the gesture did change the project.
    EXPECT_GT (lab().getProject().revision, revision);
    EXPECT_EQ (gain.getValue(), lab().getProject().tracks[0].clips[0].gainDb);

    // A click that lands on the value changes nothing and records nothing.
    const auto thumb = juce::roundToInt (gain.getPositionOfValue (gain.getValue()));
    // The press lands where the current value already is. The gesture begins and ends like a real
    // one, so the step has to be skipped because the value is unchanged.
    pressAt (gain, {thumb, y});
    releaseAt (gain, {thumb, y});
    EXPECT_EQ (lab().getUndoIndex(), steps + 1);

    // The pan slider edits the clip's track.
    auto& pan = dynamic_cast<juce::Slider&> (titled ("Track pan"));
    // The synchronous notification runs the slider's callback before setValue returns, so the
    // result can be checked on the next line. No drag is open, so there is no release to wait for.
    pan.setValue (-0.4, juce::sendNotificationSync);
    EXPECT_EQ (lab().getProject().tracks[0].pan, -0.4);
    EXPECT_EQ (lab().getUndoIndex(), steps + 2) << "a change without the mouse records at once";

    // Without a selection the greyed sliders show no clip's values.
    lab().selectClip ({});
    // The sliders go back to zero for display only. If that reset were sent on like a user's
    // change, the pan of -0.4 would be overwritten, which the next checks rule out.
    EXPECT_EQ (gain.getValue(), 0.0);
    EXPECT_EQ (pan.getValue(), 0.0);
    EXPECT_EQ (lab().getProject().tracks[0].pan, -0.4) << "resetting the sliders is no edit";
    EXPECT_EQ (lab().getUndoIndex(), steps + 2);

    auto& speaker = dynamic_cast<juce::Slider&> (titled ("Speaker (monitor) volume"));
    speaker.setValue (0.3, juce::sendNotificationSync);
    EXPECT_EQ (lab().getUndoIndex(), steps + 2) << "the speaker is no edit";
    // The volume must not reach the project's view state either, so it cannot travel with a saved
    // project.
    EXPECT_FALSE (lab().getProject().uiState.extras.contains ("monitorVolume"));

    auto& zoom = dynamic_cast<juce::Slider&> (titled ("Timeline zoom"));
    zoom.setValue (1.0, juce::sendNotificationSync);
    // The two ends of the zoom: 2 * 10000^value pixels per second gives 20000 at 1 and 2 at 0.
    EXPECT_EQ (lab().getTimeline().view.pixelsPerSecond, 20000.0);
    zoom.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (lab().getTimeline().view.pixelsPerSecond, 2.0);
}

TEST_F (LabScreen, snapAndTheGridMenuChangeTheViewNotTheProject)
{
    open (1440, 900, workbenchTop (900));
    addTracks (lab(), {"Hit"}, env.root());
    lab().saveProject();
    // Taken right after a save, so the later checks can tell whether any of the view settings
    // counted as an edit.
    const auto revision = lab().getProject().revision;

    click (button ("SNAP v"));
    EXPECT_TRUE (lab().getTimeline().snapping.snapEnabled);
    EXPECT_TRUE (button ("SNAP v").getToggleState());
    EXPECT_EQ (lab().getStatusText(),
               "Snap on: clip edges, zero and playhead. Set a project tempo for a bars/beats grid.");

    // Without a tempo the grid items are disabled; the ruler's time item and the grid lines work.
    click (button ("GRID v"));
    EXPECT_FALSE (clickMenuItem ("Bar", 800)) << "disabled without a tempo";
    // The failed choice leaves the menu open, so it is closed and the messages are pumped before
    // the button is clicked again. Otherwise the next search could meet the old menu.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (50);
    click (button ("GRID v"));
    ASSERT_TRUE (clickMenuItem ("Show grid lines"));
    // Gives the menu's choice time to arrive, as it is handled by the message loop after the
    // click.
    pump (50);
    EXPECT_FALSE (lab().getTimeline().showGridLines);

    live (lab()).tempoBpm = 120.0;
    live (lab()).hasTimeSignature = true;
    live (lab()).numerator = 6;
    live (lab()).denominator = 8;
    // Committed with false, unlike the master gain below: the project has to stay clean and at the
    // saved revision until then, so this change of tempo must not count as an edit.
    lab().commitEdit (false);
    click (button ("GRID v"));
    ASSERT_TRUE (clickMenuItem ("Bar"));
    pump (50);
    EXPECT_EQ (lab().getProject().uiState.extras["gridResolution"].toString(), "BAR");
    // The step is in whole notes, so a bar is the numerator over the denominator: 6 / 8 = 0.75. In
    // 4/4 it would be 1, so a grid that ignored the time signature fails here.
    EXPECT_EQ (lab().getTimeline().snapping.gridStepWholeNotes, 0.75) << "a bar of 6/8";
    EXPECT_EQ (lab().getStatusText(),
               "Snap on: BAR grid, plus clip edges, zero and playhead within 8 px (Shift bypasses)");
    click (button ("GRID v"));
    ASSERT_TRUE (clickMenuItem ("Bars and beats"));
    pump (50);
    EXPECT_TRUE (lab().getTimeline().barsRuler);
    EXPECT_EQ (lab().getProject().uiState.extras["rulerMode"].toString(), "bars");

    click (button ("SNAP v"));
    EXPECT_EQ (lab().getStatusText(), "Snap off: free frame placement");
    EXPECT_FALSE (lab().isProjectDirty()) << "view settings are no edit";
    // Snap, grid lines, grid resolution and ruler have all been changed by now, two of them stored
    // in the project's view state, and the revision must still be the saved one.
    EXPECT_EQ (lab().getProject().revision, revision);

    // Undo keeps the view settings as they are.
    live (lab()).masterGainDb = -3.0;
    // Records a real edit so that undo has something to take back. The view settings live in the
    // project's state, so an undo that restored that state whole could bring back older ones.
    lab().commitEdit (true);
    lab().undo();
    EXPECT_EQ (lab().getProject().uiState.extras["gridResolution"].toString(), "BAR");
    EXPECT_TRUE (lab().getTimeline().barsRuler);
}
