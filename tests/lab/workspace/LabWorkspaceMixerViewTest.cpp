// The mixer as the LAB shows it: MIX on the real workspace, the strips' presses reaching the project as edits
// (a fader drag heard at once and recorded once), the selected track's strip brought into view, the density
// kept in the view state, the meters of a playing project in the strips, the track headers, the channel record
// and the MASTER mini meter, and snapshots of MIX with eight tracks in both appearances.
#include "EngineCallbacks.h"
#include "WorkspaceFixture.h"

#include "lab/engine/MeterStore.h"
#include "visual/Appearance.h"
#include "visual/AppearanceSwitch.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
/** The workspace in a parent with the program's look-and-feel, as the Workbench shows it. */
class MixHost : public juce::Component, public visual::AppearanceHost
{
public:
    explicit MixHost (std::unique_ptr<LabWorkspace> lab) : workspace (std::move (lab))
    {
        setLookAndFeel (&style);
        addAndMakeVisible (*workspace);
    }
    ~MixHost() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (visual::currentPalette().paper); }
    void resized() override { workspace->setBounds (getLocalBounds()); }
    juce::Component& appearanceRoot() override { return *this; }
    visual::Style& appearanceStyle() override { return style; }
    juce::Component* labWorkspace() override { return workspace.get(); }
    juce::Array<juce::DocumentWindow*> labWindows() override { return workspace->floatingWindows(); }

    visual::Style style;
    std::unique_ptr<LabWorkspace> workspace;
};

class LabWorkspaceMixer : public WorkspaceTest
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

    void open (std::unique_ptr<LabWorkspace> workspace, int width = 1600, int height = 900)
    {
        window = std::make_unique<ViewWindow> (std::make_unique<MixHost> (std::move (workspace)), width, height);
    }

    /** Tracks without clips, added as one recorded edit. */
    void addEmptyTracks (int count)
    {
        for (int i = 0; i < count; ++i)
            live (lab()).addTrack ("Track " + juce::String (i + 1));
        lab().commitEdit (true);
    }

    MixHost& host() { return window->as<MixHost>(); }
    LabWorkspace& lab() { return *host().workspace; }
    LabMixerView& mixer() { return lab().getMixerView(); }
    LabMixerStrip& strip (int index) { return *mixer().getStrip (index); }

    static LabFader& faderOf (juce::Component& strip)
    {
        return *dynamic_cast<LabFader*> (findTitled (strip, "Gain fader"));
    }

    void showMix()
    {
        auto* mix = findButton (lab(), "MIX");
        ASSERT_NE (mix, nullptr);
        click (*mix);
        ASSERT_TRUE (lab().isMixerVisible());
    }

    std::unique_ptr<ViewWindow> window;
};

/** The mixer of a project playing through the JACK device; skipped when no JACK server answers. */
class LabWorkspaceMixerPlaying : public LabWorkspaceMixer
{
protected:
    void SetUp() override
    {
        LabWorkspaceMixer::SetUp();
        openJackOrSkip (devices);
    }
};
} // namespace

