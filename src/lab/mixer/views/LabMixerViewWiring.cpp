/*
 * Assigns forwarding callbacks on the mixer view that pass its channel gestures to the host's
 * functions. Each one tests its host function when the gesture happens, so an unset function makes
 * the gesture do nothing.
 */
#include "lab/mixer/views/LabMixerViewWiring.h"

namespace tonekiln::lab
{
// Assigning replaces whatever the view's callbacks held before. The host is captured by reference,
// so functions filled in on it later are still used.
void connectMixerViewToHost (LabMixerView& view, const LabMixerHost& host)
{
    view.onGainChanged = [&host] (const juce::String& trackId, double dB, bool final)
    {
        if (host.gainChanged)
            host.gainChanged (trackId, dB, final);
    };
    view.onMasterGainChanged = [&host] (double dB, bool final)
    {
        if (host.gainChanged)
            host.gainChanged (masterChannelId, dB, final);
    };
    view.onPanChanged = [&host] (const juce::String& trackId, double pan, bool final)
    {
        if (host.panChanged)
            host.panChanged (trackId, pan, final);
    };
    view.onMuteSolo = [&host] (const juce::String& trackId, bool solo)
    {
        if (host.toggleMuteSolo)
            host.toggleMuteSolo (trackId, solo);
    };
    view.onSelectTrack = [&host] (const juce::String& trackId)
    {
        if (host.selectChannel)
            host.selectChannel (trackId);
    };
    view.onOpenChannel = [&host] (const juce::String& channelId)
    {
        if (!host.openChannelSettings || !host.project)
            return;
        // The master is accepted without a lookup because it is not a track; other ids are checked
        // against the project as it is at the moment of the click.
        if (channelId == masterChannelId || host.project().findTrack (channelId) != nullptr)
            host.openChannelSettings (channelId, {});
    };
}
} // namespace tonekiln::lab
