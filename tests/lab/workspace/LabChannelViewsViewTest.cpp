// The channel views in the workspace on the test display, driven by real events: the Channel Settings
// page with its EQ editor and channel stepping, the inspector column, the effect windows opened from the
// browser with their live drags and recorded edits, the PROCESS shelf's reorder and bypass as heard in
// the render, and snapshots of every window in both appearances.
#include "WorkspaceFixture.h"

#include "lab/effects/EffectDsp.h"
#include "lab/effects/catalogue/ChannelEqResponse.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/mixer/EffectViewWindows.h"
#include "lab/mixer/logic/EqEditorEdits.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/model/ChannelEqBands.h"
#include "visual/Appearance.h"
#include "visual/Style.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
// Hands the signal to process in place, in blocks of 256 frames with a shorter last one when the
// length is no multiple. The count comes from the left channel, so the right one must be at least
// as long.
template <typename Process> void inBlocks (Rendered& s, Process&& process)
{
    for (size_t i = 0; i < s.left.size(); i += 256)
        process (s.left.data() + i, s.right.data() + i, (int) std::min<size_t> (256, s.left.size() - i));
}

// Puts a workspace with the tracks Hit and Pad into a 1440 by 800 window. Tests act through
// pointer and key events or through host(), the callbacks the channel views themselves use, and
// then read the outcome from the project, the undo index, the running nodes or an offline render.
class LabChannelViews : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        // Runs before the window exists, which is why useAppearance checks for it.
        useAppearance (visual::lightAppearance);
        window = std::make_unique<ViewWindow> (makeWorkspace(), 1440, 800);
        // JUCE does not take ownership of a look and feel; the fixture keeps it alive.
        lab().setLookAndFeel (&style);
        addTracks (lab(), {"Hit", "Pad"}, env.root());
    }

    // The workspace lets go of the style before the window is destroyed. The appearance is shared
    // by the whole process, so it returns to light for the next test, even after one that ended in
    // dark.
    void TearDown() override
    {
        lab().setLookAndFeel (nullptr);
        window.reset();
        useAppearance (visual::lightAppearance);
        WorkspaceTest::TearDown();
    }

    // The style takes its colours from the current palette, so the appearance has to be set first.
    // Floating windows are repainted one by one because they are not children of the workspace;
    // repainting the workspace itself is left to the caller.
    void useAppearance (int appearance)
    {
        visual::setAppearance (appearance);
        style.applyPalette();
        if (window != nullptr)
            for (auto* floating : lab().floatingWindows())
                floating->repaint();
    }

    LabWorkspace& lab() { return window->as<LabWorkspace>(); }
    const LabMixerHost& host() { return lab().getChannelCallbacks(); }
    // Returns the id at a position in the track list. Removing a track moves the later ones up, so
    // an index is only good until then.
    juce::String track (size_t index) { return trackId (lab(), index); }
    const Track& trackAt (size_t index) { return lab().getProject().tracks[index]; }

    // Waits until the page is on screen and its EQ has a width, since the plot cannot map
    // positions before it is laid out. It uses EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    LabChannelSettings& openSettings (const juce::String& channelId)
    {
        host().openChannelSettings (channelId, {});
        auto& page = lab().getChannelSettings();
        EXPECT_TRUE (pumpUntil ([&] { return page.isShowing() && page.getEq().getWidth() > 0; }));
        return page;
    }

    /** Types into a value field and ends with Return; retried when the box closes because the window
        lost the keyboard on the shared display. */
    static bool typeIntoField (LabValueField& field, const juce::String& text)
    {
        // True means that text and Return were sent, not that the value was accepted: refused
        // input such as "loud" also ends in true.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            field.openEditor();
            auto* box = field.inlineEditor();
            if (box == nullptr)
                continue;
            box->grabKeyboardFocus();
            box->selectAll();
            typeInto (*box, text);
            // The box is fetched again because it may have closed while typing, and the old
            // pointer would then be dangling.
            if ((box = field.inlineEditor()) == nullptr)
                continue;
            pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
            pump (30);
            return true;
        }
        return false;
    }

    /** The track's mix rendered offline for half a second. */
    Rendered render()
    {
        const auto snapshot = buildMixSnapshot (lab().projectForRender(), lab().getDecodedMedia(), nullptr, false);
        Rendered out{std::vector<float> (22050), std::vector<float> (22050)};
        // Clears what earlier renders left in the nodes, such as tails, so that two renders differ
        // only by the settings under test.
        snapshot->resetNodes();
        renderMixRange (*snapshot, 0, 22050, out.left.data(), out.right.data());
        return out;
    }

    /** A test signal through a running node (its staged values settled first) against the same
        signal through a fresh kernel of the kind at those values. Both run the same silence and a
        reset first, so modulators that run on through a reset (the reverb networks' LFOs) stand at
        one phase. No audio device runs here, so the test thread may drive the node. */
    double liveNodeAgainst (const juce::String& nodeKey, const juce::String& kind, const std::vector<float>& values)
    {
        const auto rate = (double) lab().getProject().projectSampleRate;
        const auto node = lab().getEffectNodes().find (nodeKey);
        // The callers expect a small difference, so this huge one makes them fail when the node is
        // missing.
        if (node == nullptr)
            return 1.0e9;
        // 8192 frames are 32 whole blocks. The node and the kernel get the same lengths in the
        // same order, so block size cannot cause a difference.
        Rendered silence{std::vector<float> (8192), std::vector<float> (8192)};
        inBlocks (silence, [&] (float* l, float* r, int n) { node->process (l, r, n); });
        node->reset();
        const auto signal = testSignal (8192, rate);
        Rendered live{signal[0], signal[1]};
        inBlocks (live, [&] (float* l, float* r, int n) { node->process (l, r, n); });

        auto kernel = createEffectDsp (kind);
        kernel->prepare (rate);
        kernel->setParameters (values.data(), (int) values.size());
        kernel->reset();
        // Set again after the reset, so the kernel starts from these values whatever the reset did
        // to them.
        kernel->setParameters (values.data(), (int) values.size());
        // Processing works in place, so these buffers now hold the node's output and must be
        // zeroed before the kernel gets its silence.
        std::fill (silence.left.begin(), silence.left.end(), 0.0f);
        std::fill (silence.right.begin(), silence.right.end(), 0.0f);
        inBlocks (silence, [&] (float* l, float* r, int n) { kernel->process (l, r, n); });
        kernel->reset();
        Rendered expected{signal[0], signal[1]};
        inBlocks (expected, [&] (float* l, float* r, int n) { kernel->process (l, r, n); });
        return rmsDifference (live, expected);
    }

    /** The insert's running node against its stored values. */
    double liveNodeAgainstStoredValues (const juce::String& insertId)
    {
        // An insert that is not in the project gives the same failing value as a missing node.
        const auto* instance = lab().getProject().locateEffect (insertId);
        return instance != nullptr ? liveNodeAgainst (insertId, instance->kind, instance->parameters) : 1.0e9;
    }

    /** The track's running channel EQ node against the project's EQ of the track. */
    double liveEqAgainstProject (size_t index)
    {
        // Insert nodes are found by their instance id, a channel's EQ by "eq:" and the track id.
        // The project's bands are turned into kernel parameters, so this also shows that the edit
        // reached the audio side.
        const auto values = channelEqParameters (eqBandSettings (trackAt (index).channelEq));
        return liveNodeAgainst ("eq:" + track (index), "channel-eq", {values.begin(), values.end()});
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order.
    visual::Style style;
    std::unique_ptr<ViewWindow> window;
};
} // namespace

