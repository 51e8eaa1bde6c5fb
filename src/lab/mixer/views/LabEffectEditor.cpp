/*
 * Builds an editor for one effect insert from its kind's spec, and keeps the controls, plot and
 * meters in step with the project. setInsert binds an instance id, rebuilds the controls when the
 * kind differs, then refreshes and starts the meter timer. Edits from knobs, mode buttons and the
 * plot all pass through reportParameter to the host, and refresh reads the resulting values back.
 * The controls vector runs parallel to the spec's parameters, and the value and layout lookups
 * rely on that shared index.
 */
#include "lab/mixer/views/LabEffectEditor.h"

#include "lab/mixer/logic/EffectControlNotes.h"
#include "lab/mixer/logic/EffectEditorLayout.h"
#include "lab/mixer/views/LabEffectGlyph.h"
#include "lab/mixer/views/LabSurfacePanel.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
// The same font measures the header button widths in buildControls, so the layout can reserve room
// for each text.
juce::Font buttonFont()
{
    return visual::uiFont (12.0f, juce::Font::bold);
}

std::unique_ptr<juce::TextButton> headerButton (const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setComponentID ("mode");
    button->setWantsKeyboardFocus (false);
    button->setMouseClickGrabsKeyboardFocus (false);
    return button;
}
} // namespace

LabEffectEditor::LabEffectEditor (LabMixerHost& mixerHost) : host (mixerHost)
{
    plot.onChange = [this] (const juce::String& key, float value, bool final) { reportParameter (key, value, final); };
    addAndMakeVisible (plot);
    addAndMakeVisible (meters);

    onButton.setComponentID ("mode");
    onButton.setTooltip ("Process / bypass this effect (bypass crossfades, no click)");
    onButton.setWantsKeyboardFocus (false);
    onButton.setMouseClickGrabsKeyboardFocus (false);
    onButton.onClick = [this]
    {
        // The bypass state is read at the click, so the toggle starts from what the project holds
        // now and does nothing if the insert has gone.
        if (const auto* insert = boundInsert())
            host.setEffectBypass (instanceId, !insert->bypass);
    };
    addAndMakeVisible (onButton);

    removeButton.setComponentID ("tool");
    removeButton.setTooltip ("Remove this effect from the channel (Delete; Ctrl+Z brings it back)");
    removeButton.setWantsKeyboardFocus (false);
    removeButton.setMouseClickGrabsKeyboardFocus (false);
    removeButton.onClick = [this]
    {
        if (instanceId.isNotEmpty())
            host.removeEffect (instanceId);
    };
    addAndMakeVisible (removeButton);
}

LabEffectEditor::~LabEffectEditor()
{
    stopTimer();
}

// The insert is looked up by id at each use instead of keeping a pointer, which an edit of the
// chain could leave dangling. Null means nothing is bound or the effect no longer exists.
const EffectInstance* LabEffectEditor::boundInsert() const
{
    return instanceId.isEmpty() ? nullptr : host.project().locateEffect (instanceId);
}

double LabEffectEditor::projectTempo() const
{
    // A missing, zero or negative tempo becomes 120.
    const auto tempo = host.project().tempoBpm.value_or (120.0);
    return tempo > 0.0 ? tempo : 120.0;
}

LabParamControl* LabEffectEditor::controlFor (const juce::String& key) const
{
    for (const auto& control : controls)
        if (control != nullptr && key == control->getParameter().key)
            return control.get();
    return nullptr;
}

void LabEffectEditor::setInsert (const juce::String& newInstanceId)
{
    const auto* insert = host.project().locateEffect (newInstanceId);
    // An unknown or empty id unbinds the editor and stops the meters. The controls stay built, so
    // binding the same kind again can reuse them.
    if (newInstanceId.isEmpty() || insert == nullptr)
    {
        instanceId.clear();
        stopTimer();
        return;
    }

    // Controls depend only on the kind, so moving between two inserts of one kind keeps them and
    // just loads new values. This has to precede refresh, which fills the controls by index.
    if (insert->kind != kind)
        buildControls (insert->kind);
    // A different instance starts with empty meters, so the previous effect's levels do not
    // linger. Binding the same id again leaves them running.
    if (newInstanceId != instanceId)
    {
        instanceId = newInstanceId;
        meterState.reset();
        meters.setLevels (meterState);
        plot.setInputLevel (-120.0f);
    }
    refresh();
    if (!isTimerRunning())
        startTimerHz (30);
}

