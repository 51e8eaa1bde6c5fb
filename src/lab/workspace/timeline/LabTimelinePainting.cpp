// The timeline's painting: title row, ruler and loop strip, lanes with their headers, clips (waveform, fades,
// media states, pitch/time line), crossfades, the previews of the gesture in progress, playhead and overlays.
// Only what lies in the repainted area is drawn: lanes, clips and waveform columns outside it are skipped.
#include "lab/workspace/timeline/LabTimeline.h"

#include "lab/engine/DbToGain.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/FxBadge.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/timeline/LabTimelineShapes.h"
#include "lab/workspace/timeline/TimelineRuler.h"
#include "lab/workspace/timeline/TrackGainSlider.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/TimelineColours.h"
#include "visual/TrackColours.h"

#include <cmath>

namespace tonekiln::lab
{
namespace colours = visual::timeline;

// Scratch data for one paint. paintScene creates it, sets the wash fields, lets the ruler and the
// loop strip fill the underlay, sorts that, and then hands the whole to the lanes as const. It
// refers to the project and keeps pointers to its assets, so it must not outlive the paint or a
// change of the project.
struct LabTimeline::PaintState
{
    explicit PaintState (const Project& p) : project (p) {}

    /** A one-pixel line the timeline drew under the lanes (a grid line, a loop range edge), in the opaque colour it
        left there. */
    struct Underlay
    {
        int x;
        juce::Colour colour;
    };

    // The selected ids are copied and sorted on the first question, then searched by halves, so a
    // paint with many clips does not walk the selection once per clip. With nothing selected the
    // list stays empty and the search answers false.
    bool isSelected (const juce::String& clipId) const
    {
        if (selected.empty() && !project.uiState.selectedClipIds.isEmpty())
        {
            for (const auto& id : project.uiState.selectedClipIds)
                selected.push_back (id);
            std::sort (selected.begin(), selected.end());
        }
        return std::binary_search (selected.begin(), selected.end(), clipId);
    }

    /** The sample rate of the clip's own media; 0 when the project lacks its asset. */
    int assetRateOf (const Clip& clip) const
    {
        // The assets are sorted as pointers by hash on first use, under the same order that the
        // search below needs.
        auto bySha = [] (const Asset* a, const Asset* b) { return a->sha256 < b->sha256; };
        if (assets.empty())
        {
            for (const auto& asset : project.assets)
                assets.push_back (&asset);
            std::sort (assets.begin(), assets.end(), bySha);
        }
        // A throwaway asset that carries just the hash, since the search compares asset with
        // asset. lower_bound gives the first hash that is not smaller, which may be another one,
        // hence the equality test before the rate is read.
        Asset key;
        key.sha256 = clip.assetSha256;
        const auto found = std::lower_bound (assets.begin(), assets.end(), &key, bySha);
        return found != assets.end() && (*found)->sha256 == clip.assetSha256 ? (*found)->sampleRate : 0;
    }

    /** What lies under the lanes at x before they are drawn: the ground, washed inside the loop range. */
    juce::Colour groundAt (float x) const { return x >= washFrom && x < washTo ? washedGround : colours::ground(); }

