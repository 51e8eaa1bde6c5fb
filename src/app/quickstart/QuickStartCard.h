#pragma once

// The first-run part of the PLAY screen: the quick start card, and when it shows (after a fresh
// start, or when asked for from the menu, until the user leaves it for a sound or the Library).

#include "app/WorkbenchGeometry.h"
#include "app/quickstart/P0QuickStart.h"
#include "session/SessionView.h"

namespace tonekiln
{
class ScreenHost;

class QuickStartCard
{
public:
    explicit QuickStartCard (ScreenHost& owner) : owner (owner) {}

    /** Adds the card to the screen, hidden. */
    void addTo (juce::Component& screen);

    /** The start found no session, LAB state, recovery or project: the program is new to this user. */
    void setFreshStart (bool fresh) noexcept { freshStart = fresh; }
    bool isFreshStart() const noexcept { return freshStart; }
    /** The first restored snapshot arrived; a session seeded with the starter recipe counts as fresh. */
    void firstViewArrived (bool starterSeeded) noexcept;
    /** The menu asks for the card again. */
    void request() noexcept;

    /** Whether the card shows: in PLAY, once fresh or asked for and not dismissed, after the first
        restored snapshot, with nothing running, chosen or heard and no panel over the card. */
    bool shows (bool playShown, const SessionView& session, bool cardInUse) const;
    /** Shows the card with the engine's state, in front, or hides it. */
    void refresh (bool shown, const SessionView& session);
    void place (const WorkbenchGeometry& geometry) { card.setBounds (geometry.quickStart); }

private:
    void createFirstSound();
    void browseSounds();

    ScreenHost& owner;
    P0QuickStart card;
    bool freshStart = false, quickStartDismissed = false, quickStartRequested = false, firstViewApplied = false;
};
} // namespace tonekiln
