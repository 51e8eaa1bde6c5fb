// The audition card of PLAY and KILN: what the player holds (the selected result or the generation
// source), and how its reports arrive.
#include "app/Workbench.h"

#include "app/SoundLookups.h"
#include "library/AudioPreview.h"

namespace tonekiln
{
void Workbench::previewSource()
{
    // The flags and key are set before load, and -1 means no seek is waiting, so a new source is
    // not moved to an earlier sound's position.
    previewingJobSource = false;
    resumeAfterSeek = false;
    previewingSource = true;
    pendingSeekSec = -1.0;
    previewedSource = session.source;
    previewKey = "source:" + session.source.sha256;
    previewView = {};
    preview->load (session.source.path, false);
}

double Workbench::previewLength() const
{
    const auto audio = previewView.durationSec;
    const auto& op = liveOptions.operation;
    // The region may reach past the end of the source: with 10 s of audio and endSec at 14 the
    // length is 14.
    if (previewingSource && !previewingJobSource && (op == "inpaint" || op == "continue"))
        return juce::jmax (liveOptions.endSec, audio);
    return audio;
}

void Workbench::showInPreview (bool showSource)
{
    const auto* sel = findSelectedSound (session);
    if (!showSource && (sel == nullptr || !sel->audioReady))
        return;

    juce::File file;
    if (showSource)
    {
        // A result whose job has a recorded source is compared with that one, not with the source
        // now in the session.
        if (sel != nullptr && sourcesByJob.count (sel->jobId) > 0)
        {
            previewedSource = sourcesByJob[sel->jobId];
            previewingJobSource = true;
        }
        else
        {
            previewedSource = session.source;
            previewingJobSource = false;
        }
        if (!previewedSource.valid)
            return;
        file = previewedSource.path;
    }
    else
        file = sel->file;

    // Position and play state are read before load replaces the file; applyAudioView uses them
    // when the next view arrives.
    pendingSeekSec = preview->positionSec();
    resumeAfterSeek = preview->isPlaying();
    previewingSource = showSource;
    previewKey = showSource ? "source:" + previewedSource.sha256 : sel->artifactId;
    previewView = {};
    preview->load (file, false);
    updateControls();
    repaint();
}

void Workbench::applyAudioView (AudioView view)
{
    previewView = std::move (view);
    if (pendingSeekSec >= 0.0)
    {
        preview->seek (pendingSeekSec);
        // Playback resumes only if the new file is longer than the position: at 6 s, a 4 s file
        // stays stopped.
        if (resumeAfterSeek && previewView.durationSec > pendingSeekSec)
            preview->play();
        pendingSeekSec = -1.0;
    }
    updateControls();
    repaint();
}
} // namespace tonekiln
