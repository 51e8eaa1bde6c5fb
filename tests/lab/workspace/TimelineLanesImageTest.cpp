// The timeline's lanes image: moved pixels and the strips painted after a scroll, and a timeline painting through
// it matching a fresh one after every kind of change its lanes show (scrolls, zoom, media, height, edits on some
// lanes).
#include "lab/workspace/timeline/TimelineLanesImage.h"
#include "lab/workspace/TimelineFixture.h"
#include "lab/workspace/timeline/LabTimeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tonekiln::lab;
using tktest::clipBetween;
using tktest::fixedSha;

namespace
{
/** Equal but for channel differences up to the tolerance. */
bool samePixels (const juce::Image& a, const juce::Image& b, juce::String& where, int tolerance = 0)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance ||
                std::abs (p.getBlue() - q.getBlue()) > tolerance || p.getAlpha() != q.getAlpha())
            {
                where << "first difference at " << x << ", " << y << ": " << p.toDisplayString (true) << " against "
                      << q.toDisplayString (true);
                return false;
            }
        }
    return true;
}

/** Lanes whose every column shows its world position (left frame 0 at x 100, one frame a pixel) and every row its
    lane position; it notes the parts it was asked to paint. */
struct StripePainter
{
    TimelineLanesKey key;
    juce::RectangleList<int> painted;
    int fixedFrom = std::numeric_limits<int>::max(); // columns from here on show the same at every position

    void operator() (juce::Graphics& g)
    {
        painted.add (g.getClipBounds());
        const auto area = g.getClipBounds();
        for (auto x = area.getX(); x < area.getRight(); ++x)
            for (auto y = area.getY(); y < area.getBottom(); ++y)
            {
                const auto world = x < 100 || x >= fixedFrom ? x : x - 100 + (int) key.viewStartFrame;
                const auto row = y + (int) key.scrollY;
                g.setColour (
                    juce::Colour ((juce::uint8) (world * 7), (juce::uint8) (row * 3), (juce::uint8) (world / 37)));
                g.fillRect (x, y, 1, 1);
            }
    }
};

/** The lanes' pixels as the image draws them, for the area. */
juce::Image pictureOf (const TimelineLanesImage& lanes, juce::Rectangle<int> area)
{
    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (picture);
    g.setOrigin (-area.getPosition());
    lanes.draw (g);
    return picture;
}

TimelineLanesKey stripeKey (juce::int64 left, float scroll)
{
    TimelineLanesKey key;
    key.width = 300;
    key.height = 120;
    key.pixelsPerSecond = 1000.0;
    key.sampleRate = 1000;
    key.viewStartFrame = left;
    key.scrollY = scroll;
    return key;
}
} // namespace