    const Project& project;
    // Both lists are filled by const methods on first use, so they are mutable. They are not
    // refreshed later: a state built before a change of selection or assets would go on giving the
    // old answers.
    mutable std::vector<juce::String> selected;
    mutable std::vector<const Asset*> assets;
    // The wash is the half-open range from washFrom up to, but without, washTo. Left at 0 and 0 it
    // holds no x, so groundAt gives the plain ground when no loop is shown.
    float washFrom = 0, washTo = 0;
    juce::Colour washedGround;
    // Filled in drawing order, first the grid lines and then the loop edges; paintClipBody
    // searches it by halves, so it has to be sorted before the first lane is drawn.
    std::vector<Underlay> underlay; // by x
};

namespace
{
const visual::Palette& palette()
{
    return visual::currentPalette();
}

juce::String crossfadeCurveText (const Clip& outgoing, const Clip& incoming)
{
    // The names are compared as stored, before either is looked up. Two equal names that are
    // neither of the two known below read as LINEAR.
    if (outgoing.fadeCurve != incoming.fadeCurve)
        return "MIXED";
    if (outgoing.fadeCurve == "equal-power")
        return "EQ POWER";
    if (outgoing.fadeCurve == "s-curve")
        return "S";
    return "LINEAR";
}

/** The columns a paint may draw into: the repainted part and a margin, so that the cut ends of long shapes lie
    out of view. */
juce::Range<float> drawnColumns (const juce::Graphics& g)
{
    const auto area = g.getClipBounds().toFloat();
    return {area.getX() - 50.0f, area.getRight() + 50.0f};
}

/** A straight line of a width as a quadrilateral with square ends, cut to the columns. Lines added to one path
    are filled together, and where they overlap (the joints of a polyline) they are covered once. */
void addLine (juce::Path& path, juce::Point<float> a, juce::Point<float> b, float width, juce::Range<float> columns)
{
    const auto d = b - a;
    const auto length = d.getDistanceFromOrigin();
    // Two equal points have no direction, and the division by the length below would fail, so such
    // a line adds nothing.
    if (length <= 0.0f)
        return;
    // The normal of the line, scaled to half its width. From (0, 0) to (10, 0) with width 2, d is
    // (10, 0), the length 10 and n (0, 1), so the quadrilateral runs from y = 1 to y = -1.
    const auto n = juce::Point<float> (-d.y, d.x) * (width / 2.0f / length);
    addPolygonWithin (path, {a + n, b + n, b - n, a - n}, columns.getStart(), columns.getEnd());
}

/** The inner text box of a clip rectangle. */
juce::Rectangle<float> clipTextBox (juce::Rectangle<float> r)
{
    // Ten pixels are kept free on either side. A clip narrower than 20 px gets a box of width 0
    // instead of a negative one.
    return {r.getX() + 10.0f, r.getY(), std::max (r.getWidth() - 20.0f, 0.0f), r.getHeight()};
}

// Leaves its colour and font set on the graphics context, so a caller that goes on drawing shapes
// has to set its colour again. Text too long for the area ends in an ellipsis.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Colour colour, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
}

/** The pill of a track's insert count; highlighted while the channel EQ is on. */
void paintFxBadge (juce::Graphics& g, juce::Rectangle<float> area, int insertCount, bool highlighted)
{
    const auto corner = area.getHeight() / 2.0f;
    g.setColour (highlighted ? colours::badgeHighlight() : colours::badgeFill());
    g.fillRoundedRectangle (area, corner);
    const auto active = insertCount > 0;
    g.setColour (active ? palette().accent : colours::badgeIdle());
    // The outline is 1.1 px wide and centred on its rectangle; moving it in by half of that keeps
    // it inside the pill.
    g.drawRoundedRectangle (area.reduced (0.55f), corner, 1.1f);
    drawText (g, fxBadgeText (insertCount), area, visual::uiFont (10.5f, juce::Font::bold),
              active ? palette().accent : colours::badgeIdleText(), juce::Justification::centred);
}

/** Source tempo with two decimals, trailing zeros and then a trailing point dropped. */
juce::String bpmText (double bpm)
{
    auto text = juce::String (bpm, 2);
    // The order matters: 120.00 first becomes "120." and then "120", while 98.50 becomes "98.5".
    // The test for a point keeps a whole number's own zeros from being trimmed, as 120 would turn
    // into 12.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

// Builds a line such as "+1.50 st  100.0%" from 2 semitones, -50 cents and a ratio of 1. Cents are
// hundredths of a semitone, and a negative pitch brings its own sign, so just the plus is added by
// hand.
juce::String pitchTimeLine (const Project& project, const Clip& clip, const PitchTimeSettings& settings)
{
    auto pitch = settings.pitchSemitones + settings.pitchCents / 100.0;
    if (pitch == 0.0)
        pitch = 0.0; // no "-0.00"
    double ratio = project.stretchRatioOf (clip);
    // A bypassed clip shows the ratio its settings ask for instead of the project's. A target
    // length below 1 counts as not set and leaves the plain ratio; otherwise 96000 target frames
    // over a natural length of 48000 give 200.0%. The natural length is held at 1 or more so that
    // the division stays defined.
    if (settings.bypass)
        ratio = settings.targetFrames < 1 ? settings.timeRatio
                                          : (double) settings.targetFrames /
                                                (double) std::max ((juce::int64) 1, project.naturalLengthOf (clip));

    auto text = (pitch >= 0.0 ? "+" : "") + juce::String (pitch, 2) + " st  " + juce::String (ratio * 100.0, 1) + "%";
    if (settings.followTempo)
        text << "  FOLLOW " << bpmText (settings.sourceBpm) << " BPM";
    if (settings.bypass)
        text << "  BYPASSED";
    return text;
}
} // namespace

//==============================================================================
void LabTimeline::paint (juce::Graphics& g)
{
    // While a gesture previews other values than the project's, everything is drawn as it stands; otherwise the
    // lanes come from their image, painted again only where what they show changed.
    const auto area = lanesArea();
    // Three cases go past the image: a gesture in progress, a view with no room for lanes, and a
    // repaint that does not touch them. The image is then left as it is, and the next update
    // compares its key with what is shown by that time.
    if (drag.kind != hitNone || area.isEmpty() || !g.clipRegionIntersects (area))
        paintScene (g, true);
    else
    {
        // The lanes are painted into the image without meters. Their levels change while the
        // project stands still and are no part of the key, so in the image they would freeze;
        // paintTrackMeters lays them over it instead.
        lanesImage.update (lanesKey(), area, lanesMovable(),
                           [this] (juce::Graphics& lanes) { paintScene (lanes, false); });
        {
            // This scope must end before the lanes are excluded below: the clip region would
            // otherwise still be cut down to the lanes, and excluding them would leave nothing to
            // paint.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            lanesImage.draw (g);
            paintTrackMeters (g);
        }
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (area);
        // paintScene starts by filling its whole clip region with the ground, so the exclusion
        // above is what keeps the lanes just drawn from being wiped. A repaint that lies within
        // the lanes ends here with an empty region.
        if (!g.isClipEmpty())
            paintScene (g, true);
    }
    // Reached on both ways with the full clip region back in place, so the playhead can run from
    // the ruler down through the lanes.
    paintOverlays (g);
}

juce::Rectangle<int> LabTimeline::lanesArea() const
{
    // The area starts 2 px above the ruler's bottom, the same line at which paintScene clips its
    // lanes. With the ruler ending at 60 in a view 400 high it runs from 58 to 400. The cut to the
    // component's bounds keeps rounding from reaching past them.
    const auto rulerBottom = view.rulerBottom();
    return juce::Rectangle<float> (0.0f, rulerBottom - 2.0f, view.width, view.height - rulerBottom + 2.0f)
        .toNearestInt()
        .getIntersection (getLocalBounds());
}

TimelineLanesImage::Movable LabTimeline::lanesMovable() const
{
    // On a scroll the headers stay, the clip area's columns (but for the edges, where clips and their waveform
    // columns are cut) and the rows below the ruler move; right of the clip area (where no clip, grid line or wash
    // reaches) nothing changes sideways.
    const auto left = view.clipAreaLeft(), right = view.clipAreaRight();
    // The edges are rounded towards what stays put. With a clip area from 370 to 1200 the fixed
    // part on the left ends at 359, one pixel before the 10 px strip that paintTrack opens for
    // handles; the columns that move run from 372 to 1198, and the unchanging part begins at 1202.
    return {juce::roundToInt (left - 10.0f) - 1,
            {(int) std::ceil (left) + 2, (int) std::floor (right) - 2},
            (int) std::ceil (view.rulerBottom()),
            (int) std::ceil (right) + 2};
}

TimelineLanesKey LabTimeline::lanesPlaceKey() const
{
    // Holds just the geometry: size, scales, zoom, scroll position and lane count. lanesKey builds
    // on it and adds what the lanes show.
    TimelineLanesKey key;
    key.width = view.width;
    key.height = view.height;
    key.scaleX = view.scaleX;
    key.scaleY = view.scaleY;
    key.pixelsPerSecond = view.pixelsPerSecond;
    key.viewStartFrame = view.viewStartFrame;
    key.scrollY = view.scrollY;
    // Taken at the top of lanesArea, 2 px above the ruler's bottom, so that a lane showing just in
    // that strip is counted. It is held at 0 or more because lanesKey uses it as an index into the
    // tracks.
    key.firstLane = std::max (0, view.laneAt (view.rulerBottom() - 2.0f));
    key.trackCount = view.trackCount();
    key.sampleRate = view.sampleRate();
    return key;
}

TimelineLanesKey LabTimeline::lanesKey() const
{
    // The key has to hold whatever paintScene reads while it paints the lanes without meters. A
    // new input to that drawing that is not added here would leave the image showing its old state
    // until something else in the key changes.
    auto key = lanesPlaceKey();
    const auto& p = project();
    const auto first = key.firstLane;
    // With no tracks this is -1, so the loop below does not run and the key has no rows.
    const auto last = std::min (view.trackCount() - 1, view.laneAt (view.height));
    for (auto lane = first; lane <= last; ++lane)
    {
        key.tracks.push_back (p.tracks[(size_t) lane]);
        const auto top = view.laneTop (lane);
        // Rows are widened to whole pixels, so a pixel that a lane covers in part belongs to it: a
        // top of 100.4 and a height of 80 give the rows 100 to 181. Neighbouring lanes may
        // therefore share a row.
        key.laneRows.push_back ({(int) std::floor (top), (int) std::ceil (top + view.laneHeight())});
    }
    key.decodedMedia = decodedMedia;
    key.mediaStatus = mediaStatus;
    key.selectedClipIds = p.uiState.selectedClipIds;
    key.selectedTrackId = selectedTrackId;
    key.numerator = p.numerator;
    key.denominator = p.denominator;
    key.tempoBpm = p.tempoBpm;
    key.hasTimeSignature = p.hasTimeSignature;
    key.assets = p.assets;
    key.loopRange = loopRangeShown();
    key.loopEnabled = loopEnabled;
    key.showGridLines = showGridLines;
    key.barsRuler = barsRuler;
    // These two colours stand in the key for the appearance, so that a change of either has the
    // image painted again.
    key.ground = colours::ground();
    key.accent = palette().accent;
    return key;
}

// The order of the steps counts. The wash has to be known before the ruler and the loop strip note
// their lines in the underlay, the underlay has to be sorted before a clip body searches it, and
// the lanes come last, over the lines. withMeters is false when the result is kept in the lanes'
// image.
void LabTimeline::paintScene (juce::Graphics& g, bool withMeters) const
{
    g.fillAll (colours::ground());

    const auto w = view.width, h = view.height;
    const auto left = view.clipAreaLeft(), right = view.clipAreaRight(), rulerBottom = view.rulerBottom();
    PaintState shared (project());

    // The loop range's wash over the lanes is laid into the ground: one opaque fill instead of a blend over a
    // large area. What the lanes draw over it looks the same.
    shared.washedGround = colours::ground().overlaidWith (palette().accent.withAlpha (0.035f));
    if (const auto range = loopRangeShown(); range.has_value() && loopEnabled)
    {
        // The range is cut to the clip area, so the wash does not run under the headers. A range
        // wholly to one side of the view gives x1 >= x2 and leaves the wash fields at 0.
        const auto x1 = std::max (view.sampleToX (range->startFrame), left);
        const auto x2 = std::min (view.sampleToX (range->endFrame), right);
        if (x1 < x2)
        {
            g.setColour (shared.washedGround);
            g.fillRect (juce::Rectangle<float> (x1, rulerBottom, x2 - x1, h - rulerBottom));
            // Rounded, because clip bodies and grid lines ask for the ground on whole pixels: a
            // range from 200.4 to 300.6 washes the columns 200 to 300.
            shared.washFrom = std::round (x1);
            shared.washTo = std::round (x2);
        }
    }

    const auto repainted = g.getClipBounds();
    if (repainted.getY() < (int) std::ceil (rulerBottom))
    {
        paintTitleRow (g);
        g.setColour (colours::titleLine());
        g.fillRect (juce::Rectangle<float> (14.0f, view.titleRowBottom(), std::max (right - 14.0f, 0.0f), 1.0f));
    }
    if (repainted.getX() < (int) std::ceil (left))
        paintRulerModes (g);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Opened by 40 px on both sides of the clip area, so that labels centred on a tick near an
        // edge are not cut off right there.
        g.reduceClipRegion (juce::Rectangle<float> (left - 40.0f, 0.0f, right - left + 80.0f, h).toNearestInt());
        paintRulerTicks (g, shared);
        paintLoopStrip (g, shared);
        std::sort (shared.underlay.begin(), shared.underlay.end(),
                   [] (const PaintState::Underlay& a, const PaintState::Underlay& b) { return a.x < b.x; });
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (0.0f, rulerBottom - 2.0f, w, h - rulerBottom + 2.0f).toNearestInt());