// Runs three gestures on one page and counts undo steps against a single starting index: a normal
// drag, a drag past the corner, and a press without movement.
TEST_F (LabChannelViews, draggingAnEqHandleSetsItsBandAsThePlotMapsItAndRecordsOneEditAtRelease)
{
    auto& eq = openSettings (track (0)).getEq();
    EXPECT_EQ (eq.getSelectedBand(), 1);
    const auto map = eq.mapping();
    const auto area = map.responseArea();
    const auto index = lab().getUndoIndex();

    const juce::Point<float> target (area.getX() + area.getWidth() * 0.7f, area.getY() + area.getHeight() * 0.2f);
    // The handle's position is computed from the band values the editor currently shows, so it is
    // looked up anew for each gesture.
    pointerDown (eq, map.handle (eq.getEq().bands[1]));
    // A stop on the way: the band must end where the pointer ends, not at the sum of the moves.
    pointerDrag (eq, target.translated (-40.0f, 20.0f));
    pointerDrag (eq, target);
    const auto& live = trackAt (0).channelEq;
    EXPECT_TRUE (live.on) << "editing a band switches the EQ on";
    EXPECT_NEAR (live.bands[1].frequencyHz, map.frequencyForX (target.x), 1.0e-9);
    EXPECT_DOUBLE_EQ (live.bands[1].gainDb, map.gainForY (target.y));
    EXPECT_GT (live.bands[1].gainDb, 8.0);
    EXPECT_EQ (lab().getUndoIndex(), index) << "nothing recorded while the drag runs";
    EXPECT_LT (liveEqAgainstProject (0), 1.0e-4) << "the running EQ plays the dragged band";
    pointerUp (eq, target);
    EXPECT_EQ (lab().getUndoIndex(), index + 1);

    // Past the plot's corner: 20 Hz and +18 dB, not more.
    pointerDown (eq, map.handle (eq.getEq().bands[2]));
    // 30 px left of and above the plot, so frequency and gain both run into their limits.
    pointerDrag (eq, {area.getX() - 30.0f, area.getY() - 30.0f});
    pointerUp (eq, {area.getX() - 30.0f, area.getY() - 30.0f});
    EXPECT_EQ (trackAt (0).channelEq.bands[2].frequencyHz, 20.0);
    EXPECT_EQ (trackAt (0).channelEq.bands[2].gainDb, 18.0);
    EXPECT_EQ (lab().getUndoIndex(), index + 2);

    // A press and release on a handle selects it and sends nothing.
    pointerDown (eq, map.handle (eq.getEq().bands[3]));
    pointerUp (eq, map.handle (eq.getEq().bands[3]));
    EXPECT_EQ (eq.getSelectedBand(), 3);
    EXPECT_EQ (lab().getUndoIndex(), index + 2);

    // The curve lies where the channel EQ's own response puts it, and nowhere else.
    pump (50);
    const auto image = eq.createComponentSnapshot (eq.getLocalBounds());
    const auto accent = visual::currentPalette().accent;
    // The expected curve comes from the project's bands and the DSP's response, not from the
    // editor, so a stale plot would fail.
    const auto bands = eqBandSettings (trackAt (0).channelEq);
    const auto rate = (double) lab().getProject().projectSampleRate;
    for (const auto frequency : {35.0, 150.0, 600.0, 4000.0, 15000.0})
    {
        const juce::Point<float> on (map.xForFrequency (frequency),
                                     map.yForGain (channelEqResponseDb (bands, frequency, rate)));
        EXPECT_TRUE (colourNear (image, on, accent)) << frequency << " Hz";
        // Same x, but 4 px inside the edge on the other side of the plot's middle: the top when
        // the curve runs low, the bottom when it runs high.
        const auto away = on.withY (on.y > area.getCentreY() ? area.getY() + 4.0f : area.getBottom() - 4.0f);
        EXPECT_FALSE (colourNear (image, away, accent, 0)) << frequency << " Hz, far from the curve";
    }
}

