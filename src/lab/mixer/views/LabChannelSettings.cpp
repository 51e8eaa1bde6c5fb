/*
 * Shows and edits one mixer channel, identified by shownId, which the children and the host
 * callbacks share. User edits go out through the host, while refresh pulls the project's values
 * back into the children without firing their change callbacks. showChannel is the common path for
 * the arrows and the chooser: it stores the new id, tells the host about a track, refreshes, then
 * notifies the owner. resized computes the areas that paint and the meter tick later use, so
 * refresh runs it before repainting.
 */
#include "lab/mixer/views/LabChannelSettings.h"

#include "lab/mixer/logic/ChannelDisplayName.h"
#include "lab/mixer/logic/ChannelStepping.h"
#include "lab/mixer/logic/GainText.h"
#include "lab/mixer/logic/MeterScale.h"
#include "lab/mixer/logic/PanText.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/mixer/views/LabFxBrowser.h"
#include "lab/mixer/views/LabMixerColours.h"
#include "lab/mixer/views/LabSurfacePanel.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/TrackColours.h"

namespace tonekiln::lab
{
namespace
{
/** The next element of a row, left to right: its width and height, vertically centred on the row,
    or centred on what is left when that is narrower. */
juce::Rectangle<float> takeFromLeft (juce::Rectangle<float>& row, float width, float height)
{
    // The slot shrinks to what is left of the row, but the returned rectangle keeps its full
    // width. With 20 px left, a 42 px element overhangs the slot by 11 px on each side.
    const auto slot = row.removeFromLeft (juce::jmin (width, row.getWidth()));
    return juce::Rectangle<float> (width, height).withCentre (slot.getCentre());
}

/** Cuts up to that much off the top; never more than there is. */
juce::Rectangle<float> takeTop (juce::Rectangle<float>& area, float height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

void setUpButton (juce::Button& button, const juce::String& tooltip)
{
    button.setComponentID ("mode");
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}

} // namespace

LabChannelSettings::LabChannelSettings (LabMixerHost& mixerHost)
    : host (mixerHost), inserts (mixerHost, false), eq (mixerHost)
{
    setWantsKeyboardFocus (true);

    setUpButton (previous, "Previous channel");
    previous.onClick = [this] { stepChannel (-1); };
    setUpButton (next, "Next channel");
    next.onClick = [this] { stepChannel (1); };
    // Both add buttons do the same thing, and read shownId at the click, so they follow a channel
    // change without being set up again.
    for (auto* add : {&addSmall, &addEffect})
    {
        setUpButton (*add, "Add an effect to this channel");
        add->onClick = [this] { host.openEffectBrowser (shownId); };
    }

    chooser.setComponentID ("boxed");
    chooser.setTitle ("Channel");
    chooser.onChange = [this]
    {
        // An id that maps to no channel gives an empty string and leaves the page as it is.
        const auto channel = channelForChooserId (host.project(), chooser.getSelectedId());
        if (channel.isNotEmpty())
            showChannel (channel);
    };

    inserts.onRowClicked = [this] (const juce::String& instanceId) { host.openEffect (instanceId); };

    // The dB readout is painted by this page from the fader's value, so each drag step needs a
    // repaint here as well as in the fader.
    fader.onChange = [this] (double dB, bool final)
    {
        host.gainChanged (shownId, dB, final);
        repaint();
    };
    pan.setTooltip ("Pan: drag, double-click for centre");
    pan.onChange = [this] (double value, bool final)
    {
        // MASTER has no pan, so nothing is reported for it.
        if (!isMaster())
            host.panChanged (shownId, value, final);
        repaint();
    };

    for (auto* child : std::initializer_list<juce::Component*>{&previous, &next, &addSmall, &addEffect, &chooser,
                                                               &inserts, &fader, &pan})
        addAndMakeVisible (child);
    // The EQ editor starts hidden, and the first refresh shows it once it has a channel id.
    addChildComponent (eq);
}

LabChannelSettings::~LabChannelSettings()
{
    stopTimer();
}

bool LabChannelSettings::isMaster() const
{
    return shownId == masterChannelId;
}

void LabChannelSettings::refresh()
{
    const auto& project = host.project();
    // This must come first, because everything below reads shownId and the track it named may have
    // been removed.
    shownId = existingChannel (project, shownId);

    const auto items = channelChooserItems (project);
    // The list is refilled only when its texts differ, which leaves the combo box alone on
    // ordinary commits. Item ids start at 1 because a combo box reserves 0 for no selection.
    if (items != chooserItems)
    {
        chooser.clear (juce::dontSendNotification);
        chooser.addItemList (items, 1);
        chooserItems = items;
    }
    // Without dontSendNotification this selection could come back through onChange as if the user
    // had picked a channel.
    chooser.setSelectedId (channelChooserId (project, shownId), juce::dontSendNotification);

    inserts.channelId = shownId;
    inserts.rebuild();

    eq.setVisible (true);
    eq.channelId = shownId;
    eq.refresh();

    const auto* track = project.findTrack (shownId);
    // During a drag the fader keeps the value under the user's hand, since a refresh after a
    // commit would otherwise overwrite it.
    if (!fader.isDragging())
    {
        // No track behind the id means MASTER, whose gain is held by the project itself.
        fader.setValue (track != nullptr ? track->gainDb : project.masterGainDb);
        fader.repaint();
    }
    pan.setVisible (track != nullptr);
    if (track != nullptr && !pan.isDragging())
    {
        pan.setValue (track->pan);
        pan.repaint();
    }

    // A channel without a chain counts as having room. At maxInsertsPerChain both add buttons are
    // disabled.
    const auto* chain = project.insertsOf (shownId);
    const auto room = chain == nullptr || (int) chain->size() < maxInsertsPerChain;
    addSmall.setEnabled (room);
    addEffect.setEnabled (room);

    // The layout depends on the insert list's wanted height and on whether this is MASTER, both of
    // which may just have changed, even though the window size has not.
    resized();
    repaint();
}

void LabChannelSettings::showChannel (const juce::String& channelId)
{
    // Choosing the channel already shown does nothing, so neither the host nor the owner is
    // notified again.
    if (channelId == shownId)
        return;
    // The id is stored before the host is called, so a refresh made during selectChannel already
    // shows the new channel.
    shownId = channelId;
    if (!isMaster())
        host.selectChannel (shownId);
    refresh();
    if (onChannelChanged)
        onChannelChanged();
}

void LabChannelSettings::stepChannel (int step)
{
    showChannel (steppedChannel (host.project(), shownId, step));
}

void LabChannelSettings::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    header = {14.0f, 4.0f, w - 28.0f, juce::jmin (h - 4.0f, 54.0f)};

