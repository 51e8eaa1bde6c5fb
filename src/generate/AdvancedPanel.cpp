/*
 * Edits a private copy of the generation options through its controls. setOptions fills the
 * controls, each change runs validate, and APPLY passes on what currentOptions reads back from
 * them. The panel never hides itself: APPLY only calls onApply, while CANCEL, the x button and
 * Escape only call onClose, so the owner decides when it goes. Painting and layout share the card
 * rectangle that resized computes.
 */
#include "generate/AdvancedPanel.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
AdvancedPanel::AdvancedPanel()
{
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    const auto& p = visual::currentPalette();

    strengthSlider.setRange (0.0, 2.0, 0.01);
    strengthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    strengthSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 65, 30);
    strengthSlider.setColour (juce::Slider::textBoxTextColourId, p.ink);
    strengthSlider.setColour (juce::Slider::textBoxOutlineColourId, p.hair);
    strengthSlider.setDoubleClickReturnValue (true, 0.0);
    strengthSlider.setTitle ("Character strength");

    // 19 digits are as many as the largest 64-bit integer has; validate still has to refuse the
    // larger 19-digit values.
    seedField.setInputRestrictions (19, "0123456789");
    seedField.setFont (visual::uiFont (14.0f));
    seedField.setJustification (juce::Justification::centredLeft);
    seedField.setColour (juce::TextEditor::textColourId, p.ink);
    seedField.setTitle ("Locked generation seed");

    applyButton.setComponentID ("primary");
    closeButton.setComponentID ("text");

    for (auto* toggle : {&lockToggle, &seamRepairToggle, &pitchCorrectionToggle})
        toggle->onClick = [this] { validate(); };
    seedField.onTextChange = [this] { validate(); };
    strengthSlider.onValueChange = [this] { validate(); };
    // onClick can also be called without a click, so the enabled state, which carries the last
    // validation result, is tested again.
    applyButton.onClick = [this]
    {
        if (applyButton.isEnabled() && onApply)
            onApply (currentOptions());
    };
    cancelButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    // This copies the handler, so it must come after cancelButton.onClick is set.
    closeButton.onClick = cancelButton.onClick;

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&strengthSlider, &seedField, &lockToggle, &seamRepairToggle,
                                                 &pitchCorrectionToggle, &applyButton, &cancelButton, &closeButton})
        addAndMakeVisible (c);
}

// Fills the controls without notifications, so validate does not run on a mixture of old and new
// values; it runs once at the end instead.
void AdvancedPanel::setOptions (const GenerationOptions& newOptions, bool profiles)
{
    options = newOptions;
    hasProfiles = profiles;
    strengthSlider.setValue (options.strength, juce::dontSendNotification);
    strengthSlider.setEnabled (hasProfiles);
    lockToggle.setToggleState (options.seed >= 0, juce::dontSendNotification);
    // An unlocked seed is stored as a negative number. The field then shows "0", so turning Lock
    // on starts from a valid seed.
    seedField.setText (options.seed >= 0 ? juce::String (options.seed) : juce::String ("0"), false);

    // Seam repair and pitch correction apply to the "text" operation alone, and seam repair also
    // needs a loop. Elsewhere the toggles are off and disabled, whatever the options hold.
    const auto text = options.operation == "text";
    seamRepairToggle.setToggleState (text && options.isLoop() && options.loopRepair, juce::dontSendNotification);
    seamRepairToggle.setEnabled (text && options.isLoop());
    pitchCorrectionToggle.setToggleState (text && options.pitchCorrect, juce::dontSendNotification);
    pitchCorrectionToggle.setEnabled (text);

    setVisible (true);
    toFront (true);
    validate();
    // A component can take the keyboard focus only while it is on screen, which setVisible alone
    // does not ensure when a parent is hidden.
    if (isShowing())
        lockToggle.grabKeyboardFocus();
}

// Starts from the options last set, so fields without a control here pass through unchanged. Where
// a toggle does not apply, its stored value is kept too: a one-shot retains its loopRepair even
// though the toggle shows off.
GenerationOptions AdvancedPanel::currentOptions() const
{
    auto result = options;
    // Without profiles the strength is forced to 0, even if the disabled slider still shows
    // another value.
    result.strength = hasProfiles ? strengthSlider.getValue() : 0.0;
    result.seed = lockToggle.getToggleState() ? seedField.getText().getLargeIntValue() : -1;
    if (result.operation == "text")
    {
        if (result.isLoop())
            result.loopRepair = seamRepairToggle.getToggleState();
        result.pitchCorrect = pitchCorrectionToggle.getToggleState();
    }
    return result;
}

