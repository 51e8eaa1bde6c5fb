/*
 * Builds the recipe bar's controls and keeps options, durationSec and variants as the state they
 * edit. Callbacks write one value there and call notifyChanged, or reshowAndNotify where the
 * change affects other controls or the layout; that one runs setRecipe again before reporting.
 * suppressNotify is raised while setRecipe fills the controls, so a refill is not reported as an
 * edit. Whether the recipe is a loop decides in resized and paint if a free length or a tempo with
 * a musical length is shown.
 */
#include "generate/RecipeControls.h"

#include "engine/GenerationRequest.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
namespace
{
// These counts double as item ids in beatsBox, so the selected id is the beat count itself. They
// must not include 0, which a ComboBox uses for no selection.
constexpr int beatItems[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64};

// Expects a note number of 0 or more, as it indexes the table directly. 60 gives C4, 0 gives C-1
// and 127 gives G9.
juce::String noteName (int midi)
{
    static const char* letters[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return juce::String (letters[midi % 12]) + juce::String (midi / 12 - 1);
}

void setUpField (juce::TextEditor& field, const juce::String& title)
{
    field.setComponentID ("field");
    field.setTitle (title);
    field.setFont (visual::uiFont (13.0f, juce::Font::bold));
    field.setColour (juce::TextEditor::textColourId, visual::currentPalette().ink);
}
} // namespace

juce::String musicalLengthLabel (int beats)
{
    // Whole bars are multiples of four beats: 6 gives "6 beats", 4 gives "1 bar" and 8 gives "2
    // bars".
    if (beats % 4 != 0)
        return juce::String (beats) + " beats";
    return juce::String (beats / 4) + (beats == 4 ? " bar" : " bars");
}

double fieldDecimal (const juce::String& text)
{
    // getDoubleValue alone would read the front part of malformed text, taking "1.2.3" as 1.2.
    // Here that text gives 0, as does a lone ".", while ".5" gives 0.5.
    if (text.isEmpty() || !text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.') ||
        !text.containsAnyOf ("0123456789"))
        return 0.0;
    return text.getDoubleValue();
}

RecipeControls::RecipeControls()
{
    // Clicks on the bar's empty parts go to what lies behind it, while the child controls still
    // receive theirs.
    setInterceptsMouseClicks (false, true);
    const auto& p = visual::currentPalette();

    classBox.addItem ("Auto", 1);
    const auto& classes = supportedSampleClasses();
    // Id 1 is Auto and ids cannot be 0, so class i gets id i + 2.
    for (int i = 0; i < classes.size(); ++i)
        classBox.addItem (classes[i], i + 2);
    classBox.setTitle ("Sound class");
    classBox.onChange = [this]
    {
        const auto id = classBox.getSelectedId();
        // The class is stored as the item's text, and Auto as an empty string. setRecipe finds the
        // item again by that text.
        options.sampleClass = id > 1 ? classBox.getItemText (classBox.indexOfItemId (id)) : juce::String();
        // A loop's length comes from its tempo, so one without a tempo starts at 120 BPM. A tempo
        // already set is kept.
        if (options.isLoop() && options.bpm <= 0.0)
            options.bpm = 120.0;
        reshowAndNotify();
    };

    setUpField (lengthField, "Free duration in seconds");
    lengthField.setInputRestrictions (7, "0123456789.");
    lengthField.onTextChange = [this]
    {
        if (suppressNotify)
            return;
        // The typed value is kept even when the slider cannot show it: 150 stays 150 in
        // durationSec while the slider stops at 120. Moving the slider silently keeps its limited
        // value from being written back over the user's text.
        durationSec = fieldDecimal (lengthField.getText());
        lengthSlider.setValue (juce::jlimit (0.1, 120.0, durationSec), juce::dontSendNotification);
        notifyChanged();
    };

    lengthSlider.setRange (0.1, 120.0, 0.01);
    lengthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    lengthSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    lengthSlider.setTitle ("Duration");
    lengthSlider.onValueChange = [this]
    {
        durationSec = lengthSlider.getValue();
        // Set without a change message, otherwise the field's handler would run and report the
        // same edit again with the rounded text.
        lengthField.setText (juce::String (durationSec, 2), false);
        notifyChanged();
    };

    setUpField (tempoField, "Fixed loop tempo in BPM");
    tempoField.setInputRestrictions (7, "0123456789.");
    tempoField.setTooltip ("BPM and musical length set exact file length. Rhythm is model-guided; seam repair is "
                           "optional in Advanced.");
    tempoField.onTextChange = [this]
    {
        if (suppressNotify)
            return;
        // An empty or malformed field gives 0, which means no tempo. The slider then rests at 1
        // and updateBeatItems disables the musical lengths.
        options.bpm = fieldDecimal (tempoField.getText());
        tempoSlider.setValue (juce::jlimit (1.0, 400.0, options.bpm), juce::dontSendNotification);
        updateBeatItems();
        notifyChanged();
    };

    tempoSlider.setRange (1.0, 400.0, 0.1);
    tempoSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    tempoSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    tempoSlider.setTitle ("Tempo");
    tempoSlider.onValueChange = [this]
    {
        options.bpm = tempoSlider.getValue();
        tempoField.setText (juce::String (options.bpm, 1), false);
        updateBeatItems();
        notifyChanged();
    };

    for (auto beats : beatItems)
        beatsBox.addItem (musicalLengthLabel (beats), beats);
    beatsBox.setTitle ("Musical length; 4/4, four beats per bar");
    beatsBox.onChange = [this]
    {
        options.beats = beatsBox.getSelectedId();
        // Goes through a full refill, so the controls and the length line in paint follow the new
        // count.
        reshowAndNotify();
    };

    rootBox.addItem ("No note", 1);
    // Ids are shifted by 2 because id 1 is "No note": middle C, 60, has id 62. Subtracting 2 on
    // the way back turns "No note" into -1.
    for (int midi = 0; midi < 128; ++midi)
        rootBox.addItem (noteName (midi), midi + 2);
    rootBox.setTitle ("Root note; No note means no requested root, middle C is C4");
    rootBox.onChange = [this]
    {
        options.rootMidi = rootBox.getSelectedId() - 2;
        // Pitch correction is dropped with the root note, and choosing a note again does not turn
        // it back on.
        if (options.rootMidi < 0)
            options.pitchCorrect = false;
        notifyChanged();
    };

    for (int n = 1; n <= 4; ++n)
        candidatesBox.addItem (juce::String (n), n);
    candidatesBox.setTitle ("Candidates");
    candidatesBox.onChange = [this]
    {
        variants = candidatesBox.getSelectedId();
        notifyChanged();
    };

    modelBox.addItem ("Sound", 1);
    modelBox.addItem ("Music", 2);
    // Music stays disabled until setMusicAvailable is called with true.
    modelBox.setItemEnabled (2, false);
    modelBox.setTitle ("Model: Sound (sound effects and samples) or Music");
    modelBox.setTooltip ("Music becomes available when the engine has the music model");
    modelBox.onChange = [this]
    {
        // An empty id stands for the Sound model.
        options.modelId = modelBox.getSelectedId() == 2 ? "small-music" : "";
        notifyChanged();
    };

    loopToggle.onClick = [this]
    {
        options.loop = loopToggle.getToggleState();
        if (options.loop && options.bpm <= 0.0)
            options.bpm = 120.0;
        // The toggle swaps the length controls for the tempo and beats layout, so the bar has to
        // be laid out again before the change is reported.
        reshowAndNotify();
    };

    trackTypeBox.addItem ("Any type", 1);
    trackTypeBox.addItem ("Sound effect", 2);
    trackTypeBox.addItem ("Instrument", 3);
    trackTypeBox.addItem ("Music", 4);
    trackTypeBox.setTitle ("What you make: sound effect, instrument or music (optional)");
    trackTypeBox.onChange = [this]
    {
        const auto id = trackTypeBox.getSelectedId();
        // These ids must stay in step with the items above and with the reverse mapping in
        // setRecipe.
        options.trackType = id == 2 ? "sfx" : id == 3 ? "instrument" : id == 4 ? "music" : "";
        notifyChanged();
    };

    const std::pair<juce::TextEditor*, const char*> tags[] = {{&genreField, "Genre, e.g. Jazz, Funk"},
                                                              {&instrumentsField, "Instruments, e.g. Piano, Bass"},
                                                              {&moodField, "Mood, e.g. warm, dark"}};
    for (const auto& [field, text] : tags)
    {
        setUpField (*field, text);
        field->setTextToShowWhenEmpty (text, p.muted);
    }
    genreField.onTextChange = [this]
    {
        if (suppressNotify)
            return;
        options.genres = genreField.getText();
        notifyChanged();
    };
    instrumentsField.onTextChange = [this]
    {
        if (suppressNotify)
            return;
        options.instruments = instrumentsField.getText();
        notifyChanged();
    };
    moodField.onTextChange = [this]
    {
        if (suppressNotify)
            return;
        options.mood = moodField.getText();
        notifyChanged();
    };

    // The toggles leave the keyboard focus where it was, so Space still plays after a click on them.
    for (auto* toggle : {&loopToggle, &duoToggle})
        toggle->setMouseClickGrabsKeyboardFocus (false);
    duoToggle.setTitle ("Two instruments together");
    duoToggle.onClick = [this]
    {
        options.duo = duoToggle.getToggleState();
        notifyChanged();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &classBox, &lengthField, &lengthSlider, &tempoField, &tempoSlider, &beatsBox, &rootBox, &candidatesBox,
             &modelBox, &loopToggle, &trackTypeBox, &genreField, &instrumentsField, &moodField, &duoToggle})
        addAndMakeVisible (c);

