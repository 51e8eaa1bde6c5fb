// The mixer view on the test display: header, scrolling with MASTER pinned, density, rebuilds,
// the meter tick from the engine's store (and from a LAB engine playing on the JACK device), and
// snapshots of MIX in both appearances.
#include "MixerFixture.h"

#include "lab/mixer/logic/MixerHeaderText.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/model/ProjectFixture.h"
#include "support/JackDevice.h"

using namespace tktest;

namespace
{
// The fraction is cut off, because clicks and drags take whole pixels.
juce::Point<int> centreOf (juce::Rectangle<float> area)
{
    return area.getCentre().toInt();
}

// The step in seconds between meter ticks. Most meter tests pass their own times in these steps,
// so the expected falls do not depend on how fast the test runs.
constexpr double frame = 1.0 / 30.0;
} // namespace

TEST (LabMixerView, HeaderCountsAndAProjectWithoutTracks)
{
    {
        MixerFixture f (0);
        auto& view = f.view();
        const auto& layout = view.getLayout();
        EXPECT_EQ (view.getStripCount(), 0);
        EXPECT_EQ (mixerCountText (layout), "0 TRACKS");
        // With no strips there is nothing to scroll, and the thumb fills its whole track.
        EXPECT_EQ (mixerScrollThumb (layout, view.getViewX()), layout.scrollTrack());

        // MASTER is still shown and metered.
        auto& master = view.getMasterStrip();
        EXPECT_TRUE (master.isShowing());
        EXPECT_EQ (master.getBounds().getRight(), view.getWidth() - 14);
        MeterStore store;
        store.raise (MeterStore::masterLeft, 0.5f);
        // No strips were made, so this first tick already counts. Tests with tracks spend one tick
        // before they raise the peaks they check.
        view.updateMeters (store, true, 10.0);
        EXPECT_NEAR (master.getMeter().level[0], -6.02f, 0.01f);
        EXPECT_TRUE (view.anyMeterActive());
    }
    {
        MixerFixture f (1);
        EXPECT_EQ (mixerCountText (f.view().getLayout()), "1 TRACK");
    }
}