// Each wheel step changes the band at once, while the undo step waits for a pause. The test
// therefore checks the live value first, waits for the edit, and then waits on to see that no
// second one follows.
TEST_F (LabChannelViews, aWheelBurstIsOneEditAndADoubleClickFlattensOneBandBothSwitchingTheEqOn)
{
    auto& eq = openSettings (track (0)).getEq();
    auto shaped = trackAt (0).channelEq;
    shaped.bands[1].gainDb = 6.0;
    shaped.bands[2].gainDb = -4.0;
    // Sets gains while the EQ is off; setting them this way does not switch it on, which the next
    // line makes sure of. The undo index is read after this edit, so it is not counted.
    host().channelEqChanged (track (0), shaped, true);
    ASSERT_FALSE (eq.getEq().on);
    const auto map = eq.mapping();
    const auto index = lab().getUndoIndex();

    // Three wheel steps on band 3: three live changes, one edit 450 ms after the last.
    auto expected = shaped;
    for (int step = 0; step < 3; ++step)
    {
        wheelAt (eq, map.handle (eq.getEq().bands[2]), 0.0f, 0.25f);
        // Each step builds on the result of the one before, just as the editor's do, so the final
        // Q can be compared exactly.
        expected = eqWithBandQWheeled (expected, 2, 0.25f);
    }
    EXPECT_EQ (trackAt (0).channelEq.bands[2].q, expected.bands[2].q);
    EXPECT_GT (trackAt (0).channelEq.bands[2].q, 1.5);
    EXPECT_TRUE (trackAt (0).channelEq.on);
    EXPECT_EQ (eq.getSelectedBand(), 2);
    EXPECT_EQ (lab().getUndoIndex(), index) << "the burst is still running";
    ASSERT_TRUE (pumpUntil ([&] { return lab().getUndoIndex() == index + 1; }, 3000));
    // Longer than the 450 ms pause, so a second edit from the same burst would have appeared by
    // now.
    pump (600);
    EXPECT_EQ (lab().getUndoIndex(), index + 1);

    // Over empty plot space the selected band takes the wheel; outside the plot nothing does.
    const auto area = map.responseArea();
    // 6 px inside the lower left corner. Band index 2 is still selected from the burst, so it
    // receives this step, and the negative delta lowers its Q.
    const auto emptySpot = juce::Point<float> (area.getX() + 6.0f, area.getBottom() - 6.0f);
    wheelAt (eq, emptySpot, 0.0f, -0.25f);
    EXPECT_LT (trackAt (0).channelEq.bands[2].q, expected.bands[2].q);
    ASSERT_TRUE (pumpUntil ([&] { return lab().getUndoIndex() == index + 2; }, 3000));
    const auto before = trackAt (0).channelEq;
    // 4 px below the plot's bottom edge; the wait after it would let a delayed edit appear.
    wheelAt (eq, {eq.plotBounds().getRight() - 4.0f, eq.plotBounds().getBottom() + 4.0f}, 0.0f, 0.25f);
    pump (600);
    EXPECT_EQ (trackAt (0).channelEq, before);
    EXPECT_EQ (lab().getUndoIndex(), index + 2);

    // A double-click on band 2's handle flattens only that band, as one edit; an EQ switched off
    // comes back on with it.
    auto off = before;
    off.on = false;
    host().channelEqChanged (track (0), off, true);
    doubleClickAt (eq, map.handle (eq.getEq().bands[1]).toInt());
    const auto& after = trackAt (0).channelEq;
    EXPECT_EQ (after.bands[1].gainDb, 0.0);
    EXPECT_EQ (after.bands[1].frequencyHz, before.bands[1].frequencyHz);
    EXPECT_EQ (after.bands[2].gainDb, -4.0);
    EXPECT_TRUE (after.on);
    // Two steps more than before: switching the EQ off through the host, then the double-click.
    EXPECT_EQ (lab().getUndoIndex(), index + 4);
}