        const auto area = g.getClipBounds().toFloat();
        const auto laneHeight = view.laneHeight();
        // The lanes are narrowed down from the repainted area first. The tests in the loop then
        // drop those that merely border on it, or that fall into a gap of a clip region made of
        // several rectangles, which its bounds do not show.
        const auto first = std::max (0, view.laneAt (std::max (area.getY(), rulerBottom)));
        const auto last = std::min (view.trackCount() - 1, view.laneAt (std::min (area.getBottom(), h)));
        for (auto lane = first; lane <= last; ++lane)
            if (view.laneTop (lane) <= h && view.laneTop (lane) + laneHeight >= rulerBottom &&
                g.clipRegionIntersects (
                    juce::Rectangle<float> (0.0f, view.laneTop (lane), w, laneHeight).getSmallestIntegerContainer()))
                paintTrack (g, shared, project().tracks[(size_t) lane], lane, withMeters);

        if (view.trackCount() == 0)
            drawText (g, "Add a sound to start building. Each sound gets its own track on one shared timeline.",
                      {left, rulerBottom, right - left, 2.0f * laneHeight}, visual::uiFont (13.0f),
                      colours::emptyText(), juce::Justification::centred);
    }
}

void LabTimeline::paintTrackMeters (juce::Graphics& g) const
{
    // Meters stand in the headers, so a repaint that starts at or right of the clip area has none
    // to draw. The same goes for a timeline that was given no source of readings.
    if (!trackMeter || g.getClipBounds().getX() >= (int) std::ceil (view.clipAreaLeft()))
        return;
    const auto laneHeight = view.laneHeight();
    // Lanes are taken from the view and not from the clip region; the test in the loop leaves out
    // those the repaint does not reach. paint has already cut the region to the lanes, so a
    // half-hidden lane's meter does not run into the ruler.
    const auto first = std::max (0, view.laneAt (view.rulerBottom() - 2.0f));
    const auto last = std::min (view.trackCount() - 1, view.laneAt (view.height));
    for (auto lane = first; lane <= last; ++lane)
        if (g.clipRegionIntersects (juce::Rectangle<float> (0.0f, view.laneTop (lane), view.clipAreaLeft(), laneHeight)
                                        .getSmallestIntegerContainer()))
            paintTrackMeter (g, lane, visual::colourForTrackToken (project().tracks[(size_t) lane].colorToken));
}

void LabTimeline::paintOverlays (juce::Graphics& g) const
{
    // The ghosts and the marquee are held to the lanes by a clip region of their own. The
    // playhead, scroll bar and labels below are drawn outside it, since they may reach over the
    // ruler.
    if (drag.kind == hitClipBody || (drag.kind == hitMarquee && drag.dragging) || dropGhost.active)
    {
        const auto rulerBottom = view.rulerBottom();
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (
            juce::Rectangle<float> (0.0f, rulerBottom - 2.0f, view.width, view.height - rulerBottom + 2.0f)
                .toNearestInt());
        // A fresh state with no wash and no underlay is enough here: the ghost blends its fill and
        // asks the state just for the sample rates of assets.
        if (drag.kind == hitClipBody)
            paintMoveGhost (g, PaintState (project()));
        if (drag.kind == hitMarquee && drag.dragging)
        {
            g.setColour (palette().accent.withAlpha (0.08f));
            g.fillRect (drag.marquee);
            g.setColour (palette().accent.withAlpha (0.7f));
            g.drawRect (drag.marquee, 1.0f);
        }
        if (dropGhost.active)
            paintDropGhost (g);
    }

    paintPlayhead (g);
    paintScrollBar (g);

    // A drag of a track's gain shows no bubble, even when it has set a label.
    if (drag.kind != hitNone && drag.kind != hitTrackGain && drag.label.isNotEmpty())
        paintDragLabel (g, drag.label, drag.lastPosition);
    if (dropGhost.active)
        paintDragLabel (g, dropGhostLabel (positionFormat(), dropGhost.startFrame, dropGhost.lane, dropGhost.snapLabel),
                        drag.lastPosition);

    // The ring is for the timeline's own focus; the false argument means that a focused child does
    // not bring it up.
    if (showFocusRing && hasKeyboardFocus (false))
    {
        g.setColour (palette().accent.withAlpha (0.5f));
        outlineRoundedBox (g, getLocalBounds().toFloat().reduced (1.0f), 6.0f, 1.0f);
    }
}

void LabTimeline::paintTitleRow (juce::Graphics& g) const
{
    const auto right = view.clipAreaRight();
    const auto rowHeight = 26.0f * view.scaleY;
    const auto font = visual::monoFont (10.5f);
    drawText (g, "PROJECT / " + project().title.toUpperCase(), {14.0f, 0.0f, right * 0.6f, rowHeight}, font,
              colours::titleText(), juce::Justification::centredLeft);

    const auto tracks = view.trackCount();
    // Counts the lanes that fit whole: 500 px over lanes of 120 px give 4. At least 1 is reported,
    // so a view lower than one lane does not read as 0 visible.
    const auto fitting = std::max ((int) (view.visibleLaneHeight() / view.laneHeight()), 1);
    juce::String count;
    // The middle dot is given as UTF-8 bytes, and the wrapper tells the string class so; it takes
    // a plain literal as ASCII. A project without tracks leaves the text empty.
    if (fitting < tracks)
        count << fitting << juce::String (juce::CharPointer_UTF8 (" VISIBLE \xc2\xb7 SCROLL FOR MORE"));
    else if (tracks > 0)
        count << tracks << (tracks == 1 ? " TRACK" : " TRACKS");
    drawText (g, count, {right * 0.5f, 0.0f, right * 0.5f, rowHeight}, font, colours::titleText(),
              juce::Justification::centredRight);
}

void LabTimeline::paintRulerModes (juce::Graphics& g) const
{
    // The active pill follows the ruler really in use and not the bare setting, as
    // isBarsRulerActive looks at the project as well.
    const auto bars = isBarsRulerActive (barsRuler, view.project);
    const auto hasTempo = project().tempoGrid().has_value();
    for (const auto isBars : {false, true})
    {
        const auto pill = view.rulerModeButton (isBars);
        const auto active = isBars == bars;
        g.setColour (active ? colours::modeActive() : colours::modeInactive());
        g.fillRoundedRectangle (pill, pill.getHeight() / 2.0f);
        // The first test that holds decides: an active pill has its active text colour whatever
        // the tempo, and the unavailable colour goes to an inactive BARS pill of a project without
        // a tempo grid.
        const auto text = active                ? colours::modeActiveText()
                          : isBars && !hasTempo ? colours::modeUnavailableText()
                                                : colours::modeInactiveText();
        drawText (g, isBars ? "BARS" : "TIME", pill, visual::monoFont (10.0f, juce::Font::bold), text,
                  juce::Justification::centred);
    }

    // The tempo text borrows just the height and position of the pills' row; its left edge and
    // width come from the horizontal scale.
    const auto row = view.rulerModeButton (false);
    drawText (g, rulerTempoText (view.project),
              {146.0f * view.scaleX, row.getY(), 212.0f * view.scaleX, row.getHeight()}, visual::monoFont (10.0f),
              colours::tempoText(), juce::Justification::centredLeft);
}

void LabTimeline::paintRulerTicks (juce::Graphics& g, PaintState& state) const
{
    const auto sy = view.scaleY;
    const auto rulerBottom = view.rulerBottom();
    const auto labelTop = view.loopStrip().getBottom() + 1.0f;
    const auto labelHeight = std::max (rulerBottom - 16.0f * sy - labelTop, 0.0f);
    const auto tempo = project().tempoGrid();
    const auto bars = isBarsRulerActive (barsRuler, view.project);
    // The tempo grid is read without a test of its own, so the bars ruler may be active just when
    // the project has one. A change to isBarsRulerActive has to keep to that.
    const auto ticks = bars ? barsRulerTicks (view, *tempo) : timeRulerTicks (view);

    const auto clip = g.getClipBounds().toFloat();
    g.setFont (visual::monoFont (10.5f));
    for (const auto& tick : ticks)
    {
        // The margin of 60 px is half the width of a time label's box, so a tick just outside the
        // repainted part still draws the half of its label that reaches in.
        if (tick.x < clip.getX() - 60.0f || tick.x > clip.getRight() + 60.0f)
            continue;
        const auto x = std::round (tick.x); // hairlines on whole pixels stay sharp

        // The bars ruler gives a grid line to major ticks and to bar lines, the time ruler to
        // major ticks alone. Minor ticks get just their short mark in the ruler.
        if (showGridLines && (bars ? tick.major || tick.barLine : tick.major))
        {
            // Grid lines lie under the loop range's wash: inside the range they take its tint.
            auto line = !bars ? colours::gridLine() : tick.barLine ? colours::barLine() : colours::beatLine();
            // The strength has to stay equal to the one paintScene uses for the washed ground, or
            // the lines would stand out from the wash in a different tint.
            if (state.groundAt (x) != colours::ground())
                line = line.overlaidWith (palette().accent.withAlpha (0.035f));
            g.setColour (line);
            g.fillRect (juce::Rectangle<float> (x, rulerBottom, 1.0f, view.height - rulerBottom));
            // Noted in the colour just drawn, tint included, so that paintClipBody can work out
            // how the line looks through a clip without reading pixels back.
            state.underlay.push_back ({(int) x, line});
        }

        // Both kinds of tick end 4 scaled pixels above the ruler's bottom and differ at the top:
        // with a scale of 1 and the bottom at 60, a major one runs from 46 to 56 and a minor one
        // from 52 to 56.
        const auto tickTop = rulerBottom - (tick.major ? 14.0f : 8.0f) * sy;
        g.setColour (tick.major ? colours::majorTick() : colours::minorTick());
        g.fillRect (juce::Rectangle<float> (x, tickTop, 1.0f, rulerBottom - 4.0f * sy - tickTop));

        if (tick.label.isNotEmpty())
        {
            g.setColour (colours::rulerLabel());
            // A bar's label stands to the right of its line, at the start of what it names, while
            // a time label is centred on the moment it gives. The font was set once before the
            // loop, which changes just the colour.
            if (bars)
                g.drawText (tick.label, juce::Rectangle<float> (tick.x + 3.0f, labelTop, 80.0f, labelHeight),
                            juce::Justification::centredLeft, true);
            else
                g.drawText (tick.label, juce::Rectangle<float> (tick.x - 60.0f, labelTop, 120.0f, labelHeight),
                            juce::Justification::centred, true);
        }
    }
}

