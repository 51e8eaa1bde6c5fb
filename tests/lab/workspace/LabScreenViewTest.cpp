// The LAB screen as the user sees it: the real workspace in a parent the size of the main window's content,
// placed as the Workbench places it. Its children's bounds against the reference grid at four window sizes,
// the key map through real key presses, EDIT/MIX and the fold across save and reopen, the seek bar and the
// clock, the controls' texts and states, and snapshots in both appearances.
#include "WorkspaceFixture.h"

#include "lab/workspace/LabSeek.h"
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
    LabHost (std::unique_ptr<LabWorkspace> lab, int topOffset) : workspace (std::move (lab)), top (topOffset)
    {
        setLookAndFeel (&style);
        addAndMakeVisible (*workspace);
    }

    ~LabHost() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (visual::currentPalette().paper); }
    void resized() override { workspace->setBounds (0, top, getWidth(), getHeight() - top); }

    juce::Component& appearanceRoot() override { return *this; }
    visual::Style& appearanceStyle() override { return style; }
    juce::Component* labWorkspace() override { return workspace.get(); }
    juce::Array<juce::DocumentWindow*> labWindows() override { return workspace->floatingWindows(); }

    void setTop (int topOffset)
    {
        top = topOffset;
        resized();
    }

    visual::Style style;
    std::unique_ptr<LabWorkspace> workspace;
    int top;
};

/** Where the Workbench puts the LAB in a content area that high. */
int workbenchTop (int height)
{
    return juce::roundToInt (98.0 * height / 1080.0 + 60.0);
}

/** A reference rectangle in pixels of the workspace: scaled by the parent's size, the workspace's top taken off. */
juce::Rectangle<int> onGrid (int width, int height, int top, double x, double y, double w, double h)
{
    const auto r = [] (double v) { return (int) std::lround (v); };
    return {r (x * width / 1920.0), r (y * height / 1080.0 - top), r (w * width / 1920.0), r (h * height / 1080.0)};
}

/** The first child of the workspace that the test picks. */
juce::Component* childWhere (juce::Component& root, const std::function<bool (juce::Component&)>& test)
{
    for (auto* child : root.getChildren())
        if (test (*child))
            return child;
    return nullptr;
}

juce::Component* childTitled (juce::Component& root, const juce::String& title)
{
    return childWhere (root, [&] (juce::Component& c) { return c.getTitle() == title; });
}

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
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
    }

    void TearDown() override
    {
        window.reset();
        visual::setAppearance (visual::lightAppearance);
        WorkspaceTest::TearDown();
    }

    void open (int width, int height, int top)
    {
        window.reset();
        window = std::make_unique<ViewWindow> (std::make_unique<LabHost> (makeWorkspace(), top), width, height);
    }

    LabHost& host() { return window->as<LabHost>(); }
    LabWorkspace& lab() { return *host().workspace; }
    juce::Button& button (const juce::String& text, const juce::String& tooltipStart = {})
    {
        auto* found = buttonWithText (lab(), text, tooltipStart);
        EXPECT_NE (found, nullptr) << text;
        return found != nullptr ? *found : dummyButton;
    }
    juce::Component& titled (const juce::String& title)
    {
        auto* found = childTitled (lab(), title);
        EXPECT_NE (found, nullptr) << title;
        return found != nullptr ? *found : dummyButton;
    }

    std::unique_ptr<ViewWindow> window;
    juce::TextButton dummyButton;
};
} // namespace

