/*
 * Draws the program's buttons, switches, menus, alerts, combo boxes, sliders and text editors in
 * the colours of the current palette. Component IDs choose the variant: drawButtonBackground
 * paints a button's face and focus ring, and drawButtonText then reads the same ID to put text or
 * an icon on it, so a new ID has to be considered in both. The drawing methods ask for the palette
 * on each call, while widgets that look colours up by ID depend on the copies stored by
 * applyPalette. The constructor stores them once; after a change of palette applyPalette has to
 * run again.
 */
#include "visual/Style.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"

namespace tonekiln::visual
{
namespace
{
/** The button's bounds moved in by half a pixel, so one-pixel outlines fall on whole pixels. */
juce::Rectangle<float> halfPixelInset (const juce::Component& c)
{
    // A 100 by 30 component gives 0.5, 0.5, 99, 29, so a one-pixel stroke centred on the edge
    // covers exactly the outer pixels. The clamps keep an empty component from producing a
    // negative size.
    return {0.5f, 0.5f, juce::jmax (0.0f, (float) c.getWidth() - 1.0f),
            juce::jmax (0.0f, (float) c.getHeight() - 1.0f)};
}

/** The north-east arrow, which the program's fonts do not have (the framework falls back to no other font). */
const juce::juce_wchar northEastArrow = 0x2197;

/** A button text that ends in the north-east arrow: the text, then the "arrow" icon a font height high,
    centred together in the area; the text alone is squeezed down to the minimum scale when short of room. */
void drawTextWithTrailingArrow (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                juce::Colour colour, float minimumScale)
{
    // Removes the arrow character and the space before it. The caller must have set the font
    // already, since both measuring and drawing use the one current in g.
    const auto label = text.dropLastCharacters (1).trimEnd();
    const auto iconSize = std::round (g.getCurrentFont().getHeight());
    const auto gap = label.isEmpty() ? 0.0f : 5.0f;
    // The icon and gap are reserved first, and the text gets what is left. In an area 100 wide
    // with a 12-pixel icon, room is 83; a label 60 wide makes a group of 77, which starts 38.5
    // left of the centre.
    const auto room = juce::jmax (0.0f, area.getWidth() - iconSize - gap);
    const auto textWidth = juce::jmin (room, std::ceil (g.getCurrentFont().getStringWidthFloat (label)));
    const auto left = area.getCentreX() - (textWidth + gap + iconSize) / 2.0f;
    g.drawFittedText (label, juce::Rectangle<float> (left, area.getY(), textWidth, area.getHeight()).toNearestInt(),
                      juce::Justification::centred, 1, minimumScale);
    drawNamedIcon (g, "arrow", {left + textWidth + gap, area.getCentreY() - iconSize / 2.0f, iconSize, iconSize},
                   colour);
}

// The comparison is exact and case-sensitive; a text that matches none of the three gets the
// library icon.
juce::String navIconFor (const juce::String& text)
{
    if (text == "PLAY")
        return "play";
    if (text == "KILN")
        return "kiln";
    if (text == "LAB")
        return "lab";
    return "library";
}

juce::Colour buttonFill (const juce::String& id, bool on, bool enabled, bool hover, bool down)
{
    const auto& p = currentPalette();
    juce::Colour fill;
    // The order of these tests decides. Primary and transport buttons have the accent face whether
    // on or off. A facet that is on skips the accent and ends at p.button, and a "dark:" button
    // keeps its dark face because drawButtonText shows its state in the icon colour. A facet that
    // is off gets a fully transparent face.
    if (id == "primary" || id.startsWith ("transport"))
        fill = p.accent;
    else if (on && id != "facet" && !id.startsWith ("dark:"))
        fill = p.accent;
    else if (id.startsWith ("dark"))
        fill = juce::Colour (0xFF17191A);
    else if (id != "facet" || on)
        fill = p.button;
    else
        fill = p.paper.withAlpha (0.0f);

    // At most half opaque: a transparent face stays transparent when disabled.
    if (!enabled)
        fill = fill.withAlpha (juce::jmin (fill.getFloatAlpha(), 0.5f));

    // Runs after the fade for disabled buttons; brighter and darker keep the alpha, so a
    // transparent facet stays invisible under the pointer.
    if (hover || down)
    {
        // On the dark appearance an accent face reacts by getting lighter, every other face by
        // getting darker. Pressing gives the stronger step in both cases. An opaque accent faded
        // for a disabled button no longer equals p.accent and takes the darker branch.
        if (isDarkAppearance() && fill == p.accent)
            fill = fill.brighter (down ? 0.2f : 0.1f);
        else
            fill = fill.darker (down ? 0.08f : 0.025f);
    }
    return fill;
}

juce::Colour buttonOutline (const juce::String& id, bool on)
{
    if (id.startsWith ("dark"))
        return on ? currentPalette().accent : juce::Colour (0xFF656969);
    // A transparent colour lets drawButtonBackground stroke the outline for every filled button
    // without a special case for those that should show none.
    if (id == "nav" || id.startsWith ("transport") || (id == "facet" && !on))
        return currentPalette().hair.withAlpha (0.0f);
    return currentPalette().hair.withAlpha (0.8f);
}
} // namespace

Style::Style()
{
    applyPalette();
}

// setColour stores values, not references to the palette, which is why this has to be repeated
// after each palette change. Colours that a widget set on itself take precedence over these;
// recolourTree deals with those.
void Style::applyPalette()
{
    const auto& p = currentPalette();
    setColour (juce::PopupMenu::backgroundColourId, p.popup);
    setColour (juce::PopupMenu::textColourId, p.ink);
    setColour (juce::PopupMenu::highlightedTextColourId, p.ink);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.accent.withAlpha (0.14f));
    setColour (juce::ComboBox::textColourId, p.ink);
    setColour (juce::ComboBox::backgroundColourId, p.surface);
    setColour (juce::Label::textColourId, p.ink);
    setColour (juce::TextEditor::textColourId, p.ink);
    setColour (juce::TextEditor::highlightedTextColourId, p.ink);
    setColour (juce::CaretComponent::caretColourId, p.ink);
    setColour (juce::TextEditor::highlightColourId, p.accent.withAlpha (0.22f));
    setColour (juce::TextEditor::backgroundColourId, p.surface);
    setColour (juce::ListBox::textColourId, p.ink);
    setColour (juce::TooltipWindow::backgroundColourId, p.popup);
    setColour (juce::TooltipWindow::textColourId, p.ink);
    setColour (juce::TooltipWindow::outlineColourId, p.hair);
    setColour (juce::ScrollBar::thumbColourId, p.muted.withAlpha (0.6f));
    setColour (juce::AlertWindow::backgroundColourId, p.popup);
    setColour (juce::AlertWindow::textColourId, p.ink);
    setColour (juce::AlertWindow::outlineColourId, p.hair);

