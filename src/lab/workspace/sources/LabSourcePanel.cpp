/*
 * Lets the user describe a sound to generate, search the Library, pick files or add renders, in a
 * floating panel that can be dragged and resized. All controls are children from the start; the
 * tab, the settings toggle and the loop switch are state from which resized() decides what is
 * visible. Form edits and engine status end in updateGenerateState(), which builds a request and
 * derives one blocking text that the button, the status line and the send step follow. paint()
 * repeats the column arithmetic of resized(), so the two must change together.
 */
#include "lab/workspace/sources/LabSourcePanel.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/LabScreenColours.h"

namespace tonekiln::lab
{
namespace
{
// The request carries the chosen text itself, so these spellings are what the generator receives.
// The order only sets the menu order and the item ids.
const char* const sampleClasses[] = {
    "kick",      "kick_layer", "sub",        "bass_hit", "bass_stab",  "tonal_stab",    "pluck",       "lead_oneshot",
    "pad",       "drone",      "atmosphere", "riser",    "downlifter", "impact",        "metallic_fx", "alien_fx",
    "laser_zap", "glitch",     "texture",    "granular", "perc_hit",   "loop_rhythmic", "loop_tonal",  "other"};

const char* const defaultStatusText =
    "Results appear in the shelf below. Nothing is kept to the Library unless you keep it in KILN.";

// Counts in 4/4: 1 gives "1 beat", 2 gives "2 beats", and multiples of four become bars, so 4
// gives "1 bar" and 12 gives "3 bars".
juce::String loopLengthText (int beats)
{
    if (beats % 4 != 0)
        return juce::String (beats) + (beats == 1 ? " beat" : " beats");
    const auto bars = beats / 4;
    return juce::String (bars) + (bars == 1 ? " bar" : " bars");
}

// Middle C is C4: note 60 has remainder 0 and 60 / 12 - 1 = 4. The range 0 to 127 runs from C-1 to
// G9; a negative note would index outside the table.
juce::String midiNoteName (int note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}

// The component ID carries the name of the button's face, which updateGenerateState() switches
// later. Refusing keyboard focus leaves the caret in the text field while a button is clicked.
void setUpPanelButton (juce::Component& owner, juce::Button& button, const juce::String& face)
{
    button.setComponentID (face);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    owner.addAndMakeVisible (button);
}

void setUpBox (juce::Component& owner, juce::ComboBox& box, const juce::String& title)
{
    box.setTitle (title);
    box.setComponentID ("boxed");
    box.setColour (juce::ComboBox::textColourId, visual::ink);
    owner.addAndMakeVisible (box);
}

// The restrictions limit only the length and the characters typed. Whether the number makes sense
// is checked in updateGenerateState().
void setUpField (juce::Component& owner, juce::TextEditor& editor, const juce::String& title, int length,
                 const juce::String& allowed, const juce::String& placeholder)
{
    editor.setTitle (title);
    editor.setComponentID ("field");
    editor.setFont (visual::uiFont (13.0f, juce::Font::bold));
    editor.setColour (juce::TextEditor::textColourId, visual::ink);
    editor.setInputRestrictions (length, allowed);
    if (placeholder.isNotEmpty())
        editor.setTextToShowWhenEmpty (placeholder, visual::muted);
    owner.addAndMakeVisible (editor);
}
} // namespace

//==============================================================================
LabSourcePanel::Corner::Corner (juce::Component& panel, juce::ComponentBoundsConstrainer& constrainer)
    : juce::ResizableCornerComponent (&panel, &constrainer)
{
    setTitle ("Resize Add Sound");
    setTooltip ("Drag to resize");
}

void LabSourcePanel::Corner::mouseDrag (const juce::MouseEvent& e)
{
    // The base class resizes the panel within the constrainer's limits first, so the callback runs
    // with the new bounds in place.
    juce::ResizableCornerComponent::mouseDrag (e);
    if (onResized)
        onResized();
}

void LabSourcePanel::Corner::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto hot = isMouseOverOrDragging();
    g.setColour (visual::muted.withAlpha (hot ? 0.95f : 0.6f));
    // Three diagonals from the bottom edge to the right edge, longer as t grows: at 0.35 the line
    // starts 65% across, at 0.95 only 5% across.
    for (const auto t : {0.35f, 0.65f, 0.95f})
    {
        const auto s = 1.0f - t;
        g.drawLine (s * w + 1.0f, h - 1.0f, w - 1.0f, s * h + 1.0f, 1.2f);
    }
}