std::optional<RenderRange> LabTimeline::loopRangeShown() const
{
    // While the strip is dragged the range of the gesture takes the place of the project's. The
    // wash, the strip and the lanes' key ask here, so they agree on one range. A press that has
    // not yet become a drag leaves the project's range on show.
    if (drag.kind == hitLoopStrip && drag.dragging)
        return RenderRange{drag.loopStartFrame, drag.loopEndFrame};
    return project().renderRange;
}

void LabTimeline::paintLoopStrip (juce::Graphics& g, PaintState& state) const
{
    const auto strip = view.loopStrip();
    g.setColour (colours::loopStrip());
    fillRoundedBox (g, strip, 3.0f);

    const auto range = loopRangeShown();
    if (!range.has_value())
    {
        drawText (g, "DRAG HERE TO SET A LOOP RANGE",
                  {view.clipAreaLeft() + 8.0f, strip.getY(), 320.0f, strip.getHeight()}, visual::monoFont (9.0f),
                  colours::loopHint(), juce::Justification::centredLeft);
        return;
    }

    const auto left = view.clipAreaLeft(), right = view.clipAreaRight();
    const auto xs = view.sampleToX (range->startFrame), xe = view.sampleToX (range->endFrame);
    // Cut to the clip area for the bar alone; the uncut xs and xe are kept for the edges below. A
    // range out of view ends up with x1 beyond x2 and draws nothing more.
    const auto x1 = std::max (xs, left), x2 = std::min (xe, right);
    if (x1 > x2)
        return;

    g.setColour (loopEnabled ? palette().accent.withAlpha (0.85f) : colours::loopOff().withAlpha (0.55f));
    // At least 2 px wide, so that a very short range, or a long one at a far zoom, can still be
    // seen.
    fillRoundedBox (g, {x1, strip.getY(), std::max (x2 - x1, 2.0f), strip.getHeight()}, 3.0f);

    if (loopEnabled)
    {
        const auto edge = palette().accent.withAlpha (0.45f);
        g.setColour (edge);
        // The true edges are tested, not the cut ones: a range that goes on past the view has no
        // line at the border, where it does not end.
        for (const auto x : {std::round (xs), std::round (xe)})
            if (x >= left && x <= right)
            {
                g.fillRect (juce::Rectangle<float> (x, strip.getY(), 1.0f, view.height - strip.getY()));
                // The line is translucent, so the opaque colour it leaves is worked out from the
                // ground beneath it. The start edge lies on washed ground and the end edge on
                // plain ground, because the wash leaves out its last x.
                state.underlay.push_back ({(int) x, state.groundAt (x).overlaidWith (edge)});
            }
    }

    if (x2 - x1 > 70.0f)
        drawText (g, loopEnabled ? "LOOP" : "LOOP OFF", {x1 + 6.0f, strip.getY(), x2 - x1 - 12.0f, strip.getHeight()},
                  visual::monoFont (9.0f, juce::Font::bold), loopEnabled ? palette().ink : colours::loopOffText(),
                  juce::Justification::centredLeft);
}

//==============================================================================
void LabTimeline::paintTrack (juce::Graphics& g, const PaintState& shared, const Track& track, int lane,
                              bool withMeter) const
{
    const auto colour = visual::colourForTrackToken (track.colorToken);
    // The line under the lane runs under the clip area too: the header draws it, or, where a repaint leaves the
    // header out, the lane.
    if (g.getClipBounds().getX() < (int) std::ceil (view.clipAreaLeft()))
        paintTrackHeader (g, track, lane, colour, withMeter);
    else
        paintLaneLine (g, lane);

    const auto left = view.clipAreaLeft(), right = view.clipAreaRight();
    const auto top = view.laneTop (lane);
    juce::Graphics::ScopedSaveState state (g);
    // Starts 10 px left of the clip area, so that the handles of a clip at its left edge are not
    // cut through, and keeps to the lane's height, so that nothing spills into the neighbouring
    // lanes.
    g.reduceClipRegion (
        juce::Rectangle<float> (left - 10.0f, top, right - left + 10.0f, view.laneHeight()).toNearestInt());
    const auto visible = g.getClipBounds().toFloat();

    // Clips are drawn from the earliest start to the latest, so a later one lies over the end of
    // an earlier one. The sort works on pointers and leaves the track alone; being stable, it
    // keeps clips with equal starts in their stored order and so in the same stacking at every
    // paint.
    std::vector<const Clip*> byStart;
    byStart.reserve (track.clips.size());
    for (const auto& clip : track.clips)
        byStart.push_back (&clip);
    std::stable_sort (byStart.begin(), byStart.end(),
                      [] (const Clip* a, const Clip* b) { return a->timelineStartFrame < b->timelineStartFrame; });

    // Handles reach a few pixels past a clip's rectangle.
    auto shows = [&] (juce::Rectangle<float> r) { return r.expanded (8.0f, 2.0f).intersects (visible); };

    const auto crossfades = crossfadesOf (track);
    // In a plain move the clips stay faintly visible at their old place while the ghost shows the
    // new one. A duplicating drag leaves the originals where they are, so they keep their full
    // strength.
    const auto moving = drag.kind == hitClipBody && drag.dragging && !drag.duplicate;
    juce::int64 earlierEnd = 0; // the latest end of the clips drawn so far
    for (const auto* clip : byStart)
    {
        // The shape starts from the stored values, and the gesture's preview is written over it
        // for the dragged clip alone. The project is not touched, so a cancelled gesture has
        // nothing to undo here.
        ClipShape shape{clip->timelineStartFrame, clip->timelineDurationFrames, clip->fadeInFrames,
                        clip->fadeOutFrames};
        if (drag.dragging && clip->clipId == drag.clipId)
        {
            if (drag.kind == hitClipStart)
            {
                // A dragged start leaves the end in place: with the end at 1000 and the preview at
                // 200 the length is 800.
                shape.length = clip->endFrame() - drag.previewFrame;
                shape.start = drag.previewFrame;
            }
            else if (drag.kind == hitClipEnd || drag.kind == hitStretch)
                shape.length = drag.previewFrame - shape.start;
            else if (drag.kind == hitFadeIn || drag.kind == hitFadeOut)
            {
                shape.fadeIn = drag.previewFadeIn;
                shape.fadeOut = drag.previewFadeOut;
            }
        }
        // Taken before earlierEnd grows to include this clip, which would otherwise overlap
        // itself. With an earlier end at 1000, a clip from 800 to 1500 gives 1000, so its part up
        // to there is blended; one that starts at 1200 also gives 1000, which is not past its
        // start. Clips skipped below are counted too.
        const auto overEarlier = std::min (earlierEnd, shape.start + shape.length);
        earlierEnd = std::max (earlierEnd, shape.start + shape.length);
        if (!shows (view.clipRect (lane, shape.start, shape.length)))
            continue;
        if (overEarlier > shape.start)
            shape.overEarlierUntil = view.sampleToX (overEarlier);

        // The fade in is served first and the fade out gets what is left: in a clip of 100 frames,
        // fades of 70 and 50 become 70 and 30. A trim preview can shorten a clip below its stored
        // fades, and the two would then cross.
        shape.fadeIn = std::min (shape.fadeIn, shape.length);
        shape.fadeOut = std::min (shape.fadeOut, shape.length - shape.fadeIn);
        // A clip can be the incoming side of one crossfade and the outgoing side of another, so
        // the whole list is gone through and a flag once set stays set.
        for (const auto& crossfade : crossfades)
        {
            shape.fadeInIsCrossfade = shape.fadeInIsCrossfade || crossfade.incomingClipId == clip->clipId;
            shape.fadeOutIsCrossfade = shape.fadeOutIsCrossfade || crossfade.outgoingClipId == clip->clipId;
        }
        const auto carried = moving && (clip->clipId == drag.clipId || drag.movingClipIds.contains (clip->clipId));
        paintClip (g, shared, *clip, lane, shape, carried ? 0.35f : 1.0f, colour);
    }

    // Drawn after the last clip, as a crossfade's curves belong over the bodies of both its clips.
    for (const auto& crossfade : crossfades)
        paintCrossfade (g, track, crossfade, lane);
}