// Types into the band fields row by row and compares the stored number, the text shown and the
// undo step.
TEST_F (LabChannelViews, typedBandValuesAreClampedOrRefused)
{
    auto& eq = openSettings (track (0)).getEq();
    struct Case
    {
        // which picks the field: 0 is frequency, 1 gain, 2 Q.
        int band, which;
        const char* typed;
        double value;
        const char* shown;
        bool recorded;
    };
    // The order of the rows matters: a refused entry expects the value of the row before it.
    // "30000" is stored as 20000 and "+30" as 24, a wider gain range than the plot's 18 dB.
    // "999.6" keeps its fraction although the field shows 1000. "loud", a lone "-" and a Q of 0
    // are refused.
    const Case cases[] = {
        {2, 0, "2.5k", 2500.0, "2.50k", true}, {2, 0, "30000", 20000.0, "20.0k", true},
        {2, 0, "999.6", 999.6, "1000", true},  {2, 0, "loud", 999.6, "1000", false},
        {1, 1, "+30", 24.0, "+24.0", true},    {1, 1, "-", 24.0, "+24.0", false},
        {0, 2, "q2", 2.0, "2.00", true},       {0, 2, "0", 2.0, "2.00", false},
    };
    for (const auto& c : cases)
    {
        const auto index = lab().getUndoIndex();
        auto& field = eq.field (c.band, c.which);
        ASSERT_TRUE (typeIntoField (field, c.typed)) << c.typed;
        const auto& band = trackAt (0).channelEq.bands[(size_t) c.band];
        const auto stored = c.which == 0 ? band.frequencyHz : c.which == 1 ? band.gainDb : band.q;
        EXPECT_NEAR (stored, c.value, 1.0e-9) << c.typed;
        EXPECT_EQ (field.valueText(), c.shown) << c.typed;
        // A clamped value still records an edit; a refused one must leave the undo history alone.
        EXPECT_EQ (lab().getUndoIndex(), index + (c.recorded ? 1 : 0)) << c.typed;
        if (c.recorded)
        {
            EXPECT_EQ (eq.getSelectedBand(), c.band) << c.typed;
        }
    }
    EXPECT_TRUE (trackAt (0).channelEq.on);

    // RESET flattens every band and keeps the EQ on; the toggle turns it off.
    click (eq.resetButton());
    EXPECT_EQ (trackAt (0).channelEq.bands, ChannelEq::defaultBands());
    EXPECT_TRUE (trackAt (0).channelEq.on);
    click (eq.toggleButton());
    EXPECT_FALSE (trackAt (0).channelEq.on);
    EXPECT_EQ (eq.toggleButton().getButtonText(), "EQ OFF");
}