//==============================================================================
LabSourcePanel::LabSourcePanel()
{
    setTitle ("Add sound");
    setWantsKeyboardFocus (true);
    libraryList.emptyText = "No Library sounds match. Keep sounds in KILN or PLAY to build your Library.";
    rendersList.emptyText = "No renders yet. RENDER NEW bounces the timeline into this project.";
    addAndMakeVisible (libraryList);
    addAndMakeVisible (rendersList);

    constrainer.setMinimumSize (640, 470);
    // The order is top, left, bottom, right. The huge top value keeps the panel from leaving the
    // parent at the top, where its drag strip is; on the other sides 120 or 60 px must stay
    // visible.
    constrainer.setMinimumOnscreenAmounts (0xffff, 120, 60, 120);
    corner.onResized = [this] { placedByUser = true; };

    // The position in this array is the tab number that showTab() compares with, so the order must
    // match the tab constants here, in showTab() and in resized().
    juce::TextButton* tabs[] = {&createButton, &libraryButton, &filesButton, &rendersButton};
    for (int i = 0; i < 4; ++i)
    {
        setUpPanelButton (*this, *tabs[i], "mode");
        // A click must not flip the button by itself, or a second click on the open tab would
        // switch its highlight off; showTab() sets all four states.
        tabs[i]->setClickingTogglesState (false);
        tabs[i]->onClick = [this, i] { showTab (i); };
    }
    createButton.setToggleState (true, juce::dontSendNotification);
    setUpPanelButton (*this, closeButton, "text");
    closeButton.setTooltip ("Close (Esc)");
    closeButton.setTitle ("Close Add Sound");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    setUpPanelButton (*this, generateButton, "primary");
    generateButton.onClick = [this] { generateClicked(); };
    setUpPanelButton (*this, cancelButton, "mode");
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
    setUpPanelButton (*this, settingsButton, "text");
    settingsButton.onClick = [this]
    {
        // The flag alone shows nothing: resized() changes the visible controls and the button
        // text, and the repaint draws or removes the second row of labels.
        settingsExpanded = !settingsExpanded;
        resized();
        repaint();
    };
    setUpPanelButton (*this, chooseFilesButton, "mode");
    chooseFilesButton.onClick = [this]
    {
        if (onChooseFiles)
            onChooseFiles();
    };

    prompt.setTitle ("Prompt");
    prompt.setMultiLine (true, true);
    // Long prompts wrap, but Return does not insert a line break, which leaves the key free to
    // generate.
    prompt.setReturnKeyStartsNewLine (false);
    prompt.setTextToShowWhenEmpty ("Describe the sound you want to create...", visual::muted);
    prompt.setFont (visual::monoFont (13.0f));
    prompt.setIndents (14, 12);
    prompt.setColour (juce::TextEditor::textColourId, visual::ink);
    prompt.onReturnKey = [this] { generateClicked(); };
    addAndMakeVisible (prompt);

    setUpBox (*this, type, "Creation type");
    // Item ids count from 1 here, and requestFromForm() tells the types apart by id, so reordering
    // these names changes what is requested.
    type.addItemList ({"Sound effect", "Instrument", "Music"}, 1);
    type.setSelectedId (1, juce::dontSendNotification);
    setUpBox (*this, model, "Model");
    model.addItem ("Small-SFX", 1);
    model.addItem ("Small-Music", 2);
    // Stays disabled until setEngineStatus() reports that the model is available.
    model.setItemEnabled (2, false);
    model.setSelectedId (1, juce::dontSendNotification);
    setUpBox (*this, sampleClass, "Sample class");
    sampleClass.addItem ("Auto", 1);
    // Id 0 means no selection in a ComboBox and 1 is Auto, so the classes start at 2.
    for (int i = 0; i < (int) std::size (sampleClasses); ++i)
        sampleClass.addItem (sampleClasses[i], i + 2);
    sampleClass.setSelectedId (1, juce::dontSendNotification);
    setUpBox (*this, candidates, "Candidates");
    // The id is the number of candidates itself and goes into the request unchanged.
    for (int n = 1; n <= 4; ++n)
        candidates.addItem (juce::String (n), n);
    candidates.setSelectedId (4, juce::dontSendNotification);
    setUpBox (*this, rootNote, "Root note (middle C is C4)");
    rootNote.addItem ("No note", 1);
    // Ids are the MIDI note plus 2, as 1 is taken by "No note". Taking 2 off again gives 60 for id
    // 62 and -1 for no note.
    for (int note = 0; note < 128; ++note)
        rootNote.addItem (midiNoteName (note), note + 2);
    rootNote.setSelectedId (1, juce::dontSendNotification);
    setUpBox (*this, loopLength, "Loop length, 4/4");
    // The id is the length in beats, whatever the text says: "3 bars" has id 12.
    for (const auto beats : {1, 2, 4, 8, 12, 16, 32, 64})
        loopLength.addItem (loopLengthText (beats), beats);
    loopLength.setSelectedId (4, juce::dontSendNotification);

    setUpField (*this, duration, "Duration in seconds", 9, "0123456789.", {});
    duration.setText ("4.00", juce::dontSendNotification);
    setUpField (*this, tempo, "Tempo in BPM", 9, "0123456789.", "not set");
    // Ten digits go beyond 32 bits, which is why the request reads the seed as a 64-bit number.
    setUpField (*this, seed, "Seed (empty = random)", 10, "0123456789", "random");

    loop.setTitle ("Fixed-length loop");
    loop.onClick = [this] { loopClicked(); };
    addAndMakeVisible (loop);
    strength.setTitle ("Custom profile strength");
    strength.setSliderStyle (juce::Slider::LinearHorizontal);
    strength.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    strength.setRange (0.0, 1.0, 0.01);
    strength.setValue (0.0, juce::dontSendNotification);
    // Usable only once the engine reports installed custom profiles; until then the request sends
    // a strength of 0.
    strength.setEnabled (false);
    strength.onValueChange = [this] { repaint(); };
    addAndMakeVisible (strength);

    search.setTitle ("Search Library");
    search.setFont (visual::uiFont (13.0f));
    search.setIndents (14, 10);
    search.setTextToShowWhenEmpty ("Search sounds...", visual::muted);
    search.onTextChange = [this] { applyFilter(); };
    search.onReturnKey = [this]
    {
        // Return moves from the search field to the first match, so a second Return adds that
        // sound through the list's own key handling.
        libraryList.selectRow (0, false, true);
        libraryList.grabKeyboardFocus();
    };
    addAndMakeVisible (search);
    setUpBox (*this, classFilter, "Filter by class");
    classFilter.onChange = [this] { applyFilter(); };

    // Each of these fields can lift or cause a block, so every change derives the Generate state
    // again. The loop switch does the same through loopClicked().
    for (auto* field : {&prompt, &duration, &tempo, &seed})
        field->onTextChange = [this] { updateGenerateState(); };
    for (auto* box : {&type, &model, &sampleClass, &candidates, &rootNote, &loopLength})
        box->onChange = [this] { updateGenerateState(); };

    addAndMakeVisible (corner);
    setSize (1000, 560);
    resized();
    repaint();
    updateGenerateState();
}