    auto row = header;
    // Leaves room for the 26 px colour badge that paint draws at the left of the header, plus a 10
    // px gap.
    row.removeFromLeft (juce::jmin (36.0f, row.getWidth()));
    previous.setBounds (takeFromLeft (row, 42.0f, 34.0f).toNearestInt());
    row.removeFromLeft (juce::jmin (6.0f, row.getWidth()));
    next.setBounds (takeFromLeft (row, 42.0f, 34.0f).toNearestInt());
    row.removeFromLeft (juce::jmin (10.0f, row.getWidth()));
    // The chooser takes half of what is left, up to 320 px: with 500 px left it is 250 px wide.
    chooser.setBounds (takeFromLeft (row, juce::jmin (row.getWidth() / 2.0f, 320.0f), 36.0f).toNearestInt());

    const auto bodyTop = header.getBottom();
    const auto bodyHeight = juce::jmax (0.0f, h - bodyTop);
    const auto columnTop = bodyTop + 10.0f, columnHeight = juce::jmax (0.0f, bodyHeight - 20.0f);
    // The column takes a sixth of the inner width, held between 170 and 220 px. A 1224 px page
    // gives 1200 / 6 = 200 px; a very narrow page cuts it to the width there is.
    insertsColumn = {12.0f, columnTop, juce::jmin (w - 24.0f, juce::jlimit (170.0f, 220.0f, (w - 24.0f) / 6.0f)),
                     columnHeight};
    auto rest = juce::Rectangle<float> (insertsColumn.getRight() + 10.0f, columnTop,
                                        juce::jmax (0.0f, w - 12.0f - insertsColumn.getRight() - 10.0f), columnHeight);
    // The fader column is cut from the right before the middle one, so the EQ editor gives up
    // width first when the page narrows.
    faderColumn = rest.removeFromRight (juce::jmin (rest.getWidth(), 136.0f));
    rest.removeFromRight (juce::jmin (10.0f, rest.getWidth()));
    middleColumn = rest;
    eq.setBounds (middleColumn.toNearestInt());

