#include "lab/workspace/LabWorkspace.h"

#include "engine/SoundDisplayName.h"
#include "lab/model/LabRoot.h"
#include "lab/model/RecoveryJournal.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"
#include "visual/TrackColours.h"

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

LabWorkspace::LabWorkspace (juce::AudioDeviceManager& deviceManager) : engine (deviceManager)
{
    setTitle ("LAB");
    setWantsKeyboardFocus (false);
    engine.setMonitorVolume (0.8f);
    reopenLastProject();
    startTimerHz (30);
}

LabWorkspace::~LabWorkspace()
{
    stopTimer();
    jobPool.removeAllJobs (true, 20000);
    fileChooser.reset();
}

juce::Array<juce::DocumentWindow*> LabWorkspace::floatingWindows() const
{
    return {};
}

void LabWorkspace::setStatus (const juce::String& text, bool warning)
{
    statusText = text;
    statusIsWarning = warning;
    repaint();
}

void LabWorkspace::timerCallback()
{
    engine.getClock().collectRetired();

    if (journalDueMs > 0.0 && juce::Time::getMillisecondCounterHiRes() >= journalDueMs)
    {
        journalDueMs = 0.0;
        if (projectDirty && projectFolder != juce::File())
        {
            juce::String error;
            if (!writeRecoveryJournal (labRootFolder(), project, projectFolder, error))
                setStatus (error, true);
        }
    }
    repaint();
}

void LabWorkspace::updateControls()
{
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

void LabWorkspace::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto sx = (float) getWidth() / 1920.0f;
    const auto area = getLocalBounds().toFloat().reduced (58.0f * sx, 12.0f);

    g.setColour (p.card);
    g.fillRoundedRectangle (area, 14.0f);
    g.setColour (p.hair);
    g.drawRoundedRectangle (area.reduced (0.5f), 14.0f, 1.0f);

    auto inner = area.reduced (28.0f, 22.0f);
    g.setColour (p.ink);
    g.setFont (visual::uiFont (18.0f, juce::Font::bold));
    g.drawText (project.title.toUpperCase(), inner.removeFromTop (28.0f), juce::Justification::centredLeft, true);

    g.setColour (p.muted);
    g.setFont (visual::monoFont (10.5f));
    const auto place = projectFolder == juce::File() ? juce::String ("UNSAVED PROJECT") : projectFolder.getFileName();
    g.drawText (place + "  /  revision " + juce::String (project.revision) + "  /  " +
                    juce::String (project.projectSampleRate) + " Hz" + (projectDirty ? "  /  unsaved edits" : ""),
                inner.removeFromTop (20.0f), juce::Justification::centredLeft, true);
    inner.removeFromTop (18.0f);

    auto statusRow = inner.removeFromBottom (24.0f);
    if (project.tracks.empty())
    {
        g.setColour (p.muted);
        g.setFont (visual::uiFont (13.0f));
        g.drawText ("Drop WAV files here to add them as tracks.", inner, juce::Justification::centred, true);
    }
    else
    {
        const auto end = (double) juce::jmax ((juce::int64) 1, project.endFrame());
        const auto laneHeight = juce::jmin (54.0f, inner.getHeight() / (float) project.tracks.size());
        auto lanes = inner;
        for (const auto& track : project.tracks)
        {
            auto lane = lanes.removeFromTop (laneHeight).reduced (0.0f, 3.0f);
            g.setColour (p.ink);
            g.setFont (visual::uiFont (12.0f, juce::Font::bold));
            g.drawText (track.name, lane.removeFromLeft (160.0f), juce::Justification::centredLeft, true);
            g.setColour (p.inset);
            g.fillRoundedRectangle (lane, 6.0f);
            for (const auto& clip : track.clips)
            {
                const auto x0 = lane.getX() + (float) (clip.timelineStartFrame / end) * lane.getWidth();
                const auto x1 = lane.getX() + (float) (clip.endFrame() / end) * lane.getWidth();
                const juce::Rectangle<float> block (x0, lane.getY() + 3.0f, juce::jmax (2.0f, x1 - x0),
                                                    lane.getHeight() - 6.0f);
                g.setColour (visual::colourForTrackToken (track.colorToken).withAlpha (0.85f));
                g.fillRoundedRectangle (block, 5.0f);

                const auto media = decodedMedia.find (clip.assetSha256);
                if (media != decodedMedia.end() && media->second != nullptr && !media->second->peaks.empty())
                {
                    const auto& all = media->second->peaks;
                    const auto first =
                        (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) all.size(), clip.sourceInFrame / 256);
                    const auto last = (size_t) juce::jlimit ((juce::int64) first, (juce::int64) all.size(),
                                                             clip.sourceOutFrame / 256);
                    const std::vector<float> shown (all.begin() + (long) first, all.begin() + (long) last);
                    visual::drawPeakBars (g, &shown, block.reduced (4.0f, 5.0f), p.accentInk,
                                          juce::jmax (1, (int) (block.getWidth() / 4.0f)));
                }
            }
        }
    }

    g.setColour (statusIsWarning ? p.error : p.muted);
    g.setFont (visual::monoFont (11.0f));
    g.drawText (statusText, statusRow, juce::Justification::centredLeft, true);
}
} // namespace tonekiln::lab
