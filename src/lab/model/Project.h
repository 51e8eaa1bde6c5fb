#pragma once

// The LAB project: media assets, tracks of clips, insert chains and channel EQs per track and on the
// master, tempo, loop range and view state. Every record is a plain value; a copy of a Project is a
// complete, independent snapshot. JSON values held here are never changed in place (copies share them).

#include <array>
#include <optional>
#include <set>
#include <vector>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** The channel id that names the master chain and master EQ; every other channel id is a track id. */
inline constexpr const char* masterChannelId = "MASTER";

/** Largest frame count or position a project may hold; keeps every frame sum far from overflow. */
inline constexpr juce::int64 maxProjectFrames = (juce::int64) 1 << 40;

struct ChannelEqBand
{
    double frequencyHz = 1000.0;
    double gainDb = 0.0;
    double q = 1.0;

    bool operator== (const ChannelEqBand&) const = default;
};

/** Four fixed bands: low shelf, two peaks, high shelf (roles by position, not stored). */
struct ChannelEq
{
    static std::array<ChannelEqBand, 4> defaultBands();

    bool on = false;
    std::array<ChannelEqBand, 4> bands = defaultBands();

    /** Off, with all twelve band values exactly at their defaults. */
    bool isDefault() const;

    /** Every band within 20..20000 Hz, -24..+24 dB and Q 0.1..18 (a NaN fails). */
    bool bandsInRange() const;

    bool operator== (const ChannelEq&) const = default;
};

struct EffectInstance
{
    juce::String instanceId;
    juce::String kind;
    int version = 1;
    bool bypass = false;
    std::vector<float> parameters;       // one value per catalogue parameter, in catalogue order
    juce::NamedValueSet extraParameters; // parameters the catalogue does not know, kept as read

    bool operator== (const EffectInstance&) const;

    //==============================================================================
    // Edit support (InsertChainEdits.cpp)

    /** The value of the catalogue parameter with this key; 0 for an unknown kind or key. */
    float parameterValue (juce::StringRef key) const;
};

struct PitchTimeSettings
{
    double pitchSemitones = 0.0;
    double pitchCents = 0.0;
    double timeRatio = 1.0;
    juce::int64 targetFrames = -1;
    bool bypass = false;
    juce::String processorId;
    juce::String cacheKey;
    juce::String processedSha256;
    juce::int64 processedFrames = 0;
    int processedChannels = 0;
    double sourceBpm = 0.0;
    bool followTempo = false;
    bool reverse = false;

    bool operator== (const PitchTimeSettings&) const = default;
};

struct RenderRange
{
    juce::int64 startFrame = 0;
    juce::int64 endFrame = 0;

    bool operator== (const RenderRange&) const = default;
};

struct UiState
{
    juce::String mode{"edit"};
    juce::String shelfTab{"clip"};
    juce::String scrollTopTrackId;
    juce::StringArray selectedClipIds;
    juce::int64 leftFrame = 0;
    double pixelsPerSecond = 100.0;
    juce::NamedValueSet extras; // every other view key, kept as read

    bool operator== (const UiState&) const;
};

struct Asset
{
    juce::String sha256;
    juce::String path;
    juce::String kind{"local"};
    juce::String sourceName;
    juce::String artifactId;
    int sampleRate = 0;
    int channels = 0;
    juce::int64 frames = 0;
    juce::var provenanceExtras; // object of the other provenance keys, or void

    bool operator== (const Asset&) const;
};

struct Clip
{
    juce::String clipId;
    juce::String assetSha256;
    juce::String fadeCurve{"linear"};
    juce::int64 timelineStartFrame = 0;
    juce::int64 timelineDurationFrames = 0;
    juce::int64 sourceInFrame = 0;
    juce::int64 sourceOutFrame = 0;
    juce::int64 fadeInFrames = 0;
    juce::int64 fadeOutFrames = 0;
    double gainDb = 0.0;
    bool locked = false;
    juce::var processors{juce::Array<juce::var>()}; // the stored JSON array, at most one entry

    juce::int64 endFrame() const noexcept { return timelineStartFrame + timelineDurationFrames; }

    bool operator== (const Clip&) const;
};

