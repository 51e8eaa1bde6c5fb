// The Workbench's construction and teardown: the fixed order in which the program is built and taken
// down, its widgets with their texts and ids, and the callbacks that wire the parts together.
#include "app/Workbench.h"

#include "app/FreshStart.h"
#include "app/SoundLookups.h"
#include "base/RuntimeConfig.h"
#include "engine/GenerationRequest.h"
#include "lab/model/LabRoot.h"
#include "lab/workspace/LabWorkspace.h"
#include "library/AudioPreview.h"
#include "library/WaveformCache.h"
#include "session/OptionRanges.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"
#include "visual/AppearancePreference.h"
#include "visual/Fonts.h"
#include "visual/RecolourTree.h"

namespace tonekiln
{
namespace
{
void setUpNumberField (juce::TextEditor& field, const juce::String& text, int maximumLength, const juce::String& title)
{
    field.setInputRestrictions (maximumLength, "0123456789.");
    field.setTitle (title);
    field.setComponentID ("field");
    field.setFont (visual::uiFont (13.0f, juce::Font::bold));
    field.setColour (juce::TextEditor::textColourId, visual::currentPalette().ink);
    field.setText (text, false); // after the font and colour: a text editor keeps them per inserted text
}

void setUpSlider (juce::Slider& slider, double low, double high, const juce::String& title)
{
    slider.setRange (low, high, 0.01);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setTitle (title);
}

void setUpDarkButton (juce::Button& button, const juce::String& id, const juce::String& tooltip)
{
    button.setComponentID (id);
    button.setTooltip (tooltip);
    button.setTitle (tooltip);
}
} // namespace

juce::Component* Workbench::AppearanceBridge::labWorkspace()
{
    return owner.labWorkspace.get();
}

juce::Array<juce::DocumentWindow*> Workbench::AppearanceBridge::labWindows()
{
    return owner.labWorkspace != nullptr ? owner.labWorkspace->floatingWindows() : juce::Array<juce::DocumentWindow*>();
}

Workbench::Workbench()
{
    // Keys that no child uses reach the Workbench only while it, or a child, holds the focus.
    setWantsKeyboardFocus (true);
    listBox.setModel (this);

    // The stored appearance first, before anything is shown; widgets built above take its colours.
    const auto before = visual::currentPalette();
    visual::setAppearance (visual::loadDarkAppearancePreference() ? visual::darkAppearance : visual::lightAppearance);
    for (juce::Component* composite : std::initializer_list<juce::Component*>{&recipeControls, &advancedPanel})
        visual::recolourTree (*composite, before, visual::currentPalette());
    style.applyPalette();
    setSize (1440, 900);
    setLookAndFeel (&style);
    tooltipWindow.setLookAndFeel (&style);
    // Alert windows and the framework's file dialogs belong to no window of ours: they take the default.
    juce::LookAndFeel::setDefaultLookAndFeel (&style);

    freshStart = isFreshStart (clientStateDirectory(), lab::labRootFolder());
    if (freshStart)
        mode = mode::play;

    thumbnails = std::make_unique<WaveformCache> (
        [safe = juce::Component::SafePointer<Workbench> (this)]
        {
            if (safe == nullptr)
                return;
            safe->refreshSoundTiles();
            safe->repaint();
        });

    preview = std::make_unique<AudioPreview> (
        [safe = juce::Component::SafePointer<Workbench> (this)] (AudioView view)
        {
            if (safe != nullptr)
                safe->applyAudioView (std::move (view));
        },
        true);

    buildWidgets();
    installCallbacks();

    labWorkspace = std::make_unique<lab::LabWorkspace> (preview->getDeviceManager());
    addChildComponent (*labWorkspace);
    installLabHost();

    controller = std::make_unique<SessionController> (
        [safe = juce::Component::SafePointer<Workbench> (this)] (SessionView view)
        {
            if (safe != nullptr)
                safe->applySessionView (std::move (view));
        },
        freshStart);

    resized();
    updateControls();
    startTimer (50);
    controller->connect();
}

Workbench::~Workbench()
{
    removeMouseListener (this);
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    promptEditor.onFocusChange = nullptr;
    promptEditor.removeKeyListener (this);
    listBox.setModel (nullptr);
    fileChooser.reset();
    controller.reset();
    labWorkspace.reset();
    thumbnails.reset();
    preview.reset();
    tooltipWindow.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
    // The framework holds its default by a weak reference, which lets go of the style with it; setting
    // the default here would tell every desktop window, the one being deleted around us included.
}

void Workbench::buildWidgets()
{
    const auto& p = visual::currentPalette();

    visual::makeIconButton (openButton, "folder", "Open source WAV");
    visual::makeIconButton (saveButton, "save", "Export selected WAV");
    visual::makeIconButton (undoButton, "undo", "Undo prompt edit");
    visual::makeIconButton (redoButton, "redo", "Redo prompt edit");
    visual::makeIconButton (settingsButton, "settings", "Settings");
    visual::makeIconButton (galleryButton, "grid", "Gallery view");
    visual::makeIconButton (listButton, "list", "List view");
    visual::makeIconButton (volumeButton, "volume", "Playback volume");
    engineChip.setComponentID ("engine");

    const char* tabNames[] = {"PLAY", "KILN", "LIBRARY", "LAB"};
    const char* operationNames[] = {"TEXT TO AUDIO", "AUDIO TO AUDIO", "INPAINT", "CONTINUE"};
    for (int i = 0; i < 4; ++i)
    {
        modeTabs[(size_t) i].setButtonText (tabNames[i]);
        modeTabs[(size_t) i].setComponentID ("nav");
        operationButtons[(size_t) i].setButtonText (operationNames[i]);
    }
    operationButtons[0].setToggleState (true, juce::dontSendNotification);

    generateButton.setComponentID ("primary");
    transportButton.setComponentID ("transport");
    transportButton.setTooltip ("Play / pause selected sound");
    setUpDarkButton (stopButton, "dark:stop", "Stop");
    setUpDarkButton (keepButton, "dark:keep", "Keep selected sound");
    setUpDarkButton (exportButton, "dark:export", "Export selected WAV");
    setUpDarkButton (moreButton, "dark:more", "Sound details and actions");
    advancedButton.setComponentID ("text");
    reviewButton.setComponentID ("text");

    // COLLECTIONS too: a boxed button among the section tabs reads as an action.
    for (auto* facet : {&allSoundsButton, &recentFacetButton, &favoritesButton, &collectionsButton})
        facet->setComponentID ("facet");
    recentFacetButton.setTooltip ("Sounds generated during the last 30 days");
    favoritesButton.setTooltip ("Favorites are not available in this build");
    collectionsButton.setTooltip ("Collections are not available in this build");
    favoritesButton.setEnabled (false);
    collectionsButton.setEnabled (false);
    openInKilnButton.setTooltip ("Use selected sound in Audio to Audio");

    juce::Button* buttons[] = {
        &engineChip,          &openButton,          &saveButton,          &undoButton,          &redoButton,
        &settingsButton,      &modeTabs[0],         &modeTabs[1],         &modeTabs[2],         &modeTabs[3],
        &operationButtons[0], &operationButtons[1], &operationButtons[2], &operationButtons[3], &generateButton,
        &cancelButton,        &transportButton,     &stopButton,          &keepButton,          &exportButton,
        &moreButton,          &advancedButton,      &allSoundsButton,     &recentFacetButton,   &favoritesButton,
        &collectionsButton,   &filtersButton,       &sortButton,          &galleryButton,       &listButton,
        &previousPageButton,  &nextPageButton,      &currentPageButton,   &pageCountButton,     &openInKilnButton,
        &volumeButton,        &chooseWavButton,     &sourceButton,        &resultButton,        &soundButton,
        &editSourceButton,    &reviewButton};
    for (auto* button : buttons)
    {
        button->setMouseClickGrabsKeyboardFocus (false);
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    addChildComponent (quickStart);
    addMouseListener (this, true);

    for (auto& tile : resultTiles)
        addAndMakeVisible (tile);
    for (auto& tile : pageTiles)
        addAndMakeVisible (tile);

    promptEditor.setReturnKeyStartsNewLine (true);
    promptEditor.setTitle ("Sound description");
    promptEditor.setTextToShowWhenEmpty (PromptEditor::placeholder, p.muted);
    promptEditor.setColour (juce::TextEditor::textColourId, p.ink);
    promptEditor.setFont (visual::monoFont (12.0f));
    promptEditor.setIndents (18, 12);
    addAndMakeVisible (promptEditor);

    setUpNumberField (lengthField, "4.0", 6, "Duration in seconds");
    addAndMakeVisible (lengthField);
    for (int n = 1; n <= 4; ++n)
        candidatesBox.addItem (juce::String (n), n);
    candidatesBox.setSelectedId (4, juce::dontSendNotification);
    candidatesBox.setTitle ("Number of candidates");
    addAndMakeVisible (candidatesBox);

    searchField.setTextToShowWhenEmpty ("Search sounds...", p.muted);
    searchField.setFont (visual::uiFont (13.0f));
    searchField.setTitle ("Search retained sounds");
    searchField.setIndents (38, 11);
    addAndMakeVisible (searchField);

    listBox.setRowHeight (30);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (listBox);

    emptyLabel.setText ("Keep a sound to begin your collection.", juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setColour (juce::Label::textColourId, p.muted);
    addAndMakeVisible (emptyLabel);
    addAndMakeVisible (seekBar);

    classBox.addItem ("AUTO", 1);
    const auto& classes = supportedSampleClasses();
    for (int i = 0; i < classes.size(); ++i)
        classBox.addItem (classes[i], i + 2);
    classBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (classBox);

    setUpNumberField (amountField, "0.50", 7, "Variation amount, 0.01 to 1");
    setUpNumberField (startField, "0.00", 7, "Inpaint start in seconds");
    startField.setTooltip ("Inpaint start; drag directly across the source waveform to select");
    setUpNumberField (endField, "4.00", 7, "Inpaint end or added continuation duration in seconds");
    endField.setTooltip ("Inpaint end; in Continue, the duration of new audio to add");
    for (auto* field : {&amountField, &startField, &endField})
        addAndMakeVisible (field);

    setUpSlider (amountSlider, 0.01, 1.0, "Variation amount");
    setUpSlider (continuationSlider, 0.01, 120.0, "Added continuation duration");
    setUpSlider (volumeSlider, 0.0, 1.0, "Playback volume");
    volumeSlider.setValue (1.0, juce::dontSendNotification);
    volumeSlider.setColour (juce::Slider::trackColourId, p.accent);

    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &recipeControls, &advancedPanel, &regionEditor, &volumeSlider, &amountSlider, &continuationSlider})
        addChildComponent (hidden);

    promptEditor.addKeyListener (this);
    redoButton.setVisible (false);
}

void Workbench::reconnect()
{
    if (controller != nullptr && !session.jobActive)
        controller->connect();
}

void Workbench::installCallbacks()
{
    engineChip.onClick = [this]
    {
        if (controller != nullptr && !session.ready && !session.jobActive)
            controller->connect();
    };
    settingsButton.onClick = [this] { showAppMenu(); };

    modeTabs[0].onClick = [this] { setMode (mode::play); };
    modeTabs[1].onClick = [this] { setMode (mode::kiln); };
    modeTabs[2].onClick = [this]
    {
        setMode (mode::library);
        if (controller != nullptr)
            controller->refreshLibrary();
    };
    modeTabs[3].onClick = [this] { setMode (mode::lab); };

    const char* operations[] = {"text", "variation", "inpaint", "continue"};
    for (int i = 0; i < 4; ++i)
        operationButtons[(size_t) i].onClick = [this, op = juce::String (operations[i])] { setOperation (op); };

    generateButton.onClick = [this] { confirmGeneration(); };
    cancelButton.onClick = [this]
    {
        if (controller != nullptr)
            controller->cancelJob();
    };

    // Header actions.
    openButton.onClick = [this]
    {
        if (mode == mode::lab)
        {
            labWorkspace->chooseProjectToOpen();
            return;
        }
        setMode (mode::kiln);
        if (liveOptions.operation == "text" && !setOperation ("variation"))
            return;
        chooseSourceWav();
    };
    saveButton.onClick = [this]
    {
        if (mode == mode::lab)
            labWorkspace->saveProject();
        else if (const auto* sound = findSelectedSound (session); sound != nullptr && sound->audioReady)
            chooseExportFile (*sound);
    };
    undoButton.onClick = [this]
    {
        if (mode == mode::lab)
            labWorkspace->undo();
        else
            undoPromptEdit();
    };
    redoButton.onClick = [this]
    {
        if (mode == mode::lab)
            labWorkspace->redo();
    };
    exportButton.onClick = [this]
    {
        if (const auto* sound = findSelectedSound (session); sound != nullptr && sound->audioReady)
            chooseExportFile (*sound);
    };
    galleryButton.onClick = [this]
    {
        listView = false;
        updateControls();
        resized();
        repaint();
    };
    listButton.onClick = [this]
    {
        listView = true;
        updateControls();
        resized();
        repaint();
    };

    // Audition.
    transportButton.onClick = [this]
    {
        if (preview->isPlaying())
            preview->stop();
        else
            preview->play();
    };
    stopButton.onClick = [this] { preview->stopAndRewind(); };
    seekBar.onSeek = [this] (double fraction)
    {
        if (previewView.durationSec > 0.0)
            preview->seek (previewView.durationSec * fraction);
    };
    volumeButton.onClick = [this] { volumeSlider.setVisible (!volumeSlider.isVisible()); };
    volumeSlider.onValueChange = [this] { preview->setGain ((float) volumeSlider.getValue()); };

    // Generation controls.
    promptEditor.onTextChange = [this]
    {
        const auto text = promptEditor.getText();
        if (draftsRestored && text != lastPrompt)
        {
            promptUndo.add (lastPrompt);
            lastPrompt = text;
        }
        pushPrompt();
    };
    promptEditor.onFocusChange = [this] (bool focused)
    {
        promptFocused = focused;
        resized();
        repaint();
    };
    recipeControls.onChange = [this] (GenerationOptions options, double durationSec, int variants)
    {
        // While a source operation is on screen the hidden bar can only report the Music item falling
        // back to Sound; its copy of the text recipe must not replace the source operation's options.
        if (liveOptions.operation != "text")
        {
            liveOptions.modelId = options.modelId;
            pushRecipe();
            return;
        }
        liveOptions = std::move (options);
        (mode == mode::kiln ? kilnDurationSec : playDurationSec) = durationSec;
        lengthField.setText (juce::String (durationSec, 2), false);
        candidatesBox.setSelectedId (variants, juce::dontSendNotification);
        pushRecipe();
        pushPrompt();
    };
    lengthField.onTextChange = [this] { pushPrompt(); };
    candidatesBox.onChange = [this] { pushPrompt(); };
    amountField.onTextChange = [this]
    {
        liveOptions.amount = amountField.getText().getDoubleValue();
        pushRecipe();
    };
    // A region never reaches past 120 seconds: a typed value beyond it shows as the limit at once.
    startField.onTextChange = [this]
    {
        const auto typed = startField.getText().getDoubleValue();
        liveOptions.startSec = juce::jlimit (0.0, longestRegionSec, typed);
        if (liveOptions.startSec != typed)
            startField.setText (juce::String (liveOptions.startSec, 2), false);
        pushRecipe();
    };
    endField.onTextChange = [this]
    {
        const auto added = liveOptions.operation == "continue" ? session.source.durationSec : 0.0;
        const auto typed = endField.getText().getDoubleValue() + added;
        liveOptions.endSec = juce::jlimit (0.0, longestRegionSec, typed);
        if (liveOptions.endSec != typed)
            endField.setText (juce::String (liveOptions.endSec - added, 2), false);
        pushRecipe();
    };
    amountSlider.onValueChange = [this] { amountField.setText (juce::String (amountSlider.getValue(), 2), true); };
    continuationSlider.onValueChange = [this]
    { endField.setText (juce::String (continuationSlider.getValue(), 2), true); };
    regionEditor.onRegionChange = [this] (double start, double end)
    {
        liveOptions.startSec = start;
        liveOptions.endSec = end;
        syncKilnControls();
        pushRecipe();
    };
    chooseWavButton.onClick = [this] { showSourceMenu(); };
    editSourceButton.onClick = [this]
    {
        if (session.source.valid)
            previewSource();
        else
            chooseSourceWav();
        updateControls();
    };
    sourceButton.onClick = [this] { showInPreview (true); };
    resultButton.onClick = [this] { showInPreview (false); };
    openInKilnButton.onClick = [this]
    {
        const auto* sound = findSelectedSound (session);
        if (sound == nullptr || sound->artifactId.isEmpty())
            return;
        const auto id = sound->artifactId;
        setMode (mode::kiln);
        if (setOperation ("variation"))
            controller->useSourceSound (id);
    };

    advancedButton.onClick = [this]
    {
        if (advancedPanel.isVisible())
            advancedPanel.setVisible (false);
        else
            advancedPanel.setOptions (liveOptions, !session.profiles.isEmpty());
        updateControls();
    };
    advancedPanel.onApply = [this] (GenerationOptions options)
    {
        options.adapterId =
            options.strength > 0.0 && !session.profiles.isEmpty() ? session.profiles[0] : juce::String();
        liveOptions = std::move (options);
        pushRecipe();
        syncKilnControls();
        advancedPanel.setVisible (false);
        updateControls();
    };
    advancedPanel.onClose = [this]
    {
        advancedPanel.setVisible (false);
        updateControls();
    };

    // Selection and Library.
    for (int i = 0; i < 4; ++i)
        resultTiles[(size_t) i].onClick = [this, i]
        {
            const auto recent = recentSounds (session);
            if ((size_t) i < recent.size())
                pickSound (recent[(size_t) i]->artifactId);
        };
    for (int j = 0; j < 18; ++j)
        pageTiles[(size_t) j].onClick = [this, j]
        {
            const auto index = (size_t) (j + libraryPage * 18);
            if (index < shownSounds.size())
                pickSound (shownSounds[index].artifactId);
        };
    keepButton.onClick = [this]
    {
        if (controller != nullptr && session.selectedId.isNotEmpty())
            controller->keepSound (session.selectedId);
    };
    moreButton.onClick = [this] { showSoundMenu(); };
    reviewButton.onClick = [this]
    {
        if (session.results.empty())
            return;
        const auto id = session.results.front().artifactId;
        setMode (session.jobSurface == "play" ? mode::play : mode::kiln);
        pickSound (id);
    };
    allSoundsButton.onClick = [this]
    {
        recentOnly = false;
        libraryPage = 0;
        rebuildLibraryList();
    };
    recentFacetButton.onClick = [this]
    {
        recentOnly = true;
        libraryPage = 0;
        rebuildLibraryList();
    };
    searchField.onTextChange = [this]
    {
        libraryPage = 0;
        rebuildLibraryList();
    };
    filtersButton.onClick = [this] { showClassFilterMenu(); };
    sortButton.onClick = [this] { showSortMenu(); };
    previousPageButton.onClick = [this] { changePage (juce::jmax (0, libraryPage - 1)); };
    nextPageButton.onClick = [this] { changePage (juce::jmin (libraryPage + 1, juce::jmax (0, pageCount() - 1))); };
    pageCountButton.onClick = [this] { changePage (juce::jmax (0, pageCount() - 1)); };

    // Quick start.
    quickStart.onPrimary = [this]
    {
        if (!session.ready)
            return;
        quickStartDismissed = true;
        updateControls();
        promptEditor.grabKeyboardFocus();
    };
    quickStart.onBrowse = [this]
    {
        quickStartDismissed = true;
        updateControls();
        setMode (mode::library);
    };
    quickStart.onReconnect = [this] { reconnect(); };
}

void Workbench::installLabHost()
{
    auto& host = labWorkspace->host;
    host.retrieveSound = [this] (const juce::String& id) { controller->selectSound (id); };
    host.startGeneration = [this] (const LabGenerationRequest& request)
    { controller->generateForLab (request.prompt, request.durationSec, request.variants, request.options); };
    host.cancelGeneration = [this]
    {
        if (session.jobSurface == "lab" && session.jobActive)
            controller->cancelJob();
    };
    host.auditionFile = [this] (const juce::File& file)
    {
        previewKey = "lab:" + file.getFullPathName();
        previewView = {};
        preview->load (file, true);
    };
    host.stopAudition = [this] { preview->stopAndRewind(); };
    host.isAuditioning = [this] { return preview->isPlaying(); };
    host.peaksFor = [this] (const juce::String& id) -> const std::vector<float>*
    {
        if (const auto* sound = findListedSound (session, id))
            ensureThumbnail (*sound);
        else
            thumbnails->request (id);
        return thumbnails->peaksFor (id);
    };
    host.sendToKiln = [this] (const juce::File& wav)
    {
        setMode (mode::kiln);
        if (liveOptions.operation == "text" && !setOperation ("variation"))
            return;
        controller->useSourceFile (wav);
    };
    host.bounceToLibrary = [this] (const juce::File& file, const juce::String& name, const juce::var& lineage,
                                   const juce::String& requestId)
    { controller->bounceToLibrary (file, name, lineage, requestId); };
}
} // namespace tonekiln
