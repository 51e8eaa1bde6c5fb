#pragma once

// Sends the mixer view's channel actions to the workspace through its channel-view host record.

#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabMixerView.h"

namespace tonekiln::lab
{
/** Wires gains (MASTER's as "MASTER"), pans, mute and solo, track selection and the channel
    settings request (only for a channel the project has) to the host, which must outlive the view.
    The track menu, the typed pan, the density switch and the stem drag stay the owner's to wire;
    an owner that also reports a master gain change wraps onMasterGainChanged after this. */
void connectMixerViewToHost (LabMixerView& view, const LabMixerHost& host);
} // namespace tonekiln::lab
