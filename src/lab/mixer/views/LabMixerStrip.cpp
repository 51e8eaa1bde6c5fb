/*
 * Wires the controls of one mixer strip to its callbacks, shows the values the owner hands back,
 * and sorts mouse presses by the area they hit. An edit leaves through a callback such as
 * onGainChanged and the stored state returns through setChannel. resized computes the layout that
 * the hit tests and partial repaints read, so they follow the strip's last size. Metering runs
 * apart from this: updateMeter advances the meter state and tells whether it changed, and
 * repaintMeter puts it on screen.
 */
#include "lab/mixer/views/LabMixerStrip.h"

#include "lab/mixer/logic/GainText.h"
#include "lab/mixer/views/LabMixerColours.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
const char* masterTooltip = "MASTER: the mix gain after all tracks. It plays and renders; the SPEAKER slider is "
                            "monitor only.";

void setUpButton (juce::Button& button, const juce::String& componentId, const juce::String& tooltip)
{
    button.setComponentID (componentId);
    button.setTooltip (tooltip);
    // The lit state comes from setChannel alone, so a click that the owner doesn't act on leaves
    // the button as it was.
    button.setClickingTogglesState (false);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

LabMixerStrip::LabMixerStrip (bool master) : isMaster (master)
{
    addAndMakeVisible (meterBars);
    addAndMakeVisible (fader);
    fader.onChange = [this] (double dB, bool final)
    {
        // The handler may delete this strip, so the strip is repainted afterwards only if the
        // pointer still holds.
        const SafePointer<LabMixerStrip> self (this);
        if (onGainChanged)
            onGainChanged (dB, final);
        if (self != nullptr)
            repaint();
    };

    addAndMakeVisible (gainField);
    gainField.setFont (visual::monoFont (12.0f, juce::Font::bold));
    gainField.setJustificationType (juce::Justification::centred);
    // Editing starts on a double-click, not on a single one, and losing the focus keeps the typed
    // text, which then goes to applyTypedGain.
    gainField.setEditable (false, true, false);
    gainField.setColour (juce::Label::textColourId, mixerColours::text());
    gainField.setColour (juce::Label::textWhenEditingColourId, visual::currentPalette().ink);
    // The editing field takes the palette's surface under the palette's ink, so the text stays
    // readable in the dark appearance too.
    gainField.setColour (juce::Label::backgroundWhenEditingColourId, visual::currentPalette().surface);
    gainField.setTooltip ("Double-click to type a gain in dB (-inf to +12)");
    gainField.setText (gainDbText (gainDb), juce::dontSendNotification);
    gainField.onTextChange = [this] { applyTypedGain(); };

    setUpButton (solo, "round:solo", "Solo");
    setUpButton (mute, "round:mute", "Mute");
    setUpButton (more, "dark:more", "Track: rename, move, remove");
    // A MASTER strip stops here. Its pan, solo, mute and more still exist as members but are never
    // added as children, so they don't show, and resized doesn't place them.
    if (isMaster)
    {
        setTooltip (masterTooltip);
        return;
    }

    addAndMakeVisible (pan);
    pan.setTooltip ("Pan: drag, double-click for centre, right-click to type (mono: equal power, stereo: balance)");
    pan.onChange = [this] (double value, bool final)
    {
        const SafePointer<LabMixerStrip> self (this);
        if (onPanChanged)
            onPanChanged (value, final);
        if (self != nullptr)
            repaint();
    };
    pan.onRightClick = [this]
    {
        if (onTypePan)
            onTypePan();
    };

    addAndMakeVisible (solo);
    addAndMakeVisible (mute);
    // Stays hidden until resized finds that the layout isn't compact.
    addChildComponent (more);
    solo.onClick = [this]
    {
        if (onMuteSolo)
            onMuteSolo (true);
    };
    mute.onClick = [this]
    {
        if (onMuteSolo)
            onMuteSolo (false);
    };
    more.onClick = [this]
    {
        if (onMenu)
            onMenu (more.getScreenBounds());
    };
}

void LabMixerStrip::setChannel (const juce::String& newChannelId, const juce::String& newName, juce::Colour newColour,
                                double newGainDb, double newPan, bool newMute, bool newSolo, bool newSelected)
{
    // Both comparisons need the values from before the update, so they are taken first. A new
    // gain, mute or solo doesn't count as a different look, because child components show those.
    const auto shownPan = pan.getValue();
    const auto looksDifferent = name != newName || colour != newColour || selected != newSelected;
    channelId = newChannelId;
    name = newName;
    colour = newColour;
    meterBars.setBarColour (colour);
    gainDb = newGainDb;
    selected = newSelected;

    if (!fader.isDragging())
        fader.setValue (gainDb);
    if (!isMaster && !pan.isDragging())
        pan.setValue (newPan);
    // During a fader drag the field follows the fader, since the gain passed in may be older than
    // the drag's latest step.
    if (!gainField.isBeingEdited())
        gainField.setText (gainDbText (fader.isDragging() ? fader.getValue() : gainDb), juce::dontSendNotification);
    mute.setToggleState (newMute, juce::dontSendNotification);
    solo.setToggleState (newSolo, juce::dontSendNotification);
    setTooltip (isMaster ? juce::String (masterTooltip) : name);

    // Refreshes come after every edit, many while a fader moves: only a strip that looks different repaints.
    if (looksDifferent)
        repaint();
    else if (pan.getValue() != shownPan)
        repaint (layout.panText.getSmallestIntegerContainer());
}

void LabMixerStrip::setColour (juce::Colour newColour)
{
    if (colour == newColour)
        return;
    colour = newColour;
    meterBars.setBarColour (colour);
    repaint();
}

void LabMixerStrip::setFxBadge (int newInsertCount, bool newEqOn)
{
    if (insertCount == newInsertCount && eqOn == newEqOn)
        return;
    insertCount = newInsertCount;
    eqOn = newEqOn;
    repaint (layout.badgeRow.getSmallestIntegerContainer());
}

// Advances the meter without repainting and compares it with a copy made before. The comparison is
// exact, so a meter at rest gives false and the caller can skip repaintMeter, while a new clip
// alone is enough for true.
bool LabMixerStrip::updateMeter (float peakLeft, float peakRight, double now, double dt) noexcept
{
    const auto before = meter;
    meter.update (peakLeft, peakRight, now, dt);
    for (int side = 0; side < 2; ++side)
        if (meter.level[side] != before.level[side] || meter.hold[side] != before.hold[side])
            return true;
    return meter.clipped != before.clipped;
}

void LabMixerStrip::repaintMeter()
{
    meterBars.repaint();
    // clipLightShown holds the state last sent for repainting. Comparing with that, and not with
    // the previous tick, also catches a clip cleared by mouseDown or through getMeter.
    if (meter.clipped != clipLightShown)
    {
        clipLightShown = meter.clipped;
        repaint (layout.clipLight().getSmallestIntegerContainer().expanded (1));
    }
}

// Text that typedGainDb can read goes out as a final gain. Other text is dropped and the field
// returns to gainDb, the gain last given to setChannel, or 0 before the first call.
void LabMixerStrip::applyTypedGain()
{
    const auto typed = typedGainDb (gainField.getText());
    if (!typed)
    {
        gainField.setText (gainDbText (gainDb), juce::dontSendNotification);
        return;
    }
    const SafePointer<LabMixerStrip> self (this);
    if (onGainChanged)
        onGainChanged (*typed, true);
    if (self == nullptr)
        return;
    // Shows the typed gain even if the owner hasn't called setChannel from its handler. gainDb is
    // left for setChannel to update.
    if (!fader.isDragging())
        fader.setValue (*typed);
    gainField.setText (gainDbText (*typed), juce::dontSendNotification);
}

void LabMixerStrip::resized()
{
    // Comes first, because the bounds below and the later hit tests are read from it.
    layout = layoutMixerStrip (getWidth(), getHeight(), isMaster);
    meterBars.setBounds (LabStripMeter::boundsIn (layout));
    fader.setBounds (layout.fader.toNearestInt());
    gainField.setBounds (layout.gainField.toNearestInt());
    if (isMaster)
        return;
    pan.setBounds (layout.panKnob.toNearestInt());
    solo.setBounds (layout.solo.toNearestInt());
    mute.setBounds (layout.mute.toNearestInt());
    more.setBounds (layout.more.toNearestInt());
    // A compact strip loses this button, but its header still reaches onMenu by a right-click or
    // the chevron.
    more.setVisible (!layout.compact);
}

//==============================================================================
void LabMixerStrip::mouseDown (const juce::MouseEvent& e)
{
    // The areas are tested in a fixed order, badge, meter, then header, and the first hit ends the
    // press, so where areas overlap the earlier one wins.
    const auto right = e.mods.isRightButtonDown();
    const auto badge = layout.fxBadge();
    if (!badge.isEmpty() && badge.contains (e.position))
    {
        // A right press on the badge is swallowed, so it can't go on to open the track menu.
        if (right)
            return;
        if (!isMaster && onSelect)
            onSelect();
        if (onOpenChannel)
            onOpenChannel();
        return;
    }

    // The clip light takes presses up to 4 outside its drawn area. Either mouse button clears the
    // holds and the clip, on MASTER too.
    if (layout.clipLight().expanded (4.0f).contains (e.position) || layout.meterColumn.contains (e.position))
    {
        meter.clearHoldsAndClip();
        repaintMeter();
        return;
    }

    // Past this check the strip is a track strip and a right press can only be in the header,
    // where it opens the menu. A left press opens it only on the chevron and otherwise selects the
    // track.
    if (isMaster || (right && !layout.header.contains (e.position)))
        return;

    if (layout.header.contains (e.position) && (right || layout.isOnChevron (e.position)))
    {
        if (onMenu)
            onMenu (localAreaToGlobal (layout.header.toNearestInt()));
        return;
    }
    if (onSelect)
        onSelect();
}

// Starts a stem drag once per gesture. The press must have begun on the track circle, with a
// margin of 2, and the pointer must be at least 8 away, so a click that slips by 7 starts nothing.
void LabMixerStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (isMaster || stemDragStarted || !onStemDrag || e.getDistanceFromDragStart() < 8)
        return;
    if (!layout.trackCircle().expanded (2.0f).contains (e.mouseDownPosition))
        return;
    // Set before the call, so drag events that arrive while the handler runs can't start a second
    // drag; mouseUp clears it for the next gesture.
    stemDragStarted = true;
    onStemDrag();
}

void LabMixerStrip::mouseUp (const juce::MouseEvent&)
{
    stemDragStarted = false;
}

void LabMixerStrip::mouseMove (const juce::MouseEvent& e)
{
    const auto badge = layout.fxBadge();
    setBadgeHover (!badge.isEmpty() && badge.contains (e.position));
}

void LabMixerStrip::mouseExit (const juce::MouseEvent&)
{
    setBadgeHover (false);
}

void LabMixerStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || !layout.header.contains (e.position))
        return;
    // MASTER opens its channel without being selected, as it does from the badge.
    if (!isMaster && onSelect)
        onSelect();
    if (onOpenChannel)
        onOpenChannel();
}

void LabMixerStrip::setBadgeHover (bool hover)
{
    // mouseMove calls this for each movement, so the badge row is repainted only when the hover
    // state really changes.
    if (badgeHover == hover)
        return;
    badgeHover = hover;
    repaint (layout.badgeRow.getSmallestIntegerContainer());
}
} // namespace tonekiln::lab