    // The framework's file dialog (where the desktop offers none): its lists, path and name boxes.
    setColour (juce::ListBox::backgroundColourId, p.surface);
    setColour (juce::ListBox::outlineColourId, p.hair);
    setColour (juce::FileChooserDialogBox::titleTextColourId, p.ink);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, p.ink);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, p.ink);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, p.accent.withAlpha (0.14f));
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, p.surface);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, p.ink);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, p.muted);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, p.surface);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, p.ink);
}

// The ID picks one of three families. "round:" buttons draw a circle with its own focus ring and
// return. Icon, engine, text and tool buttons stay bare unless hovered or, for two icons, switched
// on. The others take their face from buttonFill and their edge from buttonOutline. The focus ring
// of the last two families is drawn at the end so that the face does not cover it.
void Style::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool hover, bool down)
{
    const auto& p = currentPalette();
    const auto id = button.getComponentID();
    const auto b = halfPixelInset (button);
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();
    const auto focused = button.hasKeyboardFocus (true);

    if (id.startsWith ("round:"))
    {
        // The largest circle that fits: a 40 by 24 button has inset bounds of 39 by 23, so the
        // diameter is 23, centred.
        const auto d = juce::jmin (b.getWidth(), b.getHeight());
        const auto circle = juce::Rectangle<float> (d, d).withCentre (b.getCentre());
        // Hovering changes the face only while the button is off.
        if (!on)
            g.setColour (juce::Colour (hover ? 0xFF484C4D : 0xFF3A3D3E));
        else
            g.setColour (id == "round:solo" ? p.yellow : juce::Colour (0xFFE9E7E2));
        g.fillEllipse (circle);
        if (focused)
        {
            g.setColour (p.accent);
            g.drawEllipse (circle.reduced (1.0f), 1.2f);
        }
        return;
    }

    if (id.startsWith ("icon:") || id == "engine" || id == "text" || id == "tool")
    {
        // Of these buttons, the grid and list icons alone show their on state as a filled face,
        // and that face takes precedence over the hover tint. An on "tool" button is marked by its
        // text colour in drawButtonText.
        if ((id == "icon:grid" || id == "icon:list") && on)
        {
            g.setColour (p.accent);
            g.fillRoundedRectangle (b, 6.0f);
        }
        else if (hover && enabled)
        {
            g.setColour (p.ink.withAlpha (0.04f));
            g.fillRoundedRectangle (b, 7.0f);
        }
    }
    else
    {
        g.setColour (buttonFill (id, on, enabled, hover, down));
        if (id == "transport-circle")
            g.fillEllipse (b);
        else
            g.fillRoundedRectangle (b, id == "primary" ? 12.0f : 8.0f);

        // For "transport-circle" this colour is fully transparent, so the rounded rectangle below
        // leaves no mark around the ellipse.
        g.setColour (buttonOutline (id, on));
        g.drawRoundedRectangle (b, 8.0f, 0.8f);
    }

    if (focused)
    {
        const auto ring = b.reduced (2.0f);
        g.setColour (p.accent);
        if (id == "transport-circle")
            g.drawEllipse (ring, 1.5f);
        else
            g.drawRoundedRectangle (ring, 7.0f, 1.5f);
    }
}