    // Needs the controls and their items in place, since it selects among them and lays out the
    // bar.
    setRecipe ({}, 4.0, 4);
}

// Taking the options by value lets reshowAndNotify pass this object's own options: the copy exists
// before the member is overwritten.
void RecipeControls::setRecipe (GenerationOptions newOptions, double newDurationSec, int newVariants)
{
    suppressNotify = true;
    options = std::move (newOptions);
    // Whatever operation the caller's options carry, this bar holds a text recipe.
    options.operation = "text";
    durationSec = newDurationSec;
    variants = newVariants;

    if (options.sampleClass.isEmpty())
        classBox.setSelectedId (1, juce::dontSendNotification);
    else
        for (int i = 0; i < classBox.getNumItems(); ++i)
            if (classBox.getItemText (i) == options.sampleClass)
                classBox.setSelectedItemIndex (i, juce::dontSendNotification);

    rootBox.setSelectedId (options.rootMidi + 2, juce::dontSendNotification);
    candidatesBox.setSelectedId (variants, juce::dontSendNotification);
    lengthField.setText (juce::String (durationSec, 2), false);
    tempoField.setText (options.bpm > 0.0 ? juce::String (options.bpm, 1) : juce::String(), false);
    lengthSlider.setValue (juce::jlimit (0.1, 120.0, durationSec), juce::dontSendNotification);
    tempoSlider.setValue (juce::jlimit (1.0, 400.0, options.bpm), juce::dontSendNotification);

    // A beat count outside the fixed list gets its own item, such as "5 beats"; without it
    // setSelectedId would have nothing to select. The item then stays in the box.
    if (beatsBox.indexOfItemId (options.beats) < 0 && options.beats > 0)
        beatsBox.addItem (musicalLengthLabel (options.beats), options.beats);
    beatsBox.setSelectedId (options.beats, juce::dontSendNotification);

    // These two classes are loops by themselves, so the toggle shows the state but is locked. With
    // other classes the user decides.
    const auto loopClass = options.sampleClass == "loop_rhythmic" || options.sampleClass == "loop_tonal";
    loopToggle.setToggleState (options.isLoop(), juce::dontSendNotification);
    loopToggle.setEnabled (!loopClass);
    modelBox.setSelectedId (options.modelId == "small-music" ? 2 : 1, juce::dontSendNotification);

    const auto& type = options.trackType;
    trackTypeBox.setSelectedId (type == "sfx"          ? 2
                                : type == "instrument" ? 3
                                : type == "music"      ? 4
                                                       : 1,
                                juce::dontSendNotification);
    genreField.setText (options.genres, false);
    instrumentsField.setText (options.instruments, false);
    moodField.setText (options.mood, false);
    duoToggle.setToggleState (options.duo, juce::dontSendNotification);

    suppressNotify = false;
    // Runs after the tempo and any added beat item are in place, because it judges each item by
    // its length at that tempo.
    updateBeatItems();
    // Called by hand because the bar's size has not changed, yet a switch to or from a loop moves
    // and hides controls.
    resized();
    repaint();
}