TEST (TimelineLanesImage, ScrollsMoveThePixelsAndPaintOnlyWhatCameIntoView)
{
    const juce::Rectangle<int> area (0, 20, 300, 100);
    const juce::Range<int> movable (100, 280); // columns 280 and on stay put like a margin, painted each time
    TimelineLanesImage image;
    StripePainter painter;
    auto update = [&] (TimelineLanesKey key)
    {
        painter.key = key;
        painter.painted.clear();
        return image.update (key, area, {90, movable, 20}, [&] (juce::Graphics& g) { painter (g); });
    };
    auto fresh = [&] (TimelineLanesKey key)
    {
        TimelineLanesImage other;
        StripePainter p{key, {}};
        other.update (key, area, {90, movable, 20}, [&] (juce::Graphics& g) { p (g); });
        return pictureOf (other, area);
    };

    EXPECT_EQ (update (stripeKey (500, 0.0f)), TimelineLanesImage::Update::painted);
    EXPECT_EQ (update (stripeKey (500, 0.0f)), TimelineLanesImage::Update::kept);
    EXPECT_TRUE (painter.painted.isEmpty());

    struct Step
    {
        juce::int64 left;
        float scroll;
        TimelineLanesImage::Update expected;
        juce::Rectangle<int> paintedBounds; // what was painted again, in component pixels
    };
    const Step steps[] = {
        // 40 px later: the right 40 columns of the band and the margins are new; the headers (left of 90) stay.
        {540, 0.0f, TimelineLanesImage::Update::moved, {90, 20, 210, 100}},
        // 25 px earlier: the left 25 columns of the band and the margins.
        {515, 0.0f, TimelineLanesImage::Update::moved, {90, 20, 210, 100}},
        // 12 rows down: the bottom 12 rows; then 30 up: the top 30.
        {515, 12.0f, TimelineLanesImage::Update::moved, {0, 108, 300, 12}},
        {515, -18.0f, TimelineLanesImage::Update::moved, {0, 20, 300, 30}},
        // Half a pixel, both ways at once, or further than the band: everything.
        {515, -17.5f, TimelineLanesImage::Update::painted, {0, 20, 300, 100}},
        {520, -10.0f, TimelineLanesImage::Update::painted, {0, 20, 300, 100}},
        {900, -10.0f, TimelineLanesImage::Update::painted, {0, 20, 300, 100}},
    };
    for (const auto& step : steps)
    {
        const auto key = stripeKey (step.left, step.scroll);
        EXPECT_EQ (update (key), step.expected) << step.left << " " << step.scroll;
        EXPECT_EQ (painter.painted.getBounds(), step.paintedBounds) << step.left << " " << step.scroll;
        juce::String where;
        EXPECT_TRUE (samePixels (pictureOf (image, area), fresh (key), where))
            << step.left << " " << step.scroll << where;
    }
    // The sideways steps painted the margin and the new strip only, not the band they moved.
    update (stripeKey (900, 0.0f));
    update (stripeKey (940, 0.0f));
    juce::RectangleList<int> marginAndStrip ({90, 20, 10, 100});
    marginAndStrip.add ({240, 20, 60, 100});
    for (const auto& part : painter.painted)
        EXPECT_TRUE (marginAndStrip.containsRectangle (part)) << part.toString();
    for (const auto& part : marginAndStrip)
        EXPECT_TRUE (painter.painted.containsRectangle (part)) << part.toString();
    juce::String where;
    EXPECT_TRUE (samePixels (pictureOf (image, area), fresh (stripeKey (940, 0.0f)), where)) << where;

    // A lane that shows something else (an edit, a selection, its header selected) is painted again on its own rows;
    // lanes that moved or anything else the lanes show paints everything again.
    auto withLanes = [] (juce::int64 left, std::vector<Track> tracks)
    {
        auto key = stripeKey (left, 0.0f);
        for (size_t lane = 0; lane < tracks.size(); ++lane)
            key.laneRows.push_back (juce::Range<int>::withStartAndLength (20 + 40 * (int) lane, 40));
        key.tracks = std::move (tracks);
        return key;
    };
    Track a, b, c;
    a.trackId = "a";
    b.trackId = "b";
    c.trackId = "c";
    b.clips.push_back (clipBetween (1, 0, 100));
    EXPECT_EQ (update (withLanes (940, {a, b, c})), TimelineLanesImage::Update::painted);
    auto renamed = c;
    renamed.name = "renamed";
    EXPECT_EQ (update (withLanes (940, {a, b, renamed})), TimelineLanesImage::Update::lanes);
    EXPECT_EQ (painter.painted.getBounds(), juce::Rectangle<int> (0, 100, 300, 20));
    auto selected = withLanes (940, {a, b, renamed});
    selected.selectedClipIds = {b.clips[0].clipId};
    selected.selectedTrackId = "a";
    EXPECT_EQ (update (selected), TimelineLanesImage::Update::lanes);
    EXPECT_EQ (painter.painted.getBounds(), juce::Rectangle<int> (0, 20, 300, 80));
    EXPECT_EQ (update (selected), TimelineLanesImage::Update::kept);
    EXPECT_EQ (update (withLanes (940, {b, c})), TimelineLanesImage::Update::painted);
    auto edited = withLanes (940, {b, c});
    edited.ground = juce::Colours::red;
    EXPECT_EQ (update (edited), TimelineLanesImage::Update::painted);
    image.clear();
    EXPECT_EQ (update (edited), TimelineLanesImage::Update::painted);
}

