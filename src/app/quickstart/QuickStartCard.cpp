/*
 * Four flags and the session decide whether the card shows: shows only answers the question, and
 * refresh applies the answer it is given. Leaving through the first sound or the Library dismisses
 * the card until request clears that flag.
 */
#include "app/quickstart/QuickStartCard.h"

#include "app/ScreenHost.h"
#include "app/generation/GenerationScreens.h"

namespace tonekiln
{
void QuickStartCard::addTo (juce::Component& screen)
{
    screen.addChildComponent (card);
    card.onPrimary = [this] { createFirstSound(); };
    card.onBrowse = [this] { browseSounds(); };
    card.onReconnect = [this] { owner.reconnect(); };
}

void QuickStartCard::createFirstSound()
{
    if (!owner.getSession().ready)
        return;
    // Set before updateControls, so that shows already answers false during the update.
    quickStartDismissed = true;
    owner.updateControls();
    owner.getGeneration().focusPrompt();
}

void QuickStartCard::browseSounds()
{
    quickStartDismissed = true;
    owner.updateControls();
    owner.setMode (mode::library);
}

void QuickStartCard::firstViewArrived (bool starterSeeded) noexcept
{
    firstViewApplied = true;
    freshStart = starterSeeded;
}

void QuickStartCard::request() noexcept
{
    // An earlier dismissal would otherwise outweigh the new request in shows.
    quickStartDismissed = false;
    quickStartRequested = true;
}

bool QuickStartCard::shows (bool playShown, const SessionView& session, bool cardInUse) const
{
    // A request made before the first view arrives is remembered and takes effect after it.
    return playShown && (freshStart || quickStartRequested) && !quickStartDismissed && firstViewApplied &&
           !session.jobActive && !session.source.valid && session.selectedId.isEmpty() && session.results.empty() &&
           !cardInUse;
}

void QuickStartCard::refresh (bool shown, const SessionView& session)
{
    if (!shown)
    {
        card.setVisible (false);
        return;
    }

    card.setVisible (true);
    card.engineReady = session.ready;
    card.engineConnected = session.connected;
    card.primaryButton.setButtonText ("Create your first sound");
    card.primaryButton.setEnabled (true);
    // Reconnecting is offered while the engine is still loading too, not only when it is
    // disconnected.
    card.reconnectButton.setVisible (!card.engineReady);
    card.repaint();
    card.toFront (false);
}
} // namespace tonekiln