void RecipeControls::notifyChanged()
{
    // Callers get the complete state, not just the changed value. The repaint below happens even
    // when reporting is held back, since paint draws from the options.
    if (!suppressNotify && onChange)
        onChange (options, durationSec, variants);
    repaint();
}

juce::String RecipeControls::lengthError() const
{
    juce::String error;
    // Asked just for the message it may leave in error; the duration it returns is not needed
    // here.
    options.effectiveDuration (durationSec, error);
    return error;
}

void RecipeControls::setDetailsVisible (bool shown)
{
    if (shown == showDetails)
        return;
    showDetails = shown;
    // Uses showOrHide so that a tag field being edited gives up the focus properly. The bounds
    // need no update, as resized places this row even while it is hidden.
    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&trackTypeBox, &genreField, &instrumentsField, &moodField, &duoToggle})
        showOrHide (*c, shown);
    repaint();
}

void RecipeControls::setMusicAvailable (bool available)
{
    modelBox.setItemEnabled (2, available);
    if (!available && modelBox.getSelectedId() == 2)
    {
        // The silent selection does not run modelBox.onChange, so the model id is cleared by hand
        // and the change reported once.
        modelBox.setSelectedId (1, juce::dontSendNotification);
        options.modelId.clear();
        notifyChanged();
    }
}