    auto column = insertsColumn.reduced (10.0f, 0.0f).withTrimmedTop (juce::jmin (8.0f, insertsColumn.getHeight()));
    insertsTitle = column.removeFromTop (juce::jmax (0.0f, juce::jmin (34.0f, insertsColumn.getHeight() - 16.0f)));
    addSmall.setBounds (juce::Rectangle<float> (30.0f, 28.0f)
                            .withCentre ({insertsTitle.getRight() - 15.0f, insertsTitle.getCentreY()})
                            .toNearestInt());
    takeTop (column, 6.0f);
    // The list gets its wanted height or whatever is left, and the button below it takes the
    // remainder, so in a short window the button is the first to shrink.
    inserts.setBounds (takeTop (column, (float) inserts.wantedHeight()).toNearestInt());
    takeTop (column, 10.0f);
    addEffect.setBounds (takeTop (column, 36.0f).toNearestInt());

    auto faders = faderColumn;
    // The top 60 px are for the CHANNEL heading and the channel name that paint draws there.
    takeTop (faders, 60.0f);
    // A track needs 24 + 8 + 44 + 22 = 98 px for the readout, gap, pan knob and pan text, which
    // fits in 104. MASTER needs only the readout, so its fader gains 64 px.
    faderBottom = juce::jmin (isMaster() ? 40.0f : 104.0f, faders.getHeight());
    auto bottom = faders.removeFromBottom (faderBottom);
    const auto faderHeight = faders.getHeight() - juce::jmin (faders.getHeight(), 8.0f);
    fader.setBounds (
        juce::Rectangle<float> (faderColumn.getX() + 70.0f, faders.getY(), 36.0f, faderHeight).toNearestInt());
    // The meter is inset 10 px from the fader's top and bottom, and its height stops at zero when
    // the column is too short.
    meter = {faderColumn.getX() + 38.0f, faders.getY() + 10.0f, 18.0f, juce::jmax (0.0f, faderHeight - 20.0f)};

    bottom = bottom.withX (faderColumn.getX() + 10.0f).withWidth (juce::jmax (0.0f, faderColumn.getWidth() - 20.0f));
    dbReadout = takeTop (bottom, 24.0f);
    takeTop (bottom, 8.0f);
    const auto panSlot = takeTop (bottom, 44.0f);
    pan.setBounds (juce::Rectangle<float> (40.0f, 40.0f).withCentre (panSlot.getCentre()).toNearestInt());
    panTextArea = takeTop (bottom, 22.0f);

    // An effect browser may be open as a child of this page, and it has to follow a change of
    // size.
    for (auto* child : getChildren())
        if (auto* browser = dynamic_cast<LabFxBrowser*> (child))
            browser->setBounds (LabFxBrowser::boundsIn (getLocalBounds()));
}

juce::Colour LabChannelSettings::channelColour() const
{
    const auto* track = host.project().findTrack (shownId);
    // MASTER has no colour token of its own and uses the palette's accent.
    return track != nullptr ? visual::colourForTrackToken (track->colorToken) : visual::currentPalette().accent;
}

void LabChannelSettings::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    g.fillAll (p.paper);
    g.setColour (p.panelLine);
    g.fillRect (0.0f, header.getBottom(), (float) getWidth(), 1.0f);