// The drag of a real fader on a playing project: each step is heard in the next callbacks before anything is
// recorded, and the release records one step.
TEST_F (LabWorkspaceMixerPlaying, aFaderDragIsHeardAtEachStepAndRecordedOnceAtTheRelease)
{
    open (makeWorkspaceAtDeviceRate ("Drag"));
    addTracks (lab(), {"Tone"}, env.root(), 8.0, deviceRate());
    showMix();

    auto& engine = lab().getEngine();
    auto& meters = engine.getClock().getMeters();
    // The master's peak over forty callbacks after a few that let the change in.
    const auto masterLevel = [&]
    {
        EXPECT_TRUE (waitForCallbacks (engine, 4));
        meters.take (MeterStore::masterLeft);
        meters.take (MeterStore::masterRight);
        EXPECT_TRUE (waitForCallbacks (engine, 40)) << "the device stopped calling back";
        return std::max (meters.take (MeterStore::masterLeft), meters.take (MeterStore::masterRight));
    };
    engine.getClock().play();
    const auto open = masterLevel();
    ASSERT_GT (open, 0.2f);

    const auto undo = lab().getUndoIndex();
    const auto revision = lab().getProject().revision;
    auto& fader = faderOf (strip (0));
    const auto cap = fader.capBounds().getCentre().toInt();
    pressAt (fader, cap);
    float previous = open;
    for (const auto down : {30, 60, 90})
    {
        dragTo (fader, cap + juce::Point<int> (0, down));
        const auto gain = lab().getProject().tracks[0].gainDb;
        const auto heard = masterLevel();
        EXPECT_NEAR (heard / open, std::pow (10.0, gain / 20.0), 0.01) << down << " px down, " << gain << " dB";
        EXPECT_LT (heard, previous);
        previous = heard;
    }
    EXPECT_EQ (lab().getUndoIndex(), undo) << "nothing recorded while the button is held";
    EXPECT_EQ (lab().getProject().revision, revision);
    releaseAt (fader, cap + juce::Point<int> (0, 90));
    EXPECT_EQ (lab().getUndoIndex(), undo + 1);
    EXPECT_GT (lab().getProject().revision, revision);
    EXPECT_NEAR (masterLevel(), previous, 0.005f) << "the release plays what the drag left";
    lab().undo();
    EXPECT_NEAR (masterLevel() / open, 1.0f, 0.01f);

    engine.getClock().stop();
}