void LabTimeline::paintTrackHeader (juce::Graphics& g, const Track& track, int lane, juce::Colour colour,
                                    bool withMeter) const
{
    const auto sx = view.scaleX;
    const auto top = view.laneTop (lane);
    const auto h = view.laneHeight();
    const auto layout = view.trackHeader (lane);
    const auto mid = top + 0.5f * h;
    const auto& p = palette();

    // The highlight goes in first, below everything else in the header. It stops one pixel short
    // of the lane's bottom and so leaves the lane line its row.
    if (track.trackId == selectedTrackId)
    {
        g.setColour (colours::selectedHeader());
        g.fillRect (juce::Rectangle<float> (0.0f, top, 370.0f * sx - 12.0f, h - 1.0f));
        g.setColour (p.accent);
        g.fillRect (juce::Rectangle<float> (0.0f, top + 6.0f, 2.0f, h - 13.0f));
    }
    paintLaneLine (g, lane);

    if (withMeter)
        paintTrackMeter (g, lane, colour);

    // A repaint of a strip (a scroll's edge) lays out only the text and shapes it reaches.
    const auto shows = [&g] (juce::Rectangle<float> r)
    { return g.clipRegionIntersects (r.getSmallestIntegerContainer()); };
    if (const auto grip = view.stemGripRect (lane); shows (grip))
    {
        // A muted track's grip is dimmed, but its glyph keeps its strength and stays readable.
        g.setColour (track.mute ? colour.withAlpha (0.35f) : colour);
        g.fillEllipse (grip);
        visual::drawWaveGlyph (g, grip, colours::gripGlyph().withAlpha (0.85f));
    }
    const auto badgeWidth = layout.fxBadge.getWidth();
    // The name gets what the badge leaves free: at a scale of 1 and with a badge 40 px wide it
    // runs from 70 to 264. A wider insert count therefore shortens the name instead of running
    // into it.
    if (const auto nameArea =
            juce::Rectangle<float> (70.0f * sx, top + 4.0f, 310.0f * sx - badgeWidth - 70.0f * sx - 6.0f, 0.45f * h);
        shows (nameArea))
    {
        g.setColour (colours::trackName());
        g.setFont (visual::uiFont (13.0f, juce::Font::bold));
        // The name stays on one line and may be squeezed to 90% of its width before it is
        // shortened.
        g.drawFittedText (track.name.toUpperCase(), nameArea.toNearestInt(), juce::Justification::centredLeft, 1, 0.9f);
    }

    if (shows (layout.fxBadge))
        paintFxBadge (g, layout.fxBadge, (int) track.inserts.size(), track.channelEq.on);

    for (const auto solo : {true, false})
    {
        const auto on = solo ? track.solo : track.mute;
        const auto button = solo ? layout.soloButton : layout.muteButton;
        if (!shows (button))
            continue;
        g.setColour (!on ? colours::buttonOff() : solo ? p.yellow : colours::muteOn());
        g.fillEllipse (button);
        drawText (g, solo ? "S" : "M", button, visual::uiFont (10.5f, juce::Font::bold),
                  on ? p.accentInk : colours::buttonOffText(), juce::Justification::centred);
    }

    const auto y = layout.gainSliderY;
    // The tested area reaches 8 px past the slider on either side because the knob, 14 px wide, is
    // centred on the end of the fill and sticks out by 7 px at the lowest and highest gain.
    if (shows ({layout.gainSliderLeft - 8.0f, y - 8.0f, layout.gainSliderWidth + 16.0f, 16.0f}))
    {
        // The gain's position is used as a fraction of the slider's width, and the knob is set at
        // the same x at which the fill ends.
        const auto fill = layout.gainSliderWidth * trackGainSliderPosition (track.gainDb);
        g.setColour (colours::gainTrack());
        fillRoundedBox (g, {layout.gainSliderLeft, y - 1.5f, layout.gainSliderWidth, 3.0f}, 1.5f);
        g.setColour (p.accent);
        fillRoundedBox (g, {layout.gainSliderLeft, y - 1.5f, fill, 3.0f}, 1.5f);
        g.setColour (colours::light());
        g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre ({layout.gainSliderLeft + fill, y}));
    }

    if (const juce::Point<float> chevron (layout.menuButton.getX() + 11.0f, mid + 11.0f);
        shows (juce::Rectangle<float> (16.0f, 16.0f).withCentre (chevron)))
        visual::drawChevronDown (g, chevron, colours::chevron(), 3.5f);
}

void LabTimeline::paintLaneLine (juce::Graphics& g, int lane) const
{
    // Takes the last pixel row of the lane and runs from the header to the right end of the clip
    // area. Clips are drawn after it.
    g.setColour (colours::gridLine());
    g.fillRect (
        juce::Rectangle<float> (0.0f, view.laneTop (lane) + view.laneHeight() - 1.0f, view.clipAreaRight(), 1.0f));
}

void LabTimeline::paintTrackMeter (juce::Graphics& g, int lane, juce::Colour colour) const
{
    if (!trackMeter)
        return;
    const auto sx = view.scaleX;
    const auto top = view.laneTop (lane);
    // Read once per lane and paint, so that level, peak and clip mark come from the same moment.
    const auto reading = trackMeter (lane);
    const auto meterTop = top + 8.0f, meterHeight = view.laneHeight() - 20.0f;
    for (const auto& [x, db] : {std::pair (330.0f * sx, reading.levelDb), std::pair (336.0f * sx, reading.peakDb)})
    {
        g.setColour (colours::meterBackground());
        g.fillRect (juce::Rectangle<float> (x, meterTop, 4.0f, meterHeight));
        // The decibels go through the mixer's fader law, and the bar is filled from the bottom by
        // that fraction: 0.75 of a 100 px meter fills the lower 75 px. The background is drawn
        // again first, so a falling level leaves no trace of the higher one.
        const auto filled = (float) faderPositionForDb (db) * meterHeight;
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (x, meterTop + meterHeight - filled, 4.0f, filled));
    }
    if (reading.clipped > 0.0f)
    {
        g.setColour (colours::warning());
        // At a scale of 1 the mark runs from 330 to 340 and so covers both bars.
        g.fillRect (juce::Rectangle<float> (330.0f * sx, top + 4.0f, 10.0f, 2.0f));
    }
}

const DecodedAsset* LabTimeline::decodedFor (const juce::String& mediaKey) const
{
    // Null stands for an empty key, for media not in the map and for an entry without data, so
    // callers have one test to make. The pointer is borrowed from decodedMedia and must not be
    // kept past the paint.
    if (mediaKey.isEmpty())
        return nullptr;
    const auto found = decodedMedia.find (mediaKey);
    return found != decodedMedia.end() ? found->second.get() : nullptr;
}

