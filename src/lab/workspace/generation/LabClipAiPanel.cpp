/*
 * Edits the settings of one clip request through its controls. The settings member keeps times in
 * seconds, while the sliders show beats and bars when a tempo is set; updateRegionRanges converts
 * towards the sliders and getSettings converts back. A typed tempo goes through both, so the times
 * survive the change of unit. generateClicked reads the controls once more, hands the result to
 * onGenerate and dismisses the enclosing box.
 */
#include "lab/workspace/generation/LabClipAiPanel.h"

#include "lab/workspace/PromptWithTempo.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// The order must match modeButtons in the class, as one index is used for both.
const char* const modes[] = {"variation", "inpaint", "continue"};

/** A range that may be a single value: the slider then keeps only the bottom. */
void setSliderRange (juce::Slider& slider, double bottom, double top, double step)
{
    // The range must not be empty, so a top at or below the bottom is lifted by a millionth of a
    // step: 0.5 to 0.5 with step 0.5 becomes 0.5 to 0.5000005.
    slider.setRange (bottom, top > bottom ? top : bottom + step * 1.0e-6, step);
}

void setUpSlider (juce::Component& owner, juce::Slider& slider, const juce::String& title)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 74, 22);
    slider.setTitle (title);
    slider.setColour (juce::Slider::textBoxTextColourId, visual::ink);
    // Added without being shown; updateModeControls decides which sliders are visible.
    owner.addChildComponent (slider);
}
} // namespace

LabClipAiPanel::LabClipAiPanel (const juce::String& name, double clipLength, const LabClipAi& start, int bar)
    : clipSeconds (clipLength), settings (start), beatsPerBar (bar < 2 ? 1 : bar)
{
    headerText = "AI ON " + name.toUpperCase() + " CLIP - " + juce::String (clipSeconds, 2) + " S";

    for (size_t i = 0; i < modeButtons.size(); ++i)
    {
        auto& button = *modeButtons[i];
        button.setComponentID ("mode");
        button.onClick = [this, i]
        {
            settings.mode = modes[i];
            updateModeControls();
        };
        addAndMakeVisible (button);
    }

    setUpSlider (*this, amount, "Amount");
    amount.setRange (1.0, 100.0, 1.0);
    amount.setTextValueSuffix (" %");
    amount.setValue (settings.amount * 100.0, juce::dontSendNotification);
    amount.setTooltip ("How far the result may move from the clip (1 % = close, 100 % = free)");
    setUpSlider (*this, regionFrom, "Region from");
    setUpSlider (*this, regionTo, "Region to");
    setUpSlider (*this, continueLength, "Continue");

    // An empty or reversed region becomes the middle third of the clip: 2 s to 4 s in a 6 s clip.
    if (settings.regionStartSec >= settings.regionEndSec)
    {
        settings.regionStartSec = clipSeconds / 3.0;
        settings.regionEndSec = 2.0 * clipSeconds / 3.0;
    }
    // Needs the region settled above, since it sets the slider ranges and then the values from
    // settings.
    updateRegionRanges();

    // The region keeps its minimum width: the moved end stops one width from the other.
    regionFrom.onValueChange = [this]
    {
        // The width is in slider units: a quarter beat with a tempo, else 0.05 s. With the end at
        // beat 4, a start dragged to 3.9 stops at 3.75. The correction sends no notification, so
        // the handlers do not call each other.
        const auto width = settings.tempoBpm > 0.0 ? 0.25 : 0.05;
        if (regionFrom.getValue() > regionTo.getValue() - width)
            regionFrom.setValue (std::max (regionTo.getValue() - width, 0.0), juce::dontSendNotification);
    };
    regionTo.onValueChange = [this]
    {
        const auto width = settings.tempoBpm > 0.0 ? 0.25 : 0.05;
        if (regionTo.getValue() < regionFrom.getValue() + width)
            regionTo.setValue (std::min (regionFrom.getValue() + width, regionTop()), juce::dontSendNotification);
    };

    // Text keeps the colour it was typed in, so the editors have theirs before any text arrives.
    for (auto* editor : {&tempo, &prompt})
        editor->setColour (juce::TextEditor::textColourId, visual::ink);
    tempo.setTitle ("Tempo");
    tempo.setInputRestrictions (6, "0123456789.");
    tempo.setJustification (juce::Justification::centred);
    // Without a tempo the field stays empty and shows its OFF text.
    if (settings.tempoBpm > 0.0)
        tempo.setText (clipAiTempoText (settings.tempoBpm), juce::dontSendNotification);
    tempo.setTextToShowWhenEmpty ("OFF", visual::muted);
    tempo.setTooltip ("Tempo sent in the prompt. Blank = no tempo (free or off-grid results). Regions and Continue "
                      "use it for beats and bars.");
    tempo.onTextChange = [this] { tempoTyped(); };
    addAndMakeVisible (tempo);

    prompt.setTitle ("Prompt");
    prompt.setText (settings.prompt, juce::dontSendNotification);
    prompt.setTextToShowWhenEmpty ("Describe the result, e.g. darker, metallic tail", visual::muted);
    prompt.onReturnKey = [this] { generateClicked(); };
    addAndMakeVisible (prompt);

    results.setTitle ("Results");
    // Item ids equal the result counts, so the selected id is used directly as the number of
    // variants.
    for (int n = 1; n <= 4; ++n)
        results.addItem (juce::String (n) + (n == 1 ? " result" : " results"), n);
    results.setSelectedId (juce::jlimit (1, 4, settings.variants), juce::dontSendNotification);
    addAndMakeVisible (results);

    replace.setToggleState (settings.replaceWithFirst, juce::dontSendNotification);
    replace.setTooltip ("Put the first result in the clip's place as soon as it arrives (Ctrl+Z restores the clip); "
                        "the others wait in REVIEW");
    addAndMakeVisible (replace);

    generate.setComponentID ("mode");
    generate.setToggleState (true, juce::dontSendNotification);
    generate.onClick = [this] { generateClicked(); };
    addAndMakeVisible (generate);

    setSize (520, 330);
    updateModeControls();
}