TEST_F (LabWorkspaceMixer, stripPressesEditTheProjectAndADragIsOneUndoStep)
{
    open (makeWorkspace());
    addTracks (lab(), {"Hit", "Pad", "Bass"}, env.root());
    showMix();
    EXPECT_TRUE (mixer().isShowing());
    EXPECT_FALSE (lab().getTimeline().isVisible());
    ASSERT_EQ (mixer().getStripCount(), 3);
    EXPECT_EQ (strip (1).getChannelId(), trackId (lab(), 1));

    // Solo and mute are one recorded edit each.
    auto undo = lab().getUndoIndex();
    click (*findButton (strip (1), "S"));
    EXPECT_TRUE (lab().getProject().tracks[1].solo);
    click (*findButton (strip (2), "M"));
    EXPECT_TRUE (lab().getProject().tracks[2].mute);
    EXPECT_EQ (lab().getUndoIndex(), undo + 2);

    // A fader drag changes the live project at every step and records one step at the release.
    undo = lab().getUndoIndex();
    auto& fader = faderOf (strip (0));
    const auto cap = fader.capBounds().getCentre().toInt();
    pressAt (fader, cap);
    dragTo (fader, cap + juce::Point<int> (0, 30));
    dragTo (fader, cap + juce::Point<int> (0, 60));
    const auto during = lab().getProject().tracks[0].gainDb;
    EXPECT_LT (during, -3.0);
    EXPECT_EQ (lab().getUndoIndex(), undo) << "nothing recorded while the button is held";
    EXPECT_EQ (fader.getValue(), during);
    releaseAt (fader, cap + juce::Point<int> (0, 60));
    EXPECT_EQ (lab().getUndoIndex(), undo + 1);
    EXPECT_EQ (lab().getProject().tracks[0].gainDb, during);
    lab().undo();
    EXPECT_EQ (lab().getProject().tracks[0].gainDb, 0.0);
    EXPECT_EQ (faderOf (strip (0)).getValue(), 0.0) << "the strip follows the undo";

    // The MASTER gain says what it changes; the typed gain goes through the same path.
    mixer().getMasterStrip().getGainField().setText ("-6", juce::sendNotificationSync);
    EXPECT_EQ (lab().getProject().masterGainDb, -6.0);
    EXPECT_EQ (lab().getStatusText(),
               "Master mix gain -6.0 dB: playback and every render. The SPEAKER slider stays monitor only.");

    // A click on a strip selects its track without an edit.
    undo = lab().getUndoIndex();
    clickAt (strip (2), strip (2).getLayout().header.getCentre().toInt());
    EXPECT_EQ (lab().getSelectedTrackId(), trackId (lab(), 2));
    EXPECT_EQ (lab().getUndoIndex(), undo);

    // The density is view state, not an edit, and comes back with the project's view.
    const auto wide = mixer().getLayout().densityButton (false).getCentre().toInt();
    clickAt (mixer(), wide);
    EXPECT_FALSE (mixer().isNarrow());
    EXPECT_EQ (lab().getProject().uiState.extras["mixDensity"].toString(), "wide");
    EXPECT_EQ (lab().getUndoIndex(), undo);
    live (lab()).uiState.extras.set ("mixDensity", "narrow");
    lab().commitEdit (false);
    EXPECT_TRUE (mixer().isNarrow());

    // The header's menu click opens the track menu; a right-click on the knob opens the typed pan.
    rightClickAt (strip (1), strip (1).getLayout().header.getCentre().toInt());
    EXPECT_TRUE (menuItemEnabled ("Rename track...").value_or (false));
    juce::PopupMenu::dismissAllActiveMenus();
    flushMessages();
    auto* knob = findTitled (strip (1), "Pan");
    ASSERT_NE (knob, nullptr);
    rightClickAt (*knob, knob->getLocalBounds().getCentre());
    juce::AlertWindow* pan = nullptr;
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            pan = findShowingOnDesktop<juce::AlertWindow> ([] (juce::AlertWindow& w) { return w.getName() == "Pan"; });
            return pan != nullptr;
        }));
    if (pan != nullptr)
        findButton (*pan, "Cancel")->triggerClick();
    flushMessages();

    // A drag from a track's circle hands the track to the drag-out code with the mixer as the source.
    juce::StringArray dragged;
    lab().onMixerStemDrag = [&] (const juce::String& id, juce::Component* source)
    {
        if (source == &mixer())
            dragged.add (id);
    };
    const auto circle = strip (2).trackCircleBounds().getCentre().toInt();
    dragFromTo (strip (2), circle, circle + juce::Point<int> (30, 0));
    EXPECT_EQ (dragged, juce::StringArray (trackId (lab(), 2)));

    // Adding a track replaces the strips; EDIT brings the timeline back.
    live (lab()).addTrack ("Keys");
    lab().commitEdit (true);
    EXPECT_EQ (mixer().getStripCount(), 4);
    click (*findButton (lab(), "EDIT"));
    EXPECT_FALSE (mixer().isVisible());
    EXPECT_TRUE (lab().getTimeline().isVisible());
}

TEST_F (LabWorkspaceMixer, mixBringsTheSelectedTracksStripIntoViewWithMasterPinned)
{
    open (makeWorkspace());
    addEmptyTracks (40);
    lab().selectTrack (lab().getProject().tracks[20].trackId);
    showMix();

    const auto& area = mixer().getLayout().stripArea;
    EXPECT_EQ (mixer().getViewX(), strip (20).getX() - 8);
    EXPECT_TRUE (strip (20).isShowing());
    const auto master = mixer().getMasterStrip().getBounds();
    EXPECT_EQ (master.getRight(), mixer().getWidth() - 14);
    EXPECT_GT (master.getX(), area.getRight());

    // Already in view: no scrolling.
    click (*findButton (lab(), "EDIT"));
    lab().selectTrack (lab().getProject().tracks[22].trackId);
    const auto before = mixer().getViewX();
    showMix();
    EXPECT_EQ (mixer().getViewX(), before);
}

