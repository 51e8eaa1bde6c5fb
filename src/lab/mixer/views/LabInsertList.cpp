/*
 * Draws one channel's insert chain and turns mouse actions into host calls. The rows are copies
 * made by rebuild, and no mouse action changes them directly: bypass, remove and move go to the
 * host, and the list shows the result after the next rebuild. A left press on the label zone
 * decides nothing yet; mouseDrag may turn it into a reordering with a drop gap, and mouseUp then
 * either asks for the move or reports a click. pressedRow, dropIndex and reordering carry that
 * state from the press to the release.
 */
#include "lab/mixer/views/LabInsertList.h"

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/logic/InsertListGeometry.h"
#include "visual/Appearance.h"
#include "visual/FixedColours.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
// coloursOfStyle fills this by position, so the order of the members must match both of its lists.
struct LabInsertList::Colours
{
    juce::Colour fill, hoverFill, outline, number, label, bypassedPower, cross;
};

LabInsertList::LabInsertList (LabMixerHost& mixerHost, bool compactStyle) : host (&mixerHost), compact (compactStyle) {}

LabInsertList::Colours LabInsertList::coloursOfStyle() const
{
    namespace fixed = visual::fixed;
    if (compact)
        return {fixed::inspectorFill(), fixed::inspectorHover(), fixed::inspectorLine(), fixed::inspectorMuted(),
                fixed::inspectorText(), fixed::inspectorDim(),   fixed::inspectorMuted()};
    const auto& p = visual::currentPalette();
    // The page style has the same colour for fill and hover, so there only the cross shows that
    // the mouse is on a row.
    return {p.inset, p.inset, p.panelLine, p.muted, p.ink, p.muted, p.muted};
}

void LabInsertList::rebuild()
{
    // Leaves pressedRow and dropIndex alone, so a rebuild during a press can leave pressedRow past
    // the last row; mouseDrag and mouseUp therefore check it against the size again.
    rows.clear();
    if (const auto* chain = host->project().insertsOf (channelId))
    {
        for (const auto& insert : *chain)
        {
            const auto* spec = findEffectSpec (insert.kind);
            rows.push_back ({insert.instanceId, spec != nullptr ? juce::String (spec->label) : insert.kind, insert.kind,
                             insert.bypass});
        }
    }
    repaint();
}

void LabInsertList::removeRow (int index)
{
    if (index >= 0 && index < (int) rows.size())
        host->removeEffect (rows[(size_t) index].instanceId);
}

int LabInsertList::wantedHeight() const
{
    return juce::roundToInt (insertListHeight ((int) rows.size()));
}