// IDs with a fixed look are handled first and return early. What remains shares one font and
// colour setup, then splits by layout: navigation, tool menus, the primary button and plain text.
void Style::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& p = currentPalette();
    const auto id = button.getComponentID();
    const auto r = button.getLocalBounds().toFloat();
    const auto t = button.getButtonText();
    const auto cy = r.getCentreY();
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();

    if (id.startsWith ("round:"))
    {
        g.setColour (on ? p.accentInk : juce::Colour (0xFFC9CBCA));
        g.setFont (uiFont (11.0f, juce::Font::bold));
        g.drawText (t, r, juce::Justification::centred, false);
        return;
    }

    // The prefix matches both "dark" and "dark:..." IDs, whose faces are dark in either
    // appearance, so their text cannot use the palette's ink.
    const auto base = (id.startsWith ("dark") ? juce::Colour (0xFFDDDDDA) : p.ink).withAlpha (enabled ? 1.0f : 0.35f);

    if (id.startsWith ("icon:"))
    {
        // The icon name is whatever follows the first colon: "icon:grid" draws "grid".
        // makeIconButton builds IDs of this form.
        drawNamedIcon (g, id.fromFirstOccurrenceOf (":", false, false), r, base);
        return;
    }
    if (id.startsWith ("dark:"))
    {
        // The icon colour carries the on state here, because buttonFill gives these buttons the
        // same face on or off.
        drawNamedIcon (g, id.fromFirstOccurrenceOf (":", false, false), r, on ? p.accent : base);
        return;
    }
    if (id.startsWith ("transport"))
    {
        // The button's text is not drawn but selects the icon: exactly "Pause" shows pause, any
        // other text shows play. Whoever changes the playback state has to change the text too.
        drawNamedIcon (g, t == "Pause" ? "pause" : "play", r, p.ink);
        return;
    }
    if (id == "engine")
    {
        g.setColour (p.muted);
        g.setFont (monoFont (10.0f));
        g.drawText (t, r, juce::Justification::centredRight, false);
        return;
    }

    // A disabled tool button that is on keeps the faded base colour, so it does not look usable.
    const auto colour = (id == "tool" && on && enabled) ? p.accent : base;
    const auto size = (id == "nav" || id == "mode") ? 13.0f : id == "tool" ? 12.0f : 11.5f;
    const auto bold = id == "nav" || id == "primary" || id == "mode" || id == "tool";
    const auto font = uiFont (size, bold ? juce::Font::bold : juce::Font::plain);
    g.setFont (font);
    g.setColour (colour);

    if (id == "nav")
    {
        // The icon spans 47 to 27 pixels left of the centre, and the text is centred 12 pixels
        // right of it. In a button 120 wide the icon covers 13 to 33 and the text centres on 72.
        // The offsets are fixed, so a longer text would run into the icon.
        drawNamedIcon (g, navIconFor (t), {r.getCentreX() - 47.0f, cy - 10.0f, 20.0f, 20.0f}, base);
        g.setColour (colour);
        g.drawText (t, r.translated (12.0f, 0.0f), juce::Justification::centred, false);
    }
    else if (id == "tool" && t.endsWith (" v"))
    {
        // The trailing " v" is a marker for a menu button: it is cut off and a drawn chevron takes
        // its place.
        const auto label = t.dropLastCharacters (2);
        const auto textWidth = font.getStringWidthFloat (label);
        // Text and chevron are centred as one group, with 14 pixels kept for the chevron. A label
        // 40 wide makes 54, so it starts 27 left of the centre and the chevron is placed 49 from
        // that start. The text box is 2 pixels wider than measured, as slack against cutting off
        // the last letter.
        const auto left = r.getCentreX() - (textWidth + 14.0f) / 2.0f;
        g.drawText (label, juce::Rectangle<float> (left, r.getY(), textWidth + 2.0f, r.getHeight()),
                    juce::Justification::centredLeft, false);
        drawChevronDown (g, {left + textWidth + 9.0f, cy}, colour, 3.5f);
    }
    else if (id == "primary")
    {
        // Trimming 20 pixels on the right moves the text's centre 10 to the left, making way for
        // the arrow, which occupies the span from 30 to 14 pixels before the right edge.
        g.drawText (t, r.withTrimmedRight (20.0f), juce::Justification::centred, false);
        drawNamedIcon (g, "arrow", {r.getRight() - 30.0f, cy - 8.0f, 16.0f, 16.0f}, base);
    }
    else
    {
        const auto tool = id == "tool";
        const auto area = r.reduced (tool ? 1.0f : 7.0f, 0.0f);
        // An empty text has a last character of zero, so it falls through to the plain branch.
        // Tool buttons have the smaller side margin and may be squeezed less, to 0.8 instead of
        // 0.7.
        if (t.getLastCharacter() == northEastArrow)
            drawTextWithTrailingArrow (g, t, area, colour, tool ? 0.8f : 0.7f);
        else
            g.drawFittedText (t, area.toNearestInt(), juce::Justification::centred, 1, tool ? 0.8f : 0.7f);
    }
}