// A model that becomes unavailable while chosen stays selected; updateGenerateState() then blocks
// the request instead of changing the user's choice.
void LabSourcePanel::setEngineStatus (const LabEngineStatus& newStatus)
{
    status = newStatus;
    model.setItemEnabled (2, status.smallMusicAvailable);
    strength.setEnabled (status.customProfilesInstalled);
    updateGenerateState();
}

// Only remembered here. The tempo field takes it when the loop switch is turned on with the field
// empty, so a later project tempo does not overwrite a typed one.
void LabSourcePanel::setProjectTempo (double bpm, bool hasTempo)
{
    projectTempo = bpm;
    projectHasTempo = hasTempo;
}

void LabSourcePanel::showTab (int newTab)
{
    tab = newTab;
    juce::TextButton* tabs[] = {&createButton, &libraryButton, &filesButton, &rendersButton};
    for (int i = 0; i < 4; ++i)
        tabs[i]->setToggleState (i == tab, juce::dontSendNotification);
    // The layout must come before the focus calls below, because it makes the new tab's controls
    // visible and a hidden component cannot take the keyboard focus.
    resized();
    repaint();
    // Focus is taken only while the panel is on screen. The file chooser has no such condition:
    // selecting the files tab opens it each time, also when that tab is already open.
    if (tab == libraryTab && isShowing())
        search.grabKeyboardFocus();
    else if (tab == filesTab && onChooseFiles)
        onChooseFiles();
    else if (tab == rendersTab && isShowing())
        rendersList.grabKeyboardFocus();
}