struct Track
{
    juce::String trackId;
    juce::String name;
    juce::String colorToken{"orange"};
    double gainDb = 0.0;
    double pan = 0.0;
    bool mute = false;
    bool solo = false;
    std::vector<Clip> clips;
    std::vector<EffectInstance> inserts;
    ChannelEq channelEq;

    bool operator== (const Track&) const = default;

    //==============================================================================
    // Placement tests (ClipPlacement.cpp); spans run from start to end, end exclusive

    /** 0 no overlap, 1 only partial overlaps, 2 refused (the sentence goes to error when given). */
    int checkPlacement (const juce::String& ignoredClipId, juce::int64 start, juce::int64 end,
                        juce::String* error = nullptr) const;
    bool overlapsOtherClip (const juce::String& ignoredClipId, juce::int64 start, juce::int64 end) const;
};

struct TempoGrid;

struct Project
{
    juce::String projectId;
    juce::String title{"Untitled"};
    juce::String createdAt;
    juce::String updatedAt;
    int projectSampleRate = 44100;
    int numerator = 4;
    int denominator = 4;
    std::optional<double> tempoBpm;
    bool hasTimeSignature = false;
    std::optional<RenderRange> renderRange;
    juce::int64 revision = 0;
    double masterGainDb = 0.0;
    std::vector<EffectInstance> masterInserts;
    ChannelEq masterEq;
    std::vector<Asset> assets;
    std::vector<Track> tracks;
    UiState uiState;
    juce::var extensions; // object of keys this system does not interpret, kept as read

    bool operator== (const Project&) const;

    //==============================================================================
    // Creation and lookups (linear scans; lookups by clip id take the first match in track order)

    /** A default project with a fresh id, the given title and rate, and both timestamps set to now. */
    static Project createNew (const juce::String& title, int sampleRate);

    Track* findTrack (const juce::String& trackId);
    const Track* findTrack (const juce::String& trackId) const;
    int trackIndex (const juce::String& trackId) const;

    Clip* findClip (const juce::String& clipId, Track** owner = nullptr);
    const Clip* findClip (const juce::String& clipId, const Track** owner = nullptr) const;

    const Asset* findAsset (const juce::String& sha256) const;

    /** The master EQ for "MASTER", else the track's EQ; null when the track is gone. */
    ChannelEq* channelEqOf (const juce::String& channelId);
    const ChannelEq* channelEqOf (const juce::String& channelId) const;

    /** The master chain for "MASTER", else the track's chain; null when the track is gone. */
    std::vector<EffectInstance>* insertsOf (const juce::String& channelId);
    const std::vector<EffectInstance>* insertsOf (const juce::String& channelId) const;

    /** Searches the master chain first, then each track's chain in track order. */
    const EffectInstance* locateEffect (const juce::String& instanceId, juce::String* channelId = nullptr,
                                        int* index = nullptr) const;
    EffectInstance* findEffect (const juce::String& instanceId, std::vector<EffectInstance>** chain = nullptr);

    /** Largest clip end over all tracks; 0 without clips. */
    juce::int64 endFrame() const;
    /** Largest end among the listed clips that exist; 0 when none exists. */
    juce::int64 selectionEndFrame (const juce::StringArray& clipIds) const;
    /** Smallest start among the listed clips that exist; none when none exists. */
    std::optional<juce::int64> selectionStartFrame (const juce::StringArray& clipIds) const;
    /** Smallest track index holding one of the listed clips; -1 when none exists. */
    int topLaneOf (const juce::StringArray& clipIds) const;

    /** The clip's source range converted to project frames; 0 when its asset is missing. */
    juce::int64 naturalLengthOf (const Clip& clip) const;
    /** The length the clip's pitch/time render has at the project rate; 0 when its asset is missing. */
    juce::int64 processedLength (const Clip& clip, const PitchTimeSettings& settings) const;
    /** Duration over natural length; a natural length below 2 counts as 1. */
    double stretchRatioOf (const Clip& clip) const;

    //==============================================================================
    // Rules, crossfades and the commit step of transactional edits

    /** True when the project satisfies every structural rule; else error holds the first broken rule's sentence. */
    bool validate (juce::String& error) const;

    /** Called on the project before an edit: re-derives the edited project's crossfade fades and curves. */
    void syncCrossfades (Project& edited) const;

