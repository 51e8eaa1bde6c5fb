/*
 * Shows a project as a row of channel strips that scroll sideways beside a fixed master strip.
 * Project data comes in through rebuild or showChannel, gestures leave through the owner's
 * callbacks, and meter peaks arrive by updateMeters. Strips, trackIds and colourTokens run in
 * parallel by index, so they have to be replaced together. Geometry comes from the layout computed
 * in resized, which painting, hit tests and scrolling all read. Scrolling by arrow, bar or wheel
 * ends in setViewX.
 */
#include "lab/mixer/views/LabMixerView.h"

#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/MixerHeaderText.h"
#include "lab/mixer/views/LabMixerColours.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/TrackColours.h"

namespace tonekiln::lab
{
void LabMixerView::StripViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // The viewport calls this whenever its visible area changes, so the scroll bar's thumb also
    // follows moves that did not start in setViewX, such as a change of size.
    if (onMoved)
        onMoved();
}

void LabMixerView::StripViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Naming Component skips the Viewport's own scrolling; the base version passes the event up
    // through the parents until it reaches LabMixerView::mouseWheelMove.
    Component::mouseWheelMove (e, wheel); // to the view, which scrolls by its own rule
}

LabMixerView::LabMixerView()
{
    setTitle ("LAB mixer");
    // The false leaves ownership here: the container is a member, and the viewport must not delete
    // it.
    viewport.setViewedComponent (&stripContainer, false);
    // Both built-in scroll bars stay hidden because the view paints its own. The last argument
    // still allows sideways scrolling without a bar, while vertical scrolling stays off.
    viewport.setScrollBarsShown (false, false, false, true);
    viewport.onMoved = [this] { repaint (layout.scrollRow.getSmallestIntegerContainer()); };
    addAndMakeVisible (viewport);

    addAndMakeVisible (masterStrip);
    // The owner's callback is looked up when the gesture happens, so it may be set or replaced
    // after construction.
    masterStrip.onGainChanged = [this] (double dB, bool final)
    {
        if (onMasterGainChanged)
            onMasterGainChanged (dB, final);
    };
    masterStrip.onOpenChannel = [this]
    {
        if (onOpenChannel)
            onOpenChannel (masterChannelId);
    };
}

LabMixerView::~LabMixerView()
{
    // Detaches the container while all members still exist. The layout, which onMoved reads, is
    // declared after the viewport and so is destroyed before it.
    viewport.setViewedComponent (nullptr, false);
}

void LabMixerView::rebuild (const Project& project, const juce::String& selectedTrackId)
{
    title = mixerTitle (project.title);

    juce::StringArray ids;
    for (const auto& track : project.tracks)
        ids.add (track.trackId);
    // The comparison includes order: going from a, b to b, a makes new strips, while a changed
    // name, colour or gain does not.
    const auto newStrips = ids != trackIds;
    if (newStrips)
        makeStrips (ids);

    colourTokens.clearQuick();
    // At this point there is one strip per track in the same order, so one index serves both.
    // Filling the strips before makeStrips has run would pair them with the wrong tracks.
    for (int i = 0; i < strips.size(); ++i)
    {
        const auto& track = project.tracks[(size_t) i];
        colourTokens.add (track.colorToken);
        auto& strip = *strips[i];
        strip.setChannel (track.trackId, track.name, visual::colourForTrackToken (track.colorToken), track.gainDb,
                          track.pan, track.mute, track.solo, track.trackId == selectedTrackId);
        strip.setFxBadge ((int) track.inserts.size(), track.channelEq.on);
    }

    showChannel (project, masterChannelId, selectedTrackId);
    // showChannel leaves the effects badge alone, so the master's badge is set separately here.
    masterStrip.setFxBadge ((int) project.masterInserts.size(), project.masterEq.on);

    // The strips repaint what changed on them; the view itself only shows the header and the scroll bar.
    if (newStrips)
        repaint();
    else
        repaint (layout.header.getSmallestIntegerContainer());
}