void LabSourcePanel::loopClicked()
{
    // A loop is measured in beats, so an empty tempo gets the project's, or 120 when the project
    // has none. A typed tempo is kept, and turning the loop off again does not clear it.
    if (loop.getToggleState() && tempo.getText().isEmpty())
        tempo.setText (projectHasTempo ? juce::String (projectTempo) : juce::String ("120"),
                       juce::dontSendNotification);
    // The length box is visible only for a loop, and the tempo was set without a notification, so
    // layout and Generate state are both brought up to date by hand.
    resized();
    updateGenerateState();
}

//==============================================================================
void LabSourcePanel::setLibraryItems (std::vector<SourceItem> items)
{
    libraryItems = std::move (items);
    juce::StringArray classes;
    // Unclassified sounds add no entry to the filter; they appear only under "All classes".
    for (const auto& item : libraryItems)
        if (item.sampleClass.isNotEmpty() && !classes.contains (item.sampleClass))
            classes.add (item.sampleClass);
    classes.sort (true);
    // The menu is rebuilt only when the set of classes changed, so an ordinary refresh of the
    // Library leaves it alone.
    if (classes != classNames)
    {
        classNames = classes;
        // Remembered by name because ids shift: with kick and pad, pad has id 3, and once drone
        // joins them it has id 4. A class that is gone falls back to "All classes".
        const auto remembered = classFilter.getText();
        classFilter.clear (juce::dontSendNotification);
        classFilter.addItem ("All classes", 1);
        for (int i = 0; i < classNames.size(); ++i)
            classFilter.addItem (classNames[i], i + 2);
        const auto index = classNames.indexOf (remembered);
        classFilter.setSelectedId (index >= 0 ? index + 2 : 1, juce::dontSendNotification);
    }
    // Needed even when the classes are the same, since the sounds themselves may have changed.
    applyFilter();
}

void LabSourcePanel::applyFilter()
{
    const auto text = search.getText().trim();
    // Ids 0 and 1 are no selection and "All classes"; both give an empty name, which lets every
    // class through.
    const auto wantedClass = classFilter.getSelectedId() < 2 ? juce::String() : classFilter.getText();
    std::vector<SourceItem> kept;
    // A sound must pass both tests. The text may occur anywhere in the label or class, in upper or
    // lower case, while the class must match exactly; the Library's order is kept.
    for (const auto& item : libraryItems)
        if ((text.isEmpty() || (item.label + " " + item.sampleClass).containsIgnoreCase (text)) &&
            (wantedClass.isEmpty() || item.sampleClass == wantedClass))
            kept.push_back (item);
    libraryList.setItems (std::move (kept));
}