void LabEffectEditor::buildControls (const juce::String& newKind)
{
    // The children are detached while their owning pointers still exist; the vectors are cleared
    // afterwards.
    for (auto& control : controls)
        if (control != nullptr)
            removeChildComponent (control.get());
    for (auto* buttons : {&modeButtons, &tabs})
        for (auto& button : *buttons)
            removeChildComponent (button.get());
    controls.clear();
    modeButtons.clear();
    tabs.clear();
    modeButtonWidths.clear();
    tabWidths.clear();

    kind = newKind;
    plot.setKind (kind);
    selectedSection = 0;
    meters.setShowGainReduction (kind == "rampart");

    const auto* spec = findEffectSpec (kind);
    // A kind without a spec leaves the editor with no controls, and paint then draws only the
    // panel.
    if (spec == nullptr)
    {
        resized();
        repaint();
        return;
    }

    const auto font = buttonFont();
    for (size_t i = 0; i < spec->params.size(); ++i)
    {
        const auto& param = spec->params[i];
        if (isHeaderModeParameter (*spec, (int) i))
        {
            // The null entry holds this parameter's place, so controls[i] still belongs to
            // params[i]. Without it every later control would show its neighbour's value.
            controls.emplace_back();
            for (size_t m = 0; m < param.choices.size(); ++m)
            {
                auto button = headerButton (param.choices[m]);
                // A mode button reports its choice index as a finished edit, since a click has no
                // drag phase.
                button->onClick = [this, m] { reportParameter ("mode", (double) m, true); };
                addAndMakeVisible (*button);
                modeButtonWidths.push_back (font.getStringWidthFloat (param.choices[m]) + 22.0f);
                modeButtons.push_back (std::move (button));
            }
            continue;
        }
        auto control = std::make_unique<LabParamControl> (param);
        // The key is copied into the callback as a String of its own, so the callback does not
        // depend on a local variable here.
        control->onChange = [this, key = juce::String (param.key)] (float value, bool final)
        { reportParameter (key, value, final); };
        addAndMakeVisible (*control);
        controls.push_back (std::move (control));
    }

    if (hasSectionTabs (*spec))
    {
        for (size_t s = 0; s < spec->sections.size(); ++s)
        {
            auto tab = headerButton (spec->sections[s]);
            // Tabs only change what is visible, so they refresh the editor and report nothing to
            // the host.
            tab->onClick = [this, s]
            {
                selectedSection = (int) s;
                refresh();
            };
            addAndMakeVisible (*tab);
            tabWidths.push_back (font.getStringWidthFloat (spec->sections[s]) + 26.0f);
            tabs.push_back (std::move (tab));
        }
    }
    resized();
    repaint();
}

void LabEffectEditor::refresh()
{
    const auto* insert = boundInsert();
    if (insert == nullptr)
        return;

    const auto* spec = findEffectSpec (insert->kind);
    const auto tempo = projectTempo();
    const EffectPlotValues values (insert->kind, insert->parameters);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        auto* control = controls[i].get();
        if (control == nullptr)
            continue;
        // A control being dragged keeps its own value. Others take the project's value, brought
        // into the parameter's legal range first; an index past the end of the values is skipped.
        if (!control->isDragging() && i < values.values().size())
            control->setValue (control->getParameter().sanitize (values.values()[i]));
        if (const auto note = effectControlNote (values, control->getParameter().key, tempo))
            control->setNote (note->dimmed, note->note);
    }

    plot.setState (values.values(), insert->bypass, host.project().projectSampleRate, tempo);

    onButton.setButtonText (insert->bypass ? "BYPASSED" : "ON");
    onButton.setToggleState (!insert->bypass, juce::dontSendNotification);

    // Without a mode parameter this is -1, which matches no button, so none is lit.
    const auto mode = spec != nullptr && spec->indexOf ("mode") >= 0 ? values.choice ("mode") : -1;
    for (size_t m = 0; m < modeButtons.size(); ++m)
        modeButtons[m]->setToggleState ((int) m == mode, juce::dontSendNotification);
    for (size_t s = 0; s < tabs.size(); ++s)
        tabs[s]->setToggleState ((int) s == selectedSection, juce::dontSendNotification);

    // The selected section decides which controls have a cell, so the layout is redone even at an
    // unchanged size.
    resized();
}

void LabEffectEditor::reportParameter (const juce::String& key, double value, bool final)
{
    if (instanceId.isEmpty())
        return;
    const auto* insert = boundInsert();
    const auto* spec = insert != nullptr ? findEffectSpec (insert->kind) : nullptr;
    const auto index = spec != nullptr ? spec->indexOf (key) : -1;
    // Values are sanitized by the parameter's own rules before they reach the host. A key the spec
    // does not know is passed on unchanged.
    const auto legal = index >= 0 ? (double) spec->params[(size_t) index].sanitize (value) : value;

    const auto id = instanceId; // the host may rebind the editor while it handles the report
    host.effectParameterChanged (id, key, legal, final);
}

