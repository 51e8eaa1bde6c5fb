/*
 * Exercises three KILN controls by calling their handlers directly and comparing what their
 * callbacks report with expected values. runInteractionProof owns the components and one Checks
 * tally, passes both through the three check functions, then writes the tally as JSON. Each check
 * function sets style and bounds first, hooks a callback that captures its own locals, and clears
 * that callback before it returns, because the component outlives those locals.
 */
#include "proof/InteractionProof.h"

#include "generate/AdvancedPanel.h"
#include "generate/KilnWaveEditor.h"
#include "generate/RecipeControls.h"
#include "proof/ProofFiles.h"
#include "proof/ProofMouseEvent.h"

namespace tonekiln
{
namespace
{
// Counts every check but keeps the text of failed ones only. The texts state the expected
// behaviour, so an entry among the failures names the rule that did not hold.
struct Checks
{
    int count = 0;
    juce::StringArray failures;

    void check (bool passed, const juce::String& text)
    {
        ++count;
        if (!passed)
            failures.add (text);
    }
};

bool near (double a, double b)
{
    // One millisecond when the values are seconds. Gesture positions pass through float pixels, so
    // exact equality cannot be expected.
    return std::abs (a - b) <= 0.001;
}

juce::MouseEvent makeWaveEditorMouseEvent (juce::Component& component, float x, float downX, bool dragged)
{
    // Every gesture runs along y = 75, inside the 160-pixel height the editor is given, so only x
    // matters.
    return makeProofMouseEvent (component, {x, 75.0f}, {downX, 75.0f}, dragged);
}

/** From and to in seconds over a view of that length: 586 pixels of waveform between 7-pixel margins. */
void waveEditorGesture (KilnWaveEditor& editor, double from, double to, double view)
{
    // With a view of 8 s, 4 s falls at 0.5 * 586 + 7 = 300, the middle of the 600-pixel editor.
    const auto x0 = (float) (from / view) * 586.0f + 7.0f;
    const auto x1 = (float) (to / view) * 586.0f + 7.0f;
    editor.mouseDown (makeWaveEditorMouseEvent (editor, x0, x0, false));
    editor.mouseDrag (makeWaveEditorMouseEvent (editor, x1, x0, true));
    editor.mouseUp (makeWaveEditorMouseEvent (editor, x1, x0, true));
}

void checkRegionEditor (Checks& checks, juce::LookAndFeel& style, KilnWaveEditor& editor)
{
    editor.setLookAndFeel (&style);
    // The width must stay 600, because waveEditorGesture's 586 + 2 * 7 pixels assume it.
    editor.setBounds (0, 0, 600, 160);
    double start = 0.0, end = 0.0;
    int calls = 0;
    editor.onRegionChange = [&] (double s, double e)
    {
        start = s;
        end = e;
        ++calls;
    };

    editor.setSource ("inpaint", 8.0, 1.0, 3.0, {});
    // Pressing at 4 s is outside the initial region of 1 to 3 s, so the drag has to start a new
    // region.
    waveEditorGesture (editor, 4.0, 6.0, 8.0);
    checks.check (calls > 0 && near (start, 4.0) && near (end, 6.0), "ordinary drag selects region without modifier");

    // Feeds back the region the last gesture reported, 4 to 6 s, so that the press at 6 s lands on
    // its end handle.
    editor.setSource ("inpaint", 8.0, start, end, {});
    waveEditorGesture (editor, 6.0, 7.0, 8.0);
    checks.check (near (start, 4.0) && near (end, 7.0), "end handle refines selection without moving start");

    editor.setSource ("inpaint", 8.0, start, end, {});
    // Drawn from right to left, outside the region of 4 to 7 s. The reported start must still be
    // the smaller value, 0.5.
    waveEditorGesture (editor, 2.0, 0.5, 8.0);
    checks.check (near (start, 0.5) && near (end, 2.0), "reverse gesture creates a new region");

    editor.setSource ("continue", 8.0, 8.0, 12.0, {});
    // The gesture counts on a 12.8 s view here, which puts the handle at 12 s on x = 12 / 12.8 *
    // 586 + 7 = 556.375.
    waveEditorGesture (editor, 12.0, 10.0, 12.8);
    checks.check (near (start, 8.0) && near (end, 10.0),
                  "continuation handle controls extension with fixed source end");
    editor.onRegionChange = nullptr;
}

GenerationOptions proofOptions()
{
    // The final check of the advanced panel looks for these same values in what APPLY hands back.
    GenerationOptions options;
    options.rootMidi = 60;
    options.bpm = 120.0;
    options.seed = 123;
    options.strength = 0.65;
    return options;
}

void checkAdvancedPanel (Checks& checks, juce::LookAndFeel& style, AdvancedPanel& panel)
{
    panel.setLookAndFeel (&style);
    panel.setBounds (0, 0, 1280, 800);
    panel.setOptions (proofOptions(), true);
    bool applied = false;
    GenerationOptions result;
    panel.onApply = [&] (GenerationOptions options)
    {
        applied = true;
        result = options;
    };

    int toggles = 0, sliders = 0;
    // One pass does both jobs: it counts the controls and presses APPLY. If no button has exactly
    // that text, applied stays false and the last check fails.
    for (auto* child : panel.getChildren())
    {
        checks.check (panel.getLocalBounds().contains (child->getBounds()),
                      "Advanced child remains inside smallest supported window");
        toggles += dynamic_cast<juce::ToggleButton*> (child) != nullptr ? 1 : 0;
        sliders += dynamic_cast<juce::Slider*> (child) != nullptr ? 1 : 0;
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == "APPLY" && button->onClick)
                button->onClick();
    }
    checks.check (toggles == 3 && sliders == 1, "Advanced retains secondary processing, profile and seed controls");
    checks.check (applied && result.rootMidi == 60 && result.seed == 123 &&
                      std::abs (result.strength - 0.65) <= 0.001 && result.bpm == 120.0,
                  "Apply returns configured musical settings");
    panel.onApply = nullptr;
}

template <typename Control> Control* lastChildTitled (juce::Component& parent, const juce::String& titleStart)
{
    // Does not stop at the first match, so the last child whose title starts with the text wins;
    // null if none does.
    Control* found = nullptr;
    for (auto* child : parent.getChildren())
        if (auto* control = dynamic_cast<Control*> (child))
            if (control->getTitle().startsWith (titleStart))
                found = control;
    return found;
}

juce::ToggleButton* lastVisibleToggle (juce::Component& parent)
{
    juce::ToggleButton* found = nullptr;
    for (auto* child : parent.getChildren())
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child); toggle != nullptr && toggle->isVisible())
            found = toggle;
    return found;
}