//==============================================================================
LabGenerationRequest LabSourcePanel::requestFromForm() const
{
    // Reads the controls without checking them, so the result can be unfit to send. Empty fields
    // become marker values: tempo 0, seed -1 for random, and an empty class for Auto.
    LabGenerationRequest request;
    request.prompt = prompt.getText().trim();
    request.durationSec = duration.getText().getDoubleValue();
    request.variants = candidates.getSelectedId();
    auto& o = request.options;
    o = GenerationOptions();
    o.operation = "text";
    o.trackType = type.getSelectedId() == 2 ? "instrument" : type.getSelectedId() == 3 ? "music" : "sfx";
    // The default model is sent as an empty id.
    o.modelId = model.getSelectedId() == 2 ? "small-music" : "";
    o.sampleClass = sampleClass.getSelectedId() > 1 ? sampleClass.getText() : juce::String();
    o.rootMidi = rootNote.getSelectedId() - 2;
    o.loop = loop.getToggleState();
    o.bpm = tempo.getText().isEmpty() ? 0.0 : tempo.getText().getDoubleValue();
    o.beats = loopLength.getSelectedId();
    o.seed = seed.getText().isEmpty() ? (juce::int64) -1 : seed.getText().getLargeIntValue();
    // A disabled slider keeps its position, so its value must be ignored here.
    o.strength = strength.isEnabled() ? strength.getValue() : 0.0;
    return request;
}

void LabSourcePanel::updateGenerateState()
{
    const auto request = requestFromForm();
    juce::String durationError;
    setupMode = !status.connected;
    // The first reason that applies wins, with the engine's state ahead of the form's. A running
    // LAB job gives no text, because the status line reports it and the busy flag disables the
    // button. A tempo of 0 counts as not set, while 0.5 or 401 is refused.
    if (!status.connected)
        blockingText = "Sound engine offline. Open setup to reconnect.";
    else if (!status.ready)
        blockingText = "The sound engine is loading.";
    else if (status.busy && status.busyWithLabJob)
        blockingText = {};
    else if (status.busy)
        blockingText = "The engine is busy with a KILN or PLAY job: " + status.busyJobLabel;
    else if (request.prompt.isEmpty())
        blockingText = "Type a prompt to generate.";
    else if (request.prompt.length() > 1000)
        blockingText = "Prompts are limited to 1000 characters.";
    else if (request.options.modelId == "small-music" && !status.smallMusicAvailable)
        blockingText = "Small-Music is not available on this engine.";
    else if (request.options.bpm != 0.0 && !(request.options.bpm >= 1.0 && request.options.bpm <= 400.0))
        blockingText = "Type a tempo from 1 to 400 BPM, or leave it empty.";
    else
    {
        // Called only for its error text, which stays empty when the duration and loop settings
        // can be used; the length it returns is not needed here.
        request.options.effectiveDuration (request.durationSec, durationError);
        blockingText = durationError;
    }

    generateButton.setButtonText (setupMode ? "SETUP" : "GENERATE");
    generateButton.setTitle (setupMode ? blockingText : juce::String ("Generate"));
    generateButton.setTooltip (blockingText);
    generateButton.setComponentID (setupMode ? "mode" : "primary");
    // A blocked form disables the button, except offline, where it becomes SETUP if the owner
    // handles that. While the engine is busy it is disabled in either role.
    generateButton.setEnabled ((blockingText.isEmpty() || (setupMode && onOpenSetup != nullptr)) && !status.busy);
    cancelButton.setEnabled (status.busy && status.busyWithLabJob);
    repaint();
}

void LabSourcePanel::generateClicked()
{
    // Return in the prompt arrives here without passing the button, so the state is derived afresh
    // and the enabled check below must hold for both routes.
    updateGenerateState();
    if (setupMode)
    {
        if (onOpenSetup)
            onOpenSetup();
        return;
    }
    if (blockingText.isEmpty() && generateButton.isEnabled() && onGenerate)
        onGenerate (requestFromForm());
}

juce::String LabSourcePanel::statusLineText() const
{
    const auto orDefault = blockingText.isNotEmpty() ? blockingText : juce::String (defaultStatusText);
    // Without a LAB job the line shows what blocks the form, or the default hint. With one, a
    // running, failed or cancelled job takes precedence over the blocking text.
    if (!status.busyWithLabJob)
        return orDefault;
    if (status.busy)
        return "Generating: " + status.busyJobLabel;
    if (status.jobState == "failed")
        return "Generation failed: " + status.jobMessage;
    if (status.jobState == "cancelled")
        return "Generation cancelled. Finished candidates stay in REVIEW.";
    return orDefault;
}