void LabTimeline::paintClip (juce::Graphics& g, const PaintState& shared, const Clip& clip, int lane,
                             const ClipShape& shape, float opacity, juce::Colour colour) const
{
    // The whole clip, far ends included. Positions such as fades, text and handles are worked out
    // from it, while shown, further down, is the part that is filled and outlined.
    const auto r = view.clipRect (lane, shape.start, shape.length);
    const auto base = colour.withMultipliedAlpha (opacity);
    const auto key = clipAudioSha256 (clip);
    const auto textBox = clipTextBox (r);

    // A long clip at a close zoom reaches far out of view: its shapes are cut to the columns drawn (their cut ends
    // lie outside them), and what stands at a far end is left out.
    const auto columns = drawnColumns (g);
    const auto shown = juce::Rectangle<float>::leftTopRightBottom (
        std::max (r.getX(), columns.getStart()), r.getY(), std::min (r.getRight(), columns.getEnd()), r.getBottom());
    // Text begins at the clip's left end, so it can still reach into view when that end is up to
    // 600 px outside. Farther away, or right of the drawn columns, it is not laid out.
    const auto textsShown = textBox.getX() > columns.getStart() - 600.0f && textBox.getX() < columns.getEnd();

    enum class Media
    {
        normal,
        loading,
        pending,
        changed,
        missing
    };
    auto media = Media::normal;
    // A clip without a key gets the same answer as one whose media has no status yet: the end of
    // the map. That case is dealt with in the first two branches below, before the entry is read.
    const auto entry = key.isNotEmpty() ? mediaStatus.find (key) : mediaStatus.end();
    // No status means different things for the two kinds of clip: with active pitch or time
    // settings its rendered audio is still awaited, otherwise its file is still loading.
    if (clipHasActivePitchTime (clip) && entry == mediaStatus.end())
        media = Media::pending;
    else if (entry == mediaStatus.end())
        media = Media::loading;
    else if (entry->second == DecodeResult::hashMismatch)
        media = Media::changed;
    else if (entry->second != DecodeResult::success)
        media = Media::missing;

    // The track colour at 0.2 under the shade at 0.15, laid on at once as the one colour they make together.
    paintClipBody (g, shared, shown,
                   colour.withAlpha (0.2f * opacity).overlaidWith (colours::clipShade().withAlpha (0.15f)),
                   shape.overEarlierUntil);

    if (media == Media::changed || media == Media::missing)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shown.getSmallestIntegerContainer());
        // Stripes every 10 px from the clip's start, only those that cross the columns drawn; the start's x is taken
        // in double, as a far one is in float only to the nearest many pixels.
        const auto startX = (double) (shape.start - view.viewStartFrame) / view.sampleRate() * view.pixelsPerSecond +
                            view.clipAreaLeft();
        // Stripes whose upper end lies left of the drawn part are skipped, with one to spare. With
        // the clip's start at 100 and the drawn part from 1000, 89 are skipped and the first
        // stripe's upper end stands at 990. Counting from the clip's start keeps the pattern still
        // while the view moves or repaints in strips.
        const auto skipped = std::max (0.0, std::floor (((double) shown.getX() - startX) / 10.0) - 1.0);
        juce::Path hatch;
        for (auto x0 = (float) (startX + 10.0 * skipped - r.getHeight()); x0 < shown.getRight(); x0 += 10.0f)
            addLine (hatch, {x0, r.getBottom()}, {x0 + r.getHeight(), r.getY()}, 2.0f, columns);
        g.setColour (colours::mediaErrorHatch().withAlpha (0.6f));
        g.fillPath (hatch);
        if (textsShown)
            drawText (g, media == Media::changed ? "MEDIA CHANGED ON DISK - NOT PLAYED" : "MISSING MEDIA - NOT PLAYED",
                      textBox, visual::monoFont (10.5f, juce::Font::bold), colours::mediaErrorText(),
                      juce::Justification::centredLeft);
    }
    else if (media == Media::pending)
    {
        if (textsShown)
            drawText (g, "RENDERING PITCH/TIME...", textBox, visual::monoFont (10.0f), colours::renderingText(),
                      juce::Justification::centredLeft);
    }
    else
    {
        // Decoded audio is drawn as soon as it is there, even if the status still counts as
        // loading; the word LOADING then stands over the waveform.
        if (const auto* decoded = decodedFor (key))
            paintClipWaveform (g, shared, *decoded, clip, r, opacity);
        if (media == Media::loading && textsShown)
            drawText (g, "LOADING", textBox, visual::monoFont (10.0f), colours::loadingText(),
                      juce::Justification::centredLeft);
    }

    if (const auto settings = pitchTimeSettingsOf (clip); settings.has_value() && r.getWidth() > 90.0f && textsShown)
        drawText (g, pitchTimeLine (project(), clip, *settings),
                  {r.getX() + 8.0f, r.getY() + 3.0f, std::max (r.getWidth() - 16.0f, 0.0f), 13.0f},
                  visual::monoFont (9.5f), colours::light().withAlpha (settings->bypass ? 0.5f : 0.85f),
                  juce::Justification::topLeft);

    // A crossfade side's shape is the crossfade's curve, drawn over the pair.
    const auto xi = view.sampleToX (shape.start + shape.fadeIn);
    // A clip without fades has xi at its left end and xo at its right end, which is where a
    // selected clip shows its fade handles.
    const auto xo = view.sampleToX (shape.start + shape.length - shape.fadeOut);
    // A fade narrower than a pixel shows nothing of its shape; a narrow one is filled in bands, a wide one as paths.
    const auto top = r.getY(), bottom = r.getBottom(), height = r.getHeight();
    const auto shade = colours::fadeShade().withAlpha (0.55f), line = base.brighter (0.3f);
    juce::Path shadePath, linePath;
    if (shape.fadeIn > 0 && !shape.fadeInIsCrossfade && xi - r.getX() >= 1.0f)
    {
        g.setColour (shade);
        // The four x values are the left edge at the top and bottom, then the right edge at the
        // top and bottom, which here make the triangle above the rising line. A false result means
        // the span was not filled, and the shape goes into the path instead, so it is painted by
        // one of the two ways and not by both.
        if (!fillSteepSpan (g, top, bottom, r.getX(), r.getX(), xi, r.getX()))
            addPolygonWithin (shadePath, {{r.getX(), top}, {xi, top}, {r.getX(), bottom}}, columns.getStart(),
                              columns.getEnd());
        // Half the line's width measured along a row, as the bands are filled row by row. For a
        // fade 30 px wide and 40 px high the slope is 50 px long, and 0.6 * 50 / 40 gives 0.75 px
        // on either side.
        const auto halfWidth = 0.6f * std::hypot (xi - r.getX(), height) / height;
        g.setColour (line);
        if (!fillSteepSpan (g, top, bottom, xi - halfWidth, r.getX() - halfWidth, xi + halfWidth, r.getX() + halfWidth))
            addLine (linePath, {r.getX(), bottom}, {xi, top}, 1.2f, columns);
    }
    if (shape.fadeOut > 0 && !shape.fadeOutIsCrossfade && r.getRight() - xo >= 1.0f)
    {
        g.setColour (shade);
        // The mirror of the fade in: full width at the top, from xo to the clip's end, and nothing
        // at the bottom, so the shade lies above the falling line.
        if (!fillSteepSpan (g, top, bottom, xo, r.getRight(), r.getRight(), r.getRight()))
            addPolygonWithin (shadePath, {{xo, top}, {r.getRight(), top}, {r.getRight(), bottom}}, columns.getStart(),
                              columns.getEnd());
        const auto halfWidth = 0.6f * std::hypot (r.getRight() - xo, height) / height;
        g.setColour (line);
        if (!fillSteepSpan (g, top, bottom, xo - halfWidth, r.getRight() - halfWidth, xo + halfWidth,
                            r.getRight() + halfWidth))
            addLine (linePath, {xo, top}, {r.getRight(), bottom}, 1.2f, columns);
    }
    // What the narrow fades did not fill is painted here, the shade first so that the lines stay
    // clear above it. With no wide fade both paths are empty.
    g.setColour (shade);
    g.fillPath (shadePath);
    g.setColour (line);
    g.fillPath (linePath);

    const auto selected = shared.isSelected (clip.clipId);
    if (selected)
        g.setColour (base.brighter (0.15f));
    else
        g.setColour (base.withAlpha (0.82f * opacity));
    // Drawn around the shown part. Where a long clip was cut, the outline's end lies outside the
    // repainted columns, so no false edge appears in the middle of the clip.
    outlineRoundedBox (g, shown.reduced (0.5f), 6.0f, selected ? 2.2f : 1.2f);

    // What follows are the grips of a selected clip: trim bars at both ends, fade handles at the
    // top and the corner for stretching the view of its lower right end.
    if (!selected)
        return;

    const auto& p = palette();
    const auto middle = r.getCentreY();
    g.setColour (p.accent);
    fillRoundedBox (g, {r.getX() - 2.0f, middle - 9.0f, 5.0f, 18.0f}, 2.0f);
    fillRoundedBox (g, {r.getRight() - 3.0f, middle - 9.0f, 5.0f, 18.0f}, 2.0f);
    g.setColour (colours::light());
    for (const auto x : {xi, xo})
        if (columns.contains (x))
            g.fillEllipse (x - 3.5f, r.getY() - 1.0f, 7.0f, 7.0f);
    if (r.getWidth() > 30.0f && columns.contains (r.getRight()))
    {
        // The corner's size follows the vertical scale but does not fall below 10 px. At a scale
        // of 1, k is 13 and m is 10, so the triangle's right and lower sides lie 1.5 px inside the
        // clip.
        const auto k = std::max (13.0f * view.scaleY, 10.0f);
        const auto m = std::max (k - 3.0f, 0.0f);
        const auto a = r.getBottom() - k + 1.5f, b = r.getRight() - k + 1.5f;
        juce::Path corner;
        corner.addTriangle (b + m, a, b + m, a + m, b, a + m);
        g.setColour (p.accent);
        g.fillPath (corner);
    }
}

