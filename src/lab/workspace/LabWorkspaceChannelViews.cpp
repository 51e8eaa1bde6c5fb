// The channel views the workspace shows: the inspector column, the Channel Settings page, the effect
// browser and the PROCESS shelf, wired to the workspace and refreshed after every change.
#include "lab/workspace/LabWorkspace.h"

namespace tonekiln::lab
{
void LabWorkspace::wireChannelViews()
{
    fxBrowser.onPick = [this] (const juce::String& kind) { pickFromFxBrowser (kind); };
    fxBrowser.onClose = [this] { closeFxBrowser(); };
    channelSettings.onClose = [this] { closeChannelSettings(); };
    channelSettings.onChannelChanged = [this]
    {
        shownChannelId = channelSettings.getChannelId();
        updateChannelWindowTitle();
    };
    inspector.onClose = [this] { setInspectorVisible (false); };
}

void LabWorkspace::refreshChannelViews()
{
    const auto selected = getSelectedTrackId();
    if (inspector.isVisible())
    {
        inspector.getContent().setTrack (selected);
        inspector.resized();
    }
    processShelf.setTrack (selected);
    if (channelSettings.isShowing())
    {
        channelSettings.refresh();
        shownChannelId = channelSettings.getChannelId();
        updateChannelWindowTitle();
    }
}
} // namespace tonekiln::lab