//==============================================================================
void LabSourcePanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    // Five columns with gaps of 12 and margins of 24: at a width of 1000, m is 904 / 5 = 180 and
    // the columns start at 24, 216, 408, 600 and 792. t is half a column, for the tempo and loop
    // length that share the third.
    const auto m = (W - 96) / 5, t = (W - 96) / 10;
    const auto onCreate = tab == createTab, expanded = onCreate && settingsExpanded;

    closeButton.setBounds (W - 56, 14, 32, 32);
    corner.setBounds (W - 22, H - 22, 18, 18);
    corner.toFront (false);
    // Four tabs, three gaps of 6 and two margins of 24 make up the width: 66 px of spacing, so
    // each tab is 233 wide at 1000.
    const auto tabWidth = (W - 66) / 4;
    juce::TextButton* tabs[] = {&createButton, &libraryButton, &filesButton, &rendersButton};
    for (int i = 0; i < 4; ++i)
        tabs[i]->setBounds (24 + i * (tabWidth + 6), 56, tabWidth, 40);

    prompt.setBounds (24, 130, W - 48, 88);
    juce::Component* row[] = {&type, &model, &sampleClass, &duration, &candidates};
    for (int i = 0; i < 5; ++i)
        row[i]->setBounds (24 + i * (m + 12), 254, m, 34);
    settingsButton.setBounds (18, 298, 110, 26);
    settingsButton.setButtonText (settingsExpanded ? "SETTINGS -" : "SETTINGS +");
    rootNote.setBounds (24, 350, m, 34);
    loop.setBounds (m + 36, 354, m, 26);
    tempo.setBounds (2 * m + 48, 350, t + 10, 34);
    // Ends where the third column ends: at a width of 1000 it runs from 514 to 588, and the tempo
    // field beside it from 408 to 508.
    loopLength.setBounds (2 * m + t + 64, 350, t - 16, 34);
    seed.setBounds (3 * m + 60, 350, m, 34);
    strength.setBounds (4 * m + 72, 358, m, 20);
    generateButton.setBounds (W - 194, H - 70, 170, 46);
    cancelButton.setBounds (generateButton.getX() - 122, H - 66, 110, 38);
    search.setBounds (24, 112, W - 260, 38);
    classFilter.setBounds (W - 224, 114, 200, 34);
    libraryList.setBounds (16, 162, W - 32, H - 186);
    chooseFilesButton.setBounds (W / 2 - 120, 202, 240, 46);
    rendersList.setBounds (16, 112, W - 32, H - 136);

    // Bounds are set for hidden controls too, so visibility alone separates the tabs. Code that
    // changes the tab, the settings toggle or the loop switch has to call resized() to take
    // effect.
    for (auto* c : std::initializer_list<juce::Component*>{&prompt, &type, &model, &sampleClass, &duration, &candidates,
                                                           &settingsButton, &generateButton, &cancelButton})
        c->setVisible (onCreate);
    for (auto* c : std::initializer_list<juce::Component*>{&rootNote, &loop, &tempo, &seed, &strength})
        c->setVisible (expanded);
    loopLength.setVisible (expanded && loop.getToggleState());
    for (auto* c : std::initializer_list<juce::Component*>{&search, &classFilter, &libraryList})
        c->setVisible (tab == libraryTab);
    chooseFilesButton.setVisible (tab == filesTab);
    rendersList.setVisible (tab == rendersTab);
}