    const auto badge = juce::Rectangle<float> (26.0f, 26.0f).withCentre ({header.getX() + 13.0f, header.getCentreY()});
    g.setColour (channelColour());
    g.fillEllipse (badge);
    visual::drawWaveGlyph (g, badge.reduced (6.0f), mixerColours::glyph().withAlpha (0.85f));

    drawSurfacePanel (g, insertsColumn);
    drawSurfacePanel (g, faderColumn);

    g.setColour (p.ink);
    g.setFont (visual::uiFont (12.5f, juce::Font::bold));
    g.drawText (isMaster() ? "MASTER INSERTS" : "CHANNEL INSERTS", insertsTitle, juce::Justification::centredLeft,
                true);
    g.drawText ("CHANNEL", faderColumn.withTrimmedTop (4.0f).withHeight (34.0f), juce::Justification::centred, true);
    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.0f));
    g.drawText (channelDisplayName (host.project(), shownId, false),
                faderColumn.withTrimmedTop (38.0f).withHeight (20.0f), juce::Justification::centred, true);

    paintMeter (g);

    g.setColour (p.ink);
    g.setFont (visual::monoFont (13.0f, juce::Font::bold));
    // The gain text comes from the fader, so it follows a drag directly, whereas the pan text
    // below is read from the project's track.
    g.drawText (gainDbText (fader.getValue()), dbReadout, juce::Justification::centred, true);
    if (const auto* track = host.project().findTrack (shownId))
    {
        g.setFont (visual::monoFont (11.0f, juce::Font::bold));
        g.drawText ("PAN" + dotSeparator() + panText (track->pan), panTextArea, juce::Justification::centred, true);
    }
}

void LabChannelSettings::paintMeter (juce::Graphics& g) const
{
    // A missing callback or an absent reading leaves two unlit bars.
    const auto levels = host.meterFor ? host.meterFor (shownId) : std::nullopt;
    // Two bars with a 3 px gap: the 18 px meter gives 7.5 px each.
    const auto barWidth = (meter.getWidth() - 3.0f) / 2.0f;
    const auto colour = channelColour();
    for (int side = 0; side < 2; ++side)
    {
        const auto bar = meter.withX (meter.getX() + (float) side * (barWidth + 3.0f)).withWidth (barWidth);
        g.setColour (mixerColours::unlit());
        g.fillRoundedRectangle (bar, 2.0f);
        if (!levels)
            continue;
        const auto fill = meterFill (bar.getHeight(), side == 0 ? levels->first : levels->second);
        g.setColour (colour);
        g.fillRoundedRectangle (bar.withTop (bar.getBottom() - fill.belowZero), 2.0f);
        if (fill.aboveZero > 0.0f)
        {
            // Zero dB lies at six sevenths of the bar's height, so a 140 px bar has it 120 px from
            // the bottom. The part above zero grows upwards from there in the over colour.
            const auto zeroY = bar.getBottom() - bar.getHeight() * 6.0f / 7.0f;
            g.setColour (mixerColours::over());
            g.fillRect (bar.withTop (zeroY - fill.aboveZero).withBottom (zeroY));
        }
    }
}

bool LabChannelSettings::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets other keys travel on to the parent components. Escape counts as handled
    // even when no onClose is set.
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (onClose)
        onClose();
    return true;
}

void LabChannelSettings::timerCallback()
{
    // Repaints only the meter and a small margin, so the 30 Hz tick does not redraw the whole
    // page.
    repaint (meter.expanded (4.0f).getSmallestIntegerContainer());
}

void LabChannelSettings::visibilityChanged()
{
    // Hiding stops the ticks, but showing does not restart them: the owner calls startMeters
    // again.
    if (!isVisible())
        stopTimer();
}
} // namespace tonekiln::lab