void LabInsertList::paint (juce::Graphics& g)
{
    const auto colours = coloursOfStyle();
    const auto accent = visual::currentPalette().accent;
    const auto w = (float) getWidth();

    if (rows.empty())
    {
        g.setColour (colours.number);
        g.setFont (visual::monoFont (10.0f));
        g.drawText (channelId == masterChannelId ? "NO MASTER EFFECTS YET" : "NO EFFECTS YET",
                    juce::Rectangle<float> (0.0f, 0.0f, w, insertRowHeight), juce::Justification::centred, false);
    }

    const auto hoveredRow = mouse.has_value() ? insertRowAt (mouse->x, mouse->y, w, (int) rows.size()) : -1;
    const juce::PathStrokeType glyphStroke (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto top = insertRowPitch * (float) i;
        const auto hovered = hoveredRow == (int) i;

        g.setColour (hovered ? colours.hoverFill : colours.fill);
        g.fillRoundedRectangle ({0.0f, top, w, insertRowHeight}, 6.0f);
        g.setColour (colours.outline);
        g.drawRoundedRectangle ({0.5f, top + 0.5f, w - 1.0f, insertRowHeight - 1.0f}, 6.0f, 1.0f);

        g.setColour (colours.number);
        g.setFont (visual::monoFont (10.0f));
        // Positions count from 1 and have at least two digits: index 0 shows as "01", index 9 as
        // "10".
        g.drawText (juce::String ((int) i + 1).paddedLeft ('0', 2), juce::Rectangle<float> (6.0f, top, 32.0f, 38.0f),
                    juce::Justification::centredLeft, false);

        g.setColour (colours.label.withMultipliedAlpha (row.bypass ? 0.45f : 1.0f));
        g.setFont (visual::uiFont (12.5f, juce::Font::bold));
        g.drawFittedText (row.label,
                          juce::Rectangle<float> (34.0f, top, std::max (0.0f, w - 96.0f), 38.0f).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.8f);

        const juce::Point<float> power (w - 17.0f, top + 19.5f);
        juce::Path glyph;
        // The angles run clockwise from the top, so starting at 0.7 and stopping 0.7 short of a
        // full turn leaves a gap there for the stem.
        glyph.addCentredArc (power.x, power.y, 5.5f, 5.5f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
        glyph.startNewSubPath (power.x, top + 12.0f);
        glyph.lineTo (power.x, top + 19.0f);
        g.setColour (row.bypass ? colours.bypassedPower : accent);
        g.strokePath (glyph, glyphStroke);

        // hovered must be tested first: it is true only while mouse holds a point, which
        // insertRowZone needs.
        const auto crossHot = hovered && insertRowZone (mouse->x, w) == InsertRowZone::remove;
        g.setColour (crossHot ? accent : colours.cross.withMultipliedAlpha (hovered ? 1.0f : 0.55f));
        g.drawLine (w - 48.5f, top + 14.5f, w - 39.5f, top + 23.5f, 1.5f);
        g.drawLine (w - 39.5f, top + 14.5f, w - 48.5f, top + 23.5f, 1.5f);
    }

    // The bar of the first gap would stand above the list's own top edge; it is drawn at the edge.
    if (dropIndex >= 0)
    {
        g.setColour (accent);
        g.fillRect (juce::Rectangle<float> (0.0f, std::max (0.0f, insertDropBarY (dropIndex)), w, 2.0f));
    }
}

void LabInsertList::mouseMove (const juce::MouseEvent& e)
{
    mouse = e.position;
    repaint();
}

void LabInsertList::mouseExit (const juce::MouseEvent&)
{
    mouse.reset();
    repaint();
}

void LabInsertList::mouseDown (const juce::MouseEvent& e)
{
    const auto w = (float) getWidth();
    const auto row = insertRowAt (e.position.x, e.position.y, w, (int) rows.size());
    pressedRow = row;
    dropIndex = -1;
    reordering = false;
    if (row < 0)
        return;

    const auto& pressed = rows[(size_t) row];
    if (e.mods.isRightButtonDown())
    {
        // Cleared before the host is called, here and in the power and remove zones, so that the
        // release does not also count as a click on the row.
        pressedRow = -1;
        host->showInsertMenu (pressed.instanceId, e.getScreenPosition());
        return;
    }
    switch (insertRowZone (e.position.x, w))
    {
        case InsertRowZone::power:
            pressedRow = -1;
            host->setEffectBypass (pressed.instanceId, !pressed.bypass);
            break;
        case InsertRowZone::remove:
            pressedRow = -1;
            host->removeEffect (pressed.instanceId);
            break;
        case InsertRowZone::label:
            break;
    }
}

void LabInsertList::mouseDrag (const juce::MouseEvent& e)
{
    mouse = e.position;
    // Below 5 px the press still counts as a click, and a list of one row has nothing to reorder.
    // Once set, reordering stays set until the release, so dragging back to the start does not
    // make it a click again.
    if (pressedRow < 0 || pressedRow >= (int) rows.size() || rows.size() < 2 || e.getDistanceFromDragStart() < 5)
        return;
    reordering = true;
    const auto gap = insertDropGap (e.position.y, (int) rows.size());
    if (gap != dropIndex)
    {
        dropIndex = gap;
        repaint();
    }
}

void LabInsertList::mouseUp (const juce::MouseEvent&)
{
    const auto row = pressedRow;
    pressedRow = -1;
    if (row < 0 || row >= (int) rows.size())
        return;

    // The id is copied and the drag state cleared before the host or onRowClicked is called, since
    // either may lead to a rebuild that replaces the rows.
    const auto instanceId = rows[(size_t) row].instanceId;
    const auto dragged = reordering && dropIndex >= 0;
    const auto gap = dropIndex;
    dropIndex = -1;
    reordering = false;
    if (dragged)
    {
        // A gap is not a row index, so insertMoveTarget turns it into the new index. Without a
        // target the insert stays where it is, and the repaint still removes the drop bar.
        if (const auto target = insertMoveTarget (row, gap))
            host->moveEffect (instanceId, *target);
        repaint();
    }
    else if (onRowClicked)
    {
        onRowClicked (instanceId);
    }
}
} // namespace tonekiln::lab
