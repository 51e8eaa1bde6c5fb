#pragma once

// The insert list of one channel: a row per insert effect in chain order with its position, name,
// power (bypass) glyph and remove cross; rows are reordered by dragging. Page style on the Channel
// Settings page, compact (dark) style in the channel inspector. Every action goes to the workspace
// through the host; the owner sets channelId and calls rebuild after each commit.

#include "lab/mixer/views/LabMixerHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tonekiln::lab
{
class LabInsertList : public juce::Component
{
public:
    struct Row
    {
        juce::String instanceId;
        juce::String label; // the catalogue label, or the kind key for a kind the catalogue lacks
        juce::String kind;
        bool bypass = false;
    };

    LabInsertList (LabMixerHost& host, bool compact);

    /** A row clicked without dragging (the owner opens the insert's effect window). */
    std::function<void (const juce::String& instanceId)> onRowClicked;

    /** "MASTER" or a track id; set before rebuild. */
    juce::String channelId;

    /** Replaces the rows from the channel's chain (none when the chain is missing) and repaints. */
    void rebuild();

    /** Asks the host to remove the insert of a valid row; other indices do nothing. */
    void removeRow (int index);

    const std::vector<Row>& getRows() const noexcept { return rows; }

    /** The gap a dragged row would move to, or -1 while no row is being reordered. */
    int getDropIndex() const noexcept { return dropIndex; }

    /** The height the rows want: 44 px a row less the last gap, at least one row. */
    int wantedHeight() const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    struct Colours;
    Colours coloursOfStyle() const;

    LabMixerHost* host;
    bool compact;
    std::vector<Row> rows;
    int pressedRow = -1;
    int dropIndex = -1;
    bool reordering = false;
    std::optional<juce::Point<float>> mouse; // while the mouse is over the list
};
} // namespace tonekiln::lab
