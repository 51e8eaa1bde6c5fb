/*
 * Edits one channel's EQ through a plot with draggable handles and twelve value fields. The member
 * eq is a working copy: refresh loads it from the host's project, a gesture changes it, and
 * pushChange hands it to the host and brings the view up to date. Continuous gestures push with
 * final false while they run and once with final true at their end. resized has to run before
 * painting or hit testing, since it sets the plot and card rectangles both use.
 */
#include "lab/mixer/LabEqEditor.h"

#include "lab/mixer/EqBandFields.h"
#include "lab/mixer/EqEditorEdits.h"
#include "lab/mixer/EqEditorLayout.h"
#include "lab/mixer/LabEqResponse.h"
#include "lab/mixer/LabSurfacePanel.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
// Neither setting lets a click move the keyboard focus, so it stays where it was when the button
// is used.
void setUpButton (juce::Button& button, const juce::String& tooltip)
{
    button.setComponentID ("mode");
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}

// The index which means 0 frequency, 1 gain and 2 Q throughout this editor: in the wiring, the
// layout's fields and the painted captions alike.
double fieldValue (const ChannelEqBand& band, int which)
{
    return which == 0 ? band.frequencyHz : which == 1 ? band.gainDb : band.q;
}
} // namespace

LabEqEditor::LabEqEditor (LabMixerHost& mixerHost) : host (mixerHost)
{
    setTooltip ("Drag a point to set frequency and gain; mouse wheel sets Q; double-click resets a band to 0 dB");

    setUpButton (toggle, "Channel EQ on / off (after the inserts, before the fader)");
    toggle.onClick = [this]
    {
        eq.on = !eq.on;
        pushChange (true);
    };
    addAndMakeVisible (toggle);

    setUpButton (reset, "All four bands back to flat (0 dB)");
    reset.onClick = [this]
    {
        eq = eqWithBandsReset (eq);
        pushChange (true);
    };
    addAndMakeVisible (reset);

    for (int band = 0; band < 4; ++band)
        for (int which = 0; which < 3; ++which)
            wireField (band, which);
    showValues();
}

// Gives a field its text, drag and parse functions by kind, and then one shared onChange. The
// field knows nothing of the EQ; it reports a number and the editor puts it into the right band.
void LabEqEditor::wireField (int band, int which)
{
    auto& f = field (band, which);
    if (which == 0)
    {
        f.setTooltip ("Frequency: drag up/down (Shift fine), double-click to type");
        f.textFunction = eqFrequencyText;
        f.dragFunction = [] (double start, float up, bool fine) { return eqFrequencyForDrag (start, up, fine); };
        f.parseFunction = parseEqFrequency;
    }
    else if (which == 1)
    {
        f.setTooltip ("Gain: drag up/down (Shift fine), double-click to type");
        f.textFunction = eqGainText;
        f.dragFunction = [] (double start, float up, bool fine) { return eqGainForDrag (start, up, fine); };
        f.parseFunction = parseEqGain;
    }
    else
    {
        f.setTooltip ("Q (width): drag up/down, double-click to type");
        f.textFunction = eqQText;
        f.dragFunction = [] (double start, float up, bool fine) { return eqQForDrag (start, up, fine); };
        f.parseFunction = parseEqQ;
    }
    // band and which are captured by value, since the constructor's loop variables are gone when
    // the field calls back.
    f.onChange = [this, band, which] (double value, bool final)
    {
        selectedBand = band;
        // The cast relies on EqBandField listing frequency, gain and q in the order of which.
        // Reordering the enum would send values to the wrong parameter.
        eq = eqWithBandValue (eq, band, (EqBandField) which, value);
        pushChange (final);
    };
    addAndMakeVisible (f);
}

EqPlotMapping LabEqEditor::mapping() const
{
    // The rectangle and the large flag have to agree with what paint passes to drawEqResponse, or
    // handles would be hit away from where they are drawn.
    return EqPlotMapping (plot, true);
}

// Loads the channel's EQ from the project into the view. When the project has none for channelId,
// the last shown state stays.
void LabEqEditor::refresh()
{
    const auto& project = host.project();
    const auto* current = project.channelEqOf (channelId);
    if (current == nullptr)
        return;
    // While a handle is dragged the working copy leads; loading here would pull the band back to
    // what the project holds.
    if (!dragging)
        eq = eqWithBandsInLimits (*current);
    sampleRate = project.projectSampleRate;
    showValues();
    repaint();
}

// Copies eq into the fields and the toggle without sending anything to the host.
void LabEqEditor::showValues()
{
    for (int band = 0; band < 4; ++band)
        for (int which = 0; which < 3; ++which)
            if (auto& f = field (band, which); !f.isDragging())
                f.setValue (fieldValue (eq.bands[(size_t) band], which));
    toggle.setButtonText (eq.on ? "EQ ON" : "EQ OFF");
    // No notification is sent, so that showing the state is not taken for a click, which would
    // flip eq.on again.
    toggle.setToggleState (eq.on, juce::dontSendNotification);
}