// Gives each channel different values first, so a control left over from the channel before would
// show a wrong number.
TEST_F (LabChannelViews, steppingThroughChannelsShowsEachChannelsOwnStateAndMasterHidesTheTrackControls)
{
    host().gainChanged (track (0), -6.0, true);
    host().panChanged (track (0), -0.5, true);
    host().addEffect (track (0), "reverb");
    // Adding an effect opens its window, which is not wanted here.
    lab().closeEffectWindow (trackAt (0).inserts[0].instanceId);
    host().gainChanged (track (1), 2.0, true);
    host().panChanged (track (1), 0.25, true);
    auto padEq = trackAt (1).channelEq;
    padEq.bands[0].gainDb = 4.0;
    host().channelEqChanged (track (1), padEq, true);
    host().gainChanged (masterChannelId, -3.0, true);

    auto& page = openSettings (track (0));
    auto* channelWindow = lab().getChannelWindow();
    struct Expected
    {
        juce::String channel, title;
        double gain, pan, lowGain;
        size_t inserts;
    };
    const auto dot = dotSeparator();
    // Starting on track 1, three steps go to track 2, MASTER and back to track 1, so the order
    // wraps round. The pan given for MASTER is not compared, since that control is hidden there.
    const std::vector<Expected> steps{
        {track (1), "TRACK 02" + dot + "PAD", 2.0, 0.25, 4.0, 0},
        {masterChannelId, "MASTER", -3.0, 0.0, 0.0, 0},
        {track (0), "TRACK 01" + dot + "HIT", -6.0, -0.5, 0.0, 1},
    };
    auto* next = findButton (page, juce::String::fromUTF8 ("\xe2\x86\x92"));
    ASSERT_NE (next, nullptr);
    for (const auto& step : steps)
    {
        click (*next);
        const auto master = step.channel == masterChannelId;
        EXPECT_EQ (page.getChannelId(), step.channel);
        EXPECT_TRUE (channelWindow->isVisible()) << "stepping keeps the window open";
        EXPECT_EQ (channelWindow->getName(), step.title + "  -  Channel Settings");
        EXPECT_EQ (page.getFader().getValue(), step.gain) << step.title;
        EXPECT_EQ (page.getPan().isVisible(), !master) << step.title;
        if (!master)
        {
            EXPECT_EQ (page.getPan().getValue(), step.pan) << step.title;
            EXPECT_EQ (lab().getSelectedTrackId(), step.channel) << "a track becomes the LAB's selection";
        }
        // MASTER has no track controls below its fader, which makes that part 64 px shorter.
        EXPECT_EQ (page.faderColumnBottomHeight(), master ? 40.0f : 104.0f);
        EXPECT_EQ (page.getInserts().getRows().size(), step.inserts) << step.title;
        EXPECT_EQ (page.getEq().getEq().bands[0].gainDb, step.lowGain) << step.title;
        EXPECT_EQ (page.getChooser().getText(), step.title);
    }
    EXPECT_EQ (lab().getSelectedTrackId(), track (0));

    // Previous from the first track reaches MASTER and leaves the LAB's selection alone; the chooser
    // lists every channel and picks one.
    click (*findButton (page, juce::String::fromUTF8 ("\xe2\x86\x90")));
    EXPECT_EQ (page.getChannelId(), masterChannelId);
    EXPECT_EQ (lab().getSelectedTrackId(), track (0));
    EXPECT_EQ (page.getChooser().getNumItems(), 3);
    // Chooser ids start at 1 in channel order, so 2 is the second track. The synchronous
    // notification runs the change before the next line reads it.
    page.getChooser().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (page.getChannelId(), track (1));
    EXPECT_EQ (lab().getSelectedTrackId(), track (1));

    // The fader and pan go through the workspace; Esc on the page closes the window.
    page.getPan().onChange (0.75, true);
    EXPECT_EQ (trackAt (1).pan, 0.75);
    EXPECT_TRUE (pressKeyOn (page, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (channelWindow->isVisible());

    // A removed track gives way to the first track at the next opening.
    live (lab()).removeTrack (track (1));
    lab().commitEdit (true);
    openSettings (masterChannelId);
    // The page shows MASTER at this point, so landing on the first track proves that refresh
    // replaced the unknown id.
    page.setChannel ("gone");
    page.refresh();
    EXPECT_EQ (page.getChannelId(), track (0));
}

// Removes both tracks to reach the state where MASTER is the only channel, then fills its insert
// chain up to the limit.
TEST_F (LabChannelViews, withoutTracksThePageShowsMasterAndEightInsertsDisableBothAddButtons)
{
    // The later track goes first, so index 0 still means the same track on the next line.
    live (lab()).removeTrack (track (1));
    live (lab()).removeTrack (track (0));
    lab().commitEdit (true);
    auto& page = openSettings (masterChannelId);
    EXPECT_EQ (page.getChannelId(), masterChannelId);
    EXPECT_EQ (page.getChooser().getNumItems(), 1);
    EXPECT_EQ (page.getChooser().getText(), "MASTER");
    EXPECT_FALSE (page.getPan().isVisible());
    EXPECT_EQ (page.faderColumnBottomHeight(), 40.0f);
    click (*findButton (page, juce::String::fromUTF8 ("\xe2\x86\x92")));
    EXPECT_EQ (page.getChannelId(), masterChannelId) << "with no tracks the arrows stay on MASTER";

    // Seven of the eight places are filled, so both buttons must still be enabled; the eighth
    // effect comes through the browser.
    for (int i = 0; i < maxInsertsPerChain - 1; ++i)
        host().addEffect (masterChannelId, "delay");
    EXPECT_TRUE (page.getAddEffect().isEnabled());
    EXPECT_TRUE (page.getAddSmall().isEnabled());
    EXPECT_EQ (page.getInserts().getRows().size(), 7u);
    click (page.getAddSmall());
    ASSERT_EQ (lab().getEffectBrowser().getParentComponent(), &page) << "the browser opens inside the page";
    // Return with no search text adds a kind straight away, here "rampart".
    EXPECT_TRUE (pressKeyOn (lab().getEffectBrowser().searchField(), juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (lab().getProject().masterInserts.back().kind, "rampart");
    EXPECT_FALSE (page.getAddEffect().isEnabled());
    EXPECT_FALSE (page.getAddSmall().isEnabled());
    flushMessages();
}

// Walks through the inspector on one project, so later steps build on earlier ones: undo steps are
// counted from one index, and sections stay folded until they are clicked again.
TEST_F (LabChannelViews, theInspectorShowsTheSelectedTrackAndSendsItsChangesThroughTheWorkspace)
{
    lab().setInspectorVisible (true);
    lab().selectTrack (track (0));
    auto& inspector = lab().getInspector();
    auto& content = inspector.getContent();
    ASSERT_TRUE (pumpUntil ([&] { return content.isShowing() && content.getLevel().isShowing(); }));
    EXPECT_EQ (content.getTrackId(), track (0));
    EXPECT_EQ (content.getInserts().getHeight(), 38) << "an empty list keeps one row's height";

    // The level slider: live changes during the drag, one edit at the release.
    auto& level = content.getLevel();
    // 0 dB sits at 6/7 of the slider's travel; the double-click below returns to the same place.
    EXPECT_NEAR (level.getValue(), 6.0 / 7.0, 0.001);
    const auto index = lab().getUndoIndex();
    {
        // The press lands where the level already stands, so the drop in level comes from the move
        // to the middle.
        MouseGesture drag (level, {level.getWidth() * 6 / 7, level.getHeight() / 2});
        drag.moveTo ({level.getWidth() / 2, level.getHeight() / 2});
        EXPECT_LT (trackAt (0).gainDb, -5.0);
        EXPECT_EQ (lab().getUndoIndex(), index);
        drag.release();
    }
    EXPECT_EQ (lab().getUndoIndex(), index + 1);

    // A click without a drag is one edit too; a double-click returns to 0 dB.
    clickAt (level, {level.getWidth() / 4, level.getHeight() / 2});
    EXPECT_LT (trackAt (0).gainDb, -20.0);
    EXPECT_EQ (lab().getUndoIndex(), index + 2);
    doubleClickAt (level, {level.getWidth() / 4, level.getHeight() / 2});
    EXPECT_EQ (trackAt (0).gainDb, 0.0);
    EXPECT_NEAR (level.getValue(), 6.0 / 7.0, 0.001);

    // Switches.
    click (content.getMute());
    EXPECT_TRUE (trackAt (0).mute);
    click (content.getEqSwitch());
    EXPECT_TRUE (trackAt (0).channelEq.on);
    EXPECT_TRUE (content.getEqSwitch().getToggleState());
    // The small EQ plot opens Channel Settings on the track.
    clickAt (content, content.eqPlotBounds().getCentre().toInt());
    ASSERT_NE (lab().getChannelWindow(), nullptr);
    EXPECT_TRUE (lab().getChannelWindow()->isVisible());
    EXPECT_EQ (lab().getChannelSettings().getChannelId(), track (0));
    lab().closeChannelSettings();
    // Channel Settings was opened over the LAB window, which needs to be in front again for the
    // clicks that follow.
    window->window().toFront (true);

    // The column scrolls to what lies below its height.
    auto& viewport = inspector.getViewport();
    // Without this the scrolling below would prove nothing.
    EXPECT_GT (content.getHeight(), viewport.getHeight());
    viewport.setViewPosition (0, content.getAddEffect().getY() - 20);
    click (content.getAddEffect());
    EXPECT_TRUE (lab().getEffectBrowser().isVisible());
    EXPECT_EQ (lab().getEffectBrowserChannel(), track (0));
    lab().closeFxBrowser();
    // Back to the top, so that the section headers clicked next are in view.
    viewport.setViewPosition (0, 0);

    // Folding the sections moves the ones below up; all three folded leave the headers.
    clickAt (content, content.sectionHeader (0).getCentre().toInt());
    clickAt (content, content.sectionHeader (1).getCentre().toInt());
    EXPECT_FALSE (content.isEqOpen());
    EXPECT_FALSE (content.isInsertsOpen());
    // The second header follows the first directly: 158 + 36 = 194.
    EXPECT_EQ (content.sectionHeader (1).getY(), 194.0f);
    // Three headers of 36 px below the 158 px at the top, plus 10 px at the end. The third section
    // was folded from the start, as only the first two were clicked; the next click opens it.
    EXPECT_EQ (content.getHeight(), 158 + 3 * 36 + 10);
    EXPECT_FALSE (content.getInserts().isVisible());
    clickAt (content, content.sectionHeader (2).getCentre().toInt());
    EXPECT_TRUE (content.getPan().isVisible());

    // Eight inserts disable the add button; another track or none follows the selection.
    for (int i = 0; i < maxInsertsPerChain; ++i)
        host().addEffect (track (0), "chorus");
    for (const auto& insert : trackAt (0).inserts)
        lab().closeEffectWindow (insert.instanceId);
    clickAt (content, content.sectionHeader (1).getCentre().toInt());
    EXPECT_FALSE (content.getAddEffect().isEnabled());
    EXPECT_EQ (content.getInserts().getRows().size(), 8u);
    // Rows of 38 px with gaps of 6 px and none after the last: 8 * 44 - 6 = 346. With one row the
    // same sum gives the 38 px of the empty list.
    EXPECT_EQ (content.getInserts().getHeight(), 8 * 44 - 6);
    lab().selectTrack (track (1));
    EXPECT_EQ (content.getTrackId(), track (1));
    EXPECT_TRUE (content.getAddEffect().isEnabled());
    // An empty id means no track: the layout shrinks to 120 px and the controls are hidden.
    content.setTrack ({});
    EXPECT_EQ (content.layoutForWidth (content.getWidth()), 120);
    EXPECT_FALSE (content.getLevel().isVisible());

    // The close button hides the inspector.
    lab().selectTrack (track (0));
    juce::Button* close = nullptr;
    // Looks only at the inspector's direct children, so buttons inside the scrolled content are
    // not found.
    for (auto* child : inspector.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            close = button;
    ASSERT_NE (close, nullptr);
    click (*close);
    EXPECT_FALSE (lab().isInspectorVisible());
}

// Takes each kind of effect through its whole life: found and added in the browser, dragged,
// undone and redone, typed into, removed. Each round ends with the single reverb it started with,
// so the next can expect its effect at index 1.
TEST_F (LabChannelViews, effectWindowsFromTheBrowserStageDragsLiveRecordOneEditEachAndCloseWithTheirEffect)
{
    // This reverb stays in the chain, so a new effect at index 1 shows that the browser adds at
    // the end.
    host().addEffect (track (0), "reverb");
    lab().closeEffectWindow (trackAt (0).inserts[0].instanceId);

    // Per kind: a search that finds only it, a parameter dragged sideways by dx pixels, and a typed
    // value with what it stores ("%" parameters take whole percent).
    struct Row
    {
        const char* kind;
        const char* search;
        const char* dragged;
        int dx;
        const char* typedKey;
        const char* typed;
        float stored;
    };
    const Row rows[] = {
        {"rampart", "Glue", "driveDb", 120, "thresholdDb", "-30", -30.0f},
        {"stereo-filter", "notch", "cutoffHz", -120, "resonance", "40", 0.4f},
        {"chorus", "mod", "depth", 120, "rateHz", "2", 2.0f},
        {"reverb", "lattice", "size", 120, "preDelayMs", "40", 40.0f},
        {"delay", "ping", "mix", 120, "feedback", "50", 0.5f},
        {"distortion", "tape", "driveDb", 120, "tone", "0.8", 0.8f},
    };
    ASSERT_EQ (std::size (rows), effectCatalogue().size()) << "one row per kind of the catalogue";

    auto& browser = lab().getEffectBrowser();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.kind);
        host().openEffectBrowser (track (0));
        ASSERT_TRUE (browser.isVisible());
        typeInto (browser.searchField(), row.search);
        // Return adds from the search result, so the test stops here unless the search leaves just
        // this kind.
        ASSERT_EQ (browser.getKinds(), juce::StringArray ({row.kind}));
        EXPECT_TRUE (pressKeyOn (browser.searchField(), juce::KeyPress (juce::KeyPress::returnKey)));
        ASSERT_EQ (trackAt (0).inserts.size(), 2u);
        // A copy, because the id is still needed after REMOVE has deleted the insert.
        const auto id = trackAt (0).inserts[1].instanceId;
        EXPECT_EQ (trackAt (0).inserts[1].kind, row.kind) << "added at the end of the chain";
        EXPECT_FALSE (browser.isVisible());
        auto* editor = lab().findEffectEditor (id);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->insertId(), id);
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing() && editor->controlFor (row.dragged) != nullptr; }));

        // A drag is heard by the running node before its release, records one edit at the release
        // and changes the render.
        const auto insert = [&]() -> const EffectInstance& { return trackAt (0).inserts[1]; };
        auto& dragged = *editor->controlFor (row.dragged);
        ASSERT_TRUE (dragged.isShowing());
        const auto before = insert().parameterValue (row.dragged);
        const auto renderedBefore = render();
        const auto index = lab().getUndoIndex();
        {
            MouseGesture drag (dragged, {dragged.getWidth() / 2, 34});
            drag.moveTo ({dragged.getWidth() / 2 + row.dx, 34});
            const auto during = insert().parameterValue (row.dragged);
            // Compared on the control's 0 to 1 scale, so that one threshold serves decibels, hertz
            // and fractions alike.
            const auto moved = dragged.toNormalised (during) - dragged.toNormalised (before);
            EXPECT_GT (row.dx > 0 ? moved : -moved, 0.1f) << before << " to " << during;
            EXPECT_EQ (lab().getUndoIndex(), index);
            EXPECT_LT (liveNodeAgainstStoredValues (id), 1.0e-3) << "the node plays the dragged value";
            drag.release();
        }
        EXPECT_EQ (lab().getUndoIndex(), index + 1);
        EXPECT_GT (rmsDifference (renderedBefore, render()), 1.0e-3) << "the dragged value is heard in the render";
        lab().undo();
        EXPECT_EQ (insert().parameterValue (row.dragged), before) << "one undo returns before the drag";
        // Restores the drag's undo step, so the typed value below is expected at index + 2.
        lab().redo();

        // A typed value records one edit.
        auto& typed = *editor->controlFor (row.typedKey);
        ASSERT_TRUE (typed.isShowing());
        // The box closes when its window loses the keyboard on the shared display: typed again then.
        for (int attempt = 0; attempt < 3 && insert().parameterValue (row.typedKey) != row.stored; ++attempt)
        {
            rightClickAt (typed, {typed.getWidth() / 2, 34});
            if (auto* box = typed.valueEditor())
            {
                box->grabKeyboardFocus();
                box->selectAll();
                typeInto (*box, row.typed);
                if ((box = typed.valueEditor()) != nullptr)
                    pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
            }
            pump (30);
        }
        EXPECT_FLOAT_EQ (insert().parameterValue (row.typedKey), row.stored);
        EXPECT_EQ (lab().getUndoIndex(), index + 2);

        // REMOVE takes the effect out and its window goes with it.
        click (*findButton (*editor, "REMOVE"));
        EXPECT_EQ (trackAt (0).inserts.size(), 1u);
        EXPECT_EQ (lab().findEffectWindow (id), nullptr);
        flushMessages();
    }
}