void Style::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool hover, bool)
{
    const auto& p = currentPalette();
    const auto on = button.getToggleState();
    const auto enabled = button.isEnabled();
    const auto cy = (float) button.getHeight() / 2.0f;

    g.setColour ((on ? p.accent : p.switchTrack).withAlpha (enabled ? 1.0f : 0.45f));
    g.fillRoundedRectangle (1.0f, cy - 10.0f, 35.0f, 20.0f, 10.0f);

    g.setColour (p.switchKnob);
    // The track spans x 1 to 36. The 14-pixel knob covers 4 to 18 when off and 19 to 33 when on,
    // leaving 3 pixels at the near end in both states.
    g.fillEllipse (on ? 19.0f : 4.0f, cy - 7.0f, 14.0f, 14.0f);

    g.setColour (p.ink.withAlpha (enabled ? 1.0f : 0.4f));
    g.setFont (uiFont (13.0f, juce::Font::bold));
    // The text starts 10 pixels after the track ends; the clamp keeps the width at zero when the
    // button is narrower than 46.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (46, 0, juce::jmax (0, button.getWidth() - 46), button.getHeight()),
                juce::Justification::centredLeft, false);

    // Focus and hover share this outline, but a disabled button does not react to hovering.
    if (button.hasKeyboardFocus (true) || (hover && enabled))
    {
        g.setColour (p.accent);
        g.drawRoundedRectangle (halfPixelInset (button), 5.0f, 1.0f);
    }
}

juce::Font Style::getAlertWindowTitleFont()
{
    return uiFont (17.0f, juce::Font::bold);
}