void LabTimeline::paintClipBody (juce::Graphics& g, const PaintState& state, juce::Rectangle<float> r,
                                 juce::Colour body, float blendedUntil) const
{
    // Blending a translucent colour costs several times what laying on an opaque one does, and clip bodies cover
    // most of the lanes. Where only the ground lies under a body (left of blendedUntil an earlier clip does), the
    // body is laid on as the opaque colour it makes there, and the ground's lines under it are drawn again as they
    // show through it. The parts meet on whole pixels.
    std::vector<float> cuts{r.getX()};
    // Just the cuts strictly inside the body count. For a body from 100 to 400 with an earlier
    // clip up to 150 and a wash from 200 to 300 the pieces are 100 to 150 blended, then plain,
    // washed and plain ground.
    for (const auto x : {std::round (blendedUntil), state.washFrom, state.washTo})
        if (x > r.getX() && x < r.getRight())
            cuts.push_back (x);
    std::sort (cuts.begin() + 1, cuts.end());
    cuts.push_back (r.getRight());

    const auto whole = cuts.size() == 2;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
    {
        const auto from = cuts[i], to = cuts[i + 1];
        // Two borders on the same x give an empty piece, which is passed over.
        if (to <= from)
            continue;
        juce::Graphics::ScopedSaveState saved (g);
        // Each piece fills the same full rounded box, and the clip region picks out its part, so
        // corners appear just at the body's true ends. The outer pieces get one pixel more, so
        // that their smoothed edges are not cut. A body in one piece needs no clipping.
        if (!whole)
            g.reduceClipRegion (juce::Rectangle<float>::leftTopRightBottom (
                                    i == 0 ? r.getX() - 1.0f : from, r.getY() - 1.0f,
                                    i + 2 == cuts.size() ? r.getRight() + 1.0f : to, r.getBottom() + 1.0f)
                                    .getSmallestIntegerContainer());
        // Over an earlier clip the colour beneath is not known here, so this piece is truly
        // blended. Grid lines below shine through by themselves and need no second drawing.
        if (from < std::round (blendedUntil))
        {
            g.setColour (body);
            fillRoundedBox (g, r, 6.0f);
            continue;
        }
        g.setColour (state.groundAt (from).overlaidWith (body));
        fillRoundedBox (g, r, 6.0f);

        // The first line at or right of the piece's start; the loop goes on up to the piece's end,
        // which belongs to the next piece, so a line on a border is drawn once.
        const auto first = std::lower_bound (state.underlay.begin(), state.underlay.end(), (int) std::floor (from),
                                             [] (const PaintState::Underlay& u, int x) { return u.x < x; });
        for (auto u = first; u != state.underlay.end() && (float) u->x < to; ++u)
        {
            g.setColour (u->colour.overlaidWith (body));
            g.fillRect (juce::Rectangle<float> ((float) u->x, r.getY(), 1.0f, r.getHeight()));
        }
    }
}

void LabTimeline::paintClipWaveform (juce::Graphics& g, const PaintState& shared, const DecodedAsset& media,
                                     const Clip& clip, juce::Rectangle<float> area, float opacity) const
{
    // Columns every 3 px from the clip's start, on whole pixels (a bar is one pixel and half the next), over the
    // clip's visible part only: they move with the clip when the view moves.
    const auto visible = g.getClipBounds().toFloat();
    auto cx = std::round (area.getX() + 6.0f);
    const auto first = std::max (std::round (view.clipAreaLeft()), visible.getX() - 3.0f);
    // Jumps ahead by whole steps of 3 px to stay on the clip's own raster: from 106 with the first
    // visible column at 200 it takes 32 steps and lands on 202. Starting at 200 itself would make
    // the bars shift between repaints.
    if (cx < first)
        cx += std::ceil ((first - cx) / 3.0f) * 3.0f;
    const auto end = std::min ({view.clipAreaRight(), area.getRight() - 6.0f, visible.getRight()});
    if (cx >= end)
        return;

    // The source position counts frames at the asset's rate and is converted to the project's:
    // 44100 frames at 44100 Hz become 48000 at 48000 Hz. The decoded media's rate steps in when
    // the project lacks the asset. With active pitch or time settings the audio is read from its
    // beginning, so the offset is 0.
    const auto assetRate = shared.assetRateOf (clip);
    const auto offset = clipHasActivePitchTime (clip)
                            ? (juce::int64) 0
                            : convertFrameCount (clip.sourceInFrame, assetRate > 0 ? assetRate : media.sampleRate,
                                                 project().projectSampleRate);
    // Added to a timeline frame it gives the frame in the media: with an offset of 1000 and a clip
    // start at 5000 it is -4000, so timeline frame 5000 reads media frame 1000.
    const auto shift = offset - clip.timelineStartFrame;
    const auto frames = std::min (media.frames, (juce::int64) media.audio.getNumSamples());
    const auto peakCount = (juce::int64) media.peaks.size();
    const auto gain = dbToGain (clip.gainDb);
    const auto centre = area.getCentreY();
    const auto tallest = 0.84f * area.getHeight();

    auto levelOf = [&] (juce::int64 from, juce::int64 to)
    {
        float level = 0.0f;
        // Short spans are read sample by sample over the channels. Longer ones take the stored
        // peaks, one per 256 frames, and are widened to whole blocks: 300 to 900 reads blocks 1 to
        // 3. An empty or reversed span, as past the end of the media, runs no loop and gives 0.
        if (to - from < 256)
        {
            for (int channel = 0; channel < media.audio.getNumChannels(); ++channel)
            {
                const auto* samples = media.audio.getReadPointer (channel);
                for (auto i = from; i < to; ++i)
                    level = std::max (level, std::abs (samples[i]));
            }
            return level;
        }
        const auto last = std::min ((to - 1) / 256, peakCount - 1);
        for (auto i = from / 256; i <= last; ++i)
            level = std::max (level, media.peaks[(size_t) i]);
        return level;
    };

    juce::RectangleList<int> bars, halves;
    const auto count = (int) ((end - cx) / 3.0f) + 1;
    bars.ensureStorageAllocated (count);
    halves.ensureStorageAllocated (count);
    auto from = view.xToFrame (cx) + shift;
    for (; cx < end; cx += 3.0f)
    {
        const auto to = view.xToFrame (cx + 3.0f) + shift;
        // The span is cut to the frames that exist, so columns before the start or after the end
        // of the audio count as silence.
        const auto level = levelOf (std::max ((juce::int64) 0, from), std::min (to, frames));
        // The loudness after the clip's gain is capped at full scale, which takes 84% of the
        // clip's height: a level of 0.5 at unity gain in a clip 100 px high gives 42 px. Silence
        // keeps a line of 1 px.
        const auto height = std::max (1.0f, tallest * std::min (level * gain, 1.0f));
        const auto top = juce::roundToInt (centre - height / 2.0f);
        const auto bottom = std::max (top + 1, juce::roundToInt (centre + height / 2.0f));
        // Columns lie 3 px apart and do not overlap, so the lists can skip the search for
        // rectangles to merge. Both are filled in one call per colour after the loop.
        bars.addWithoutMerging ({(int) cx, top, 1, bottom - top});
        halves.addWithoutMerging ({(int) cx + 1, top, 1, bottom - top});
        // The end of one column is the start of the next, so no frame between them is left out or
        // counted twice.
        from = to;
    }
    const auto colour = colours::waveform().withAlpha (0.92f * opacity);
    g.setColour (colour);
    g.fillRectList (bars);
    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillRectList (halves);
}