void LabMixerView::showChannel (const Project& project, const juce::String& channelId,
                                const juce::String& selectedTrackId)
{
    // The master has only a gain to show; pan, mute, solo and selection are passed as fixed
    // neutral values.
    if (channelId == masterChannelId)
    {
        masterStrip.setChannel ({}, masterChannelId, visual::currentPalette().accent, project.masterGainDb, 0.0, false,
                                false, false);
        return;
    }
    const auto index = trackIds.indexOf (channelId);
    const auto* track = project.findTrack (channelId);
    // The index comes from the last rebuild and the track from the project passed in, and the two
    // can differ. A channel missing from either is ignored.
    if (index < 0 || index >= strips.size() || track == nullptr)
        return;
    strips[index]->setChannel (track->trackId, track->name, visual::colourForTrackToken (track->colorToken),
                               track->gainDb, track->pan, track->mute, track->solo, track->trackId == selectedTrackId);
}

void LabMixerView::makeStrips (const juce::StringArray& ids)
{
    strips.clear();
    trackIds = ids;
    // Meter slots are numbered by track position, so peaks still waiting in the store may belong
    // to another track once the order changes. The next updateMeters discards them.
    metersNeedReset = true;
    for (const auto& id : ids)
    {
        auto* strip = strips.add (std::make_unique<LabMixerStrip> (false));
        stripContainer.addAndMakeVisible (strip);
        // The id is captured by value, so the callback keeps naming its own track whatever later
        // happens to trackIds.
        strip->onGainChanged = [this, id] (double dB, bool final)
        {
            if (onGainChanged)
                onGainChanged (id, dB, final);
        };
        strip->onPanChanged = [this, id] (double pan, bool final)
        {
            if (onPanChanged)
                onPanChanged (id, pan, final);
        };
        strip->onMuteSolo = [this, id] (bool solo)
        {
            if (onMuteSolo)
                onMuteSolo (id, solo);
        };
        strip->onSelect = [this, id]
        {
            if (onSelectTrack)
                onSelectTrack (id);
        };
        strip->onMenu = [this, id] (juce::Rectangle<int> screenArea)
        {
            if (onTrackMenu)
                onTrackMenu (id, screenArea);
        };
        strip->onTypePan = [this, id]
        {
            if (onTypePan)
                onTypePan (id);
        };
        strip->onOpenChannel = [this, id]
        {
            if (onOpenChannel)
                onOpenChannel (id);
        };
        strip->onStemDrag = [this, id]
        {
            if (onStemDrag)
                onStemDrag (id);
        };
    }
    // The view's size has not changed, so nothing else would trigger a layout for the new strips.
    resized();
}

void LabMixerView::setNarrow (bool shouldBeNarrow)
{
    // Switching to the current density costs no layout. The owner is not told from here; only a
    // click in mouseDown reports the density.
    if (narrow == shouldBeNarrow)
        return;
    narrow = shouldBeNarrow;
    resized();
    repaint();
}

void LabMixerView::lookAndFeelChanged()
{
    // The tokens are kept because they can be resolved again under the new palette without needing
    // the project.
    for (int i = 0; i < strips.size(); ++i)
        strips[i]->setColour (visual::colourForTrackToken (colourTokens[i]));
    masterStrip.setColour (visual::currentPalette().accent);
}

void LabMixerView::resized()
{
    layout = layoutMixerView (getWidth(), getHeight(), narrow, strips.size());
    masterStrip.setBounds (layout.master);
    // The container gets its new size before the viewport gets its bounds, so the viewport works
    // out its visible area from the current content width.
    stripContainer.setSize (layout.containerWidth(), layout.stripArea.getHeight());
    for (int i = 0; i < strips.size(); ++i)
        strips[i]->setBounds (layout.stripBounds (i));
    viewport.setBounds (layout.stripArea);
}