TEST (LabMixerView, FortyTracksScrollWhileMasterStaysPinned)
{
    MixerFixture f (40);
    auto& view = f.view();
    const auto& layout = view.getLayout();
    auto& master = view.getMasterStrip();
    const auto masterOnScreen = master.getScreenBounds();
    ASSERT_EQ (view.getStripCount(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (f.strip (i).getChannelId(), "track-" + juce::String (i));
    EXPECT_EQ (mixerCountText (layout), juce::String (view.visibleStripCount()) + " VISIBLE" +
                                            tonekiln::lab::dotSeparator() + "SCROLL FOR MORE");
    // A narrow strip is 108 px wide with a gap of 8 px, which makes the step 116. The last strip
    // needs no gap after it, hence the added 8: two strips fit in 224 px, and (224 + 8) / 116 = 2.
    EXPECT_EQ (view.visibleStripCount(), (layout.stripArea.getWidth() + 8) / 116);

    // The arrows move by one strip and its gap, never before the first strip.
    clickAt (view, centreOf (layout.rightArrow()));
    EXPECT_EQ (view.getViewX(), 116);
    clickAt (view, centreOf (layout.leftArrow()));
    clickAt (view, centreOf (layout.leftArrow()));
    EXPECT_EQ (view.getViewX(), 0);

    // The end of the scroll track shows the last strip beside MASTER, which has not moved.
    const auto track = layout.scrollTrack();
    const auto maxX = mixerMaxViewX (layout);
    clickAt (view, {(int) track.getRight(), (int) track.getCentreY()});
    EXPECT_EQ (view.getViewX(), maxX);
    EXPECT_EQ (master.getScreenBounds(), masterOnScreen);
    const auto last = f.strip (39).getScreenBounds();
    // At the far end of the scroll the last strip still keeps at least 10 px clear of MASTER.
    EXPECT_LE (last.getRight(), masterOnScreen.getX() - 10);
    EXPECT_TRUE (view.getScreenBounds().contains (last));

    // The strips that scrolled in answer to the mouse.
    clickAt (f.strip (39), centreOf (f.strip (39).getLayout().nameArea()));
    EXPECT_EQ (f.selectedTrack, "track-39");
    EXPECT_EQ (view.getViewX(), maxX) << "a rebuild keeps the scroll position";

    // A drag along the bar follows the pointer back to the start.
    dragFromTo (view, {(int) track.getRight() - 2, (int) track.getCentreY()},
                {(int) track.getX() - 20, (int) track.getCentreY()});
    // The pointer was let go 20 px left of the track, so this also shows that the position stops
    // at 0.
    EXPECT_EQ (view.getViewX(), 0);

    // The wheel: 400 px per unit of its larger delta, never before 0.
    const auto overStrips = centreOf (f.strip (2).getBoundsInParent().toFloat()) + layout.stripArea.getPosition();
    // A positive delta scrolls towards the start: 0.5 would give -200, which is held at 0.
    wheelAt (view, overStrips.toFloat(), 0.5f, 0.0f);
    EXPECT_EQ (view.getViewX(), 0);
    // Of the two deltas the one with the larger size counts, here -0.5, so the view moves by 0.5 *
    // 400 = 200 px and the 0.1 is ignored.
    wheelAt (view, overStrips.toFloat(), -0.5f, 0.1f);
    EXPECT_EQ (view.getViewX(), 200);
    // Over the header the wheel works too, and the other delta scrolls the same way: 200 + 0.25 *
    // 400 = 300.
    wheelAt (view, layout.header.getCentre(), 0.0f, -0.25f);
    EXPECT_EQ (view.getViewX(), 300);
    EXPECT_EQ (master.getScreenBounds(), masterOnScreen);
}

TEST (LabMixerView, TheDensitySwitchReportsEveryClick)
{
    MixerFixture f (3);
    auto& view = f.view();
    juce::Array<bool> reported;
    view.onDensityChanged = [&] (bool narrow) { reported.add (narrow); };
    EXPECT_TRUE (view.isNarrow());
    EXPECT_EQ (f.strip (0).getWidth(), 108);

    clickAt (view, centreOf (view.getLayout().densityButton (false)));
    EXPECT_FALSE (view.isNarrow());
    EXPECT_GE (f.strip (0).getWidth(), 150);
    EXPECT_LE (f.strip (0).getWidth(), 200);
    // Wide is already on, yet this click must be reported as well; that is why the expected list
    // holds false twice.
    clickAt (view, centreOf (view.getLayout().densityButton (false)));
    clickAt (view, centreOf (view.getLayout().densityButton (true)));
    EXPECT_TRUE (view.isNarrow());
    EXPECT_EQ (f.strip (0).getWidth(), 108);
    EXPECT_EQ (reported, juce::Array<bool> ({false, false, true}));
}

TEST (LabMixerView, StripsSurviveEditsUntilTheTrackListChanges)
{
    MixerFixture f (3);
    auto& view = f.view();
    MeterStore store;
    // Spends the tick that drops old peaks after new strips; without it the peaks raised next
    // would be lost.
    view.updateMeters (store, true, 10.0);
    // Each track has two slots, left at 2 * index and right at 2 * index + 1, so 2 and 3 belong to
    // strip 1.
    store.raise (2, 0.5f);
    store.raise (3, 0.5f);
    view.updateMeters (store, true, 10.0 + frame);
    // The address is kept to prove below that a rebuild leaves the same strip in place, not an
    // equal new one. It must not be used after the track list changes, as the strips are then
    // replaced.
    auto* strip = view.getStrip (1);
    const auto hold = strip->getMeter().hold[0];
    EXPECT_NEAR (hold, -6.02f, 0.01f);

    // Renaming, recolouring, gain, pan, mute and solo keep the strip and its holds.
    auto& track = f.mix.project.tracks[1];
    track.name = "Bass";
    track.colorToken = "cyan";
    track.gainDb = -4.0;
    track.pan = 0.3;
    track.mute = track.solo = true;
    view.rebuild (f.mix.project, {});
    EXPECT_EQ (view.getStrip (1), strip);
    EXPECT_EQ (strip->getMeter().hold[0], hold);
    EXPECT_EQ (strip->getGainField().getText(), "-4.0 dB");

    // Adding a track makes new strips, and the next tick drops the peaks gathered for the old order.
    f.mix.addTrack();
    view.rebuild (f.mix.project, {});
    ASSERT_EQ (view.getStripCount(), 4);
    EXPECT_EQ (view.getStrip (1)->getMeter().hold[0], MeterState::floorDb) << "a new strip";
    // This peak is raised before the first tick after the new strips and must vanish. The same
    // peak raised again after that tick is the one that shows.
    store.raise (0, 0.5f);
    view.updateMeters (store, true, 10.0 + 2 * frame);
    EXPECT_EQ (view.getStrip (0)->getMeter().level[0], MeterState::floorDb);
    store.raise (0, 0.5f);
    view.updateMeters (store, true, 10.0 + 3 * frame);
    EXPECT_NEAR (view.getStrip (0)->getMeter().level[0], -6.02f, 0.01f);

    // Reordering replaces them too: the new first strip starts without a hold.
    std::swap (f.mix.project.tracks[0], f.mix.project.tracks[1]);
    view.rebuild (f.mix.project, {});
    EXPECT_EQ (view.getStrip (0)->getChannelId(), "track-1");
    EXPECT_EQ (view.getStrip (0)->getMeter().hold[0], MeterState::floorDb);
}

TEST (LabMixerView, MetersTakeTheStoreThenFallAndHold)
{
    MixerFixture f (3);
    auto& view = f.view();
    MeterStore store;
    const double t0 = 50.0;
    // One frame early, to use up the tick that discards peaks after new strips, so that the peaks
    // below count at exactly t0.
    view.updateMeters (store, true, t0 - frame);

    store.raise (4, 0.5f);  // track 3, left: -6.02 dB
    store.raise (5, 0.25f); // track 3, right: -12.04 dB
    // Above full scale: 20 * log10 (1.2) is about +1.58 dB, which sets MASTER's clip light and is
    // the level meterFor gives back further down.
    store.raise (MeterStore::masterLeft, 1.2f);
    store.raise (MeterStore::masterRight, 0.1f);
    view.updateMeters (store, true, t0);
    // A reference, so the checks below follow the meter as it falls. It stays good because nothing
    // in this test rebuilds the view.
    const auto& meter = view.getStrip (2)->getMeter();
    EXPECT_NEAR (meter.level[0], -6.02f, 0.01f);
    EXPECT_NEAR (meter.level[1], -12.04f, 0.01f);
    EXPECT_FALSE (meter.clipped);
    EXPECT_EQ (view.getStrip (0)->getMeter().level[0], MeterState::floorDb);
    EXPECT_TRUE (view.getMasterStrip().getMeter().clipped);
    // Slots without a track are checked too: a tick must empty the whole store, or an old peak
    // could turn up later on a track added since.
    for (int slot = 0; slot < MeterStore::slotCount; ++slot)
        EXPECT_EQ (store.take (slot), 0.0f) << "slot " << slot << " was taken";

    // The host reads the same levels.
    ASSERT_TRUE (view.meterFor ("track-2").has_value());
    EXPECT_EQ (view.meterFor ("track-2")->first, meter.level[0]);
    EXPECT_EQ (view.meterFor ("track-2")->second, meter.level[1]);
    EXPECT_NEAR (view.meterFor ("MASTER")->first, 1.58f, 0.01f);
    EXPECT_FALSE (view.meterFor ("track-9").has_value());

    // Silence: the level falls 26 dB a second at once; the hold stays 1.5 s, then falls 40 dB a second.
    for (int k = 1; k <= 15; ++k)
        view.updateMeters (store, true, t0 + k * frame);
    // 15 frames are 0.5 s, and 0.5 * 26 = 13 dB.
    EXPECT_NEAR (meter.level[0], -6.02f - 13.0f, 0.01f);
    EXPECT_NEAR (meter.hold[0], -6.02f, 0.01f);
    for (int k = 16; k <= 45; ++k)
        view.updateMeters (store, true, t0 + k * frame);
    // Frame 45 is exactly 1.5 s after the peak, the last moment at which the hold still stands.
    EXPECT_NEAR (meter.hold[0], -6.02f, 0.01f);
    for (int k = 46; k <= 60; ++k)
        view.updateMeters (store, true, t0 + k * frame);
    // 15 frames past the hold time are 0.5 s, and 0.5 * 40 = 20 dB. The right level has been
    // falling for the full 2 s, so it is down by 2 * 26 = 52 dB.
    EXPECT_NEAR (meter.hold[0], -6.02f - 20.0f, 0.01f);
    EXPECT_NEAR (meter.level[1], -12.04f - 52.0f, 0.01f);

    for (int k = 61; k <= 200; ++k)
        view.updateMeters (store, true, t0 + k * frame);
    // A lit clip light does not count as activity; only then can this be false while MASTER's
    // light is still on.
    EXPECT_FALSE (view.anyMeterActive());
    EXPECT_TRUE (view.getMasterStrip().getMeter().clipped) << "the clip light stays until clicked";
}

TEST (LabMixerView, TracksPastTheMeteredOnesStayAtTheFloor)
{
    MixerFixture f (258);
    auto& view = f.view();
    MeterStore store;
    view.updateMeters (store, false, 10.0);
    // Slots 510 and 511 are 2 * 255 and 2 * 255 + 1, the pair of strip index 255.
    store.raise (510, 0.5f); // track 256, the last metered one
    store.raise (511, 0.5f);
    store.raise (MeterStore::masterLeft, 0.25f);
    store.raise (MeterStore::masterRight, 0.25f);
    view.updateMeters (store, false, 10.0 + frame);
    EXPECT_NEAR (view.getStrip (255)->getMeter().level[0], -6.02f, 0.01f);
    // By the same rule this strip would need slots 512 and 513. It has to stay at the floor, while
    // MASTER, raised in the same tick, still shows its own level.
    EXPECT_EQ (view.getStrip (256)->getMeter().level[0], MeterState::floorDb);
    EXPECT_EQ (view.getStrip (257)->getMeter().level[1], MeterState::floorDb);
    EXPECT_NEAR (view.getMasterStrip().getMeter().level[1], -12.04f, 0.01f);
}

TEST (LabMixerView, MetersMoveWithATonePlayingOnTheDevice)
{
    MixerFixture f (2, {1804, 600, 48000 * 20, true});
    juce::AudioDeviceManager deviceManager;
    // A skip inside a helper ends only the helper, so the test has to return by itself when there
    // is no device.
    if (tktest::openJackOrSkip (deviceManager) == nullptr)
        return;

    // Held by pointer so that it can be destroyed before the device is closed at the end. Declared
    // after the device manager, it also goes first if the test stops early.
    auto engine = std::make_unique<LabEngine> (deviceManager);
    f.playThrough (*engine);
    auto& view = f.view();
    auto& meters = engine->getClock().getMeters();
    auto tick = [&] { view.updateMeters (meters, true); };
    auto level = [] (LabMixerStrip& strip) { return strip.getMeter().level[0]; };
    engine->getClock().play();

    // The meters rise with the tone: tracks at about -6 dB before the pan law, MASTER with their sum.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            // The meters move only when the view is ticked, so each poll has to tick before it
            // reads the levels.
            tick();
            return level (f.strip (0)) > -12.0f && level (f.strip (1)) > -12.0f &&
                   level (view.getMasterStrip()) > -12.0f;
        },
        5000));
    EXPECT_LT (level (f.strip (0)), 0.0f);
    EXPECT_TRUE (view.anyMeterActive());

    // Track 1's fader to the bottom: its meter falls while track 2 plays on.
    auto& fader = *dynamic_cast<tonekiln::lab::LabFader*> (findTitled (f.strip (0), "Gain fader"));
    const auto cap = fader.capBounds().getCentre().toInt();
    // 600 px is far more than the fader's travel, so the drag ends at the bottom wherever the cap
    // started.
    dragFromTo (fader, cap, cap + juce::Point<int> (0, 600));
    EXPECT_EQ (f.mix.project.tracks[0].gainDb, -120.0);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            tick();
            // At 26 dB a second the fall from about -6 to -60 dB takes some 2 s, well inside the 8
            // s limit.
            return level (f.strip (0)) < -60.0f;
        },
        8000));
    // Track 2 was ticked through the same wait, so a level still this high shows that only track 1
    // went silent.
    EXPECT_GT (level (f.strip (1)), -12.0f);

    // Stopped, everything falls to the floor.
    engine->getClock().stop();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            tick();
            return !view.anyMeterActive();
        },
        10000));

    // The engine works on the device manager, so it goes before the device is closed.
    engine.reset();
    deviceManager.closeAudioDevice();
}