void RecipeControls::reshowAndNotify()
{
    // Tested first because setRecipe lowers the flag when it ends, which would let the following
    // notifyChanged report in the middle of an outer refill.
    if (suppressNotify)
        return;
    setRecipe (options, durationSec, variants);
    notifyChanged();
}

void RecipeControls::updateBeatItems()
{
    for (int i = 0; i < beatsBox.getNumItems(); ++i)
    {
        const auto beats = beatsBox.getItemId (i);
        // Length in seconds is beats * 60 / BPM: 64 beats last 32 s at 120 BPM but 128 s at 30
        // BPM, where the item is disabled. Without a tempo the division is skipped and the items
        // are all disabled. The current selection is left as it is.
        const auto length = options.bpm > 0.0 ? beats * 60.0 / options.bpm : 0.0;
        beatsBox.setItemEnabled (beats, options.bpm > 0.0 && length >= 0.1 && length <= 120.0);
    }
    repaint();
}

void RecipeControls::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    // Five equal columns, worked out as in resized so that the labels stand above their controls.
    // A change to one needs the same change in the other.
    const auto col = (float) getWidth() / 5.0f;
    const auto labelWidth = (int) (col - 22.0f);
    const auto loop = options.isLoop();

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.0f, juce::Font::bold));
    g.drawText ("01 / GENERATION RECIPE", juce::Rectangle<int> (0, 0, 300, 23), juce::Justification::centredLeft, true);

    const juce::String labels[] = {"CLASS", loop ? "TEMPO / BPM" : "LENGTH / SECONDS",
                                   loop ? "MUSICAL LENGTH / 4/4" : "TEMPO / BPM (OPTIONAL)", "ROOT NOTE", "CANDIDATES"};
    g.setFont (visual::monoFont (9.5f));
    for (int i = 0; i < 5; ++i)
        g.drawText (labels[i], juce::Rectangle<int> ((int) (i * col) + (i > 0 ? 12 : 0), 24, labelWidth, 15),
                    juce::Justification::centredLeft, true);

    g.setColour (p.hair);
    // With the tag row shown, the dividers stop at 80, just above the horizontal line that
    // separates it; otherwise they run down almost to the bottom.
    for (int i = 1; i < 5; ++i)
        g.drawVerticalLine ((int) (i * col - 9.0f), 38.0f, showDetails ? 80.0f : (float) getHeight() - 8.0f);
    if (showDetails)
        g.drawHorizontalLine (82, 0.0f, (float) getWidth());

    // This line sits under the beats box at the height of the sliders. There is room for it in a
    // loop because the tempo slider has then moved to the second column.
    if (loop)
    {
        juce::String error;
        const auto length = options.effectiveDuration (durationSec, error);
        g.setFont (visual::monoFont (9.0f));
        g.setColour (error.isNotEmpty() ? juce::Colour (0xFFA33B25) : p.muted);
        g.drawText (error.isNotEmpty() ? juce::String ("Outside 0.1-120 s")
                                       : juce::String (options.beats) + " beats / " + juce::String (length, 2) + " s",
                    juce::Rectangle<int> ((int) (2 * col) + 12, 68, labelWidth, 15), juce::Justification::centredLeft,
                    true);
    }
}