void click (juce::Button& button)
{
    // Calls the handler at once. JUCE's triggerClick posts a message instead, and the checks that
    // follow would run before it arrived.
    if (button.onClick)
        button.onClick();
}

void checkRecipe (Checks& checks, juce::LookAndFeel& style, RecipeControls& recipe)
{
    recipe.setLookAndFeel (&style);
    recipe.setBounds (0, 0, 860, 90);
    // Inline, as PLAY's review shows it: without the KILN text recipe's row of music details.
    recipe.setDetailsVisible (false);
    // 12 s is the free duration. It must survive the loop being switched on and off below.
    recipe.setRecipe (proofOptions(), 12.0, 2);
    GenerationOptions options;
    double seconds = 0.0;
    int candidates = 0;
    recipe.onChange = [&] (GenerationOptions o, double s, int c)
    {
        options = o;
        seconds = s;
        candidates = c;
    };

    auto* loop = lastVisibleToggle (recipe);
    juce::TextEditor* tempo = nullptr;
    // Here the first match is kept, unlike in lastChildTitled.
    for (auto* child : recipe.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child); field != nullptr && tempo == nullptr)
            if (field->getTitle().startsWith ("Fixed loop tempo"))
                tempo = field;
    auto* beats = lastChildTitled<juce::ComboBox> (recipe, "Musical length");
    auto* root = lastChildTitled<juce::ComboBox> (recipe, "Root note");
    const auto rootReadsC4 = root != nullptr && root->getText() == "C4";
    checks.check (loop != nullptr && tempo != nullptr && beats != nullptr && rootReadsC4,
                  "musical controls live on the visible recipe with note names");

    // If a control is missing, the check above has already failed. The rest is skipped, so the
    // reported number of checks is then lower.
    if (loop != nullptr && tempo != nullptr && beats != nullptr)
    {
        // The state is set silently and the handler called by hand, so it runs once and already
        // sees the new state.
        loop->setToggleState (true, juce::dontSendNotification);
        click (*loop);
        tempo->setText ("150", false);
        if (tempo->onTextChange)
            tempo->onTextChange();
        beats->setSelectedId (8, juce::dontSendNotification);
        if (beats->onChange)
            beats->onChange();
        juce::String error;
        // 8 beats at 150 BPM last 8 * 60 / 150 = 3.2 s, while the callback's own seconds must
        // still be the free 12.
        checks.check (near (options.effectiveDuration (seconds, error), 3.2) && seconds == 12.0 && candidates == 2,
                      "inline tempo and bars control 3.2-second loop while remembering free duration");

        for (auto* child : recipe.getChildren())
            if (child->isVisible())
                checks.check (recipe.getLocalBounds().contains (child->getBounds()),
                              "inline recipe fits smallest review width");

        loop->setToggleState (false, juce::dontSendNotification);
        click (*loop);
        checks.check (!options.isLoop() && seconds == 12.0,
                      "Loop off restores the independent free duration without a modal");

        loop->setToggleState (true, juce::dontSendNotification);
        click (*loop);
        // Nothing set the tempo or length again after the loop went off, so 150 and 8 can only
        // come from what the recipe remembered.
        checks.check (options.bpm == 150.0 && options.beats == 8, "Loop on restores prior tempo and musical length");
    }
    recipe.onChange = nullptr;
}
} // namespace

bool runInteractionProof (const juce::File& folder, juce::LookAndFeel& style)
{
    Checks checks;
    KilnWaveEditor editor;
    AdvancedPanel panel;
    RecipeControls recipe;

    checkRegionEditor (checks, style, editor);
    checkAdvancedPanel (checks, style, panel);
    checkRecipe (checks, style, recipe);

    // The style belongs to the caller. Each component lets go of it before being destroyed at the
    // end of this function.
    recipe.setLookAndFeel (nullptr);
    auto report = newProofObject();
    setProofKey (report, "passed", checks.failures.isEmpty());
    setProofKey (report, "checks", checks.count);
    setProofKey (report, "failures", checks.failures.joinIntoString ("; "));
    writeProofJson (folder.getChildFile ("interaction-proof.json"), report);
    panel.setLookAndFeel (nullptr);
    editor.setLookAndFeel (nullptr);
    return checks.failures.isEmpty();
}
} // namespace tonekiln