juce::Font Style::getAlertWindowMessageFont()
{
    return uiFont (13.0f);
}

juce::Font Style::getAlertWindowFont()
{
    return uiFont (13.0f);
}

void Style::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                          juce::TextLayout& textLayout)
{
    const auto& p = currentPalette();
    const auto bounds = alert.getLocalBounds().toFloat();
    // Face and outline are looked up through the alert, so a colour set on one particular window
    // is honoured; the icon takes its colours straight from the palette.
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // The icon sits whole in the 80 pixels the window leaves beside its text.
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // It ends at x = 58, leaving 22 pixels on either side within those 80.
        const juce::Rectangle<float> icon (22.0f, 26.0f, 36.0f, 36.0f);
        const auto warning = type == juce::MessageBoxIconType::WarningIcon;
        const auto colour = warning ? p.error : p.accent;
        juce::Path shape;
        if (warning)
            shape.addTriangle (icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                               icon.getBottom());
        else
            shape.addEllipse (icon);
        g.setColour (colour.withAlpha (0.14f));
        g.fillPath (shape);
        g.setColour (colour);
        g.strokePath (shape, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved));
        g.setFont (uiFont (20.0f, juce::Font::bold));
        // The exclamation mark is moved down 3 pixels, to where the triangle is wider. Any type
        // other than warning or info gets the question mark.
        g.drawText (warning                                      ? "!"
                    : type == juce::MessageBoxIconType::InfoIcon ? "i"
                                                                 : "?",
                    icon.translated (0.0f, warning ? 3.0f : 0.0f), juce::Justification::centred, false);
    }

    // Has to agree with the space the framework assumed when it laid the text out. An alert 400
    // wide with an icon draws its text from x = 80 in a width of 320.
    const auto iconSpace = type != juce::MessageBoxIconType::NoIcon ? 80.0f : 0.0f;
    textLayout.draw (g, {iconSpace, 30.0f, bounds.getWidth() - iconSpace,
                         bounds.getHeight() - (float) getAlertWindowButtonHeight() - 20.0f});
}

void Style::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (currentPalette().popup);
    g.setColour (currentPalette().hair);
    g.drawRect (0, 0, width, height, 1);
}

void Style::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                               bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                               const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour*)
{
    const auto& p = currentPalette();
    const auto a = area.toFloat();

    if (isSeparator)
    {
        g.setColour (p.hair);
        g.drawLine (a.getX() + 12.0f, a.getCentreY(), a.getRight() - 12.0f, a.getCentreY(), 1.0f);
        return;
    }

    // An inactive item is faded, and the test below also denies it the highlight, so it does not
    // look as if it could be chosen.
    const auto textColour = isActive ? p.ink : p.muted.withAlpha (0.55f);
    if (isHighlighted && isActive)
    {
        g.setColour (p.accent.withAlpha (0.13f));
        g.fillRoundedRectangle (a.reduced (5.0f, 2.0f), 5.0f);
    }

    g.setColour (textColour);
    g.setFont (uiFont (13.0f, isTicked ? juce::Font::bold : juce::Font::plain));
    // Thirty pixels stay free on both sides: the tick dot lies at 13 to 19 on the left, while the
    // submenu mark and shortcut use the right. An item 200 wide has its text between 30 and 170,
    // shortened with an ellipsis if too long.
    g.drawText (text, area.withTrimmedLeft (30).withWidth (juce::jmax (0, area.getWidth() - 60)),
                juce::Justification::centredLeft, true);

    if (isTicked)
    {
        g.setColour (p.accent);
        g.fillEllipse (a.getX() + 13.0f, a.getCentreY() - 3.0f, 6.0f, 6.0f);
    }

    if (hasSubMenu)
    {
        g.setColour (textColour);
        g.drawText (">", area.withTrimmedLeft (juce::jmax (0, area.getWidth() - 23)), juce::Justification::centred,
                    false);
    }

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (monoFont (10.0f));
        g.drawText (shortcutKeyText, area.reduced (12, 0), juce::Justification::centredRight, false);
    }
}