void LabTimeline::paintCrossfade (juce::Graphics& g, const Track& track, const Crossfade& crossfade, int lane) const
{
    // The gesture's shift goes into a copy. It moves the crossfade without changing its length, so
    // the label below can take the length from the original.
    auto shown = crossfade;
    if (drag.kind == hitCrossfade && drag.dragging && drag.crossfadeOutgoingId == crossfade.outgoingClipId &&
        drag.crossfadeIncomingId == crossfade.incomingClipId)
        shown.startFrame += drag.previewFrame;
    const auto r = view.crossfadeRect (lane, shown);
    if (!r.intersects (g.getClipBounds().toFloat()))
        return;

    const Clip *outgoing = nullptr, *incoming = nullptr;
    for (const auto& clip : track.clips)
    {
        if (clip.clipId == crossfade.outgoingClipId)
            outgoing = &clip;
        else if (clip.clipId == crossfade.incomingClipId)
            incoming = &clip;
    }
    // The curves need the fade shape of either side, so a crossfade that names a clip the track
    // does not hold is not drawn.
    if (outgoing == nullptr || incoming == nullptr)
        return;

    g.setColour (colours::fadeShade().withAlpha (0.45f));
    g.fillRect (r);

    // About one segment per 3 px, between 2 and 64: a crossfade 90 px wide gets 30, one of 4 px
    // gets 2 and one of 600 px stays at 64.
    const auto n = std::max (2, std::min ((int) std::floor (r.getWidth() / 3.0f), 64));
    const auto outCurve = fadeCurveOf (outgoing->fadeCurve), inCurve = fadeCurveOf (incoming->fadeCurve);
    auto pointAt = [&] (int i, int curve, bool out)
    {
        // The position runs from 0 to 1 across the crossfade. The outgoing side reads its curve
        // backwards, so it falls from the top while the incoming one rises from the bottom; a gain
        // of 1 lies at the top of the rectangle.
        const auto s = (double) i / n;
        return juce::Point<float> (r.getX() + (float) s * r.getWidth(),
                                   r.getBottom() - fadeCurveGain (curve, out ? 1.0 - s : s) * r.getHeight());
    };
    const auto columns = drawnColumns (g);
    juce::Path fadeOut, fadeIn;
    for (int i = 0; i < n; ++i)
    {
        addLine (fadeOut, pointAt (i, outCurve, true), pointAt (i + 1, outCurve, true), 1.4f, columns);
        addLine (fadeIn, pointAt (i, inCurve, false), pointAt (i + 1, inCurve, false), 1.4f, columns);
    }
    g.setColour (colours::light().withAlpha (0.85f));
    g.fillPath (fadeOut);
    g.setColour (palette().accent);
    g.fillPath (fadeIn);

    // dx and dy are the left and upper bounds of a diamond 10 px in size, centred across the
    // crossfade and 1 px above its bottom.
    const auto dx = r.getX() + r.getWidth() / 2.0f - 5.0f, dy = r.getBottom() - 11.0f;
    if (columns.contains (dx))
    {
        juce::Path diamond;
        diamond.addQuadrilateral (dx + 5.0f, dy, dx + 10.0f, dy + 5.0f, dx + 5.0f, dy + 10.0f, dx, dy + 5.0f);
        g.setColour (colours::light());
        g.fillPath (diamond);
    }

    if (r.getWidth() > 70.0f && r.getX() > columns.getStart() - 600.0f && r.getX() < columns.getEnd())
    {
        // Rounded to the nearest millisecond: 4800 frames at 48000 Hz give 100.
        const auto ms = std::llround ((double) crossfade.lengthFrames * 1000.0 / view.sampleRate());
        drawText (g, "XF " + juce::String (ms) + " ms " + crossfadeCurveText (*outgoing, *incoming),
                  {r.getX() + 4.0f, r.getY() + 2.0f, std::max (r.getWidth() - 8.0f, 0.0f), 12.0f},
                  visual::monoFont (9.0f), colours::light(), juce::Justification::centredLeft);
    }
}

//==============================================================================
void LabTimeline::paintMoveGhost (juce::Graphics& g, const PaintState& shared) const
{
    // A drag that lists no group carries just the clip that was pressed.
    const auto ids = drag.movingClipIds.isEmpty() ? juce::StringArray (drag.clipId) : drag.movingClipIds;
    const auto mark = drag.overlaps ? colours::warning() : colours::light();
    for (const auto& id : ids)
    {
        int lane = 0;
        // carriedClip gives the clip and sets the lane it would land on. A clip it does not find,
        // or a lane outside the tracks, has no ghost.
        const auto* clip = carriedClip (id, lane);
        if (clip == nullptr || lane < 0 || lane >= view.trackCount())
            continue;

        auto placed = *clip;
        // The group moves by the distance between the previewed edge and the edge at the press, so
        // the gaps between clips are kept: from 1000 to 1500, a second clip at 4000 goes to 4500.
        // paintClipWaveform works from the start in this copy, so the waveform travels along.
        placed.timelineStartFrame = clip->timelineStartFrame + drag.previewFrame - drag.edgeFrameAtPress;
        const auto r = view.clipRect (lane, placed.timelineStartFrame, placed.timelineDurationFrames);
        g.setColour (mark.withAlpha (0.12f));
        fillRoundedBox (g, r, 6.0f);
        g.setColour (mark);
        outlineRoundedBox (g, r.reduced (0.5f), 6.0f, 1.5f);
        if (const auto* decoded = decodedFor (clipAudioSha256 (placed)))
            paintClipWaveform (g, shared, *decoded, placed, r, 0.8f);
    }
}

void LabTimeline::paintDropGhost (juce::Graphics& g) const
{
    // A negative lane stands for a drop outside the tracks and is shown in the row below the last
    // one.
    const auto lane = dropGhost.lane >= 0 ? dropGhost.lane : view.trackCount();
    const auto x = view.sampleToX (dropGhost.startFrame);
    // At least 24 px wide, so that a very short sound, or one whose length is still 0, can be seen
    // while it is dragged.
    const auto width = std::max (
        24.0f, view.sampleToX (dropGhost.startFrame + std::max (dropGhost.lengthFrames, (juce::int64) 1)) - x);
    const juce::Rectangle<float> r{x, view.laneTop (lane) + 3.0f * view.scaleY, width,
                                   view.laneHeight() - 12.0f * view.scaleY};
    g.setColour (colours::light().withAlpha (0.1f));
    fillRoundedBox (g, r, 6.0f);
    g.setColour (colours::light());
    outlineRoundedBox (g, r.reduced (0.5f), 6.0f, 1.5f);
}

void LabTimeline::paintPlayhead (juce::Graphics& g) const
{
    // Without a source for the position the playhead stands at frame 0.
    const auto x = view.sampleToX (playheadFrame ? playheadFrame() : 0);
    // Only a drawn playhead is repainted away later; one far out of view has nothing on screen.
    paintedPlayheadX.reset();
    if (x < view.clipAreaLeft() - 1.0f || x > view.clipAreaRight())
        return;
    // The exact x is kept, not the rounded one. The method is const, and this record of what is on
    // screen is the one thing it changes.
    paintedPlayheadX = x;

    // The line on a whole pixel stays sharp; the head is centred on it.
    const auto rulerBottom = view.rulerBottom(), sy = view.scaleY;
    // The line fills the pixel from line to line + 1, so its middle lies half a pixel further: an
    // x of 100.4 draws column 100 with the head's tip at 100.5.
    const auto line = std::round (x), centre = line + 0.5f;
    g.setColour (palette().accent);
    g.fillRect (juce::Rectangle<float> (line, rulerBottom - 12.0f * sy, 1.0f, view.height - rulerBottom + 12.0f * sy));
    juce::Path head;
    head.addTriangle (centre - 6.0f, rulerBottom - 18.0f * sy, centre + 6.0f, rulerBottom - 18.0f * sy, centre,
                      rulerBottom - 8.0f * sy);
    g.fillPath (head);
}

void LabTimeline::paintScrollBar (juce::Graphics& g) const
{
    if (!view.hasScrollBar())
        return;
    g.setColour (colours::scrollTrack());
    fillRoundedBox (g, view.scrollBarTrack(), 1.5f);
    g.setColour (colours::scrollThumb());
    fillRoundedBox (g, view.scrollBarThumb(), 1.5f);
}

void LabTimeline::paintDragLabel (juce::Graphics& g, const juce::String& text, juce::Point<float> pointer) const
{
    const auto font = visual::monoFont (10.5f);
    const auto width = font.getStringWidthFloat (text) + 20.0f;
    juce::Rectangle<float> bubble{pointer.x + 14.0f, pointer.y - 34.0f, width, 24.0f};
    // Near the right edge the bubble changes to the other side of the pointer. In a view 1000
    // wide, a bubble of 120 at pointer x 900 would end at 1034, so it starts at 766 instead. Near
    // the top it likewise drops below the pointer.
    if (bubble.getRight() > view.width - 4.0f)
        bubble.setX (pointer.x - width - 14.0f);
    if (bubble.getY() < 2.0f)
        bubble.setY (pointer.y + 16.0f);

    g.setColour (colours::dragBubble());
    fillRoundedBox (g, bubble, 5.0f);
    drawText (g, text, bubble, font, palette().accentInk, juce::Justification::centred);
}
} // namespace tonekiln::lab