//==============================================================================
void LabMixerView::updateMeters (MeterStore& store, bool repaintStrips)
{
    updateMeters (store, repaintStrips, juce::Time::getMillisecondCounterHiRes() / 1000.0);
}

void LabMixerView::updateMeters (MeterStore& store, bool repaintStrips, double now)
{
    // The clock advances on every call, even when nothing is repainted, so dt covers just the time
    // since the previous tick.
    const auto dt = meterClock.advance (now);
    if (metersNeedReset)
    {
        // Takes every slot and throws the values away, so this tick starts the new strips without
        // old peaks.
        for (int slot = 0; slot < MeterStore::slotCount; ++slot)
            store.take (slot);
        metersNeedReset = false;
    }

    for (int i = 0; i < strips.size(); ++i)
    {
        float left = 0.0f, right = 0.0f;
        // Track i uses slots 2 * i and 2 * i + 1, so track 3 reads 6 and 7. Tracks past the
        // metered count have no slots and are fed zero.
        if (i < MeterStore::meteredTracks)
        {
            right = store.take (2 * i + 1);
            left = store.take (2 * i);
        }
        auto& strip = *strips[i];
        // updateMeter has to stay first in the condition: the meter state must advance even when
        // repainting is off or the strip is scrolled away, and a later place would let the && skip
        // it.
        if (strip.updateMeter (left, right, now, dt) && repaintStrips && isStripInView (strip))
            strip.repaintMeter();
    }

    const auto right = store.take (MeterStore::masterRight);
    const auto left = store.take (MeterStore::masterLeft);
    if (masterStrip.updateMeter (left, right, now, dt) && repaintStrips && masterStrip.isVisible())
        masterStrip.repaintMeter();
}

bool LabMixerView::isStripInView (const LabMixerStrip& strip) const
{
    // The caller says whether the mixer is shown; a strip is seen when it lies in the viewport's view.
    return strip.isVisible() && viewport.getViewArea().intersects (strip.getBounds());
}

bool LabMixerView::anyMeterActive() const noexcept
{
    auto active = [] (const LabMixerStrip& strip)
    {
        // Held peaks count too, so the result stays true after the levels have fallen for as long
        // as a hold is still shown.
        const auto& meter = strip.getMeter();
        return !isSilentDb (meter.level[0]) || !isSilentDb (meter.level[1]) || !isSilentDb (meter.hold[0]) ||
               !isSilentDb (meter.hold[1]);
    };
    if (active (masterStrip))
        return true;
    for (const auto* strip : strips)
        if (active (*strip))
            return true;
    return false;
}

std::optional<LabMixerHost::MeterLevels> LabMixerView::meterFor (const juce::String& channelId) const
{
    // An unknown id gives index -1, for which OwnedArray returns null, and that becomes the empty
    // result.
    const LabMixerStrip* strip = channelId == masterChannelId ? &masterStrip : strips[trackIds.indexOf (channelId)];
    if (strip == nullptr)
        return std::nullopt;
    return LabMixerHost::MeterLevels{strip->getMeter().level[0], strip->getMeter().level[1]};
}

