/*
 * Connects the widgets of a source operation to the working options that the generation screens
 * hold. A typed value or a drag goes from the widget's callback to setters on screens and then to
 * pushRecipe, while showOptions, showSampleClass and refresh carry state back into the widgets.
 * The sliders call no setter themselves: they write into the matching text field with a
 * notification, so a slider edit takes the same path as typing. State shown in the widgets is set
 * without notification, or a display update would come back as an edit.
 */
#include "app/generation/KilnSourceRow.h"

#include "app/ScreenWidgets.h"
#include "app/WorkbenchMode.h"
#include "app/generation/GenerationScreens.h"
#include "engine/GenerationRequest.h"
#include "session/OptionRanges.h"

namespace tonekiln
{
namespace
{
// The operations that work on a stretch of time and so use the start and end fields.
bool isRegionOperation (const juce::String& op)
{
    return op == "inpaint" || op == "continue";
}

/** What the end field shows: the region's end, or for continue the length added after the source. */
double endShown (const GenerationOptions& options, double sourceDurationSec)
{
    // endSec counts from the start of the source, so continuing a 10 s source to endSec 14 shows
    // 4.00, while inpaint shows 14.00.
    return options.endSec - (options.operation == "continue" ? sourceDurationSec : 0.0);
}
} // namespace

KilnSourceRow::KilnSourceRow (GenerationScreens& s) : screens (s) {}

void KilnSourceRow::addTo (juce::Component& screen)
{
    addScreenButtons (screen, {&chooseWavButton, &soundButton});

    classBox.addItem ("AUTO", 1);
    const auto& classes = supportedSampleClasses();
    // A juce::ComboBox keeps id 0 for "nothing selected" and AUTO has id 1, so class i takes id i
    // + 2.
    for (int i = 0; i < classes.size(); ++i)
        classBox.addItem (classes[i], i + 2);
    classBox.setSelectedId (1, juce::dontSendNotification);
    screen.addAndMakeVisible (classBox);

    setUpNumberField (amountField, "0.50", 7, "Variation amount, 0.01 to 1");
    setUpNumberField (startField, "0.00", 7, "Inpaint start in seconds");
    startField.setTooltip ("Inpaint start; drag directly across the source waveform to select");
    setUpNumberField (endField, "4.00", 7, "Inpaint end or added continuation duration in seconds");
    endField.setTooltip ("Inpaint end; in Continue, the duration of new audio to add");
    for (auto* field : {&amountField, &startField, &endField})
        screen.addAndMakeVisible (field);

    setUpSlider (amountSlider, 0.01, 1.0, "Variation amount");
    setUpSlider (continuationSlider, 0.01, 120.0, "Added continuation duration");
    // addChildComponent leaves these hidden until refresh finds an operation that needs them.
    for (juce::Component* hidden :
         std::initializer_list<juce::Component*>{&regionEditor, &amountSlider, &continuationSlider})
        screen.addChildComponent (hidden);

    chooseWavButton.onClick = [this] { screens.showSourceMenu(); };
    amountField.onTextChange = [this] { amountTyped(); };
    startField.onTextChange = [this] { startTyped(); };
    endField.onTextChange = [this] { endTyped(); };
    // The true makes the field report the change, which brings the slider's value to amountTyped.
    amountSlider.onValueChange = [this] { amountField.setText (juce::String (amountSlider.getValue(), 2), true); };
    continuationSlider.onValueChange = [this]
    { endField.setText (juce::String (continuationSlider.getValue(), 2), true); };
    regionEditor.onRegionChange = [this] (double start, double end) { regionDragged (start, end); };
}

void KilnSourceRow::amountTyped()
{
    // getDoubleValue gives 0 for text that doesn't start with a number, so a cleared field hands
    // over 0.
    screens.setAmount (amountField.getText().getDoubleValue());
    screens.pushRecipe();
}

// A region never reaches past 120 seconds: a typed value beyond it shows as the limit at once.
void KilnSourceRow::startTyped()
{
    const auto typed = startField.getText().getDoubleValue();
    const auto startSec = juce::jlimit (0.0, longestRegionSec, typed);
    screens.setRegionStart (startSec);
    // The field is rewritten only when the limit changed the value. Rewriting it at each keystroke
    // would turn a half-typed "1." into "1.00", and a notification here would run startTyped
    // again.
    if (startSec != typed)
        startField.setText (juce::String (startSec, 2), false);
    screens.pushRecipe();
}

void KilnSourceRow::endTyped()
{
    // The limit applies to the end position, not to the added length. Continuing a 10 s source by
    // 115 gives 125, which is cut to 120, and the field then reads 110.00.
    const auto added = screens.getLiveOptions().operation == "continue" ? screens.sourceDurationSec() : 0.0;
    const auto typed = endField.getText().getDoubleValue() + added;
    const auto endSec = juce::jlimit (0.0, longestRegionSec, typed);
    screens.setRegionEnd (endSec);
    if (endSec != typed)
        endField.setText (juce::String (endSec - added, 2), false);
    screens.pushRecipe();
}

void KilnSourceRow::regionDragged (double startSec, double endSec)
{
    // Both ends are stored before the controls are synced and the recipe pushed, so neither step
    // meets a new start beside the old end.
    screens.setRegionStart (startSec);
    screens.setRegionEnd (endSec);
    screens.syncKilnControls();
    screens.pushRecipe();
}

void KilnSourceRow::showOptions (const GenerationOptions& options, double sourceDurationSec)
{
    // Passing false keeps these texts from reaching the typed handlers, which would store the
    // rounded values and push a recipe.
    amountField.setText (juce::String (options.amount, 2), false);
    startField.setText (juce::String (options.startSec, 2), false);
    endField.setText (juce::String (endShown (options, sourceDurationSec), 2), false);
}

void KilnSourceRow::showSampleClass (const juce::String& sampleClass)
{
    classBox.setText (sampleClass.isEmpty() ? juce::String ("AUTO") : sampleClass, juce::dontSendNotification);
}

void KilnSourceRow::refresh (const Screen& s)
{
    const auto library = s.mode == mode::library;
    const auto kiln = s.mode == mode::kiln;
    const auto& op = s.options.operation;
    const auto text = op == "text";
    const auto region = isRegionOperation (op);
    const auto& src = s.source;

    soundButton.setVisible (false);
    classBox.setVisible (false);

    chooseWavButton.setVisible (!library && !text);
    if (src.valid)
    {
        // The source's model id goes into a copy, so the label tells the source's kind and the
        // screen's options stay untouched.
        auto effective = s.options;
        effective.sourceModelId = src.modelId;
        chooseWavButton.setButtonText (src.title + juce::String::fromUTF8 ("  \xc2\xb7  ") +
                                       (effectiveModelId (effective) == "small-music" ? "Music" : "Sound"));
    }
    else
        chooseWavButton.setButtonText ("CHOOSE WAV...");

    amountField.setVisible (!library && op == "variation");
    startField.setVisible (!library && region);
    // For continue the start is only a display: it shows the source's duration, where the new
    // audio begins, and can't be edited.
    startField.setEnabled (op == "inpaint" && !s.operationPending);
    if (op == "continue")
        startField.setText (juce::String (src.durationSec, 2), false);
    endField.setVisible (!library && region);

    for (auto* field : {&amountField, &endField})
        field->setEnabled (!s.operationPending);
    chooseWavButton.setEnabled (!s.operationPending);
    classBox.setEnabled (!s.operationPending);

    // The editor draws over the draft's own waveform, so it stays hidden while the card shows a
    // job's source.
    const auto showRegion = kiln && region && s.ownSourceOnCard && src.valid;
    regionEditor.setVisible (showRegion);
    if (showRegion)
        regionEditor.setSource (op, src.durationSec, s.options.startSec, s.options.endSec, src.peaks);

    amountSlider.setVisible (kiln && op == "variation");
    amountSlider.setValue (juce::jlimit (0.01, 1.0, s.options.amount), juce::dontSendNotification);
    continuationSlider.setVisible (kiln && op == "continue");
    // The range is set before the value because a juce::Slider limits a value to its current
    // range. A 30 s source leaves 0.01 to 90; at 120 s or more, 0.011 keeps the maximum above the
    // minimum and the slider is disabled below.
    continuationSlider.setRange (0.01, juce::jmax (120.0 - src.durationSec, 0.011), 0.01);
    continuationSlider.setValue (juce::jmax (s.options.endSec - src.durationSec, 0.01), juce::dontSendNotification);
    continuationSlider.setEnabled (src.valid && src.durationSec < 120.0);
}

void KilnSourceRow::place (const WorkbenchGeometry& g)
{
    // Hidden widgets get their bounds too, so refresh can show one without a new layout.
    regionEditor.setBounds (g.regionEditor);
    soundButton.setBounds (g.soundButton);
    chooseWavButton.setBounds (g.chooseWav);
    classBox.setBounds (g.classBox);
    amountField.setBounds (g.amountField);
    startField.setBounds (g.startField);
    endField.setBounds (g.endField);
    amountSlider.setBounds (g.amountSlider);
    continuationSlider.setBounds (g.continuationSlider);
}
} // namespace tonekiln
