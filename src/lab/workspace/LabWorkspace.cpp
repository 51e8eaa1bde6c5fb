#include "lab/workspace/LabWorkspace.h"

#include "engine/SoundDisplayName.h"
#include "lab/model/LabRoot.h"
#include "lab/model/RecoveryJournal.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
std::vector<SourceItem> makeSourceItems (const std::vector<LibrarySound>& sounds, int kind)
{
    std::vector<SourceItem> items;
    items.reserve (sounds.size());
    for (const auto& sound : sounds)
    {
        SourceItem item;
        item.kind = kind;
        item.id = sound.artifactId;
        item.label = soundDisplayName (sound);
        item.sampleClass = sound.sampleClass;
        item.durationSec = sound.durationSec;
        if (sound.audioReady && sound.file.existsAsFile())
            item.file = sound.file;
        items.push_back (std::move (item));
    }
    return items;
}

LabWorkspace::LabWorkspace (juce::AudioDeviceManager& deviceManager)
    : engine (deviceManager), timeline (project, decodedMedia, mediaStatus)
{
    setTitle ("LAB");
    setWantsKeyboardFocus (false);
    addAndMakeVisible (timeline);

    engine.setMonitorVolume (0.8f);
    timeline.clampScroll();
    timeline.onDropSources = [this] (const juce::StringArray& keys, const juce::String& trackId, juce::int64 start)
    { addSourcesByKey (keys, trackId, start); };
    wireChannelCallbacks();
    reopenLastProject();
    startTimerHz (30);
}

LabWorkspace::~LabWorkspace()
{
    stopTimer();
    jobPool.removeAllJobs (true, 20000);
    fileChooser.reset();
    closeDialogs();

    // Edits of the last 1.5 seconds would otherwise miss the journal the next start restores from.
    if (journalDueMs > 0.0)
    {
        journalDueMs = 0.0;
        juce::String error;
        writeJournal (error);
    }
}

void LabWorkspace::setStatus (const juce::String& text, bool warning)
{
    statusText = text;
    statusIsWarning = warning;
    repaint();
}

bool LabWorkspace::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key);
}

bool LabWorkspace::handleKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto letter = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;

    if (mods.isCtrlDown())
    {
        switch (letter)
        {
            case 'S':
                saveProject();
                return true;
            case 'O':
                chooseProjectToOpen();
                return true;
            case 'Z':
                if (mods.isShiftDown())
                    redo();
                else
                    undo();
                return true;
            case 'Y':
                redo();
                return true;
            case 'A':
            {
                project.uiState.selectedClipIds.clear();
                for (const auto& track : project.tracks)
                    for (const auto& clip : track.clips)
                        project.uiState.selectedClipIds.add (clip.clipId);
                updateControls();
                return true;
            }
            default:
                break;
        }
    }

    const auto onlyShift = !mods.isCtrlDown() && !mods.isAltDown();
    if (!onlyShift)
        return false;

    if (code == juce::KeyPress::spaceKey)
    {
        togglePlay();
        return true;
    }
    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        engine.getClock().seek (code == juce::KeyPress::homeKey ? 0 : project.endFrame());
        updateControls();
        return true;
    }
    return false;
}

namespace
{
/** The painted card, and inside it the title, the project line, the timeline and the status line. */
struct CardLayout
{
    juce::Rectangle<float> card, title, info, lanes, status;
};

CardLayout cardLayout (juce::Rectangle<int> bounds)
{
    CardLayout layout;
    layout.card = bounds.toFloat().reduced (58.0f * (float) bounds.getWidth() / 1920.0f, 12.0f);
    auto inner = layout.card.reduced (28.0f, 22.0f);
    layout.title = inner.removeFromTop (28.0f);
    layout.info = inner.removeFromTop (20.0f);
    inner.removeFromTop (18.0f);
    layout.status = inner.removeFromBottom (24.0f);
    layout.lanes = inner;
    return layout;
}
} // namespace

void LabWorkspace::resized()
{
    timeline.setBounds (cardLayout (getLocalBounds()).lanes.toNearestInt());
    restoreProjectView();
    shade.setBounds (getLocalBounds());
    if (fxBrowser.getParentComponent() == this)
        placeFxBrowser();
}

void LabWorkspace::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto layout = cardLayout (getLocalBounds());

    g.setColour (p.card);
    g.fillRoundedRectangle (layout.card, 14.0f);
    g.setColour (p.hair);
    g.drawRoundedRectangle (layout.card.reduced (0.5f), 14.0f, 1.0f);

    g.setColour (p.ink);
    g.setFont (visual::uiFont (18.0f, juce::Font::bold));
    g.drawText (project.title.toUpperCase(), layout.title, juce::Justification::centredLeft, true);

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.5f));
    const auto place = projectFolder == juce::File() ? juce::String ("UNSAVED PROJECT") : projectFolder.getFileName();
    g.drawText (place + "  /  revision " + juce::String (project.revision) + "  /  " +
                    juce::String (project.projectSampleRate) + " Hz" + (projectDirty ? "  /  unsaved edits" : ""),
                layout.info, juce::Justification::centredLeft, true);

    g.setColour (statusIsWarning ? p.error : p.muted);
    g.setFont (visual::monoFont (11.0f));
    g.drawText (statusText, layout.status, juce::Justification::centredLeft, true);
}
} // namespace tonekiln::lab
