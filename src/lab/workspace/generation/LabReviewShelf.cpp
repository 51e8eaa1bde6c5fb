/*
 * Draws generated sounds as a row of cards and turns presses, keys and drags on them into
 * callbacks or a drag of the source. Painting and hit testing both build a Geometry from the
 * current size, so the cards, text buttons and header controls react exactly where they are drawn.
 * setCandidates brings in the prompt, status and list; the status then decides the header text,
 * the CANCEL area and the pending cards. The selection joins the input paths: a press sets it, the
 * arrow keys move it, and Return and a drag act on it.
 */
#include "lab/workspace/generation/LabReviewShelf.h"

#include "engine/WavPeaks.h"
#include "lab/workspace/sources/SourceDragDescription.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/LabScreenColours.h"
#include "visual/NamedIcons.h"

namespace tonekiln::lab
{
// The 42 is the three 14 px gaps between four cards: a width of 1042 gives cards of 250 at x 0,
// 264, 528 and 792. The height leaves 30 for the header and 2 below, but is held at 56 or more, so
// on a very low shelf the cards run past the bottom edge.
LabReviewShelf::Geometry::Geometry (float width, float height)
    : w (width), h (height), cardWidth ((width - 42.0f) / 4.0f), cardHeight (std::max (height - 32.0f, 56.0f))
{
}

float LabReviewShelf::Geometry::right (int slot) const
{
    return (float) slot * (cardWidth + 14.0f) + cardWidth;
}

juce::Rectangle<float> LabReviewShelf::Geometry::card (int slot) const
{
    return {(float) slot * (cardWidth + 14.0f), 30.0f, cardWidth, cardHeight};
}

// Ends 5 px left of the button row and leaves a 4 px margin round the 32 px circle that paint
// draws.
juce::Rectangle<float> LabReviewShelf::Geometry::playSquare (int slot) const
{
    return {right (slot) - 189.0f, middle() - 20.0f, 40.0f, 40.0f};
}

juce::Rectangle<float> LabReviewShelf::Geometry::wideButton (int slot) const
{
    return {right (slot) - 144.0f, middle() - 18.0f, 132.0f, 36.0f};
}

// With the track button this splits the wide button's 132 px into 64, a gap of 4 and 64. The wide
// area therefore covers both, which mouseDrag relies on in replace mode.
juce::Rectangle<float> LabReviewShelf::Geometry::replaceButton (int slot) const
{
    return {right (slot) - 144.0f, middle() - 18.0f, 64.0f, 36.0f};
}

juce::Rectangle<float> LabReviewShelf::Geometry::trackButton (int slot) const
{
    return {right (slot) - 76.0f, middle() - 18.0f, 64.0f, 36.0f};
}

//==============================================================================
LabReviewShelf::LabReviewShelf()
{
    setTitle ("Generated candidates");
    setTooltip ("Click to select, drag onto a track, or ADD AS TRACK");
    // Lets a click give the shelf the keyboard, which keyPressed and the focus outline in paint
    // depend on.
    setWantsKeyboardFocus (true);
}

void LabReviewShelf::setCandidates (const juce::String& prompt, const LabEngineStatus& newStatus,
                                    std::vector<SourceItem> items)
{
    promptText = prompt;
    status = newStatus;
    // Ids and files are compared in order. A status update with the same sounds keeps the stored
    // items and peaks and so avoids reading the WAVs again; a new file under an old id counts as a
    // change.
    const auto same = items.size() == candidates.size() &&
                      std::equal (items.begin(), items.end(), candidates.begin(),
                                  [] (const auto& a, const auto& b) { return a.id == b.id && a.file == b.file; });
    if (!same)
    {
        candidates = std::move (items);
        candidatePeaks.clear();
        // A missing file still gets an entry, an empty one, because paint looks up peaks by the
        // candidate's index.
        for (const auto& item : candidates)
            candidatePeaks.push_back (item.file.existsAsFile() ? wavPeaks (item.file, 32) : std::vector<float>());
    }
    // The selection is -1 only while the list is empty. The first list moves it from -1 to 0, and
    // shrinking from four candidates to two moves 3 to 1.
    if (candidates.empty())
        selected = -1;
    else
        selected = juce::jlimit (0, (int) candidates.size() - 1, selected);
    repaint();
}

juce::String LabReviewShelf::headerText() const
{
    // The first match wins, so a running job hides a refusal text that is still set. One candidate
    // left by a lost job reads "INTERRUPTED: 1 CANDIDATE".
    if (labJobBusy())
        return "GENERATING  " + status.busyJobLabel;
    if (notStartedText.isNotEmpty())
        return "NOT STARTED: " + notStartedText;
    if (labJobFailed())
        return "FAILED: " + status.jobMessage;
    const auto count = (int) candidates.size();
    const auto counted = juce::String (count) + (count == 1 ? " CANDIDATE" : " CANDIDATES");
    return labJobInterrupted() ? "INTERRUPTED: " + counted : counted;
}

bool LabReviewShelf::keyPressed (const juce::KeyPress& key)
{
    if (candidates.empty())
        return false;
    if (key == juce::KeyPress::returnKey)
    {
        // The callback gets a copy, so its argument stays valid even if the call leads to
        // setCandidates replacing the list.
        if (selected >= 0 && onAdd)
            onAdd (SourceItem (candidates[(size_t) selected]));
        return true;
    }
    if (key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey)
    {
        selected = juce::jlimit (0, (int) candidates.size() - 1, selected + (key == juce::KeyPress::leftKey ? -1 : 1));
        repaint();
        return true;
    }
    return false;
}

void LabReviewShelf::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    const Geometry geometry ((float) getWidth(), (float) getHeight());
    const auto at = e.position;
    // The header controls are tested first and end the press, so they leave the selection alone.
    // CANCEL reacts only while a job runs, which is also when it is painted.
    if (geometry.dismissSquare().contains (at))
    {
        if (onDismiss)
            onDismiss();
        return;
    }
    if (labJobBusy() && geometry.cancelArea().contains (at))
    {
        if (onCancel)
            onCancel();
        return;
    }
    for (int i = 0; i < (int) candidates.size(); ++i)
    {
        if (!geometry.card (i).contains (at))
            continue;
        // A press on a card's buttons selects the card too, so mouseDrag can take the selection as
        // the card that was pressed.
        selected = i;
        repaint();
        const auto item = candidates[(size_t) i];
        if (geometry.playSquare (i).contains (at))
        {
            if (onPlay)
                onPlay (item);
        }
        else if (replaceMode && geometry.replaceButton (i).contains (at))
        {
            if (onReplace)
                onReplace (item);
        }
        else if (replaceMode && geometry.trackButton (i).contains (at))
        {
            if (onAdd)
                onAdd (item);
        }
        else if (!replaceMode && geometry.wideButton (i).contains (at) && onAdd)
            onAdd (item);
        return;
    }
}

