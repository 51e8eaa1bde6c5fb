// The timeline's look: snapshots of a five-lane project with waveforms, fades, crossfades and every clip state in
// both appearances, and the previews of a gesture, checked at a few telling pixels.
#include "LabTimelineRig.h"

#include "lab/workspace/TimelineFixture.h"
#include "support/ShownWindowPixels.h"
#include "visual/Appearance.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using tktest::clipBetween;
using tktest::fixedSha;
using tktest::frameAtPixel;
using tktest::makeTrack;
using tktest::TimelineRig;

namespace
{
/** A decoded asset of a decaying tone with its peaks per 256 frames. */
std::shared_ptr<DecodedAsset> decodedTone (const juce::String& sha, juce::int64 frames, double hz)
{
    auto media = std::make_shared<DecodedAsset>();
    media->sha256 = sha;
    media->channels = 2;
    media->sampleRate = 44100;
    media->frames = frames;
    media->audio.setSize (2, (int) frames);
    for (int i = 0; i < (int) frames; ++i)
    {
        const auto t = (double) i / 44100.0;
        const auto envelope = std::exp (-3.0 * std::fmod (t, 1.0)) * (0.35 + 0.3 * std::sin (t * 2.1));
        const auto s = (float) (envelope * std::sin (juce::MathConstants<double>::twoPi * hz * t));
        media->audio.setSample (0, i, s);
        media->audio.setSample (1, i, 0.8f * s);
    }
    for (juce::int64 start = 0; start < frames; start += 256)
    {
        const auto n = (int) std::min ((juce::int64) 256, frames - start);
        media->peaks.push_back (
            std::max (media->audio.getMagnitude (0, (int) start, n), media->audio.getMagnitude (1, (int) start, n)));
    }
    return media;
}

struct FiveLanes
{
    Project project;
    MediaMap media;
    std::map<juce::String, int> status;
};

/** Five tracks in the five colours: fades, crossfades of three curves, a selected clip, a muted and a soloed
    track, inserts and an EQ, pitch/time lines, and clips whose media changed, is missing, loading or rendering. */
FiveLanes fiveLanes()
{
    FiveLanes five;
    auto& project = five.project;
    project = tktest::makeProject();
    project.title = "Night market demo";
    project.tempoBpm = 120.0;
    project.renderRange = RenderRange{frameAtPixel (470), frameAtPixel (870)};
    project.setLoopEnabled (true);
    project.assets.push_back (tktest::makeAsset ('b'));
    project.assets.push_back (tktest::makeAsset ('c'));
    project.assets.push_back (tktest::makeAsset ('d'));
    project.assets.push_back (tktest::makeAsset ('e'));

    auto on = [] (Clip clip, char sha)
    {
        clip.assetSha256 = fixedSha (sha);
        return clip;
    };

    auto drums = makeTrack (0x101, {clipBetween (1, 390, 640), clipBetween (2, 600, 860), clipBetween (3, 900, 1180)});
    drums.name = "Drums";
    drums.clips[0].fadeInFrames = frameAtPixel (400);
    drums.clips[2].fadeOutFrames = frameAtPixel (450);
    drums.inserts = {tktest::makeInsert (0x201, "delay"), tktest::makeInsert (0x202, "reverb")};
    drums.channelEq.on = true;

    auto bass = makeTrack (0x102, {on (clipBetween (4, 420, 760), 'b'), on (clipBetween (5, 640, 1000), 'b')});
    bass.name = "Sub bass with a very long name that does not fit";
    bass.colorToken = "cyan";
    bass.solo = true;
    bass.gainDb = 4.0;

    auto keys = makeTrack (0x103, {on (clipBetween (6, 380, 560), 'c'), on (clipBetween (7, 520, 820), 'c'),
                                   on (clipBetween (8, 1000, 1300), 'd')});
    keys.name = "Keys";
    keys.colorToken = "yellow";
    keys.mute = true;
    keys.gainDb = -12.0;

    auto fx = makeTrack (0x104, {clipBetween (9, 450, 700), on (clipBetween (10, 760, 1010), 'b'),
                                 on (clipBetween (11, 1060, 1360), 'e')});
    fx.name = "Foley";
    fx.colorToken = "neutral";
    fx.clips[0].processors = tktest::pitchTimeProcessors (
        tktest::jsonObject ({{"pitchSemitones", 3.0}, {"pitchCents", 50.0}, {"timeRatio", 1.0}, {"targetFrames", -1}}));
    fx.clips[2].processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchSemitones", 0.0},
                                                                               {"pitchCents", 0.0},
                                                                               {"timeRatio", 1.0},
                                                                               {"targetFrames", -1},
                                                                               {"followTempo", true},
                                                                               {"sourceBpm", 120.0}}));
    fx.clips[2].processors[0].getDynamicObject()->setProperty ("bypass", true);

    auto vox = makeTrack (0x105, {on (clipBetween (12, 400, 800), 'd'), clipBetween (13, 840, 1200)});
    vox.name = "Vox";
    vox.colorToken = "aqua";
    vox.clips[1].gainDb = -6.0;

    project.tracks = {drums, bass, keys, fx, vox};
    project = tktest::withCrossfades (project);
    auto& tracks = project.tracks;
    tracks[1].clips[0].fadeCurve = tracks[1].clips[1].fadeCurve = "s-curve";
    tracks[2].clips[0].fadeCurve = "linear";
    project.uiState.selectedClipIds = {tktest::fixedId (5)};

    five.media[fixedSha ('a')] = decodedTone (fixedSha ('a'), 441000, 110.0);
    five.media[fixedSha ('b')] = decodedTone (fixedSha ('b'), 441000, 55.0);
    for (const auto sha : {'a', 'b'})
        five.status[fixedSha (sha)] = 0;
    five.status[fixedSha ('c')] = 2; // changed on disk
    five.status[fixedSha ('d')] = 1; // missing
    // Clip 9's pitch/time render is not ready; clip 11 ('e') is bypassed and still loading.
    return five;
}