void LabEffectEditor::resized()
{
    const auto layout = layoutEffectEditor ((float) getWidth(), (float) getHeight(), findEffectSpec (kind),
                                            selectedSection, modeButtonWidths, tabWidths);
    headerArea = layout.header;
    // Kept for paint, which must end the description text before the header buttons begin.
    headerButtonsLeft = layout.headerButtonsLeft();
    onButton.setBounds (layout.onButton.toNearestInt());
    removeButton.setBounds (layout.removeButton.toNearestInt());
    for (size_t m = 0; m < modeButtons.size() && m < layout.modeButtons.size(); ++m)
        modeButtons[m]->setBounds (layout.modeButtons[m].toNearestInt());
    for (size_t s = 0; s < tabs.size() && s < layout.tabs.size(); ++s)
        tabs[s]->setBounds (layout.tabs[s].toNearestInt());
    plot.setBounds (layout.plot.toNearestInt());
    meters.setBounds (layout.meters.toNearestInt());

    for (size_t i = 0; i < controls.size(); ++i)
    {
        auto* control = controls[i].get();
        if (control == nullptr)
            continue;
        std::optional<juce::Rectangle<float>> cell;
        // A control without a cell, such as one in another section, is hidden and keeps its old
        // bounds.
        if (i < layout.controls.size())
            cell = layout.controls[i];
        control->setVisible (cell.has_value());
        if (cell.has_value())
            control->setBounds (cell->toNearestInt());
    }
}

void LabEffectEditor::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    drawSurfacePanel (g, getLocalBounds().toFloat());

    const auto* spec = findEffectSpec (kind);
    if (spec == nullptr)
        return;

    const auto badge = juce::Rectangle<float> (headerArea.getX(), headerArea.getCentreY() - 15.0f, 30.0f, 30.0f);
    g.setColour (p.inset);
    g.fillRoundedRectangle (badge, 6.0f);
    g.setColour (p.panelLine);
    g.drawRoundedRectangle (badge, 6.0f, 1.0f);
    drawEffectGlyph (g, kind, badge, p.accent);

    const auto titleFont = visual::uiFont (15.0f, juce::Font::bold);
    // The 30 px badge plus a 12 px gap.
    const auto titleLeft = headerArea.getX() + 42.0f;
    const auto titleWidth = titleFont.getStringWidthFloat (spec->label) + 4.0f;
    g.setColour (p.ink);
    g.setFont (titleFont);
    g.drawText (spec->label, juce::Rectangle<float> (titleLeft, headerArea.getY(), titleWidth, headerArea.getHeight()),
                juce::Justification::centredLeft, false);

    const auto descriptionLeft = titleLeft + titleWidth + 10.0f;
    const auto space = headerButtonsLeft - descriptionLeft;
    // The description is dropped when space is tight. With 100 px free it gets 92 px, and it never
    // gets more than 120.
    if (space > 70.0f)
    {
        g.setColour (p.muted);
        g.setFont (visual::monoFont (10.0f));
        g.drawText (juce::String (spec->description).toUpperCase(),
                    juce::Rectangle<float> (descriptionLeft, headerArea.getY(), std::min (space - 8.0f, 120.0f),
                                            headerArea.getHeight()),
                    juce::Justification::centredLeft, true);
    }
}

void LabEffectEditor::timerCallback()
{
    // While the editor is off screen no reading is taken from the host.
    if (!isShowing() || !host.takeEffectMeters)
        return;
    const auto reading = host.takeEffectMeters (instanceId);
    if (!reading)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    // The first tick assumes 1/30 s because there is no earlier time to compare with. Later steps
    // are capped at 0.2 s, so after a two-second pause the meters move on by 0.2 s instead of
    // jumping.
    const auto dt = lastTickSeconds == 0.0 ? 1.0 / 30.0 : juce::jlimit (0.0, 0.2, now - lastTickSeconds);
    lastTickSeconds = now;

    if (kind == "rampart")
    {
        // The rampart reading can be absent even when the host returned meters. The meter state
        // then gets a null pointer and the plot -120 dB, a level at which rampartTransferPicture
        // leaves out the live dot.
        const auto* fresh = reading->rampart ? &*reading->rampart : nullptr;
        meterState.updateFromRampart (fresh, dt);
        plot.setInputLevel (fresh != nullptr ? fresh->inputPeakDb : -120.0f);
    }
    else
    {
        meterState.updateFromPeaks (reading->inputPeak, reading->outputPeak, dt);
    }
    meters.setLevels (meterState);
}
} // namespace tonekiln::lab
