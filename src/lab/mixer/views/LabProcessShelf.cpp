/*
 * Shows one track's insert chain as cards and hands what the user does with them to the host.
 * setTrack stores the id and calls resized, which copies the chain's instance ids and the layout's
 * rectangles into the card list. Painting and mouse handling then work from that list, with itemAt
 * deciding what lies under the mouse. The list can lag behind the project until the next rebuild,
 * so paint checks each card against the live chain, and actions name an insert by its instance id.
 */
#include "lab/mixer/views/LabProcessShelf.h"

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/logic/InsertChainRoom.h"
#include "lab/mixer/logic/ProcessShelfLayout.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/mixer/views/LabEffectGlyph.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
// The first focus call keeps the button itself from taking the keyboard; the second stops a click
// from moving focus at all, since it could otherwise go to a parent component.
void prepareButton (P0Button& button, const juce::String& tooltip)
{
    button.setComponentID ("tool");
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}

juce::String labelOf (const EffectInstance& insert)
{
    // A kind that the catalogue does not know is shown by its raw kind string, so its card still
    // has a name.
    const auto* spec = findEffectSpec (insert.kind);
    return spec != nullptr ? juce::String (spec->label) : insert.kind;
}
} // namespace

// The host is kept as a plain pointer and must outlive the shelf. The click handlers read trackId
// when they run, so setTrack need not replace them.
LabProcessShelf::LabProcessShelf (LabMixerHost& mixerHost) : host (&mixerHost)
{
    prepareButton (addEffect, "Add an effect to this track's channel");
    prepareButton (channelSettings, "Open this track's Channel Settings (E)");
    addEffect.onClick = [this]
    {
        if (trackId.isNotEmpty())
            host->openEffectBrowser (trackId);
    };
    channelSettings.onClick = [this]
    {
        if (trackId.isNotEmpty())
            host->openChannelSettings (trackId, {});
    };
    addAndMakeVisible (addEffect);
    addAndMakeVisible (channelSettings);
    // Starts with no track, which disables both buttons until a real one is set.
    setTrack ({});
}

bool LabProcessShelf::trackExists() const
{
    return trackId.isNotEmpty() && host->project().findTrack (trackId) != nullptr;
}

void LabProcessShelf::setTrack (const juce::String& newTrackId)
{
    // Stored first, because trackExists and resized both read it.
    trackId = newTrackId;
    const auto exists = trackExists();
    // Adding also needs room in the chain, so a full chain disables this button while Channel
    // Settings stays available.
    addEffect.setEnabled (exists && chainHasRoom (host->project(), trackId));
    channelSettings.setEnabled (exists);
    // Called directly because a new track or a changed chain does not alter the component's size,
    // so nothing else would rebuild the cards.
    resized();
    repaint();
}

void LabProcessShelf::resized()
{
    const auto exists = trackExists();
    const auto* chain = exists ? host->project().insertsOf (trackId) : nullptr;
    // A missing track or chain counts as no inserts, so the loop below does not touch the null
    // pointer.
    const auto count = chain != nullptr ? (int) chain->size() : 0;
    const auto layout = layoutProcessShelf ((float) getWidth(), (float) getHeight(), exists, count);
    addEffect.setBounds (layout.addEffect.toNearestInt());
    channelSettings.setBounds (layout.channelSettings.toNearestInt());

    // Card i stands for insert i of the chain; paint and openCard rely on this order.
    cards.clear();
    for (int i = 0; i < count; ++i)
        cards.push_back ({(*chain)[(size_t) i].instanceId, layout.cards[(size_t) i]});
    eqCard = layout.eqCard;
}

int LabProcessShelf::itemAt (juce::Point<float> point) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].bounds.contains (point))
            return (int) i;
    return eqCard.contains (point) ? -2 : -1;
}

void LabProcessShelf::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    g.setFont (visual::uiFont (12.5f));
    g.setColour (p.muted);
    if (!trackExists())
    {
        g.drawText ("Select a clip: PROCESS shows its track's effects and channel EQ.",
                    juce::Rectangle<float> (0.0f, 2.0f, (float) getWidth(), 30.0f), juce::Justification::centredLeft,
                    false);
        return;
    }

    // The header text stops 12 pixels before the add button: with the button at x = 300 it gets
    // 288, and on a very narrow shelf it gets 0 rather than a negative width.
    const auto headerWidth = std::max (0.0f, (float) addEffect.getX() - 12.0f);
    g.drawText (processShelfHeader (host->project(), trackId),
                juce::Rectangle<float> (0.0f, 2.0f, headerWidth, (float) addEffect.getHeight()),
                juce::Justification::centredLeft, true);

    const auto* chain = host->project().insertsOf (trackId);
    // A card is drawn only while the insert at its index still has the same id, so a stale card is
    // skipped instead of showing another insert's name or state.
    for (size_t i = 0; i < cards.size(); ++i)
        if (chain != nullptr && i < chain->size() && (*chain)[i].instanceId == cards[i].instanceId)
            paintInsertCard (g, cards[i], (*chain)[i], (int) i + 1, hover == (int) i);
    paintEqCard (g, hover == -2);
}