// Renders after each change and compares it with the render before, so each step must be audible
// as well as stored.
TEST_F (LabChannelViews, reorderAndBypassInTheProcessShelfChangeTheRender)
{
    lab().selectTrack (track (0));
    host().addEffect (track (0), "distortion");
    host().addEffect (track (0), "stereo-filter");
    for (const auto& insert : trackAt (0).inserts)
        lab().closeEffectWindow (insert.instanceId);
    // Kept by id, since the move below changes the effect's position.
    const auto distortion = trackAt (0).inserts[0].instanceId;
    // Strong drive makes the distortion clearly nonlinear, so filtering before it and after it
    // give different sounds.
    host().effectParameterChanged (distortion, "driveDb", 30.0, true);

    lab().showProcessPanel();
    auto& shelf = lab().getProcessShelf();
    ASSERT_TRUE (pumpUntil ([&] { return shelf.isShowing(); }));
    EXPECT_EQ (shelf.getTrackId(), track (0));
    // Repeats the shelf's layout to find where to click. With a height of 90 the buttons are 28
    // high and the cards limit (40, 60, 90 - 34 - 2) = 54, so the card centres lie at y 34 + 27 =
    // 61. A change to the shelf's sizes has to be made here too.
    const auto buttons = shelf.getHeight() < 100 ? 28 : 34;
    const auto cards = juce::jlimit (40, 60, shelf.getHeight() - (buttons + 6) - 2);
    const auto cardCentre = [&] (int i) { return juce::Point<int> (164 * i + 78, buttons + 6 + cards / 2); };
    // Stops early if the computed centre misses the first card, as all later clicks depend on it.
    ASSERT_EQ (shelf.itemAt (cardCentre (0).toFloat()), 0);

    const auto chooseOnCard = [&] (int card, const juce::String& item)
    {
        window->window().toFront (true);
        return chooseFromMenu ([&] { rightClickAt (shelf, cardCentre (card)); }, item);
    };

    const auto inOrder = render();
    const auto index = lab().getUndoIndex();
    ASSERT_TRUE (chooseOnCard (0, "Move down"));
    EXPECT_EQ (trackAt (0).inserts[1].instanceId, distortion);
    EXPECT_EQ (lab().getUndoIndex(), index + 1);
    const auto reordered = render();
    EXPECT_GT (rmsDifference (inOrder, reordered), 1.0e-3) << "filter then distortion is another sound";

    // Card 1 is the distortion now, after the move.
    ASSERT_TRUE (chooseOnCard (1, "Bypass"));
    EXPECT_TRUE (trackAt (0).inserts[1].bypass);
    EXPECT_EQ (lab().getUndoIndex(), index + 2);
    const auto bypassed = render();
    EXPECT_GT (rmsDifference (reordered, bypassed), 1.0e-3);

    // A click on a card opens its window; removing the effect closes it.
    clickAt (shelf, cardCentre (1));
    ASSERT_NE (lab().findEffectWindow (distortion), nullptr);
    host().removeEffect (distortion);
    EXPECT_EQ (lab().findEffectWindow (distortion), nullptr);
    // Only the filter is left at position 0, so position 1 is the EQ card, which itemAt reports as
    // -2.
    EXPECT_EQ (shelf.itemAt (cardCentre (1).toFloat()), -2) << "the CHANNEL EQ card follows the last insert";
    flushMessages();
}