    /** Ends a transactional edit: syncs the candidate's crossfades against this project, validates it and
        moves it in. On failure this project is untouched and error holds the fixed message (when not
        empty) or the validator's. */
    bool commitCandidate (Project&& candidate, const juce::String& fixedMessage, juce::String& error);

    /** The reader version (1 to 4) this project's document needs. */
    int minimumReaderVersion() const;

    //==============================================================================
    // Edits. Transactional ones commit a validated candidate; in-place ones check their inputs first.
    // On failure error holds one sentence and the project is unchanged.

    // Clip placement (ClipPlacement.cpp)
    bool addClip (const Asset& asset, const juce::String& trackId, juce::int64 start, juce::String* clipId = nullptr);
    bool moveClip (const juce::String& clipId, const juce::String& targetTrackId, juce::int64 start,
                   juce::String& error);
    bool moveClips (const juce::StringArray& clipIds, juce::int64 frameDelta, int laneDelta, juce::String& error);
    bool removeClip (const juce::String& clipId);
    bool replaceClip (const Clip& changed, juce::String& error);
    bool setClipGain (const juce::String& clipId, double gainDb, juce::String& error);
    /** Moves the clip to a new track named after its own (made unique) at the start; transactional, so a refused
        move leaves no track behind. The new track's id goes to newTrackId. */
    bool moveClipToNewTrack (const juce::String& clipId, juce::int64 start, juce::String& newTrackId,
                             juce::String& error);

    // Clipboard (ClipboardClip.cpp)
    /** Copies of the listed clips that exist, laneDelta tracks below and frameDelta frames after the originals,
        pasted as pasteClips pastes them (on new tracks where a lane has no room); the copies become the selection.
        Empty when no listed clip exists, or with the validator's sentence in error when the result would not
        pass, and then nothing changes. */
    juce::StringArray duplicateClips (const juce::StringArray& clipIds, int laneDelta, juce::int64 frameDelta,
                                      juce::String& error);

    // Tracks, insert chains and channel EQ (TrackEdits.cpp, InsertChainEdits.cpp, ChannelEqEdits.cpp)
    Track& addTrack (const juce::String& requestedName);
    bool removeTrack (const juce::String& trackId);
    /** Takes the track out of the order and puts it back at the index; false when either is not in the project. */
    bool moveTrack (const juce::String& trackId, int newIndex);
    /** A track's or MASTER's gain, limited to its range (-120 to +48 dB, MASTER to +12 dB); false, and nothing
        changes, for a channel not in the project or NaN (an infinity stops at its end of the range). */
    bool setChannelGain (const juce::String& channelId, double gainDb);
    /** A track's pan, limited to -1 (left) to 1 (right); false as setChannelGain. */
    bool setTrackPan (const juce::String& trackId, double pan);
    /** A track's mute or solo switch; false, and nothing changes, for a track not in the project. */
    bool setTrackMute (const juce::String& trackId, bool mute);
    bool setTrackSolo (const juce::String& trackId, bool solo);
    /** The name trimmed and cut to 160 characters; false, and nothing changes, when nothing is left of it or the
        track is not in the project. */
    bool renameTrack (const juce::String& trackId, const juce::String& name);
    /** The project's title by the same rule as a track name. */
    bool setTitle (const juce::String& newTitle);
    bool addEffect (const juce::String& channelId, const juce::String& kind, int index, juce::String* instanceId,
                    juce::String& error);
    bool removeEffect (const juce::String& instanceId, juce::String& error);
    bool moveEffect (const juce::String& instanceId, int newIndex, juce::String& error);
    bool setEffectBypass (const juce::String& instanceId, bool bypass, juce::String& error);
    bool setEffectParameter (const juce::String& instanceId, const juce::String& key, double value,
                             juce::String& error);
    bool setChannelEq (const juce::String& channelId, const ChannelEq& eq, juce::String& error);
    bool hasChannelProcessing() const;

    // Tempo grid and loop range (TempoGrid.cpp, LoopRange.cpp, FitToBars.cpp)
    std::optional<TempoGrid> tempoGrid() const;
    bool setRenderRange (const std::optional<RenderRange>& range, juce::String& error);
    bool loopEnabled() const;
    void setLoopEnabled (bool enabled);
    bool fitClipToBars (const juce::String& clipId, double bars, juce::String& error);