void LabProcessShelf::paintInsertCard (juce::Graphics& g, const Card& card, const EffectInstance& insert, int number,
                                       bool hovered) const
{
    const auto& p = visual::currentPalette();
    const auto b = card.bounds;
    g.setColour (p.card);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (hovered ? p.accent : p.hair);
    g.drawRoundedRectangle (b.reduced (0.5f), 8.0f, 1.0f);

    drawEffectGlyph (g, insert.kind, {b.getX() + 8.0f, b.getY(), 26.0f, b.getHeight()},
                     insert.bypass ? p.muted : p.accent);

    // The name gets the upper 55 % and the state line the rest, 33 and 27 pixels for a card 60
    // high; bottom and top alignment bring the two lines together at the split.
    const auto split = 0.55f * b.getHeight();
    g.setColour (insert.bypass ? p.muted : p.ink);
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    // The text starts 40 pixels in, past the glyph, and ends 26 before the right edge, which keeps
    // it clear of the cross.
    g.drawFittedText (labelOf (insert),
                      juce::Rectangle<float> (b.getX() + 40.0f, b.getY(), b.getWidth() - 66.0f, split).toNearestInt(),
                      juce::Justification::bottomLeft, 1, 0.8f);

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.0f));
    g.drawText (
        insert.bypass ? juce::String ("BYPASSED") : juce::String (number) + dotSeparator() + "ON",
        juce::Rectangle<float> (b.getX() + 40.0f, b.getY() + split, b.getWidth() - 40.0f, b.getHeight() - split),
        juce::Justification::topLeft, false);

    // The cross is faint on a card at rest, plain on a hovered card and accented only when the
    // mouse is on the cross itself.
    g.setColour (hovered ? (crossHot ? p.accent : p.muted) : p.muted.withMultipliedAlpha (0.5f));
    const juce::Rectangle<float> cross (b.getRight() - 17.5f, b.getY() + 8.5f, 9.0f, 9.0f);
    g.drawLine ({cross.getTopLeft(), cross.getBottomRight()}, 1.5f);
    g.drawLine ({cross.getTopRight(), cross.getBottomLeft()}, 1.5f);
}

void LabProcessShelf::paintEqCard (juce::Graphics& g, bool hovered) const
{
    const auto& p = visual::currentPalette();
    const auto* eq = host->project().channelEqOf (trackId);
    // A track without EQ data is shown the same way as one whose EQ is off.
    const auto on = eq != nullptr && eq->on;
    const auto b = eqCard;
    g.setColour (p.card);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (hovered ? p.accent : p.hair);
    g.drawRoundedRectangle (b.reduced (0.5f), 8.0f, 1.0f);

    const auto split = 0.55f * b.getHeight();
    g.setColour (on ? p.ink : p.muted);
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    g.drawText ("CHANNEL EQ", b.withHeight (split), juce::Justification::centredBottom, false);
    g.setColour (on ? p.accent : p.muted);
    g.setFont (visual::monoFont (10.0f));
    g.drawText (on ? "ON" : "OFF", b.withTrimmedTop (split), juce::Justification::centredTop, false);
}

void LabProcessShelf::mouseMove (const juce::MouseEvent& e)
{
    const auto item = itemAt (e.position);
    // The test for an insert comes first because -1 and -2 are not indexes into the cards; the EQ
    // card has no cross.
    const auto onCross =
        item >= 0 && ProcessShelfLayout::removeHitBox (cards[(size_t) item].bounds).contains (e.position);
    setMouseCursor (item != -1 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    // Moves within the same item and cross state cause no repaint.
    if (item != hover || onCross != crossHot)
    {
        hover = item;
        crossHot = onCross;
        repaint();
    }
}

void LabProcessShelf::mouseExit (const juce::MouseEvent&)
{
    crossHot = false;
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void LabProcessShelf::mouseDown (const juce::MouseEvent& e)
{
    const auto item = itemAt (e.position);
    if (trackId.isEmpty() || item == -1)
        return;
    if (item == -2)
    {
        host->openChannelSettings (trackId, {});
        return;
    }

    const auto& card = cards[(size_t) item];
    // The right button is tested before the cross, so a right press on the cross opens the menu
    // instead of removing the effect.
    if (e.mods.isRightButtonDown())
        host->showInsertMenu (card.instanceId, e.getScreenPosition());
    else if (ProcessShelfLayout::removeHitBox (card.bounds).contains (e.position))
        host->removeEffect (card.instanceId);
    else
        openCard (item);
}

void LabProcessShelf::openCard (int index)
{
    // The index may come from outside the mouse code, so it is checked here and one out of range
    // does nothing.
    if (trackId.isNotEmpty() && index >= 0 && index < (int) cards.size())
        host->openEffect (cards[(size_t) index].instanceId);
}
} // namespace tonekiln::lab
