/*
 * Judges a track by the media its clips refer to, and the first clip found with more than one
 * channel settles the answer for the whole track.
 */
#include "lab/mixer/logic/ChannelWidth.h"

#include <algorithm>

namespace tonekiln::lab
{
juce::String channelWidthText (const Project& project, const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return {};
    if (track->clips.empty())
        return "EMPTY";
    const auto stereo = std::any_of (track->clips.begin(), track->clips.end(),
                                     [&project] (const Clip& clip)
                                     {
                                         // A clip whose asset the project lacks counts as not
                                         // stereo, so a track holding nothing else reads MONO.
                                         const auto* asset = project.findAsset (clip.assetSha256);
                                         return asset != nullptr && asset->channels > 1;
                                     });
    return stereo ? "STEREO" : "MONO";
}
} // namespace tonekiln::lab
