#pragma once

// The timeline's lanes as last painted, kept in an opaque image with what they showed: the view's position and
// scale, the tracks in view with their media and selection, and the settings their ground depends on. While none
// of it changed the image is drawn as it is; when only some lanes changed (an edit, a selection), only their rows
// are painted; when only the position moved by whole pixels, only the strip that came into view is painted. It
// holds one image of the lanes' size, nothing more: its rows, and the columns right of the headers, are kept as
// rings whose start moves with a scroll, so that no pixel is copied.

#include "lab/engine/MixSnapshot.h"
#include "lab/model/Project.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tonekiln::lab
{
/** Everything the lanes' pixels depend on. */
struct TimelineLanesKey
{

    // Where the lanes lie
    float width = 0, height = 0, scaleX = 1, scaleY = 1;
    double pixelsPerSecond = 0;
    juce::int64 viewStartFrame = 0;
    float scrollY = 0;

    // What they show
    int firstLane = 0;
    std::vector<Track> tracks;              // the lanes in view, from firstLane
    std::vector<juce::Range<int>> laneRows; // the rows each of them covers, in component pixels
    MediaMap decodedMedia; // the media the clips draw, kept alive so that a new decode never takes an old address
    std::map<juce::String, int> mediaStatus;
    juce::StringArray selectedClipIds;
    juce::String selectedTrackId;
    int trackCount = 0, sampleRate = 0, numerator = 4, denominator = 4;
    std::optional<double> tempoBpm;
    bool hasTimeSignature = false;
    std::vector<Asset> assets;
    std::optional<RenderRange> loopRange;
    bool loopEnabled = false, showGridLines = true, barsRuler = false;
    juce::Colour ground, accent;

    /** Equal in everything but the position (left frame, vertical scroll), the lanes in view and the selection. */
    bool sameSceneAs (const TimelineLanesKey& other) const;
    /** The lane, which both keys have in view, shows the same track with the same clips and header selected. */
    bool sameLaneAs (const TimelineLanesKey& other, int lane) const;
    /** The lanes both keys have in view show the same. */
    bool sameSharedLanesAs (const TimelineLanesKey& other) const;
};

class TimelineLanesImage
{
public:
    /** Paints the lanes in component coordinates into the graphics, whose clip is the part wanted. */
    using Painter = std::function<void (juce::Graphics&)>;

    /** How the last update came by its pixels. */
    enum class Update
    {
        kept,    // nothing changed
        lanes,   // the rows of the lanes that changed were painted
        moved,   // the pixels were moved and the strips that came into view painted
        painted, // everything was painted
    };

    /** Where the lanes' pixels move with the view, in component pixels: when the view moves sideways, the columns
        left of fixedRight (the headers) and those from fixedLeft on (a margin right of the lanes) stay as they are,
        those in columns move, and the rest (the edges of the clip area, what came into view) is painted again; when
        it moves up or down, the rows from top move. */
    struct Movable
    {
        int fixedRight = 0;
        juce::Range<int> columns;
        int top = 0;
        int fixedLeft = std::numeric_limits<int>::max();
    };

    /** Pixels that move from what one key shows to what another does: those in moved (component pixels, where
        they stood) move by delta, staying within it, and the parts exposed are to be painted afterwards. */
    struct Move
    {
        juce::Rectangle<int> moved;
        juce::Point<int> delta;
        juce::RectangleList<int> exposed;
    };

    /** The move from one key to the other for the lanes' area when only the position moved, by whole pixels and
        either sideways or up or down, and the lanes both have in view show the same; else none. */
    static std::optional<Move> plannedMove (const TimelineLanesKey& from, const TimelineLanesKey& to,
                                            juce::Rectangle<int> area, Movable movable);

    /** Brings the image in line with the key for the lanes' area (component pixels). */
    Update update (TimelineLanesKey key, juce::Rectangle<int> area, Movable movable, const Painter& paint);

    /** Draws the lanes' pixels where they lie (component pixels), within the graphics' clip. */
    void draw (juce::Graphics& g) const;

    /** Forgets the pixels: the next update paints everything (an appearance switch). */
    void clear();

private:
    /** A part of the area (component pixels) and where its pixels are kept in the image. */
    struct Piece
    {
        juce::Rectangle<int> shown;
        juce::Point<int> kept;
    };
    /** The pieces that a part of the area is kept in: cut where the headers end and where the rings wrap. */
    std::vector<Piece> piecesOf (juce::Rectangle<int> part) const;
    void paintInto (juce::Rectangle<int> part, const Painter& paint);

    juce::Image image;
    juce::Rectangle<int> area;
    std::optional<TimelineLanesKey> shown;
    int ringLeft = 0, ringRight = 0; // the image columns of the columns' ring (those outside never move sideways)
    int columnStart = 0;             // the ring's column that the area's first ring column shows
    int rowStart = 0;                // the image row that the area's first row shows
};
} // namespace tonekiln::lab