juce::Colour pixel (const juce::Image& image, float x, float y)
{
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
}
} // namespace

TEST (LabTimelinePainting, FiveLanesInBothAppearances)
{
    const auto previous = tonekiln::visual::currentAppearance();
    for (const auto appearance : {tonekiln::visual::darkAppearance, tonekiln::visual::lightAppearance})
    {
        tonekiln::visual::setAppearance (appearance);
        auto five = fiveLanes();
        TimelineRig rig (five.project, 1404, 470);
        rig.media = five.media;
        rig.status = five.status;
        rig.playhead = frameAtPixel (780);
        auto& timeline = rig.timeline();
        timeline.setSelectedTrackId (tktest::fixedId (0x102));
        timeline.loopEnabled = true;
        timeline.trackMeter = [] (int lane) {
            return TrackMeterReading{-30.0f + 9.0f * (float) lane, -12.0f + 4.0f * (float) lane,
                                     lane == 4 ? 1.0f : 0.0f};
        };
        timeline.repaint();
        tktest::pump (50);

        const auto name = appearance == tonekiln::visual::darkAppearance ? "lab-timeline-dark" : "lab-timeline-light";
        const auto file = tktest::saveSnapshot (rig.window->content(), name);
        ASSERT_TRUE (file.existsAsFile());
        const auto image = rig.window->content().createComponentSnapshot ({1404, 470}, true, 1.0f);

        // The playhead is the palette's accent, the card behind stays the workspace's.
        const auto accent = tonekiln::visual::currentPalette().accent;
        EXPECT_EQ (pixel (image, 780, 440).getRed(), accent.getRed()) << name;
        EXPECT_EQ (pixel (image, 1390, 460), juce::Colour (0xFF141617)) << name;
        // A waveform bar stands in the middle of clip 13 (vox, lane 4) and none in the hatched missing clip 12.
        const auto vox = tktest::laneTopY (4) + 3.0f + 27.0f;
        auto brightest = [&] (float x0, float x1)
        {
            float best = 0.0f;
            for (auto x = x0; x < x1; x += 1.0f)
                best = std::max (best, pixel (image, x, vox).getBrightness());
            return best;
        };
        EXPECT_GT (brightest (900, 910), 0.8f) << name;
        EXPECT_LT (brightest (600, 610), 0.8f) << name;
    }
    tonekiln::visual::setAppearance (previous);
}