double LabClipAiPanel::unitSeconds() const noexcept
{
    // At 120 BPM a unit is 0.5 s.
    return settings.tempoBpm > 0.0 ? 60.0 / settings.tempoBpm : 1.0;
}

double LabClipAiPanel::regionTop() const
{
    const auto step = settings.tempoBpm > 0.0 ? 0.25 : 0.01;
    // The largest number of whole steps that fits in the clip, but at least one: 3.3 s at 120 BPM
    // is 6.6 beats, so the top is 6.5.
    return std::max (step, std::floor (clipSeconds / unitSeconds() / step) * step);
}

void LabClipAiPanel::updateRegionRanges()
{
    const auto withTempo = settings.tempoBpm > 0.0;
    const auto u = unitSeconds();
    const auto step = withTempo ? 0.25 : 0.01;
    const auto top = regionTop();
    for (auto* slider : {&regionFrom, &regionTo})
    {
        // The range comes before the values, because a slider limits a value to the range it has
        // at that moment.
        setSliderRange (*slider, 0.0, top, step);
        slider->setTextValueSuffix (withTempo ? " beats" : " s");
    }
    regionFrom.setValue (settings.regionStartSec / u, juce::dontSendNotification);
    regionTo.setValue (settings.regionEndSec / u, juce::dontSendNotification);

    // A continuation may add up to 30 s and the total may reach 120 s: a 100 s clip leaves 20 s.
    const auto room = std::min (120.0 - clipSeconds, 30.0);
    if (withTempo)
    {
        const auto bar = beatsPerBar * u;
        // Whole bars that fit in the room, at least one. With four beats at 120 BPM a bar is 2 s,
        // so 20 s of room allows 10 bars and a stored 4 s shows as 2 bars.
        const auto bars = std::max (1.0, std::floor (room / bar));
        setSliderRange (continueLength, 1.0, bars, 1.0);
        continueLength.setTextValueSuffix (" bars");
        continueLength.setValue (juce::jlimit (1.0, bars, (double) std::llround (settings.continueSec / bar)),
                                 juce::dontSendNotification);
    }
    else
    {
        const auto top = std::max (0.5, room);
        setSliderRange (continueLength, 0.5, top, 0.5);
        continueLength.setTextValueSuffix (" s");
        continueLength.setValue (juce::jlimit (0.5, top, settings.continueSec), juce::dontSendNotification);
    }
}

void LabClipAiPanel::updateModeControls()
{
    // The mode text drives both the lit button and the visible sliders, so a start mode outside
    // the three lights none and shows none.
    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState (settings.mode == modes[i], juce::dontSendNotification);
    amount.setVisible (settings.mode == "variation");
    regionFrom.setVisible (settings.mode == "inpaint");
    regionTo.setVisible (settings.mode == "inpaint");
    continueLength.setVisible (settings.mode == "continue");
    // The row labels are painted rather than being components, so they change with the mode only
    // through a repaint.
    repaint();
}

