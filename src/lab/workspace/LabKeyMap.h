#pragma once

// The LAB key map: which workspace command a key press reaches, tested in a fixed order (Escape first, then
// Ctrl shortcuts, then plain keys), and which keys the floating Channel Settings and effect windows pass on.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
enum class LabKeyCommand
{
    none,     // the key is not used
    usedOnly, // used without a command (Ctrl+E while EXPORT is disabled)

    // Escape, the first that applies
    closeEffectBrowser,
    hideAddSound,
    cancelStemRender,
    cancelTimelineDrag, // the key counts as used only when the timeline had a drag to cancel

    // Ctrl
    saveProject,
    openProject,
    undo,
    redo,
    copyClips,
    cutClips,
    pasteClips, // on pasteLaneFor's lane at the playhead
    duplicateClips,
    exportMix,
    selectAll,

    // Plain keys (Shift allowed)
    togglePlay,
    seekToStart,
    seekToEnd,
    splitAtPlayhead,
    removeSelectedClips, // with the verb "Removed"
    toggleMixer,
    toggleLoop,
    toggleInspector,
    closeChannelSettings,
    openSelectedTrackChannel,
    openMasterChannel,
    warnNoTrackForChannel, // shows channelKeyWarning
    setLoopToSelection,
    bounceInPlace, // no muting, queued as a job
    zoomIn,        // zoomInFactor about the playhead
    zoomOut
};

/** What the key map needs to know of the workspace at the moment of the key press. */
struct LabKeyContext
{
    bool effectBrowserVisible = false;
    bool addSoundVisible = false;
    bool stemRenderRunning = false;
    bool exportEnabled = false;
    bool clipSelected = false;
    bool channelSettingsVisible = false;
    bool selectedTrackExists = false; // the workspace's selected track resolves to a track
    bool mixerVisible = false;
};

inline constexpr double zoomInFactor = 1.25, zoomOutFactor = 0.8;

/** The status line of cancelStemRender (information). */
inline constexpr const char* stemRenderCancelledText = "Stem render cancelled. Nothing was kept.";
/** The status line of warnNoTrackForChannel (a warning). */
inline constexpr const char* channelKeyWarning = "Select a track first: E opens its Channel Settings.";

LabKeyCommand labKeyCommand (const juce::KeyPress& key, const LabKeyContext& context);

/** The keys a floating Channel Settings or effect window hands to the key map: Space; Ctrl with S, Y or Z;
    a bare E or I. Every other key stays with the window. */
bool isForwardedWindowKey (const juce::KeyPress& key);
} // namespace tonekiln::lab