TEST (LabMixerView, AnAppearanceSwitchRecoloursTheStripsWithoutARebuild)
{
    MixerFixture f (2);
    // Set before the rebuild, which hands the token to the strip. Track 1 keeps its default, which
    // resolves to the accent.
    f.mix.project.tracks[1].colorToken = "cyan";
    f.view().rebuild (f.mix.project, {});
    const auto lightAccent = tonekiln::visual::currentPalette().accent;
    EXPECT_EQ (f.strip (0).getColour(), lightAccent);

    tonekiln::visual::setAppearance (tonekiln::visual::darkAppearance);
    // Changing the appearance swaps the palette; this message, passed down to the child
    // components, is what tells the strips to fetch their colours again.
    f.window->content().sendLookAndFeelChange();
    const auto darkAccent = tonekiln::visual::currentPalette().accent;
    // If both accents were equal, the checks below would pass without any recolouring.
    ASSERT_NE (darkAccent, lightAccent);
    EXPECT_EQ (f.strip (0).getColour(), darkAccent);
    EXPECT_EQ (f.view().getMasterStrip().getColour(), darkAccent);
    // A track with a token of its own takes that token's colour in the dark palette, not the
    // accent.
    EXPECT_EQ (f.strip (1).getColour(), juce::Colour (0xFF3FDBE6));
}

