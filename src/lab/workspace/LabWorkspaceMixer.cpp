// The MIX face in the workspace: the mixer view's actions reach the channel record and the track
// commands, MIX brings the selected track's strip into view, and the 30 Hz timer moves the meters that
// the strips, the timeline's track headers, the MASTER mini meter and Channel Settings show.
#include "lab/workspace/LabWorkspace.h"

#include "lab/mixer/views/LabMixerViewWiring.h"
#include "lab/workspace/LabViewSettings.h"

namespace tonekiln::lab
{
void LabWorkspace::wireMixerView()
{
    connectMixerViewToHost (mixerView, channelCallbacks);
    mixerView.onTrackMenu = [this] (const juce::String& trackId, juce::Rectangle<int> screenArea)
    { showTrackMenu (trackId, screenArea); };
    mixerView.onTypePan = [this] (const juce::String& trackId) { typePan (trackId); };
    mixerView.onDensityChanged = [this] (bool narrow) { storeMixDensity (project.uiState, !narrow); };
    mixerView.onStemDrag = [this] (const juce::String& trackId)
    {
        if (onMixerStemDrag)
            onMixerStemDrag (trackId, &mixerView);
    };
    timeline.trackMeter = [this] (int trackIndex) { return trackMeterReading (trackIndex); };
}

void LabWorkspace::showMixerAtSelectedTrack()
{
    const auto selected = getSelectedTrackId();
    mixerView.rebuild (project, selected);
    mixerView.bringStripIntoView (selected);
    mixerView.repaint();
}

void LabWorkspace::updateMixerMeters()
{
    mixerView.updateMeters (engine.getClock().getMeters(), mixerVisible);
    const auto active = mixerView.anyMeterActive();
    if (!mixerVisible && (active || active != mixerMetersWereActive))
    {
        timeline.repaint (0, 0, juce::roundToInt (timeline.view.clipAreaLeft()), timeline.getHeight());
        repaint (layout.masterMeter.expanded (4));
    }
    mixerMetersWereActive = active;
}

TrackMeterReading LabWorkspace::trackMeterReading (int trackIndex) const
{
    const auto* strip = mixerView.getStrip (trackIndex);
    if (strip == nullptr)
        return {};
    const auto& meter = strip->getMeter();
    return {juce::jmax (meter.level[0], meter.level[1]), juce::jmax (meter.hold[0], meter.hold[1]),
            meter.clipped ? 1.0f : 0.0f};
}
} // namespace tonekiln::lab
