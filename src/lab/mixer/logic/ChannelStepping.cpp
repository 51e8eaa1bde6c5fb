/*
 * Maps channels to chooser ids and steps through them. With n tracks, ids 1 to n are the tracks in
 * project order and n + 1 is the master; 0 stands for no channel. The item list follows the same
 * order, so all of these functions have to change together.
 */
#include "lab/mixer/logic/ChannelStepping.h"

#include "lab/mixer/logic/ChannelDisplayName.h"

namespace tonekiln::lab
{
juce::StringArray channelChooserItems (const Project& project)
{
    juce::StringArray items;
    for (const auto& track : project.tracks)
        items.add (channelDisplayName (project, track.trackId, true));
    items.add (masterChannelId);
    return items;
}

int channelChooserId (const Project& project, const juce::String& channelId)
{
    if (channelId == masterChannelId)
        return (int) project.tracks.size() + 1;
    // A track that is not found has index -1 and so gets id 0.
    return project.trackIndex (channelId) + 1;
}

juce::String channelForChooserId (const Project& project, int chooserId)
{
    if (chooserId <= 0)
        return {};
    if (chooserId > (int) project.tracks.size())
        return masterChannelId;
    return project.tracks[(size_t) chooserId - 1].trackId;
}

juce::String steppedChannel (const Project& project, const juce::String& channelId, int step)
{
    const auto count = (int) project.tracks.size() + 1;
    // An unknown channel counts as the first position.
    const auto position = std::max (0, channelId == masterChannelId ? count - 1 : project.trackIndex (channelId));
    // The second modulo is needed because % keeps the sign in C++. With 3 tracks, count is 4: one
    // step on from the master gives (3 + 4 + 1) % 4 = 0, the first track, and -9 from the first
    // track gives -1, then 3, the master.
    return channelForChooserId (project, ((position + count + step) % count + count) % count + 1);
}

juce::String existingChannel (const Project& project, const juce::String& channelId)
{
    if (channelId == masterChannelId || project.findTrack (channelId) != nullptr)
        return channelId;
    return project.tracks.empty() ? juce::String (masterChannelId) : project.tracks.front().trackId;
}
} // namespace tonekiln::lab