TEST (LabMixerView, SnapshotsOfMixWithEightTracks)
{
    MixerFixture f (8);
    auto& project = f.mix.project;
    const char* names[] = {"Kick", "Snare ghost notes", "Hats",    "Sub bass", "Lead arp",
                           "Pad",  "Vocal chop",        "FX riser"};
    const char* tokens[] = {"orange", "cyan", "yellow", "neutral", "aqua", "orange", "cyan", "yellow"};
    for (int i = 0; i < 8; ++i)
    {
        auto& track = project.tracks[(size_t) i];
        track.name = names[i];
        track.colorToken = tokens[i];
        track.gainDb = -3.0 * i;
        // Spreads the pans evenly from -0.875 for the first track to 0.875 for the last, so no two
        // knobs look alike.
        track.pan = (i - 3.5) / 4.0;
    }
    project.tracks[1].mute = true;
    project.tracks[3].solo = true;
    project.tracks[2].inserts = {makeInsert (1, "reverb"), makeInsert (2, "delay")};
    project.tracks[4].channelEq.on = true;
    project.masterInserts = {makeInsert (3, "rampart")};
    project.masterGainDb = -1.5;
    f.selectedTrack = "track-2";

    // Levels from the floor to a clip, holds a little above.
    MeterStore store;
    // Two passes 0.4 s apart, the second quieter, pull level and hold apart. The second track's
    // left side peaks at 0.5 (-6.02 dB) and then 0.3 (-10.46 dB): the level follows down, while
    // the hold, good for 1.5 s, stays at -6.02.
    auto feed = [&]
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < 8; ++i)
            {
                const auto peak = pass == 0 ? 1.0f / (float) (i + 1) : 0.6f / (float) (i + 1);
                // The extra 5 % lifts the first track's first peak to 1.05, over full scale, so
                // one strip shows its clip light.
                store.raise (2 * i, peak * (i == 0 ? 1.05f : 1.0f));
                store.raise (2 * i + 1, peak * 0.8f);
            }
            store.raise (MeterStore::masterLeft, pass == 0 ? 0.9f : 0.7f);
            store.raise (MeterStore::masterRight, pass == 0 ? 0.8f : 0.6f);
            f.view().updateMeters (store, true, 20.0 + pass * 0.4);
        }
    };

    for (const auto appearance : {tonekiln::visual::lightAppearance, tonekiln::visual::darkAppearance})
    {
        f.setAppearance (appearance);
        for (const auto narrow : {true, false})
        {
            f.view().setNarrow (narrow);
            // Takes over the names, colours and inserts set above, along with the selected track.
            f.view().rebuild (project, f.selectedTrack);
            f.view().updateMeters (store, true, 19.0); // drops what a rebuild left behind
            feed();
            pump (100);
            // Density and appearance are both in the name, so the four pictures do not overwrite
            // one another.
            const auto name = juce::String ("lab-mix-8-tracks-") + (narrow ? "narrow-" : "wide-") +
                              (appearance == tonekiln::visual::darkAppearance ? "dark" : "light");
            EXPECT_TRUE (saveSnapshot (f.window->content(), name).existsAsFile()) << name;
        }
    }
}
