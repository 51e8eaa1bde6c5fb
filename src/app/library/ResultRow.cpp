/*
 * Four tiles are refilled from the session's recent sounds at each showSounds, and a click
 * resolves its tile number against a freshly fetched list, so both rely on recentSounds giving the
 * same order.
 */
#include "app/library/ResultRow.h"

#include "app/ScreenHost.h"
#include "app/SoundLookups.h"
#include "library/WaveformCache.h"

namespace tonekiln
{
void ResultRow::addTo (juce::Component& screen)
{
    for (size_t i = 0; i < resultTiles.size(); ++i)
    {
        screen.addAndMakeVisible (resultTiles[i]);
        // The index is captured by value, because the loop variable is gone when a click comes.
        resultTiles[i].onClick = [this, i] { tileClicked (i); };
    }
}

void ResultRow::tileClicked (size_t index)
{
    const auto recent = recentSounds (owner.getSession());
    // A tile beyond the end of the list holds no sound, so its click does nothing.
    if (index < recent.size())
        owner.pickSound (recent[index]->artifactId);
}

void ResultRow::showSounds()
{
    const auto& session = owner.getSession();
    auto& thumbnails = owner.getThumbnails();
    const auto recent = recentSounds (session);
    for (size_t i = 0; i < resultTiles.size(); ++i)
    {
        const auto* sound = i < recent.size() ? recent[i] : nullptr;
        if (sound != nullptr)
            owner.ensureThumbnail (*sound);
        // With two recent sounds and a job active, tiles 0 and 1 get their sounds, while 2 and 3
        // get null and a true last argument.
        resultTiles[i].setSound (sound, sound != nullptr ? thumbnails.peaksFor (sound->artifactId) : nullptr,
                                 sound != nullptr && sound->artifactId == session.selectedId, (int) i,
                                 session.jobActive && sound == nullptr);
    }
}

void ResultRow::setVisible (bool shown)
{
    for (auto& tile : resultTiles)
        tile.setVisible (shown);
}

void ResultRow::place (const WorkbenchGeometry& g)
{
    for (size_t l = 0; l < resultTiles.size(); ++l)
        resultTiles[l].setBounds (g.resultTiles[l]);
}
} // namespace tonekiln
