/*
 * Paints each track as a lane with its name on the left and its clips scaled so that the whole
 * project fits the remaining width. Clips find their decode status and peaks by asset hash in maps
 * the workspace owns. Size and scrolling go through the view, which is clamped after every resize.
 */
#include "lab/workspace/LabTimeline.h"

#include "lab/model/MediaDecoding.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/TrackColours.h"

namespace tonekiln::lab
{
// Only references are kept, so the project and both maps must outlive this component.
LabTimeline::LabTimeline (const Project& p, const MediaMap& media, const std::map<juce::String, int>& status)
    : project (p), decodedMedia (media), mediaStatus (status)
{
    setTitle ("LAB timeline");
    view.project = &project;
}

void LabTimeline::setSelectedTrackId (const juce::String& trackId)
{
    if (selectedTrackId == trackId)
        return;
    selectedTrackId = trackId;
    repaint();
}

void LabTimeline::ensureFrameVisible (juce::int64 frame)
{
    if (view.ensureFrameVisible (frame))
        repaint();
}

void LabTimeline::clampScroll()
{
    view.clampScroll();
    repaint();
}

void LabTimeline::resized()
{
    view.width = (float) getWidth();
    view.height = (float) getHeight();
    view.clampScroll();
}

void LabTimeline::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    auto inner = getLocalBounds().toFloat();
    if (project.tracks.empty())
    {
        g.setColour (p.muted);
        g.setFont (visual::uiFont (13.0f));
        g.drawText ("Drop WAV files here to add them as tracks.", inner, juce::Justification::centred, true);
        return;
    }

    // At least 1, so tracks without clips do not divide by zero; as a double it also keeps the
    // divisions below from truncating.
    const auto end = (double) juce::jmax ((juce::int64) 1, project.endFrame());
    // Lanes shrink to fit: 10 tracks in 400 px get 40 px each, 34 after the 3 px trims.
    const auto laneHeight = juce::jmin (54.0f, inner.getHeight() / (float) project.tracks.size());
    for (const auto& track : project.tracks)
    {
        auto lane = inner.removeFromTop (laneHeight).reduced (0.0f, 3.0f);
        g.setColour (track.trackId == selectedTrackId ? p.accent : p.ink);
        g.setFont (visual::uiFont (12.0f, juce::Font::bold));
        // Taking the name column off the lane also moves the origin and width that the clips use.
        g.drawText (track.name, lane.removeFromLeft (160.0f), juce::Justification::centredLeft, true);
        g.setColour (p.inset);
        g.fillRoundedRectangle (lane, 6.0f);
        for (const auto& clip : track.clips)
        {
            // With an end of 480000 and an 800 px lane, a clip starting at 120000 begins 200 px
            // in.
            const auto x0 = lane.getX() + (float) (clip.timelineStartFrame / end) * lane.getWidth();
            const auto x1 = lane.getX() + (float) (clip.endFrame() / end) * lane.getWidth();
            const juce::Rectangle<float> block (x0, lane.getY() + 3.0f, juce::jmax (2.0f, x1 - x0),
                                                lane.getHeight() - 6.0f);
            const auto status = mediaStatus.find (clip.assetSha256);
            // A missing status does not count as failed, so such a clip keeps its track colour.
            const auto failed = status != mediaStatus.end() && status->second != DecodeResult::success;
            g.setColour (failed ? p.muted.withAlpha (0.5f)
                                : visual::colourForTrackToken (track.colorToken).withAlpha (0.85f));
            g.fillRoundedRectangle (block, 5.0f);

            const auto media = decodedMedia.find (clip.assetSha256);
            if (media == decodedMedia.end() || media->second == nullptr || media->second->peaks.empty())
                continue;
            const auto& all = media->second->peaks;
            // Each peak stands for 256 source frames: frames 25600 to 51200 show peaks 100 to 199.
            // Both limits keep the range inside the vector, and last never falls below first, so
            // the copy below cannot get a reversed range.
            const auto first =
                (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) all.size(), clip.sourceInFrame / 256);
            const auto last =
                (size_t) juce::jlimit ((juce::int64) first, (juce::int64) all.size(), clip.sourceOutFrame / 256);
            const std::vector<float> shown (all.begin() + (long) first, all.begin() + (long) last);
            visual::drawPeakBars (g, &shown, block.reduced (4.0f, 5.0f), p.accentInk,
                                  juce::jmax (1, (int) (block.getWidth() / 4.0f)));
        }
    }
}
} // namespace tonekiln::lab