void RecipeControls::showOrHide (juce::Component& control, bool shown)
{
    // A focused control that goes would hand the focus to the bar, which passes it to its first
    // control (the model box, outlined in accent as if the user had chosen it): the focus goes up to
    // the screen instead, where the keys went before the control was clicked.
    if (!shown && control.hasKeyboardFocus (true))
        for (auto* above = getParentComponent(); above != nullptr; above = above->getParentComponent())
            if (above->getWantsKeyboardFocus())
            {
                // Stops at the nearest ancestor that wants the focus. This has to come before
                // setVisible, since hiding the control is what would pass the focus on.
                above->grabKeyboardFocus();
                break;
            }
    control.setVisible (shown);
}

void RecipeControls::resized()
{
    const auto col = (float) getWidth() / 5.0f;
    const auto w = (int) (col - 25.0f);
    // Columns after the first are inset by 12 px. At a width of 1000, column 2 starts at 412 and a
    // control is 175 wide.
    auto columnX = [col] (int i) { return (int) (i * col) + (i > 0 ? 12 : 0); };
    const auto loop = options.isLoop();

    loopToggle.setBounds (getWidth() / 2 - 40, 0, 110, 23);
    modelBox.setBounds (getWidth() / 2 - 170, 0, 120, 23);

    classBox.setBounds (columnX (0), 40, w, 27);
    lengthField.setBounds (columnX (1), 40, w, 27);
    // In a loop the tempo takes the length field's column and leaves its own to the beats box.
    // Bounds may coincide, but the calls to showOrHide below keep one control of each pair hidden.
    tempoField.setBounds (columnX (loop ? 1 : 2), 40, w, 27);
    beatsBox.setBounds (columnX (2), 40, w, 27);
    rootBox.setBounds (columnX (3), 40, w, 27);
    candidatesBox.setBounds (columnX (4), 40, w, 27);
    lengthSlider.setBounds (lengthField.getX(), 68, w, 12);
    tempoSlider.setBounds (tempoField.getX(), 68, w, 12);

    showOrHide (lengthField, !loop);
    showOrHide (lengthSlider, !loop);
    showOrHide (beatsBox, loop);

    // Placed whether shown or not, so setDetailsVisible has only to switch visibility.
    trackTypeBox.setBounds (columnX (0), 86, w, 22);
    genreField.setBounds (columnX (1), 86, w, 22);
    instrumentsField.setBounds (columnX (2), 86, w, 22);
    moodField.setBounds (columnX (3), 86, w, 22);
    duoToggle.setBounds (columnX (4), 86, 90, 22);
}
} // namespace tonekiln