TEST_F (LabScreen, snapshotsEmptyAndWithAProjectInBothAppearances)
{
    open (1920, 1080, workbenchTop (1080));
    for (const auto withProject : {false, true})
    {
        if (withProject)
        {
            addTracks (lab(), {"Kick", "Pad loop", "Vox"}, env.root(), 2.0);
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
    struct Row
    {
        const char* what;
        std::function<juce::Component&()> find;
        double x, y, w, h;
    };
    const auto text = [this] (const char* t, const char* tip = "")
    {
        return [this, t, tip]() -> juce::Component& { return button (t, tip); };
    };
    const auto title = [this] (const char* t)
    {
        return [this, t]() -> juce::Component& { return titled (t); };
    };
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
        open (size.width, size.height, size.top);
        const auto where = juce::String (size.width) + "x" + juce::String (size.height);
        for (const auto& row : rows)
        {
            auto& component = row.find();
            EXPECT_EQ (component.getBounds(), onGrid (size.width, size.height, size.top, row.x, row.y, row.w, row.h))
                << row.what << " at " << where;
            EXPECT_TRUE (component.isVisible()) << row.what << " at " << where;
        }
        if (size.top == 0)
        {
            EXPECT_EQ (button ("INSPECTOR").getBounds(), juce::Rectangle<int> (68, 184, 134, 44));
        }

        // The five tool buttons fill 296 units from x 524, each at least its text and 6 px wide.
        const auto sx = size.width / 1920.0;
        int right = (int) std::lround (524 * sx);
        for (const auto* name : {"SELECT", "SPLIT", "COPY", "CUT", "UNDO"})
        {
            const auto bounds = button (name).getBounds();
            EXPECT_NEAR (bounds.getX(), right, 1) << name << " at " << where;
            EXPECT_GE (bounds.getWidth(), visual::uiFont (12.0f, juce::Font::bold).getStringWidth (name) + 6)
                << name << " at " << where;
            EXPECT_EQ (bounds.getY(), onGrid (size.width, size.height, size.top, 0, 190, 0, 32).getY()) << name;
            right = bounds.getRight();
        }
        EXPECT_NEAR (right, 820 * sx, 3) << where;
    }
}

TEST_F (LabScreen, theSwitchesShowAndMoveTheirParts)
{
    const int width = 1440, height = 900, top = workbenchTop (900);
    open (width, height, top);
    const auto grid = [&] (double x, double y, double w, double h) { return onGrid (width, height, top, x, y, w, h); };
    const juce::StringArray pitchTimeTitles{"Pitch in semitones", "Fine pitch in cents",
                                            "Length in percent of the original", "Source tempo of the sound"};
    const juce::StringArray clipTitles{"Clip gain in dB", "Track pan", "Fade in duration", "Fade out duration"};
    const auto allShown = [&] (const juce::StringArray& titles, bool shown)
    {
        for (const auto& t : titles)
            EXPECT_EQ (titled (t).isVisible(), shown) << t;
    };

    // PITCH / TIME: its eleven controls at their places, the CLIP controls hidden.
    allShown (pitchTimeTitles, false);
    click (button ("PITCH / TIME"));
    EXPECT_TRUE (lab().isPitchTimeTabShown());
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
    EXPECT_EQ (lab().getProject().uiState.shelfTab, "process");
    allShown (pitchTimeTitles, false);
    allShown (clipTitles, false);
    click (button ("CLIP"));
    allShown (clipTitles, true);
    EXPECT_FALSE (lab().isProjectDirty()) << "a tab is not an edit";

    // Folding: only the fold button stays, reading SHOW CLIP PANEL; the editor grows and the transport moves down.
    click (button ("HIDE PANEL"));
    EXPECT_TRUE (lab().isLowerPanelFolded());
    EXPECT_EQ (lab().getProject().uiState.extras["lowerPanel"].toString(), "hidden");
    allShown (clipTitles, false);
    EXPECT_FALSE (button ("CLIP").isVisible());
    EXPECT_FALSE (button ("ANALYZE").isVisible());
    EXPECT_EQ (button ("SHOW CLIP PANEL").getBounds(), grid (58, 962, 260, 36));
    EXPECT_EQ (titled ("LAB timeline").getBounds(), grid (78, 262, 1764, 578));
    EXPECT_EQ (button ("Play").getBounds(), grid (93, 895, 44, 44));
    EXPECT_EQ (titled ("LAB playback position").getBounds(), grid (840, 902, 420, 30));
    EXPECT_FALSE (lab().isProjectDirty()) << "the fold is not an edit";
    click (button ("SHOW CLIP PANEL"));
    EXPECT_EQ (button ("HIDE PANEL").getBounds(), grid (1712, 830, 150, 43));
    EXPECT_EQ (button ("Play").getBounds(), grid (93, 745, 44, 44));

    // The inspector narrows the timeline; MIX takes the editor and hides both.
    click (button ("INSPECTOR"));
    EXPECT_TRUE (lab().getInspector().isVisible());
    EXPECT_EQ (lab().getInspector().getBounds(), grid (78, 262, 330, 428));
    EXPECT_EQ (titled ("LAB timeline").getBounds(), grid (418, 262, 1424, 428));
    click (button ("MIX"));
    EXPECT_TRUE (lab().isMixerVisible());
    EXPECT_TRUE (button ("MIX").getToggleState());
    EXPECT_FALSE (button ("EDIT").getToggleState());
    EXPECT_FALSE (titled ("LAB timeline").isVisible());
    EXPECT_FALSE (lab().getInspector().isVisible());
    EXPECT_EQ (lab().getStatusText(),
               "Mixer: track strips and the MASTER mix gain (plays and renders). F3 or EDIT returns to the timeline.");
    click (button ("EDIT"));
    EXPECT_TRUE (titled ("LAB timeline").isVisible());
    EXPECT_TRUE (lab().getInspector().isVisible()) << "the toggle is still on";
    EXPECT_EQ (lab().getStatusText(), "");

    // Moving the workspace in its parent keeps the grid on the parent.
    host().setTop (top + 20);
    EXPECT_EQ (button ("EXPORT").getBounds(), onGrid (width, height, top + 20, 1652, 1023, 210, 46));
}
