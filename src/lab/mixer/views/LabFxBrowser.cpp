/*
 * Keeps a filtered list of effect kinds in step with the search text and draws it as rows. A text
 * change runs rebuild, which refills kinds and puts selected back on the first; the arrow keys
 * then move selected and Return picks it, while a click picks the row under the mouse directly.
 * Painting and hit testing both take their rows from rowBounds, so they agree on where a row is.
 * Picking just calls onPick and closing just calls onClose: the browser does not hide itself.
 */
#include "lab/mixer/views/LabFxBrowser.h"

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/logic/EffectBrowserFilter.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/mixer/views/LabEffectGlyph.h"
#include "visual/Appearance.h"
#include "visual/FixedColours.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
LabFxBrowser::LabFxBrowser()
{
    setWantsKeyboardFocus (true);

    search.setComponentID ("search");
    search.setTitle ("Search effects");
    search.setFont (visual::uiFont (14.0f));
    search.setIndents (12, 0);
    search.setJustification (juce::Justification::centredLeft);
    search.setTextToShowWhenEmpty ("Search effects (dynamics, filter, distortion...)", visual::currentPalette().muted);
    search.onTextChange = [this] { rebuild(); };
    search.onReturnKey = [this] { pickSelected(); };
    search.onEscapeKey = [this]
    {
        if (onClose)
            onClose();
    };
    // The search field holds the focus after open, so the browser listens to its keys to get Up
    // and Down before the editor does. The destructor takes the listener off again.
    search.addKeyListener (this);
    addAndMakeVisible (search);

    close.setTooltip ("Close (Esc)");
    close.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (close);
    rebuild();
}

LabFxBrowser::~LabFxBrowser()
{
    search.removeKeyListener (this);
}

int LabFxBrowser::wantedHeight()
{
    // The rows start at 128 px and take 64 px each, an 8 px gap included, and 20 px more follow: 3
    // kinds give 192 + 148 = 340 px.
    return 64 * (int) effectCatalogue().size() + 148;
}

juce::Rectangle<int> LabFxBrowser::boundsIn (juce::Rectangle<int> owner)
{
    const auto w = std::min (owner.getWidth() - 40, 640);
    const auto h = std::min (owner.getHeight() - 24, wantedHeight());
    // An owner narrower than 40 px or lower than 24 px would give a negative size, which is cut to
    // zero.
    return owner.withSizeKeepingCentre (std::max (0, w), std::max (0, h));
}

void LabFxBrowser::open (const juce::String& newHeading)
{
    heading = newHeading;
    search.clear();
    rebuild();
    setVisible (true);
    toFront (true);
    // Comes last: a component can take the keyboard focus only while it is showing, and toFront
    // (true) may have given the focus to the browser itself.
    search.grabKeyboardFocus();
}

void LabFxBrowser::rebuild()
{
    kinds = effectKindsMatching (search.getText());
    selected = kinds.isEmpty() ? -1 : 0;
    repaint();
}

void LabFxBrowser::pickSelected()
{
    // The range check also covers an empty list, where no index is valid: Return then picks
    // nothing.
    if (selected >= 0 && selected < kinds.size() && onPick)
        onPick (kinds[selected]);
}

juce::Rectangle<float> LabFxBrowser::rowBounds (int index) const
{
    return {20.0f, 128.0f + 64.0f * (float) index, (float) getWidth() - 40.0f, 56.0f};
}

// Returning false leaves the other keys to the search field, so typing still works.
bool LabFxBrowser::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode (juce::KeyPress::downKey))
        selected = std::min (selected + 1, kinds.size() - 1);
    else if (key.isKeyCode (juce::KeyPress::upKey))
        selected = std::max (selected - 1, 0);
    else
        return false;
    repaint();
    return true;
}

void LabFxBrowser::mouseDown (const juce::MouseEvent& e)
{
    for (int i = 0; i < kinds.size(); ++i)
    {
        if (rowBounds (i).contains (e.position))
        {
            if (onPick)
                onPick (kinds[i]);
            return;
        }
    }
}