void Style::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                        const juce::String& sectionName)
{
    g.setColour (currentPalette().muted);
    g.setFont (monoFont (10.0f, juce::Font::bold));
    g.drawText (sectionName, area.withTrimmedLeft (14).withWidth (juce::jmax (0, area.getWidth() - 28)),
                juce::Justification::centredLeft, true);
}

juce::Font Style::getPopupMenuFont()
{
    return uiFont (13.0f);
}

void Style::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                       int& idealHeight)
{
    idealHeight = isSeparator ? 12 : 34;
    // The 70 covers the 60 pixels of margin that drawPopupMenuItem leaves around the text, plus 10
    // to spare. Text 150 wide asks for 220; text 100 wide would need 170 and gets the minimum of
    // 180.
    idealWidth = juce::jmax (180, juce::roundToInt (std::ceil (uiFont (13.0f).getStringWidthFloat (text) + 70.0f)));
}

// A combo box without the "boxed" ID has no face or edge of its own and shows just its text and
// arrow until it has the focus.
void Style::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto& p = currentPalette();
    const auto boxed = box.getComponentID() == "boxed";
    const juce::Rectangle<float> rect (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                                       juce::jmax (0.0f, (float) height - 1.0f));

    if (boxed)
    {
        g.setColour (p.surface);
        g.fillRoundedRectangle (rect, 7.0f);
        g.setColour (p.hair);
        g.drawRoundedRectangle (rect, 7.0f, 1.0f);
    }

    if (box.hasKeyboardFocus (true))
    {
        g.setColour (p.accent);
        g.drawRoundedRectangle (rect, boxed ? 7.0f : 5.0f, 1.0f);
    }

    const auto w = (float) width, h = (float) height;
    juce::Path arrow;
    // Points down, from 12 to 6 pixels before the right edge. In a box 30 high its flat top is at
    // 13.5 and its tip at 18.
    arrow.addTriangle (w - 12.0f, 0.45f * h, w - 6.0f, 0.45f * h, w - 9.0f, 0.6f * h);
    g.setColour (p.muted);
    g.fillPath (arrow);
}

juce::Font Style::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (13.0f, juce::Font::bold);
}

// sliderPos is already a pixel position in the same coordinates as x, not the slider's value. With
// x = 10 and sliderPos = 60 the filled part is 50 wide, and the knob is centred on 60.
void Style::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                              juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& p = currentPalette();
    const auto cy = (float) y + (float) height / 2.0f;
    const auto left = (float) x;

    g.setColour (p.hair);
    g.fillRoundedRectangle (left, cy - 2.0f, (float) width, 4.0f, 2.0f);

    const auto fill = slider.isEnabled() ? p.accent : p.muted;
    g.setColour (fill);
    // The clamp avoids a negative width when the position lies left of the track.
    g.fillRoundedRectangle (left, cy - 2.0f, juce::jmax (0.0f, sliderPos - left), 4.0f, 2.0f);
    g.fillEllipse (sliderPos - 6.0f, cy - 6.0f, 12.0f, 12.0f);
}

void Style::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A "field" editor paints no background here, so whatever lies behind it stays visible.
    if (editor.getComponentID() == "field")
        return;

    g.setColour (currentPalette().surface);
    g.fillRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                            juce::jmax (0.0f, (float) height - 1.0f), 10.0f);
}

void Style::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto focused = editor.hasKeyboardFocus (true);
    // A "field" editor shows an outline only while focused. The editor that opens inside an
    // editable combo box gets none, because drawComboBox already draws the focus outline around
    // the whole box, counting focus held by its children.
    if ((editor.getComponentID() == "field" && !focused) ||
        editor.findParentComponentOfClass<juce::ComboBox>() != nullptr)
        return;

    g.setColour (focused ? currentPalette().accent : currentPalette().hair);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                            juce::jmax (0.0f, (float) height - 1.0f), 10.0f, 1.0f);
}

// The "icon:" prefix is what makes the drawing methods above show the icon instead of text. As the
// button then displays no words, the text goes to the tooltip and to the title that screen readers
// announce.
void makeIconButton (juce::Button& button, const juce::String& iconName, const juce::String& text)
{
    button.setComponentID ("icon:" + iconName);
    button.setTooltip (text);
    button.setTitle (text);
}
} // namespace tonekiln::visual
