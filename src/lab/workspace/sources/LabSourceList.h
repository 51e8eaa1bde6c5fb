#pragma once

// A list of addable LAB sounds (the ADD SOUND panel's LIBRARY and RENDERS lists), its own list model: each
// 52 px row shows the sound's disc and peaks, its name and details, a play button and "+"; a click on "+"
// adds the sound, on play auditions it, a double-click or Enter adds it, and a drag offers it to the timeline.

#include "lab/workspace/sources/SourceItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tonekiln::lab
{
class LabSourceList : public juce::ListBox, private juce::ListBoxModel
{
public:
    LabSourceList();

    std::function<void (const SourceItem&)> onAdd, onPlay;
    std::function<bool (const SourceItem&)> isPlaying;
    std::function<const std::vector<float>*(const SourceItem&)> peaksFor;
    juce::String emptyText;

    void setItems (std::vector<SourceItem> replacement);
    const std::vector<SourceItem>& getItems() const noexcept { return items; }

    /** The row areas of the click targets, in row coordinates for a row of width w. */
    static juce::Rectangle<int> addSquare (int w) { return {w - 50, 6, 40, 40}; }
    static juce::Rectangle<int> playSquare (int w) { return {w - 92, 6, 40, 40}; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow (int row) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    const SourceItem* itemAt (int row) const;

    std::vector<SourceItem> items;
};
} // namespace tonekiln::lab