// The one way from an edit to the host. The caller changes eq first, as the whole EQ is sent and
// not just the band that changed.
void LabEqEditor::pushChange (bool final)
{
    host.channelEqChanged (channelId, eq, final);
    repaint();
    showValues();
}

// Pressing a handle selects its band and starts a drag; a press elsewhere keeps the selection.
// Nothing is pushed yet, so a mere click does not switch the EQ on.
void LabEqEditor::mouseDown (const juce::MouseEvent& event)
{
    if (!plot.contains (event.position))
        return;
    const auto band = mapping().bandAt (eq, event.position);
    if (band < 0)
        return;
    selectedBand = band;
    dragging = true;
    // Cleared for each press, so that mouseUp sends a final change only when mouseDrag has run
    // since.
    moved = false;
    repaint();
}

void LabEqEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (!dragging)
        return;
    eq = eqWithBandDragged (eq, selectedBand, mapping(), event.position);
    moved = true;
    pushChange (false);
}

void LabEqEditor::mouseUp (const juce::MouseEvent&)
{
    const auto ended = dragging && moved;
    dragging = false;
    if (ended)
        pushChange (true);
}

void LabEqEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto band = mapping().bandAt (eq, event.position);
    if (band < 0)
        return;
    selectedBand = band;
    dragging = false;
    eq = eqWithBandFlattened (eq, band);
    pushChange (true);
}

void LabEqEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Away from the handles but inside the plot, the wheel goes to the selected band.
    const auto band = eqWheelBand (mapping(), eq, event.position, selectedBand);
    if (band < 0)
        return;
    selectedBand = band;
    eq = eqWithBandQWheeled (eq, band, wheel.deltaY);
    pushChange (false);
    // The wheel has no release event, so a pause stands for its end. Each step restarts the count:
    // steps at 0, 200 and 400 ms lead to a single final push at about 850 ms.
    startTimer (450);
}

void LabEqEditor::timerCallback()
{
    // A juce::Timer repeats until it is stopped, and the final change is to be sent once.
    stopTimer();
    pushChange (true);
}

// Keeps the float rectangles for painting and hit testing, and gives the child components their
// bounds rounded to whole pixels.
void LabEqEditor::resized()
{
    const auto layout = layoutEqEditor ((float) getWidth(), (float) getHeight());
    header = layout.header;
    plot = layout.plot;
    cards = layout.cards;
    reset.setBounds (layout.reset.toNearestInt());
    toggle.setBounds (layout.toggle.toNearestInt());
    for (int band = 0; band < 4; ++band)
        for (int which = 0; which < 3; ++which)
            field (band, which).setBounds (layout.fields[(size_t) band][(size_t) which].toNearestInt());
}

void LabEqEditor::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    drawSurfacePanel (g, getLocalBounds().toFloat());

    g.setColour (p.ink);
    g.setFont (visual::uiFont (15.0f, juce::Font::bold));
    g.drawText ("CHANNEL EQUALIZER", header.withWidth (juce::jmin (200.0f, header.getWidth())),
                juce::Justification::centredLeft, true);

    drawEqResponse (g, plot, eq, (double) sampleRate, 18.0, true, selectedBand);

    static const char* captions[] = {"FREQ Hz", "GAIN dB", "Q"};
    for (int band = 0; band < 4; ++band)
    {
        const auto card = cards[(size_t) band];
        const auto selected = band == selectedBand;
        if (selected)
        {
            g.setColour (p.accent.withAlpha (0.06f));
            g.fillRoundedRectangle (card, 8.0f);
        }
        g.setColour (selected ? p.accent.withAlpha (0.7f) : p.panelLine);
        g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);

        // The band's title and its type share this strip, one aligned left and the other right.
        const juce::Rectangle<float> title (card.getX() + 10.0f, card.getY() + 2.0f, card.getWidth() - 20.0f, 28.0f);
        g.setColour (p.ink);
        g.setFont (visual::uiFont (12.5f, juce::Font::bold));
        g.drawText (eqBandTitle (band), title, juce::Justification::centredLeft, true);
        g.setColour (p.muted);
        g.setFont (visual::monoFont (9.5f));
        g.drawText (eqBandType (band), title, juce::Justification::centredRight, true);
        // Captions follow the fields' actual bounds, so they move with the layout.
        for (int which = 0; which < 3; ++which)
            g.drawText (captions[which], EqEditorLayout::fieldCaption (field (band, which).getBounds().toFloat()),
                        juce::Justification::centredLeft, true);
    }
}
} // namespace tonekiln::lab