//==============================================================================
void LabMixerView::paint (juce::Graphics& g)
{
    const auto& header = layout.header;
    g.setColour (mixerColours::label());
    g.setFont (visual::monoFont (10.5f));
    g.drawText (title, header.withTrimmedLeft (10.0f), juce::Justification::centredLeft, true);
    g.drawText (mixerCountText (layout), header.withTrimmedRight (4.0f), juce::Justification::centredRight, true);

    for (const auto narrowButton : {false, true})
    {
        const auto area = layout.densityButton (narrowButton);
        const auto active = narrowButton == narrow;
        if (active)
        {
            g.setColour (mixerColours::densityFill());
            g.fillRoundedRectangle (area, 10.0f);
        }
        g.setColour (active ? mixerColours::text() : mixerColours::label());
        g.setFont (visual::monoFont (9.5f, active ? juce::Font::bold : juce::Font::plain));
        g.drawText (narrowButton ? "NARROW" : "WIDE", area, juce::Justification::centred, false);
    }

    const auto stripArea = layout.stripArea.toFloat();
    if (strips.isEmpty())
    {
        g.setColour (mixerColours::label());
        g.setFont (visual::uiFont (13.0f));
        g.drawText ("Add a sound: each track gets a channel strip here.", stripArea, juce::Justification::centred,
                    true);
    }

    const auto track = layout.scrollTrack();
    g.setColour (mixerColours::line());
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (mixerColours::thumb());
    // The thumb is worked out from the current scroll position at each paint, which is why every
    // scroll has to repaint the scroll row.
    g.fillRoundedRectangle (mixerScrollThumb (layout, getViewX()), 3.0f);

    g.setColour (mixerColours::bright());
    g.setFont (visual::uiFont (16.0f, juce::Font::bold));
    g.drawText (juce::String::fromUTF8 ("\xe2\x80\xb9"), layout.leftArrow(), juce::Justification::centred, false);
    g.drawText (juce::String::fromUTF8 ("\xe2\x80\xba"), layout.rightArrow(), juce::Justification::centred, false);
}

//==============================================================================
void LabMixerView::setViewX (int x)
{
    // The viewport limits the position to its content: with 1000 px of strips in a 400 px view,
    // asking for 700 ends at 600.
    viewport.setViewPosition (x, 0);
    repaint (layout.scrollRow.getSmallestIntegerContainer());
}

void LabMixerView::mouseDown (const juce::MouseEvent& e)
{
    for (const auto narrowButton : {false, true})
    {
        if (!layout.densityButton (narrowButton).contains (e.position))
            continue;
        // The new layout is in place before the owner hears of it. The callback also runs for a
        // click on the density already in use.
        setNarrow (narrowButton);
        if (onDensityChanged)
            onDensityChanged (narrowButton);
        return;
    }

    if (layout.leftArrow().contains (e.position) || layout.rightArrow().contains (e.position))
    {
        setViewX (mixerViewXAfterArrow (layout, getViewX(), layout.rightArrow().contains (e.position)));
        return;
    }

    const auto track = layout.scrollTrack();
    // Written out so that the right and bottom edges count as hits, which Rectangle::contains
    // leaves out; a press on the very end of the track still scrolls.
    if (e.position.x >= track.getX() && e.position.x <= track.getRight() && e.position.y >= track.getY() &&
        e.position.y <= track.getBottom())
    {
        // The press itself scrolls at once, and the flag lets mouseDrag go on. Only x is used
        // after that, so the pointer may leave the track vertically.
        draggingScrollBar = true;
        scrollFromBar (e.position.x);
    }
}

void LabMixerView::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingScrollBar)
        scrollFromBar (e.position.x);
}

void LabMixerView::mouseUp (const juce::MouseEvent&)
{
    draggingScrollBar = false;
}

void LabMixerView::bringStripIntoView (const juce::String& trackId)
{
    const auto* strip = strips[trackIds.indexOf (trackId)];
    // A strip that is only partly visible is moved as well. One at x = 500 scrolls the view to
    // 492; one at x = 4 stops at 0. An unknown id yields a null strip and does nothing.
    if (strip != nullptr && !viewport.getViewArea().contains (strip->getBounds()))
        setViewX (juce::jmax (0, strip->getX() - 8));
}

void LabMixerView::scrollFromBar (float x)
{
    // When all strips fit there is no range to map the bar onto, so the position is left alone.
    if (mixerMaxViewX (layout) > 0)
        setViewX (mixerViewXFromBar (layout, getViewX(), x));
}

void LabMixerView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    setViewX (mixerViewXAfterWheel (layout, getViewX(), wheel.deltaX, wheel.deltaY));
}
} // namespace tonekiln::lab