TEST_F (LabWorkspaceMixerPlaying, metersOfAPlayingProjectReachStripsHeadersAndTheChannelRecord)
{
    open (makeWorkspaceAtDeviceRate ("Meters"));
    addTracks (lab(), {"Tone", "Drone"}, env.root(), 20.0, deviceRate());

    const auto& timeline = lab().getTimeline();
    const auto& record = lab().getChannelCallbacks();
    const auto level = [] (const LabMixerStrip& s) { return s.getMeter().level[0]; };
    lab().getEngine().getClock().play();

    // EDIT: the timer keeps the strips' meters, which the headers and the channel record read.
    ASSERT_TRUE (
        pumpUntil ([&] { return level (strip (0)) > -20.0f && level (mixer().getMasterStrip()) > -20.0f; }, 5000));
    EXPECT_FALSE (mixer().isShowing());
    EXPECT_GT (timeline.trackMeter (1).levelDb, -20.0f);
    EXPECT_GE (timeline.trackMeter (1).peakDb, timeline.trackMeter (1).levelDb);
    EXPECT_EQ (timeline.trackMeter (7).levelDb, -120.0f) << "no such strip";
    const auto shown = record.meterFor (trackId (lab(), 0));
    ASSERT_TRUE (shown.has_value());
    EXPECT_GT (shown->first, -20.0f);
    EXPECT_GT (record.meterFor (masterChannelId)->first, -20.0f);
    EXPECT_TRUE (saveSnapshot (host(), "lab-edit-meters-while-playing").existsAsFile());

    // MIX: a fader held at the bottom silences its meter before the release records the one step.
    showMix();
    const auto undo = lab().getUndoIndex();
    auto& fader = faderOf (strip (0));
    const auto cap = fader.capBounds().getCentre().toInt();
    pressAt (fader, cap);
    dragTo (fader, cap + juce::Point<int> (0, 800));
    EXPECT_TRUE (pumpUntil ([&] { return level (strip (0)) < -60.0f; }, 8000));
    EXPECT_GT (level (strip (1)), -20.0f);
    EXPECT_EQ (lab().getUndoIndex(), undo);
    releaseAt (fader, cap + juce::Point<int> (0, 800));
    EXPECT_EQ (lab().getUndoIndex(), undo + 1);
    EXPECT_EQ (lab().getProject().tracks[0].gainDb, -120.0);

    // Stopped, every meter falls to the floor, holds included.
    lab().getEngine().getClock().stop();
    EXPECT_TRUE (pumpUntil ([&] { return !mixer().anyMeterActive(); }, 10000));
    EXPECT_EQ (timeline.trackMeter (1).peakDb, -120.0f);

    window.reset();
    devices.closeAudioDevice();
}

TEST_F (LabWorkspaceMixer, snapshotsOfMixWithEightTracksInBothAppearances)
{
    open (makeWorkspace(), 1920, 1080);
    addEmptyTracks (8);
    const char* tokens[] = {"orange", "cyan", "yellow", "neutral", "aqua", "orange", "cyan", "yellow"};
    for (int i = 0; i < 8; ++i)
    {
        auto& track = live (lab()).tracks[(size_t) i];
        track.colorToken = tokens[i];
        track.gainDb = -3.0 * i;
        track.pan = (i - 3.5) / 3.5;
    }
    live (lab()).tracks[2].mute = true;
    live (lab()).tracks[5].solo = true;
    lab().commitEdit (true);
    lab().selectTrack (lab().getProject().tracks[1].trackId);
    showMix();

    for (const auto wide : {false, true})
    {
        clickAt (mixer(), mixer().getLayout().densityButton (!wide).getCentre().toInt());
        for (const auto appearance : {visual::lightAppearance, visual::darkAppearance})
        {
            visual::applyAppearance (host(), appearance, false);
            pump (50);
            const auto name = juce::String ("lab-screen-mix-8-tracks-") + (wide ? "wide-" : "narrow-") +
                              (appearance == visual::darkAppearance ? "dark" : "light");
            EXPECT_TRUE (saveSnapshot (host(), name).existsAsFile()) << name;
        }
    }
}
