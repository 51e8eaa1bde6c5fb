/*
 * Starts up and shuts down the LAB workspace, sets its status line and turns sounds into source
 * items. Construction builds the controls and wires the callbacks before it reopens the last
 * project and starts the timer. Destruction stops the timer and jobs first and writes a journal
 * still due last.
 */
#include "lab/workspace/LabWorkspace.h"

#include "engine/SoundDisplayName.h"
#include "lab/model/LabRoot.h"
#include "lab/model/RecoveryJournal.h"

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
        // A sound not ready or not on disk still gets an item, with an empty file.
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

    buildControls();
    buildGenerationViews();
    // Must follow buildControls, which sets up the slider; a value of 1.2 would be passed on as
    // 1.0.
    engine.setMonitorVolume ((float) juce::jlimit (0.0, 1.0, speakerSlider.getValue()));
    engine.onOutputLost = [this] (const juce::String& sentence)
    {
        setStatus (sentence, true);
        updateControls();
    };
    timeline.clampScroll();
    wireChannelCallbacks();
    wireMixerView();
    wireRenders();
    reopenLastProject();
    startTimerHz (30);
}

LabWorkspace::~LabWorkspace()
{
    stopTimer();
    // Asks running jobs to stop and waits up to 20 seconds before the teardown goes on.
    jobPool.removeAllJobs (true, 20000);
    fileChooser.reset();
    closeDialogs();
    generation.closeClipAi();

    // Edits of the last 1.5 seconds would otherwise miss the journal the next start restores from.
    if (history.journalDueMs() > 0.0)
    {
        history.cancelJournal();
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

} // namespace tonekiln::lab