// Puts the first problem found into error, which both blocks APPLY and replaces the hint that
// paint draws at the bottom of the card.
void AdvancedPanel::validate()
{
    // The text stays in the field while Lock is off, so locking again brings the same seed back.
    seedField.setEnabled (lockToggle.getToggleState());
    error.clear();

    const auto seed = seedField.getText();
    // Texts of equal length made of digits compare like numbers, so 19 digits can be checked
    // without overflow: "9223372036854775807" passes and "9223372036854775808" does not. Shorter
    // seeds always fit.
    const auto badSeed = seed.isEmpty() || !seed.containsOnly ("0123456789") || seed.length() >= 20 ||
                         (seed.length() == 19 && seed.compare ("9223372036854775807") > 0);
    // A bad seed matters only while locked; unlocked, currentOptions ignores the field and gives
    // -1.
    if (lockToggle.getToggleState() && badSeed)
        error = "Enter a nonnegative seed or turn Lock off.";
    else
    {
        const auto current = currentOptions();
        // A negative rootMidi means no root is chosen, which leaves pitch correction without a
        // note to tune to.
        if (current.operation == "text" && current.pitchCorrect && current.rootMidi < 0)
            error = "Choose a root note on the recipe for correction.";
    }

    applyButton.setEnabled (error.isEmpty());
    repaint();
}

bool AdvancedPanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unused, so they travel on to the parent components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    if (onClose)
        onClose();
    return true;
}

void AdvancedPanel::resized()
{
    // The card has a fixed size, and 340 and 205 are half of it: in a panel 1000 wide the left
    // edge is at 500 - 340 = 160.
    card = {getLocalBounds().getCentreX() - 340, getLocalBounds().getCentreY() - 205, 680, 410};
    const auto cx = card.getX(), cy = card.getY(), cw = card.getWidth(), ch = card.getHeight();
    closeButton.setBounds (cx + 626, cy + 18, 28, 28);
    strengthSlider.setBounds (cx + 32, cy + 123, 616, 36);
    lockToggle.setBounds (cx + 32, cy + 198, 125, 30);
    seedField.setBounds (cx + 170, cy + 198, 180, 32);
    pitchCorrectionToggle.setBounds (cx + 32, cy + 269, 292, 32);
    seamRepairToggle.setBounds (cx + 356, cy + 269, 292, 32);
    cancelButton.setBounds (cx + cw - 270, cy + ch - 61, 105, 37);
    applyButton.setBounds (cx + cw - 151, cy + ch - 61, 119, 37);
}

void AdvancedPanel::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    // The dimming covers the whole component, not just the card, so the screen behind recedes.
    g.fillAll (juce::Colours::black.withAlpha (0.38f));

    const auto c = card.toFloat();
    juce::Path shape;
    shape.addRoundedRectangle (c, 16.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.22f), 28, {0, 8}).drawForPath (g, shape);
    g.setColour (p.paper);
    g.fillRoundedRectangle (c, 16.0f);
    g.setColour (p.hair);
    g.drawRoundedRectangle (c.reduced (0.5f), 16.0f, 1.0f);

    const auto cx = card.getX(), cy = card.getY(), cw = card.getWidth(), ch = card.getHeight();
    const auto left = juce::Justification::centredLeft;
    g.setColour (p.ink);
    g.setFont (visual::uiFont (24.0f, juce::Font::bold));
    g.drawText ("Advanced", cx + 32, cy + 21, 520, 35, left, true);
    g.setColour (p.muted);
    g.setFont (visual::uiFont (12.0f));
    g.drawText ("Musical length, tempo and root are on the recipe bar.", cx + 32, cy + 59, 600, 21, left, true);

    g.setColour (p.hair);
    // These offsets from the card's top separate the sections and have to move together with the
    // control positions in resized.
    for (auto y : {91, 177, 246, 330})
        g.drawHorizontalLine (cy + y, (float) cx + 32.0f, (float) (cx + cw - 32));

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.0f, juce::Font::bold));
    g.drawText ("CHARACTER", cx + 32, cy + 98, 300, 22, left, true);
    g.drawText (hasProfiles ? "BASE / CUSTOM PROFILE" : "BASE / NO CUSTOM PROFILE AVAILABLE", cx + 356, cy + 98, 300,
                22, left, true);
    g.drawText ("SEED", cx + 32, cy + 177, 300, 22, left, true);
    g.setFont (visual::uiFont (11.0f));
    g.drawText ("Tune to the root chosen on the recipe", cx + 32, cy + 303, 300, 18, left, true);
    g.drawText ("Optional seam treatment; length stays fixed", cx + 356, cy + 303, 300, 18, left, true);

    g.setColour (error.isNotEmpty() ? juce::Colour (0xFFA33B25) : p.muted);
    g.drawFittedText (error.isNotEmpty() ? error : juce::String ("Applies to the next generation"), cx + 32,
                      cy + ch - 61, 320, 37, left, 2);
}
} // namespace tonekiln