TEST (LabTimelinePainting, GesturePreviewsAndTheEmptyTimeline)
{
    auto five = fiveLanes();
    TimelineRig rig (five.project, 1404, 470);
    rig.media = five.media;
    rig.status = five.status;
    auto& timeline = rig.timeline();
    timeline.barsRuler = true;
    timeline.snapping.snapEnabled = true;
    timeline.snapping.applyGridResolution ("1/8", five.project.tempoGrid());

    // Clip 13 carried onto the keys lane over a whole clip there: a red ghost and the overlay bubble.
    const auto voxRow = tktest::laneTopY (4) + 30.0f;
    tktest::pointerDown (timeline, {1000, voxRow});
    tktest::pointerDrag (timeline, {540, voxRow - 132.0f});
    ASSERT_TRUE (timeline.currentDrag().overlaps);
    tktest::saveSnapshot (rig.window->content(), "lab-timeline-move-ghost");
    tktest::pointerUp (timeline, {540, voxRow - 132.0f});

    // A file over a taken spot: the ghost on a new lane below the last.
    rig.sourceLengths["/drops/long.wav"] = frameAtPixel (570);
    ASSERT_TRUE (tktest::dragFilesOver (timeline, {"/drops/long.wav"}, {700, 120}));
    EXPECT_EQ (timeline.currentDropGhost().lane, -1);
    tktest::saveSnapshot (rig.window->content(), "lab-timeline-drop-ghost");
    timeline.fileDragExit ({});

    TimelineRig empty (tktest::makeProject(), 1404, 300);
    tktest::saveSnapshot (empty.window->content(), "lab-timeline-empty");
}

TEST (LabTimelinePainting, AnHourLongClipAtTheClosestZoom)
{
    // Seen ten minutes in at 20000 px/s the clip reaches millions of pixels out on either side, its fade-in's line
    // and the crossfade with its neighbour far beyond what a path can be rasterised at.
    const juce::int64 hour = 3600 * 44100;
    auto clip = tktest::makeClip (1, 0, hour);
    clip.fadeInFrames = clip.fadeOutFrames = hour / 3;
    auto next = tktest::makeClip (2, hour - 600 * 44100, hour);
    auto project = tktest::withCrossfades (
        tktest::makeProject ({makeTrack (0x101, {clip, next}), makeTrack (0x102, {tktest::makeClip (3, 0, hour)})}));
    project.assets[0].frames = 2 * hour;
    project.uiState.selectedClipIds = {tktest::fixedId (1)};

    TimelineRig rig (project, 1404, 300);
    rig.status[fixedSha ('a')] = 1; // missing: hatched over the whole length
    auto& timeline = rig.timeline();
    timeline.view.pixelsPerSecond = 20000.0;
    timeline.view.viewStartFrame = 600 * 44100;
    timeline.repaint();
    tktest::pump (50);
    tktest::saveSnapshot (rig.window->content(), "lab-timeline-hour-clip");

    // The visible part is the clip's body, hatched (on the second track, without fades, as on the first), and the
    // fade-in half done: its line crosses the lane halfway up, the shade lies above it.
    const auto image = rig.window->content().createComponentSnapshot ({1404, 300}, true, 1.0f);
    auto hatchedColumns = [&] (float y)
    {
        int hatched = 0;
        for (int x = 400; x < 1300; ++x)
            hatched += pixel (image, (float) x, y).getRed() > pixel (image, 375, y).getRed() + 8 ? 1 : 0;
        return hatched;
    };
    EXPECT_GT (hatchedColumns (182), 100);
    auto brightness = [&] (float y)
    {
        float sum = 0.0f;
        for (int x = 400; x < 1300; ++x)
            sum += pixel (image, (float) x, y).getBrightness();
        return sum / 900.0f;
    };
    EXPECT_LT (brightness (100), brightness (132)); // the shade above the line
    EXPECT_GT (brightness (116), brightness (132)); // the line itself
}

namespace
{
/** The window's own pixels, with the moves that were made counted. */
struct CountedWindowPixels : tonekiln::visual::ShownPixels
{
    bool prepare (juce::Component& component) override { return tonekiln::visual::windowPixels().prepare (component); }
    bool move (juce::Component& component, juce::Rectangle<int> area, juce::Point<int> delta) override
    {
        const auto moved = tonekiln::visual::windowPixels().move (component, area, delta);
        moves += moved ? 1 : 0;
        return moved;
    }
    int moves = 0;
};

/** The first difference beyond the tolerance outside the hidden part, or empty. */
juce::String firstDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> hidden, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (!hidden.contains (x, y) &&
                (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance ||
                 std::abs (p.getBlue() - q.getBlue()) > tolerance))
                return juce::String (x) + ", " + juce::String (y) + ": " + p.toDisplayString (false) + " against " +
                       q.toDisplayString (false);
        }
    return {};
}
} // namespace

