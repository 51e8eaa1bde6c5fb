/*
 * Shows one project track as a scrolling column of controls and sends the edits made there to the
 * host, keeping the track's id and the fold states rather than a copy of the track.
 * Content::setTrack fills the controls, layoutForWidth places them and records the rectangles that
 * paint and mouseDown share, and an edit goes out through the host and comes back with the next
 * setTrack. The height depends on the insert count and the open sections, so LabInspector::resized
 * has to follow setTrack for the scroll range to fit. The host is held by pointer and has to
 * outlive the inspector.
 */
#include "lab/mixer/views/LabInspector.h"

#include "lab/mixer/logic/ChannelDisplayName.h"
#include "lab/mixer/logic/ChannelWidth.h"
#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/logic/GainText.h"
#include "lab/mixer/logic/PanText.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/mixer/views/LabEqResponse.h"
#include "lab/mixer/views/LabMixerColours.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/TrackColours.h"

namespace tonekiln::lab
{
namespace
{
const juce::Colour sectionFill{0xFF1D2021};

// Double-clicking the level slider puts it at this position, and reportLevel turns that back into
// dB through the fader law, so this value and the law have to change together.
constexpr double zeroDbPosition = 6.0 / 7.0;
} // namespace

// The children start hidden, as no track is set yet; setTrack shows them. The callbacks read
// trackId when they run, so they act on the track shown at that moment and need no rewiring when
// it changes.
LabInspector::Content::Content (LabMixerHost& mixerHost) : host (&mixerHost), inserts (mixerHost, true)
{
    const auto setUp = [this] (juce::TextButton& button, const char* id, const juce::String& tooltip)
    {
        button.setComponentID (id);
        button.setTooltip (tooltip);
        // A click on one of these buttons leaves the keyboard focus with the component that had
        // it.
        button.setWantsKeyboardFocus (false);
        button.setMouseClickGrabsKeyboardFocus (false);
        addChildComponent (button);
    };
    setUp (channelSettings, "dark", "Channel Settings (E)");
    setUp (mute, "round:mute", "Mute");
    setUp (solo, "round:solo", "Solo");
    setUp (eqSwitch, "dark", "Channel EQ on / off");
    setUp (openSettings, "dark", {});
    setUp (addEffect, "dark", {});

    level.setSliderStyle (juce::Slider::LinearHorizontal);
    level.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    level.setRange (0.0, 1.0, 0.001);
    level.setDoubleClickReturnValue (true, zeroDbPosition);
    level.setTitle ("Channel level");
    addChildComponent (level);

    addChildComponent (inserts);
    pan.setTooltip ("Pan: drag, double-click for centre");
    addChildComponent (pan);

    channelSettings.onClick = [this] { host->openChannelSettings (trackId, {}); };
    openSettings.onClick = [this] { host->openChannelSettings (trackId, {}); };
    mute.onClick = [this] { host->toggleMuteSolo (trackId, false); };
    solo.onClick = [this] { host->toggleMuteSolo (trackId, true); };
    eqSwitch.onClick = [this]
    {
        if (const auto* t = track())
        {
            // The project is read-only here, so the flipped switch goes out on a copy, as a final
            // change. The button itself lights only when setTrack reads the new state back.
            auto eq = t->channelEq;
            eq.on = !eq.on;
            host->channelEqChanged (trackId, eq, true);
        }
    };
    addEffect.onClick = [this] { host->openEffectBrowser (trackId); };
    level.onValueChange = [this]
    {
        // The steps of a mouse drag go out as not final and onDragEnd commits the last position; a
        // change made with no button held is final at once.
        if (!updating)
            reportLevel (!level.isMouseButtonDown());
    };
    level.onDragEnd = [this] { reportLevel (true); };
    inserts.onRowClicked = [this] (const juce::String& instanceId) { host->openEffect (instanceId); };
    pan.onChange = [this] (double value, bool final)
    {
        host->panChanged (trackId, value, final);
        // The pan text is painted by this component and not by the knob, so it needs its own
        // repaint.
        repaint();
    };
}

// Looks the track up again on each call, so no pointer into the project is kept while the project
// changes. An empty id gives null before host->project is called.
const Track* LabInspector::Content::track() const
{
    return trackId.isEmpty() ? nullptr : host->project().findTrack (trackId);
}

// Rounds to a tenth of a dB, so the gain reported is one the level text can show rather than the
// long fraction behind a slider step.
void LabInspector::Content::reportLevel (bool final)
{
    host->gainChanged (trackId, roundToTenthDb (faderDbForPosition (level.getValue())), final);
}

void LabInspector::Content::setTrack (const juce::String& id)
{
    trackId = id;
    const auto* t = track();
    // Shows or hides all children together. layoutForWidth below hides those of folded sections
    // again, so it has to run after this loop.
    for (auto* child : getChildren())
        child->setVisible (t != nullptr);
    if (t != nullptr)
    {
        // While this is set, onValueChange reports nothing, so filling the slider from the project
        // can't come back as an edit.
        updating = true;
        // A slider in the user's hand keeps its position; otherwise a refresh caused by the drag's
        // own steps would pull it to the rounded gain.
        if (!level.isMouseButtonDown())
            level.setValue (faderPositionForDb (t->gainDb), juce::dontSendNotification);
        updating = false;

        mute.setToggleState (t->mute, juce::dontSendNotification);
        solo.setToggleState (t->solo, juce::dontSendNotification);
        eqSwitch.setToggleState (t->channelEq.on, juce::dontSendNotification);
        if (!pan.isDragging())
        {
            pan.setValue (t->pan);
            pan.repaint();
        }
        // layoutForWidth takes the row count from this list, so the list is rebuilt for the new
        // channel before the layout.
        inserts.channelId = trackId;
        inserts.rebuild();
        addEffect.setEnabled ((int) t->inserts.size() < maxInsertsPerChain);
    }
    // Only the positions change here. The returned height is dropped, and LabInspector::resized is
    // what applies it to the content.
    layoutForWidth (layoutWidth);
    repaint();
}

// Hides a folded section's children, whose old bounds would otherwise still draw and take clicks
// over the sections that moved up.
void LabInspector::Content::showSection (std::initializer_list<juce::Component*> children, bool open)
{
    const auto shown = open && track() != nullptr;
    for (auto* child : children)
        child->setVisible (shown);
}

// Stacks the fixed top part and the three sections by a running y. With 3 inserts, the first two
// sections open and the last folded, the INSERTS header is at 348, its list at 384 with height
// 126, the add button from 518 to 548, the CHANNEL CONTROLS header at 560, and the result is 606.
// It never changes this component's own size, so resized can call it without starting a loop.
int LabInspector::Content::layoutForWidth (int width)
{
    layoutWidth = width;
    const auto* t = track();
    // The rectangles keep their last values in this case; paint and mouseDown check for a track
    // before they use them.
    if (t == nullptr)
        return 120;

    const auto w = (float) width;
    header = {0.0f, 10.0f, w, 52.0f};
    channelSettings.setBounds (width - 40, 23, 30, 26);
    mute.setBounds (12, 68, 26, 26);
    solo.setBounds (44, 68, 26, 26);
    eqSwitch.setBounds (80, 68, 52, 26);
    levelRow = {12.0f, 106.0f, w - 24.0f, 18.0f};
    level.setBounds (8, 126, width - 16, 22);

    auto y = 158;
    sectionHeaders[0] = {0.0f, (float) y, w, 34.0f};
    showSection ({&openSettings}, eqOpen);
    if (eqOpen)
    {
        eqPlot = {12.0f, 194.0f, w - 24.0f, 104.0f};
        openSettings.setBounds (12, 306, width - 24, 30);
        y = 348;
    }
    else
    {
        eqPlot = {};
        y = 194;
    }

    sectionHeaders[1] = {0.0f, (float) y, w, 34.0f};
    showSection ({&inserts, &addEffect}, insertsOpen);
    if (insertsOpen)
    {
        // An empty chain still gets the height of one row, 44 - 6 = 38. The 6 is the gap below the
        // last row, which the list's bounds leave out.
        const auto rows = juce::jmax (1, (int) inserts.getRows().size());
        inserts.setBounds (12, y + 36, width - 24, 44 * rows - 6);
        addEffect.setBounds (12, y + 36 + 44 * rows + 2, width - 24, 30);
        y += 36 + 44 * rows + 44;
    }
    else
        y += 36;

    sectionHeaders[2] = {0.0f, (float) y, w, 34.0f};
    showSection ({&pan}, controlsOpen);
    if (controlsOpen)
    {
        panRow = {12.0f, (float) y + 36.0f, w - 24.0f, 44.0f};
        pan.setBounds (12, y + 38, 40, 40);
        return y + 36 + 64;
    }
    panRow = {};
    return y + 36 + 10;
}

void LabInspector::Content::resized()
{
    layoutForWidth (getWidth());
}

void LabInspector::Content::paintSectionHeader (juce::Graphics& g, int section, const juce::String& title, bool open,
                                                const juce::String& status, juce::Colour statusColour) const
{
    const auto area = sectionHeaders[(size_t) section];
    g.setColour (sectionFill);
    g.fillRect (area);
    g.setColour (mixerColours::line());
    g.fillRect (area.withHeight (1.0f));
    g.fillRect (area.withTop (area.getBottom() - 1.0f));

    const juce::Point<float> centre (18.0f, area.getCentreY());
    juce::Path triangle;
    if (open)
        triangle.addTriangle (centre.x - 4.0f, centre.y - 2.5f, centre.x + 4.0f, centre.y - 2.5f, centre.x,
                              centre.y + 2.5f);
    else
        triangle.addTriangle (centre.x - 2.5f, centre.y - 4.0f, centre.x + 2.5f, centre.y, centre.x - 2.5f,
                              centre.y + 4.0f);
    g.setColour (mixerColours::label());
    g.fillPath (triangle);

    g.setColour (mixerColours::text());
    g.setFont (visual::uiFont (11.5f, juce::Font::bold));
    g.drawText (title, area.withTrimmedLeft (32.0f), juce::Justification::centredLeft, true);
    if (status.isNotEmpty())
    {
        g.setColour (statusColour);
        g.setFont (visual::monoFont (9.5f));
        g.drawText (status, area.withTrimmedRight (12.0f), juce::Justification::centredRight, true);
    }
}

void LabInspector::Content::paint (juce::Graphics& g)
{
    const auto* t = track();
    if (t == nullptr)
    {
        g.setColour (mixerColours::label());
        g.setFont (visual::uiFont (12.5f));
        g.drawFittedText ("Select a track to see its channel.", getLocalBounds().reduced (14),
                          juce::Justification::centredTop, 3);
        return;
    }
    const auto& project = host->project();
    const auto w = (float) getWidth();

    const auto badge = juce::Rectangle<float> (34.0f, 34.0f).withCentre ({29.0f, 36.0f});
    g.setColour (visual::colourForTrackToken (t->colorToken));
    g.fillEllipse (badge);
    visual::drawWaveGlyph (g, badge.reduced (8.0f), mixerColours::glyph().withAlpha (0.85f));

    g.setColour (mixerColours::text());
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    // The text starts at 56 and is w - 104 wide, so it ends at w - 48, which is 8 short of the
    // channel settings button at w - 40.
    g.drawFittedText (t->name.toUpperCase(), juce::Rectangle<float> (56.0f, 16.0f, w - 104.0f, 22.0f).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.85f);
    g.setColour (mixerColours::label());
    g.setFont (visual::monoFont (10.0f));
    g.drawText (channelDisplayName (project, trackId, false) + dotSeparator() + channelWidthText (project, trackId),
                juce::Rectangle<float> (56.0f, 38.0f, w - 104.0f, 16.0f), juce::Justification::centredLeft, true);

    // Drawn in the label colour and small mono font still set from the line above; the gain beside
    // it changes only the colour.
    g.drawText ("CHANNEL LEVEL", levelRow, juce::Justification::centredLeft, true);
    g.setColour (mixerColours::text());
    g.drawText (gainDbText (t->gainDb), levelRow, juce::Justification::centredRight, true);

    const auto accent = visual::currentPalette().accent;
    const auto count = (int) t->inserts.size();
    paintSectionHeader (g, 0, "EQUALIZER", eqOpen, t->channelEq.on ? "ON" : "OFF",
                        t->channelEq.on ? accent : mixerColours::label());
    paintSectionHeader (g, 1, "INSERTS", insertsOpen, juce::String (count) + (count == 1 ? " INSERT" : " INSERTS"),
                        mixerColours::label());
    paintSectionHeader (g, 2, "CHANNEL CONTROLS", controlsOpen, {}, mixerColours::label());

    if (eqOpen && !eqPlot.isEmpty())
        drawEqResponse (g, eqPlot, t->channelEq, (double) project.projectSampleRate, 18.0, false, -1);

    if (controlsOpen)
    {
        g.setColour (mixerColours::label());
        g.setFont (visual::monoFont (10.0f));
        // The row starts at 12 and the knob covers 12 to 52, so trimming 52 puts the text at 64,
        // with a gap of 12.
        g.drawText ("PAN" + dotSeparator() + panText (t->pan), panRow.withTrimmedLeft (52.0f),
                    juce::Justification::centredLeft, true);
    }
}

void LabInspector::Content::mouseDown (const juce::MouseEvent& event)
{
    if (track() == nullptr)
        return;
    for (size_t s = 0; s < sectionHeaders.size(); ++s)
        if (sectionHeaders[s].contains (event.position))
        {
            auto& open = s == 0 ? eqOpen : s == 1 ? insertsOpen : controlsOpen;
            open = !open;
            // A fold changes the height as well as the positions, so the new layout goes through
            // the inspector, which also resizes the content and with it the scroll range.
            if (auto* inspector = findParentComponentOfClass<LabInspector>())
                inspector->resized();
            repaint();
            // The layout has just rewritten the header rectangles, so carrying on with the loop
            // could find another header under the same point and fold that one too.
            return;
        }
    if (eqOpen && eqPlot.contains (event.position))
        host->openChannelSettings (trackId, {});
    else if (header.contains (event.position))
        host->selectChannel (trackId);
}

//==============================================================================
LabInspector::LabInspector (LabMixerHost& mixerHost) : content (mixerHost)
{
    // The false keeps ownership here: content is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    addAndMakeVisible (viewport);

    closeButton.setTooltip ("Hide the Inspector (I)");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

LabInspector::~LabInspector()
{
    // Takes the content out of the viewport while both still exist.
    viewport.setViewedComponent (nullptr, false);
}

void LabInspector::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    g.fillAll (mixerColours::trackStrip());
    g.setColour (mixerColours::line());
    g.fillRect (w - 1.0f, 0.0f, 1.0f, (float) getHeight());
    g.fillRect (0.0f, 40.0f, w, 1.0f);
    g.setColour (mixerColours::text());
    g.setFont (visual::uiFont (12.0f, juce::Font::bold));
    g.drawText ("CHANNEL INSPECTOR", juce::Rectangle<float> (12.0f, 0.0f, w - 50.0f, 40.0f),
                juce::Justification::centredLeft, true);
}

// Leaves the right-hand column and the top 41 rows free for the lines and title drawn by paint.
// The content is 7 narrower than the viewport, 6 for the scroll bar and 1 spare, whether or not
// the bar shows, so its appearance can't change the layout width. An inspector 300 wide gives a
// viewport of 299 and a content of 292.
void LabInspector::resized()
{
    closeButton.setBounds (getWidth() - 38, 7, 28, 26);
    viewport.setBounds (0, 41, juce::jmax (0, getWidth() - 1), juce::jmax (0, getHeight() - 41));
    const auto width = juce::jmax (0, viewport.getWidth() - 7);
    // setSize calls Content::resized only when the size changes, so this direct call is what
    // places the children when the height happens to stay the same.
    content.setSize (width, content.layoutForWidth (width));
}
} // namespace tonekiln::lab
