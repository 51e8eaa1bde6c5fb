/*
 * Builds one track's menu from the project as it stands at the call. The track's position decides
 * which moves are enabled, its clips decide the stem commands, and its insert count decides
 * whether another effect fits.
 */
#include "lab/workspace/menus/TrackMenu.h"

namespace tonekiln::lab
{
LabMenu trackMenuItems (const Project& project, const juce::String& trackId, bool renderBusy)
{
    const auto index = project.trackIndex (trackId);
    // An unknown id must leave here, before the index is cast to size_t and used on the tracks.
    if (index < 0)
        return {};

    const auto& track = project.tracks[(size_t) index];
    // The stem commands need at least one clip; bouncing also needs renderBusy to be false.
    const bool hasClips = !track.clips.empty();
    using Item = LabMenuItem;
    // With three tracks, index 0 can only move down, index 2 only up and index 1 both ways.
    return {Item::sectionHeader (track.name.toUpperCase()),
            Item::command (trackMenuChannelSettings, "Channel settings...  (E)"),
            Item::command (trackMenuAddEffect, "Add effect...", (int) track.inserts.size() < maxInsertsPerChain),
            Item::separatorLine(),
            Item::command (trackMenuRenderStem, "Render stem (then drag the track circle out)", hasClips),
            Item::command (trackMenuFloatStem, "Float stem for dragging", hasClips),
            Item::command (trackMenuCopyStem, "Copy stem as file", hasClips),
            Item::command (trackMenuExportStem, "Export stem...", hasClips),
            Item::command (trackMenuBounceTrack, "Bounce track in place", hasClips && !renderBusy),
            Item::separatorLine(),
            Item::command (trackMenuRename, "Rename track..."),
            Item::command (trackMenuMoveUp, "Move up", index > 0),
            Item::command (trackMenuMoveDown, "Move down", index < (int) project.tracks.size() - 1),
            Item::separatorLine(),
            Item::command (trackMenuRemove, "Remove track")};
}
} // namespace tonekiln::lab