void LabClipAiPanel::tempoTyped()
{
    // The sliders are read before tempoBpm changes, while their values still count in the old
    // unit. A region end at beat 4 of 120 BPM is kept as 2 s and shows as beat 2 once the tempo is
    // 60.
    const auto current = getSettings();
    settings.regionStartSec = current.regionStartSec;
    settings.regionEndSec = current.regionEndSec;
    settings.continueSec = current.continueSec;
    const auto typed = tempo.getText().getDoubleValue();
    // Text outside 20 to 400, an empty field included, means no tempo. While "120" is typed, "1"
    // and "12" therefore switch the sliders to seconds for a moment.
    settings.tempoBpm = typed >= 20.0 && typed <= 400.0 ? typed : 0.0;
    updateRegionRanges();
    repaint();
}

LabClipAi LabClipAiPanel::getSettings() const
{
    // Mode and tempo are taken from settings, which their handlers keep current; the other fields
    // are read from the controls.
    auto out = settings;
    const auto u = unitSeconds();
    out.prompt = prompt.getText().trim();
    out.amount = amount.getValue() / 100.0;
    out.regionStartSec = regionFrom.getValue() * u;
    // The end is cut at the clip length because regionTop allows at least one step, which can be
    // longer than a very short clip.
    out.regionEndSec = std::min (regionTo.getValue() * u, clipSeconds);
    // Two bars of four beats at 120 BPM come back as 4 s.
    out.continueSec = settings.tempoBpm > 0.0 ? continueLength.getValue() * beatsPerBar * u : continueLength.getValue();
    out.variants = results.getSelectedId();
    out.replaceWithFirst = replace.getToggleState();
    return out;
}

void LabClipAiPanel::generateClicked()
{
    const auto chosen = getSettings();
    // A prompt that is blank after trimming sends nothing: the panel stays open with the cursor in
    // the prompt.
    if (chosen.prompt.isEmpty())
    {
        prompt.grabKeyboardFocus();
        return;
    }
    // Outside a call-out box this is null, and GENERATE then just calls onGenerate.
    auto* box = findParentComponentOfClass<juce::CallOutBox>();
    if (onGenerate)
        onGenerate (chosen);
    if (box != nullptr)
        box->dismiss();
}

juce::String LabClipAiPanel::tempoNote() const
{
    if (settings.tempoBpm <= 0.0)
        return "NO TEMPO SENT";
    return "SENT AS \"" + clipAiTempoText (settings.tempoBpm) + " BPM\"";
}

void LabClipAiPanel::resized()
{
    const auto W = getWidth();
    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setBounds (16 + 160 * (int) i, 44, 152, 34);
    // These three share a row because updateModeControls shows at most one of them; regionTo has
    // its own row, as it appears together with regionFrom.
    for (auto* slider : {&amount, &regionFrom, &continueLength})
        slider->setBounds (136, 92, W - 152, 24);
    regionTo.setBounds (136, 122, W - 152, 24);
    prompt.setBounds (136, 158, W - 152, 28);
    results.setBounds (136, 198, 140, 28);
    tempo.setBounds (352, 198, 72, 28);
    replace.setBounds (16, 240, W - 32, 26);
    generate.setBounds (W - 176, 280, 160, 36);
}

void LabClipAiPanel::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    g.fillAll (p.popup);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (13.0f, juce::Font::bold));
    g.drawText (headerText, juce::Rectangle<int> (16, 10, getWidth() - 32, 22), juce::Justification::centredLeft);

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.0f));
    const auto label = [&g] (const juce::String& text, juce::Rectangle<int> area)
    { g.drawText (text, area, juce::Justification::centredLeft); };
    // Follows the same mode tests as updateModeControls, so the label fits the slider visible in
    // that row.
    if (settings.mode == "variation")
        label ("AMOUNT", {16, 92, 120, 22});
    else if (settings.mode == "inpaint")
    {
        label ("REGION FROM", {16, 92, 120, 22});
        label ("REGION TO", {16, 122, 120, 22});
    }
    else if (settings.mode == "continue")
        label ("ADD", {16, 92, 120, 22});
    label ("PROMPT", {16, 160, 120, 22});
    label ("RESULTS", {16, 200, 120, 22});
    label ("TEMPO", {296, 200, 60, 28});
    label (tempoNote(), {432, 200, getWidth() - 448, 28});
}
} // namespace tonekiln::lab