// Writes one image per view and appearance and checks only that the files exist, not what they
// show.
TEST_F (LabChannelViews, snapshotsOfChannelSettingsTheInspectorAndEveryEffectWindow)
{
    lab().selectTrack (track (0));
    lab().setInspectorVisible (true);
    auto eq = trackAt (0).channelEq;
    // Switched on and with two gains, so the plots have a curve to show.
    eq.on = true;
    eq.bands[1].gainDb = 6.0;
    eq.bands[3].gainDb = -4.0;
    host().channelEqChanged (track (0), eq, true);
    // The six windows that open here stay open, since the loop below needs an editor for each
    // insert.
    for (const auto* kind : {"rampart", "stereo-filter", "chorus", "reverb", "delay", "distortion"})
        host().addEffect (track (0), kind);
    auto& page = openSettings (track (0));

    for (const auto appearance : {visual::lightAppearance, visual::darkAppearance})
    {
        useAppearance (appearance);
        // useAppearance repaints only the floating windows; the workspace with the inspector is
        // repainted here, and the pump gives the paint messages time to run.
        lab().repaint();
        pump (60);
        const juce::String suffix = appearance == visual::darkAppearance ? "-dark" : "-light";
        EXPECT_TRUE (saveSnapshot (page, "channel-settings" + suffix).existsAsFile());
        EXPECT_TRUE (saveSnapshot (lab().getInspector(), "channel-inspector" + suffix).existsAsFile());
        for (const auto& insert : trackAt (0).inserts)
        {
            auto* editor = lab().findEffectEditor (insert.instanceId);
            ASSERT_NE (editor, nullptr) << insert.kind;
            EXPECT_TRUE (saveSnapshot (*editor, "effect-window-" + insert.kind + suffix).existsAsFile());
        }
    }
    flushMessages();
}