void LabSourcePanel::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto card = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (p.popup);
    g.fillRoundedRectangle (card, 16.0f);
    g.setColour (juce::Colour (visual::isDarkAppearance() ? 0xFF333639 : 0xFFD9D5CE));
    g.drawRoundedRectangle (card, 16.0f, 1.0f);

    g.setColour (p.ink);
    g.setFont (visual::uiFont (15.0f, juce::Font::bold));
    g.drawText ("ADD SOUND", juce::Rectangle<int> (24, 14, 300, 32), juce::Justification::centredLeft);

    const auto W = getWidth(), H = getHeight();
    if (tab == createTab)
    {
        // The same column width as m in resized(), so each label stands above its control.
        const auto f = (W - 96) / 5;
        g.setColour (p.muted);
        g.setFont (visual::monoFont (9.5f));
        g.drawText ("PROMPT", juce::Rectangle<int> (24, 112, 200, 16), juce::Justification::centredLeft);
        const char* firstRow[] = {"TYPE", "MODEL", "CLASS", "DURATION / SECONDS", "CANDIDATES"};
        for (int i = 0; i < 5; ++i)
            g.drawText (firstRow[i], juce::Rectangle<int> (24 + i * (f + 12), 236, f, 16),
                        juce::Justification::centredLeft);
        if (settingsExpanded)
        {
            // The second label is empty because the loop switch in that column has no caption
            // above it.
            const juce::String secondRow[] = {"ROOT NOTE",
                                              {},
                                              "TEMPO / BPM",
                                              "SEED",
                                              status.customProfilesInstalled ? "CUSTOM PROFILE"
                                                                             : "CUSTOM PROFILE (NONE INSTALLED)"};
            for (int i = 0; i < 5; ++i)
                g.drawText (secondRow[i], juce::Rectangle<int> (24 + i * (f + 12), 332, f, 16),
                            juce::Justification::centredLeft);
            // f / 2 equals t in resized(), so this label starts at the loop length box: 90 + 360 +
            // 64 = 514 at a width of 1000.
            if (loop.getToggleState())
                g.drawText ("LENGTH", juce::Rectangle<int> (f / 2 + 2 * f + 64, 332, f / 2, 16),
                            juce::Justification::centredLeft);
        }
        g.setColour (p.hair);
        // The underline follows each field's bounds; tempo and seed are skipped while the settings
        // are folded away.
        for (auto* field : {&duration, &tempo, &seed})
            if (field->isVisible())
                g.fillRect (field->getX(), field->getBottom() - 1, field->getWidth(), 1);

        const auto busy = status.busy;
        // The warning colour is for a block the user can see as the current state; while a job
        // runs the line stays muted.
        g.setColour (blockingText.isNotEmpty() && !busy ? visual::labscreen::statusWarning() : p.muted);
        g.setFont (visual::monoFont (10.5f));
        // The text ends 12 px before the cancel button, whose position comes from the last layout.
        g.drawFittedText (statusLineText(), {24, H - 70, cancelButton.getX() - 36, 46},
                          juce::Justification::centredLeft, 2);
    }
    else if (tab == filesTab)
    {
        g.setColour (p.muted);
        g.setFont (visual::uiFont (13.0f));
        g.drawFittedText ("Choose WAV files to add as new tracks at the playhead.\nYou can also drag WAVs from "
                          "Explorer straight onto a track.",
                          {24, 122, W - 48, 60}, juce::Justification::centred, 3);
    }
}

//==============================================================================
bool LabSourcePanel::inTitleStrip (juce::Point<int> p) const
{
    // The top 50 px drag the panel, except the right 70 px, which leave room around the close
    // button.
    return p.y >= 0 && p.y < 50 && p.x >= 0 && p.x < getWidth() - 70;
}

void LabSourcePanel::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (inTitleStrip (e.getPosition()) ? juce::MouseCursor::DraggingHandCursor
                                                   : juce::MouseCursor::NormalCursor);
}

void LabSourcePanel::mouseDown (const juce::MouseEvent& e)
{
    // Decided once at the press, so a drag that starts elsewhere never moves the panel, and one
    // that starts in the strip continues when the pointer leaves it.
    dragging = inTitleStrip (e.getPosition());
    if (dragging)
    {
        dragger.startDraggingComponent (this, e);
        toFront (false);
    }
}

void LabSourcePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // The constrainer applies the on-screen limits set in the constructor to moves as well.
    dragger.dragComponent (this, e, &constrainer);
    placedByUser = true;
}

void LabSourcePanel::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void LabSourcePanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!inTitleStrip (e.getPosition()))
        return;
    // Gives up the position the user chose. The flag is cleared before the parent lays out its
    // children again, so that layout already sees it as false.
    placedByUser = false;
    if (auto* parent = getParentComponent())
        parent->resized();
}

bool LabSourcePanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys, and Escape without a close handler, are reported as unused so that they can
    // travel on to the parent.
    if (key == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    return false;
}
} // namespace tonekiln::lab
