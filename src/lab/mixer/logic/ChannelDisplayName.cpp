/*
 * Builds a channel's label from its place in the project, so a track's number changes when tracks
 * are reordered.
 */
#include "lab/mixer/logic/ChannelDisplayName.h"

#include "lab/mixer/logic/TextMarks.h"

namespace tonekiln::lab
{
juce::String channelDisplayName (const Project& project, const juce::String& channelId, bool withTrackName)
{
    if (channelId == masterChannelId)
        return masterChannelId;
    const auto index = project.trackIndex (channelId);
    if (index < 0)
        return {};
    // Index 2 gives "TRACK 03"; padding only adds, so index 99 gives "TRACK 100".
    auto name = "TRACK " + juce::String (index + 1).paddedLeft ('0', 2);
    if (withTrackName)
        name << dotSeparator() << project.tracks[(size_t) index].name.toUpperCase();
    return name;
}
} // namespace tonekiln::lab