    // Clip pitch/time and length (ClipPitchTimeEdits.cpp, ClipLengthEdits.cpp)
    bool setClipPitchTime (const juce::String& clipId, PitchTimeSettings settings, juce::String& error);
    bool clearClipProcessors (const juce::String& clipId, juce::String& error);
    bool setClipReverse (const juce::String& clipId, bool reverse, juce::String& error);
    bool setClipFollowTempo (const juce::String& clipId, std::optional<double> sourceBpm, bool follow,
                             juce::String& error);
    bool setClipLength (const juce::String& clipId, juce::int64 lengthFrames, juce::String& error);
    bool stretchClipTo (const juce::String& clipId, PitchTimeSettings settings, juce::int64 lengthFrames,
                        juce::String& error);

    // Split, trim and replace-under (SplitTrim.cpp, ReplaceUnder.cpp)
    juce::int64 sourceFramesForTimeline (const Clip& clip, juce::int64 timelineFrames) const;
    juce::int64 rescaleClipProcessor (Clip& changed, const Clip& before) const;
    bool splitClip (const juce::String& clipId, juce::int64 frame, juce::String& newClipId, juce::String& error);
    bool trimClipStart (const juce::String& clipId, juce::int64 newStart, juce::String& error);
    bool trimClipEnd (const juce::String& clipId, juce::int64 newEnd, juce::String& error);
    bool replaceUnder (const juce::String& clipId, const juce::String& targetTrackId, juce::int64 start,
                       juce::String& error);

    // Crossfades (CrossfadeEdits.cpp)
    bool moveCrossfade (const juce::String& outgoingClipId, const juce::String& incomingClipId, juce::int64 frameDelta,
                        juce::String& error);
    bool setCrossfadeCurve (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                            const juce::String& curve, juce::String& error);
    bool setClipFades (const juce::String& clipId, juce::int64 fadeInFrames, juce::int64 fadeOutFrames,
                       juce::String& error);
    /** Trims the two clips of a crossfade so that they meet at its centre; transactional. */
    bool removeCrossfade (const juce::String& outgoingClipId, const juce::String& incomingClipId, juce::String& error);

    //==============================================================================
    // View state (ViewStateEdits.cpp): saved with the project, never an edit

    /** The selection becomes exactly these clip ids, in this order. */
    void setSelectedClips (const juce::StringArray& clipIds);
    /** The shelf tab the lower panel shows ("clip", "pitch-time", "process"). */
    void setShelfTab (const juce::String& tab);
    /** The timeline's left edge and zoom, as a save keeps them. */
    void setViewPosition (juce::int64 leftFrame, double pixelsPerSecond);
};

//==============================================================================
/** "orange", "cyan", "yellow", "neutral", "aqua". */
const juce::StringArray& trackColourTokens();
/** "linear", "equal-power", "s-curve". */
const juce::StringArray& fadeCurveNames();
/** "local", "tonekiln-artifact", "render", "project-copy". */
const juce::StringArray& assetProvenanceKinds();

/** 36 characters of hex digits (either case) and "-", with "-" exactly at positions 9, 14, 19 and 24. */
bool isUuid (const juce::String& text);

/** A fresh random version-4 UUID in the dashed lower-case form. */
juce::String newUuidString();

/** Local time in ISO 8601 with separators and milliseconds, then "Z" or the UTC offset as "+hh:mm". */
juce::String nowIso8601();

/** Frames at one rate as frames at another, rounded to the nearest frame (halves upward). */
juce::int64 convertFrameCount (juce::int64 frames, int fromRate, int toRate);

/** True when the chain holds at most 8 known inserts with fresh valid ids and exactly sanitised
    parameters; adds its ids to the set (shared over all chains of one validation). */
bool validateInsertChain (const std::vector<EffectInstance>& chain, std::set<juce::String>& instanceIds);

/** Most inserts one chain may hold. */
inline constexpr int maxInsertsPerChain = 8;

/** Structural equality of JSON values: same types, same numbers, same keys in the same order. */
bool sameJson (const juce::var& a, const juce::var& b);
bool sameNamedValues (const juce::NamedValueSet& a, const juce::NamedValueSet& b);
} // namespace tonekiln::lab
