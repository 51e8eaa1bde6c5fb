/*
 * Edits a project's tracks in place: their order, names, gain, pan, mute and solo, and also the
 * project title. The methods that return bool check the track and the value before they write, so
 * false means nothing changed. New tracks get a name no other track holds, while a rename only
 * limits the text.
 */
#include "lab/model/TrackEdits.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
/** Trimmed and cut to the longest name; empty when nothing is left. */
juce::String limitedName (const juce::String& name)
{
    // Trimming comes first so that leading blanks do not use up the allowed length.
    return name.trim().substring (0, maxNameLength);
}

bool nameTaken (const Project& project, const juce::String& name)
{
    for (const auto& track : project.tracks)
        if (track.name.equalsIgnoreCase (name))
            return true;
    return false;
}
} // namespace

juce::String uniqueTrackName (const Project& project, const juce::String& requestedName)
{
    auto base = requestedName.trim().substring (0, maxNewTrackNameLength);
    if (base.isEmpty())
        base = "Sound";
    if (!nameTaken (project, base))
        return base;

    // Ends because the project has a finite number of tracks. With "Kick" and "kick 2" present, a
    // request for "Kick" gives "Kick 3". The number is added after the cut, so the result can be
    // longer than maxNewTrackNameLength.
    for (int number = 2;; ++number)
    {
        const auto candidate = base + " " + juce::String (number);
        if (!nameTaken (project, candidate))
            return candidate;
    }
}

// The returned reference points into tracks and holds only until that vector changes again.
Track& Project::addTrack (const juce::String& requestedName)
{
    Track track;
    track.trackId = newUuidString();
    track.name = uniqueTrackName (*this, requestedName);
    // Colours go by the track count before the new one is added and start over after the last
    // token.
    track.colorToken = trackColourTokens()[(int) (tracks.size() % (size_t) trackColourTokens().size())];
    tracks.push_back (std::move (track));
    return tracks.back();
}

bool Project::removeTrack (const juce::String& trackId)
{
    const auto index = trackIndex (trackId);
    if (index < 0)
        return false;

    // The selection is cleared of these clips first, while their ids can still be read from the
    // track.
    for (const auto& clip : tracks[(size_t) index].clips)
        uiState.selectedClipIds.removeString (clip.clipId);
    tracks.erase (tracks.begin() + index);
    return true;
}

// newIndex is the place in the finished list. Moving A in A, B, C to 2 gives B, C, A, because the
// insert happens after the removal.
bool Project::moveTrack (const juce::String& trackId, int newIndex)
{
    const auto index = trackIndex (trackId);
    if (index < 0 || newIndex < 0 || newIndex >= (int) tracks.size())
        return false;

    auto track = std::move (tracks[(size_t) index]);
    tracks.erase (tracks.begin() + index);
    tracks.insert (tracks.begin() + newIndex, std::move (track));
    return true;
}

bool Project::setChannelGain (const juce::String& channelId, double gainDb)
{
    // NaN is refused because clamping cannot bring it into range; infinite values end at a limit.
    if (std::isnan (gainDb))
        return false;
    // The master channel is not a track, so it is matched before the search and has its own upper
    // limit.
    if (channelId == masterChannelId)
    {
        masterGainDb = juce::jlimit (silenceGainDb, maxMasterGainDb, gainDb);
        return true;
    }
    auto* track = findTrack (channelId);
    if (track == nullptr)
        return false;
    track->gainDb = juce::jlimit (silenceGainDb, maxTrackGainDb, gainDb);
    return true;
}

bool Project::setTrackPan (const juce::String& trackId, double pan)
{
    auto* track = findTrack (trackId);
    if (track == nullptr || std::isnan (pan))
        return false;
    track->pan = juce::jlimit (minPan, maxPan, pan);
    return true;
}

bool Project::setTrackMute (const juce::String& trackId, bool mute)
{
    auto* track = findTrack (trackId);
    if (track == nullptr)
        return false;
    track->mute = mute;
    return true;
}

bool Project::setTrackSolo (const juce::String& trackId, bool solo)
{
    auto* track = findTrack (trackId);
    if (track == nullptr)
        return false;
    track->solo = solo;
    return true;
}

// Another track may already hold the name; unlike uniqueTrackName, this adds no number.
bool Project::renameTrack (const juce::String& trackId, const juce::String& name)
{
    auto* track = findTrack (trackId);
    const auto kept = limitedName (name);
    if (track == nullptr || kept.isEmpty())
        return false;
    track->name = kept;
    return true;
}

bool Project::setTitle (const juce::String& newTitle)
{
    const auto kept = limitedName (newTitle);
    if (kept.isEmpty())
        return false;
    title = kept;
    return true;
}
} // namespace tonekiln::lab
