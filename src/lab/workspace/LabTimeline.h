#pragma once

// The LAB timeline: the open project's tracks as lanes of clips drawn from their decoded peaks. It reads
// the workspace's project and media maps directly and keeps what it shows in a TimelineView.

#include "lab/engine/MixSnapshot.h"
#include "lab/model/Project.h"
#include "lab/workspace/TimelineView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace tonekiln::lab
{
class LabTimeline : public juce::Component
{
public:
    LabTimeline (const Project& project, const MediaMap& decodedMedia, const std::map<juce::String, int>& mediaStatus);

    /** A request to open a channel's settings (a track id). */
    std::function<void (const juce::String& channelId)> onOpenChannel;

    /** The track the lanes highlight; may name no track. */
    void setSelectedTrackId (const juce::String& trackId);
    const juce::String& getSelectedTrackId() const noexcept { return selectedTrackId; }

    /** Moves the view so that the frame shows (the playhead while it plays); repaints when it moved. */
    void ensureFrameVisible (juce::int64 frame);

    /** Keeps the vertical scroll inside the lanes, then repaints. */
    void clampScroll();

    const TimelineView& getView() const noexcept { return view; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const Project& project;
    const MediaMap& decodedMedia;
    const std::map<juce::String, int>& mediaStatus;
    TimelineView view;
    juce::String selectedTrackId;
};
} // namespace tonekiln::lab
