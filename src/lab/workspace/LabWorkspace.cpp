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
    engine.setMonitorVolume ((float) juce::jlimit (0.0, 1.0, speakerSlider.getValue()));
    timeline.clampScroll();
    wireChannelCallbacks();
    reopenLastProject();
    startTimerHz (30);
}

LabWorkspace::~LabWorkspace()
{
    stopTimer();
    jobPool.removeAllJobs (true, 20000);
    fileChooser.reset();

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

void LabWorkspace::togglePlay()
{
    auto& clock = engine.getClock();
    if (clock.isPlaying())
    {
        clock.pause();
        return;
    }
    if (host.stopAudition)
        host.stopAudition();
    clock.play();
}

bool LabWorkspace::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;
    for (const auto& file : files)
        if (!file.endsWithIgnoreCase (".wav"))
            return false;
    return true;
}

void LabWorkspace::filesDropped (const juce::StringArray& files, int, int)
{
    if (isInterestedInFileDrag (files))
        addSourcesByKey (files, {}, playheadFrame());
}

} // namespace tonekiln::lab
