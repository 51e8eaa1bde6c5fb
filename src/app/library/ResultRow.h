#pragma once

// The row of four sound tiles under the audition card of PLAY and KILN: the job's results, or
// without results and without a job the four newest Library sounds. A click picks the sound.

#include "app/WorkbenchGeometry.h"
#include "library/SoundTile.h"

#include <array>

namespace tonekiln
{
class ScreenHost;

class ResultRow
{
public:
    explicit ResultRow (ScreenHost& owner) : owner (owner) {}

    void addTo (juce::Component& screen);
    /** The tiles show the recent sounds with their thumbnails and the selection. */
    void showSounds();
    void setVisible (bool shown);
    void place (const WorkbenchGeometry& geometry);

private:
    void tileClicked (size_t index);

    ScreenHost& owner;
    std::array<SoundTile, 4> resultTiles;
};
} // namespace tonekiln