TEST (LabTimelinePainting, AScrollMovesTheShownPixelsToWhereAFreshPaintPutsThem)
{
    // Fifteen lanes (the five three times over), more than the window shows, at 100 px/s: wheel steps move by whole
    // pixels.
    auto five = fiveLanes();
    auto project = five.project;
    project.tracks.clear();
    for (int copy = 0; copy < 3; ++copy)
        for (auto track : five.project.tracks)
        {
            track.trackId << "-" << copy;
            for (auto& clip : track.clips)
                clip.clipId << "-" << copy;
            project.tracks.push_back (track);
        }
    project = tktest::withCrossfades (project);
    TimelineRig rig (project, 1404, 470);
    rig.media = five.media;
    rig.status = five.status;
    rig.playhead = frameAtPixel (1100);
    auto& timeline = rig.timeline();
    CountedWindowPixels pixels;
    timeline.shownPixels = &pixels;
    timeline.loopEnabled = true;
    timeline.trackMeter = [] (int lane) { return TrackMeterReading{-30.0f + 3.0f * (float) lane, -12.0f, 0.0f}; };
    timeline.repaint();

    // A window over part of the lanes: what the display cannot copy from under it is painted instead.
    juce::Component cover;
    cover.setOpaque (true);
    const auto hidden = juce::Rectangle<int> (700, 200, 120, 90);
    cover.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    cover.setBounds (hidden + timeline.getScreenPosition());
    cover.setVisible (true);
    cover.toFront (false);
    ASSERT_FALSE (tktest::shownWindowPixels (timeline).isNull());

    // A component of the window over the lanes (the last steps): pixels are not moved, everything is painted.
    juce::Component badge;
    badge.setOpaque (true);
    badge.setBounds (400, 150, 60, 30);
    rig.window->content().addChildComponent (badge);

    struct Step
    {
        const char* what;
        float deltaX, deltaY;
        juce::int64 playheadPixels; // how far the playhead moves just before the step, its line repainted after it
        bool badgeShown = false;
    };
    const Step steps[] = {
        {"40 px later", -0.1f, 0.0f, 0},
        {"40 px later again", -0.1f, 0.0f, 30},
        {"40 px earlier", 0.1f, 0.0f, 0},
        {"22 rows down", 0.0f, -0.1f, 0},
        {"22 rows down again", 0.0f, -0.1f, 30},
        {"44 rows up", 0.0f, 0.2f, 0},
        {"40 px later under a component", -0.1f, 0.0f, 0, true},
        {"22 rows down under a component", 0.0f, -0.1f, 0, true},
    };
    for (const auto& step : steps)
    {
        // The window shows everything so far; then the playhead moves, its tick (which repaints it) coming after the
        // step.
        badge.setVisible (step.badgeShown);
        timeline.getPeer()->performAnyPendingRepaintsNow();
        rig.playhead += frameAtPixel (step.playheadPixels) - frameAtPixel (0);
        const auto before = pixels.moves;
        tktest::wheelAt (timeline, {900.0f, 300.0f}, step.deltaX, step.deltaY);
        timeline.followPlayhead (rig.playhead);
        const auto shown = tktest::shownWindowPixels (timeline);
        EXPECT_EQ (pixels.moves, before + (step.badgeShown ? 0 : 1)) << step.what;

        // A fresh paint of everything; moved pixels may differ from it by a rounding step of the rasteriser.
        timeline.sendLookAndFeelChange();
        auto& content = rig.window->content();
        const auto fresh =
            content.createComponentSnapshot (content.getLocalArea (&timeline, timeline.getLocalBounds()), true, 1.0f);
        const auto difference = firstDifference (shown, fresh, hidden, 4);
        EXPECT_TRUE (difference.isEmpty()) << step.what << ": " << difference;
        if (difference.isNotEmpty())
        {
            tktest::saveImage (shown, "lab-timeline-scrolled-shown");
            tktest::saveImage (fresh, "lab-timeline-scrolled-fresh");
            break;
        }
    }
}