void LabFxBrowser::mouseMove (const juce::MouseEvent& e)
{
    mouse = e.position;
    repaint();
}

void LabFxBrowser::mouseExit (const juce::MouseEvent&)
{
    // Without a mouse position paint highlights the selected row alone.
    mouse.reset();
    repaint();
}

void LabFxBrowser::resized()
{
    const auto w = getWidth();
    close.setBounds (w - 54, 14, 36, 30);
    search.setBounds (20, 54, w - 40, 42);
}

void LabFxBrowser::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();

    juce::DropShadow (visual::fixed::shadow().withAlpha (0.22f), 30, {0, 14})
        .drawForRectangle (g, getLocalBounds().reduced (4));
    const auto panel = bounds.reduced (1.0f);
    g.setColour (p.popup);
    g.fillRoundedRectangle (panel, 14.0f);
    g.setColour (p.panelLine);
    g.drawRoundedRectangle (panel, 14.0f, 1.0f);

    g.setColour (p.ink);
    g.setFont (visual::uiFont (15.0f, juce::Font::bold));
    // The heading ends at w - 62, 8 px short of the close button, which resized puts at w - 54.
    g.drawText (heading, juce::Rectangle<float> (20.0f, 14.0f, w - 82.0f, 30.0f), juce::Justification::centredLeft,
                true);

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.0f));
    g.drawText ("QUENTARA" + dotSeparator() + "NATIVE AUDIO EFFECTS",
                juce::Rectangle<float> (20.0f, 106.0f, w - 42.0f, 16.0f), juce::Justification::centredLeft, false);

    if (kinds.isEmpty())
    {
        g.setFont (visual::uiFont (13.0f));
        g.drawText ("No effect matches.", juce::Rectangle<float> (20.0f, 128.0f, w - 40.0f, 56.0f),
                    juce::Justification::centred, false);
        return;
    }

    for (int i = 0; i < kinds.size(); ++i)
    {
        const auto* spec = findEffectSpec (kinds[i]);
        // A kind without a spec leaves its place blank; the rows after it do not move up, so they
        // stay where mouseDown looks for them.
        if (spec == nullptr)
            continue;
        const auto row = rowBounds (i);
        const auto top = row.getY();
        // Two rows can be highlighted at once, the selected one and the hovered one, because the
        // mouse does not move selected.
        const auto highlighted = i == selected || (mouse.has_value() && row.contains (*mouse));

        g.setColour (p.inset);
        g.fillRoundedRectangle (row, 8.0f);
        g.setColour (highlighted ? p.accent : p.panelLine);
        g.drawRoundedRectangle ({20.5f, top + 0.5f, w - 41.0f, 55.0f}, 8.0f, highlighted ? 1.4f : 1.0f);

        drawEffectGlyph (g, spec->kind, {32.0f, top, 26.0f, 56.0f}, p.accent);

        g.setColour (p.ink);
        g.setFont (visual::uiFont (13.5f, juce::Font::bold));
        g.drawText (spec->label, juce::Rectangle<float> (72.0f, top, std::max (0.0f, w - 92.0f), 30.8f),
                    juce::Justification::bottomLeft, true);

        g.setColour (p.muted);
        g.setFont (visual::uiFont (11.5f));
        g.drawText (juce::String (spec->category) + dotSeparator() + spec->description,
                    juce::Rectangle<float> (72.0f, top + 30.8f, std::max (0.0f, w - 132.0f), 56.0f - 30.8f),
                    juce::Justification::topLeft, true);

        g.setColour (p.accent);
        g.setFont (visual::uiFont (18.0f, juce::Font::bold));
        g.drawText ("+", juce::Rectangle<float> (w - 56.0f, top, 36.0f, 56.0f), juce::Justification::centred, false);
    }
}
} // namespace tonekiln::lab
