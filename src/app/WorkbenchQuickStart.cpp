// The first-run quick start card: when it shows and what it says.
#include "app/Workbench.h"

#include "library/AudioPreview.h"

namespace tonekiln
{
// The card's visibility is worked out afresh on each call, so this must run again after a change
// of mode, session, preview or panel.
void Workbench::refreshQuickStart()
{
    if (mode == mode::kiln)
        for (int i = 1; i < 4; ++i)
        {
            operationButtons[(size_t) i].setComponentID ("mode");
            operationButtons[(size_t) i].setTitle (operationButtons[(size_t) i].getButtonText());
        }

    // A dismissal outweighs both a fresh start and a request. Beyond that, any job, source,
    // selection, result, held audio or open advanced panel is enough to keep the card away.
    const auto shown = mode == mode::play && (freshStart || quickStartRequested) && !quickStartDismissed &&
                       firstViewApplied && !session.jobActive && !session.source.valid &&
                       session.selectedId.isEmpty() && session.results.empty() && !previewHoldsAudio() &&
                       !preview->isPlaying() && !advancedPanel.isVisible();
    if (!shown)
    {
        quickStart.setVisible (false);
        return;
    }

    quickStart.setVisible (true);
    quickStart.engineReady = session.ready;
    quickStart.engineConnected = session.connected;
    quickStart.primaryButton.setButtonText ("Create your first sound");
    quickStart.primaryButton.setEnabled (true);
    // Reconnecting is offered only while the engine is not ready, even if it is connected.
    quickStart.reconnectButton.setVisible (!quickStart.engineReady);
    quickStart.repaint();
    quickStart.toFront (false);
}
} // namespace tonekiln