TEST (TimelineLanesImage, AMarginRightOfTheLanesStaysPutOnSidewaysScrolls)
{
    // Columns 285 and on never change sideways: a sideways step paints the left edge and the new strip up to them.
    const juce::Rectangle<int> area (0, 20, 300, 100);
    const TimelineLanesImage::Movable movable{90, {100, 280}, 20, 285};
    TimelineLanesImage image;
    StripePainter painter;
    painter.fixedFrom = 285;
    auto update = [&] (TimelineLanesKey key)
    {
        painter.key = key;
        painter.painted.clear();
        return image.update (key, area, movable, [&] (juce::Graphics& g) { painter (g); });
    };
    auto fresh = [&] (TimelineLanesKey key)
    {
        TimelineLanesImage other;
        StripePainter p{key, {}, 285};
        other.update (key, area, movable, [&] (juce::Graphics& g) { p (g); });
        return pictureOf (other, area);
    };

    update (stripeKey (500, 0.0f));
    struct Step
    {
        juce::int64 left;
        float scroll;
        bool sideways;
    };
    const Step steps[] = {{540, 0.0f, true},  {525, 0.0f, true},  {525, 10.0f, false},
                          {560, 10.0f, true}, {600, 10.0f, true}, {660, 10.0f, true}};
    for (const auto& step : steps)
    {
        const auto key = stripeKey (step.left, step.scroll);
        EXPECT_EQ (update (key), TimelineLanesImage::Update::moved) << step.left << " " << step.scroll;
        if (step.sideways)
        {
            EXPECT_LE (painter.painted.getBounds().getRight(), 285) << step.left;
        }
        juce::String where;
        EXPECT_TRUE (samePixels (pictureOf (image, area), fresh (key), where))
            << step.left << " " << step.scroll << where;
    }
}

namespace
{
std::shared_ptr<const DecodedAsset> tone (const juce::String& sha, double hz, float level)
{
    auto media = std::make_shared<DecodedAsset>();
    media->sha256 = sha;
    media->channels = 1;
    media->sampleRate = 44100;
    media->frames = 441000;
    media->audio.setSize (1, 441000);
    for (int i = 0; i < 441000; ++i)
        media->audio.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0));
    for (juce::int64 start = 0; start < media->frames; start += 256)
        media->peaks.push_back (media->audio.getMagnitude (0, (int) start, 256));
    return media;
}

/** A timeline of twelve lanes with waveforms, fades and a crossfade, and what it shows. */
struct Lanes
{
    Lanes()
    {
        project = tktest::makeProject();
        project.assets.push_back (tktest::makeAsset ('b'));
        for (int t = 0; t < 12; ++t)
        {
            auto track = tktest::makeTrack (0x100 + t, {clipBetween (10 * t + 1, 330 + 13 * t, 700 + 7 * t),
                                                        clipBetween (10 * t + 2, 650 + 7 * t, 1500)});
            track.clips[1].assetSha256 = fixedSha ('b');
            track.clips[0].fadeInFrames = 20000;
            track.clips[1].fadeOutFrames = 30000;
            track.name = "Lane " + juce::String (t);
            project.tracks.push_back (track);
        }
        Project().syncCrossfades (project);
        project.uiState.selectedClipIds = {tktest::fixedId (32)};
        media[fixedSha ('a')] = tone (fixedSha ('a'), 3.0, 0.9f);
        media[fixedSha ('b')] = tone (fixedSha ('b'), 0.7, 0.5f);
        status[fixedSha ('a')] = status[fixedSha ('b')] = 0;
    }

    juce::Image paint (LabTimeline& timeline) const
    {
        juce::Image image (juce::Image::ARGB, timeline.getWidth(), timeline.getHeight(), true);
        juce::Graphics g (image);
        timeline.paintEntireComponent (g, false);
        return image;
    }

