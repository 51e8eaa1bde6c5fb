/*
 * Draws sounds as list rows and turns clicks, Enter and drags on them into callbacks. The list is
 * its own model: setItems swaps the vector, and the row methods read it through one bounds-checked
 * lookup. Painting and hit testing use separate pixel positions that must stay in step.
 */
#include "lab/workspace/sources/LabSourceList.h"

#include "lab/mixer/logic/TextMarks.h"
#include "lab/workspace/sources/SourceDragDescription.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"

namespace tonekiln::lab
{
namespace
{
constexpr int sourceRowHeight = 52;

// A 1.5 second kick from the Library that is not on disk yet reads 1.50 s, kick, downloads on use,
// with a dot between the parts; an empty class is left out.
juce::String detailLine (const SourceItem& item)
{
    const auto dot = dotSeparator();
    auto text = juce::String (item.durationSec, 2) + " s";
    if (item.sampleClass.isNotEmpty())
        text << dot << item.sampleClass;
    if (item.kind == SourceItem::librarySound && !item.file.existsAsFile())
        text << dot << "downloads on use";
    return text;
}
} // namespace

LabSourceList::LabSourceList()
{
    setModel (this);
    setRowHeight (sourceRowHeight);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setOutlineThickness (0);
    setWantsKeyboardFocus (true);
}

void LabSourceList::setItems (std::vector<SourceItem> replacement)
{
    // The base list does not watch the vector: updateContent makes it count the rows again, and
    // the repaint covers rows whose content changed while their number did not.
    items = std::move (replacement);
    updateContent();
    repaint();
}

const SourceItem* LabSourceList::itemAt (int row) const
{
    // Null for a row outside the vector, such as -1 when nothing is selected. The pointer holds
    // only until the next setItems.
    return row >= 0 && row < (int) items.size() ? &items[(size_t) row] : nullptr;
}

int LabSourceList::getNumRows()
{
    return (int) items.size();
}

void LabSourceList::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    const auto* item = itemAt (row);
    if (item == nullptr)
        return;
    const auto& p = visual::currentPalette();
    const auto render = item->kind == SourceItem::projectRender;
    if (selected)
    {
        g.setColour (p.accent.withAlpha (0.1f));
        g.fillRoundedRectangle (juce::Rectangle<float> (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f), 8.0f);
    }
    const auto discTop = (float) (h - 36) / 2.0f;
    g.setColour (render ? p.accent : p.stone);
    g.fillEllipse (10.0f, discTop, 36.0f, 36.0f);
    if (peaksFor)
        if (const auto* peaks = peaksFor (*item))
            visual::drawPeakBars (g, peaks, {18.0f, discTop + 11.0f, 20.0f, 14.0f},
                                  render ? juce::Colour (0xFFFFFBF2) : p.accentInk, 11);

    g.setColour (p.ink);
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    // Both text lines end at w - 112, clear of the play target that starts at w - 92.
    g.drawFittedText (item->label, {58, 6, w - 170, h / 2 - 4}, juce::Justification::bottomLeft, 1, 0.85f);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (11.5f));
    g.drawFittedText (detailLine (*item), {58, h / 2 + 1, w - 170, h / 2 - 6}, juce::Justification::topLeft, 1);

    // The circle lies 4 px inside playSquare: in a 52 px row it spans 10 to 42, the target 6 to
    // 46.
    const juce::Rectangle<float> play ((float) w - 88.0f, (float) (h - 32) / 2.0f, 32.0f, 32.0f);
    g.setColour (p.hair);
    g.drawEllipse (play.reduced (1.0f), 1.0f);
    visual::drawNamedIcon (g, isPlaying && isPlaying (*item) ? "stop" : "play", play, p.ink);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (20.0f));
    g.drawText ("+", juce::Rectangle<int> (w - 46, (h - 32) / 2, 32, 32), juce::Justification::centred);
    g.setColour (p.hair);
    g.drawHorizontalLine (h - 1, 10.0f, (float) w - 10.0f);
}

void LabSourceList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const auto* item = itemAt (row);
    if (item == nullptr)
        return;
    // The squares are measured from the right edge, so this must be the width of the clicked row,
    // which a scroll bar can make narrower than the list.
    const auto w = e.eventComponent != nullptr ? e.eventComponent->getWidth() : getVisibleRowWidth();
    // A copy, since a callback that leads to setItems would destroy the item while it is still in
    // use.
    const auto copy = *item;
    if (addSquare (w).contains (e.x, e.y))
    {
        if (onAdd)
            onAdd (copy);
    }
    else if (playSquare (w).contains (e.x, e.y) && onPlay)
        onPlay (copy);
}

void LabSourceList::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    const auto* item = itemAt (row);
    const auto w = e.eventComponent != nullptr ? e.eventComponent->getWidth() : getVisibleRowWidth();
    // A double-click on + is ignored here because its single clicks have already added the sound.
    if (item != nullptr && !addSquare (w).contains (e.x, e.y) && onAdd)
        onAdd (SourceItem (*item));
}

void LabSourceList::returnKeyPressed (int lastRowSelected)
{
    if (const auto* item = itemAt (lastRowSelected); item != nullptr && onAdd)
        onAdd (SourceItem (*item));
}

juce::var LabSourceList::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Only the first selected row is dragged; an empty var starts no drag.
    if (rows.isEmpty())
        return {};
    const auto* item = itemAt (rows[0]);
    return item != nullptr ? juce::var (dragDescriptionForSource (*item)) : juce::var();
}

juce::String LabSourceList::getTooltipForRow (int)
{
    return "Play to audition, + or Enter to add as a new track at the playhead, or drag onto a track";
}

void LabSourceList::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);
    if (!items.empty())
        return;
    g.setColour (visual::currentPalette().muted);
    g.setFont (visual::uiFont (13.0f));
    g.drawFittedText (emptyText, getLocalBounds().reduced (20), juce::Justification::centred, 3);
}
} // namespace tonekiln::lab