void LabReviewShelf::mouseDrag (const juce::MouseEvent& e)
{
    // One press starts at most one drag, and the movement must round to 6 px or more, so a
    // slightly shaky click stays a click.
    if (dragStarted || juce::roundToInt (e.getDistanceFromDragStart()) <= 5)
        return;
    if (selected < 0 || selected >= (int) candidates.size())
        return;
    const Geometry geometry ((float) getWidth(), (float) getHeight());
    // The place of the press decides, not where the pointer is now. A press in a gap or the header
    // leaves an earlier selection standing, hence the card test.
    const auto press = e.mouseDownPosition;
    if (!geometry.card (selected).contains (press) || geometry.wideButton (selected).contains (press))
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr || container->isDragAndDropActive())
        return;
    dragStarted = true;
    // Card edges are often fractional; rounding outwards keeps the whole card in the drag picture.
    const auto area = geometry.card (selected).getSmallestIntegerContainer();
    container->startDragging (dragDescriptionForSource (candidates[(size_t) selected]), this,
                              juce::ScaledImage (createComponentSnapshot (area, true, 1.0f)), true);
}

void LabReviewShelf::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const Geometry geometry ((float) getWidth(), (float) getHeight());
    const auto w = (float) getWidth();
    const auto v = geometry.cardHeight, m = v / 2.0f + 30.0f;

    g.setColour (p.ink);
    g.setFont (visual::uiFont (14.0f, juce::Font::bold));
    g.drawText ("NEW SOUNDS", juce::Rectangle<float> (0.0f, 0.0f, 140.0f, 26.0f), juce::Justification::centredLeft);
    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.5f));
    // The prompt ends at w - 560. The status text starts at w - 532 while busy and at w - 460
    // otherwise, so the two stay apart until the prompt's 40 px minimum applies, below a width of
    // 750.
    g.drawFittedText (promptText,
                      juce::Rectangle<float> (150.0f, 0.0f, std::max (w - 710.0f, 40.0f), 26.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1);

    const auto busy = labJobBusy();
    const auto e = busy ? w - 100.0f : w - 28.0f;
    g.setColour (notStartedText.isNotEmpty() || labJobFailed() || labJobInterrupted()
                     ? visual::labscreen::statusWarning()
                     : p.muted);
    g.drawFittedText (headerText(), juce::Rectangle<float> (e - 432.0f, 0.0f, 420.0f, 26.0f).toNearestInt(),
                      juce::Justification::centredRight, 1, 0.8f);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (16.0f));
    g.drawText (juce::String::fromUTF8 ("\xc3\x97"), geometry.dismissSquare(), juce::Justification::centred);
    if (busy)
    {
        g.setColour (p.accent);
        g.setFont (visual::uiFont (11.5f, juce::Font::bold));
        g.drawText ("CANCEL", geometry.cancelArea(), juce::Justification::centred);
    }

    const juce::Colour swatches[] = {p.accent, p.stone, p.yellow, p.cyan};
    for (int i = 0; i < 4; ++i)
    {
        // While a job runs, slots without a candidate are drawn as pending: two candidates fill A
        // and B, and C and D wait. Otherwise such slots stay blank.
        const auto isCandidate = i < (int) candidates.size();
        if (!isCandidate && !busy)
            continue;
        const auto cardArea = geometry.card (i);
        const auto x = cardArea.getX(), r = cardArea.getRight();
        if (isCandidate && i == selected)
        {
            g.setColour (p.accent.withAlpha (0.07f));
            g.fillRoundedRectangle (cardArea, 12.0f);
        }
        // The divider stands in the middle of the 14 px gap, 8 px short of the card at both ends.
        if (i > 0)
        {
            g.setColour (p.hair);
            g.drawVerticalLine (juce::roundToInt (x - 7.0f), 38.0f, v + 22.0f);
        }
        // A card height of 56 gives a swatch of 42; from 70 upwards it stays at 56.
        const auto d = std::min (v - 14.0f, 56.0f);
        const juce::Rectangle<float> swatch (x + 10.0f, m - d / 2.0f, d, d);
        if (isCandidate)
            g.setColour (swatches[i]);
        else
            g.setColour (visual::isDarkAppearance() ? juce::Colour (0xFF25292B) : p.stone.withAlpha (0.5f));
        g.fillEllipse (swatch);
        if (isCandidate && i == selected)
        {
            g.setColour (p.accent);
            g.drawEllipse (swatch.expanded (3.0f), 2.0f);
        }
        if (isCandidate && !candidatePeaks[(size_t) i].empty())
            visual::drawPeakBars (g, &candidatePeaks[(size_t) i], swatch.reduced (0.2f * d, 0.28f * d),
                                  i == 0 ? juce::Colour (0xFFFFFBF2) : p.accentInk, 11);

        // The text starts 10 px after the swatch and ends 4 px before t. On a candidate card 400
        // wide with a 56 px swatch, t is x + 214, so the text runs from x + 76 to x + 210.
        const auto t = isCandidate ? r - 186.0f : r;
        const auto n = x + d + 20.0f;
        const auto q = std::max (t - (x + 10.0f + d) - 14.0f, 40.0f);
        g.setColour (p.ink);
        g.setFont (visual::monoFont (15.0f, juce::Font::bold));
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + i)),
                    juce::Rectangle<float> (n, 30.0f, q, v / 2.0f), juce::Justification::bottomLeft);
        g.setColour (p.muted);
        g.setFont (visual::uiFont (11.5f));
        g.drawText (
            isCandidate ? juce::String (candidates[(size_t) i].durationSec, 2) + " s" : juce::String ("PENDING"),
            juce::Rectangle<float> (n, 30.0f + v / 2.0f + 2.0f, q, v / 2.0f - 2.0f), juce::Justification::topLeft);
        if (!isCandidate)
            continue;

        const juce::Rectangle<float> circle (r - 185.0f, m - 16.0f, 32.0f, 32.0f);
        g.setColour (p.hair);
        g.drawEllipse (circle, 1.0f);
        // The playing state is asked for on each paint, so the icon changes only with a repaint;
        // without the callback it stays "play".
        visual::drawNamedIcon (g, isPlaying && isPlaying (candidates[(size_t) i]) ? "stop" : "play",
                               {r - 179.0f, m - 10.0f, 20.0f, 20.0f}, p.ink);
        const auto drawButton =
            [&g, &p] (juce::Rectangle<float> area, const juce::String& text, bool primary, float fontHeight)
        {
            g.setColour (primary ? p.accent : p.button);
            g.fillRoundedRectangle (area, 8.0f);
            if (!primary)
            {
                g.setColour (p.hair);
                g.drawRoundedRectangle (area, 8.0f, 1.0f);
            }
            g.setColour (primary ? juce::Colour (0xFFFFFFFF) : p.ink);
            g.setFont (visual::uiFont (fontHeight, juce::Font::bold));
            g.drawText (text, area, juce::Justification::centred);
        };
        if (replaceMode)
        {
            drawButton (geometry.replaceButton (i), "REPLACE", true, 11.0f);
            drawButton (geometry.trackButton (i), "+ TRACK", false, 11.0f);
        }
        else
            drawButton (geometry.wideButton (i), "+ ADD AS TRACK", false, 11.5f);
    }

    if (hasKeyboardFocus (false) && selected >= 0)
    {
        g.setColour (p.accent.withAlpha (0.6f));
        g.drawRoundedRectangle (geometry.card (selected).reduced (1.0f), 12.0f, 1.0f);
    }
}
} // namespace tonekiln::lab