    /** What a timeline made now with the same view shows. */
    juce::Image fresh (const LabTimeline& shown) const
    {
        LabTimeline timeline (project, media, status);
        timeline.view = shown.view;
        timeline.setSize (shown.getWidth(), shown.getHeight());
        timeline.view.scaleX = shown.view.scaleX;
        timeline.view.scaleY = shown.view.scaleY;
        timeline.loopEnabled = shown.loopEnabled;
        timeline.setSelectedTrackId (shown.getSelectedTrackId());
        return paint (timeline);
    }

    Project project;
    MediaMap media;
    std::map<juce::String, int> status;
};
} // namespace

TEST (TimelineLanesImage, ATimelinePaintingThroughItShowsWhatAFreshOneShows)
{
    Lanes lanes;
    LabTimeline timeline (lanes.project, lanes.media, lanes.status);
    timeline.setSize (1404, 470);
    const auto first = lanes.paint (timeline);

    // Moved pixels may differ from freshly painted ones by a rounding step of the rasteriser (a shape's
    // coordinates are rounded differently at another place); a wrong or stale strip differs by far more.
    constexpr int moved = 4;
    struct Change
    {
        const char* what;
        std::function<void()> apply;
        bool changesThePicture;
        int tolerance = 0;
    };
    const Change changes[] = {
        {"nothing", [] {}, false},
        {"the loop range",
         [&]
         {
             lanes.project.renderRange = RenderRange{44100, 200000};
             timeline.loopEnabled = true;
         },
         true},
        {"a sideways wheel step", [&] { timeline.scrollByWheel (800.0f, 0.0f, -0.1f, false, true); }, true, moved},
        {"a sideways step back", [&] { timeline.scrollByWheel (800.0f, 0.0f, 0.05f, false, true); }, true, moved},
        {"the lanes scrolled down", [&] { timeline.scrollByWheel (800.0f, 0.0f, -0.3f, false, false); }, true, moved},
        {"the lanes scrolled up", [&] { timeline.scrollByWheel (800.0f, 0.0f, 0.1f, false, false); }, true, moved},
        {"a wheel's own step down", [&] { timeline.scrollByWheel (800.0f, 0.0f, -50.0f / 256.0f, false, false); }, true,
         moved},
        {"another zoom", [&] { timeline.setZoom (137.0, 44100); }, true},
        {"the zoom back", [&] { timeline.setZoom (100.0, 0); }, true},
        {"new media under the same key", [&] { lanes.media[fixedSha ('a')] = tone (fixedSha ('a'), 5.0, 0.4f); }, true},
        {"the media missing", [&] { lanes.status[fixedSha ('b')] = 1; }, true},
        {"a clip's gain", [&] { lanes.project.tracks[1].clips[0].gainDb = -12.0; }, true},
        {"the selection", [&] { lanes.project.uiState.selectedClipIds = {tktest::fixedId (12)}; }, true},
        {"the selected track", [&] { timeline.setSelectedTrackId (lanes.project.tracks[2].trackId); }, true},
        {"a clip moved to the next lane",
         [&]
         {
             auto& from = lanes.project.tracks[3].clips;
             lanes.project.tracks[4].clips.push_back (from.back());
             from.pop_back();
         },
         true},
        {"an edit on one lane and the selection on another",
         [&]
         {
             lanes.project.tracks[0].mute = true;
             lanes.project.tracks[0].clips[1].fadeOutFrames = 5000;
             lanes.project.uiState.selectedClipIds = {tktest::fixedId (52)};
         },
         true},
        {"a taller layout", [&] { timeline.view.scaleY = 1.25f; }, true},
        {"a shorter timeline", [&] { timeline.setSize (1404, 380); }, true},
    };
    auto before = first;
    for (const auto& change : changes)
    {
        change.apply();
        timeline.repaint();
        const auto shown = lanes.paint (timeline);
        juce::String where;
        EXPECT_TRUE (samePixels (shown, lanes.fresh (timeline), where, change.tolerance))
            << "after " << change.what << ": " << where;
        juce::String unused;
        EXPECT_EQ (!samePixels (shown, before, unused), change.changesThePicture) << change.what;
        before = shown.createCopy();
    }
}
