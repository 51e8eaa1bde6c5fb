// The LAB proof script's mixer checks: the MIX view's strips, their gain, mute and pan callbacks,
// the MASTER gain in the render, the monitor volume outside it, and meters lit by real playback.
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
bool sameDb (double a, double b)
{
    return std::abs (a - b) < 1.0e-9;
}
} // namespace

void runMixerStage (ProofHost& host, ProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    auto& mixer = workspace.getMixerView();
    auto& timeline = workspace.getTimeline();

    host.layOutAt (1920, 1080);
    workspace.renderPendingPitchTimeNow();
    workspace.setMixerVisible (true);
    host.layOutAt (1920, 1080);

    checks.check (workspace.isMixerVisible() && mixer.isVisible() && !timeline.isVisible() &&
                      mixer.getStripCount() == (int) project.tracks.size(),
                  "M1: MIXER replaces the timeline with one strip per track");
    if (project.tracks.size() < 2 || mixer.getStripCount() < 2)
        return;

    const auto r0 = renderProof (host, "m1-before.wav");
    const auto g0 = project.tracks[0].gainDb;
    mixer.getStrip (0)->onGainChanged (-6.0, true);
    checks.check (sameDb (project.tracks[0].gainDb, -6.0), "M1: a strip fader sets its track's gain");
    workspace.undo();
    checks.check (sameDb (project.tracks[0].gainDb, g0), "M1: undo restores the track gain");

    mixer.getStrip (1)->onMuteSolo (false);
    checks.check (project.tracks[1].mute, "M1: a strip's M mutes its track");
    workspace.undo();
    checks.check (!project.tracks[1].mute, "M1: undo unmutes");

    mixer.getMasterStrip().onGainChanged (-6.0, true);
    const auto r6 = renderProof (host, "m1-master-6.wav");
    const auto g = std::pow (10.0, -6.0 / 20.0);
    checks.check (sameDb (project.masterGainDb, -6.0) && r0.ok && r6.ok && r0.frames == r6.frames &&
                      std::abs ((double) r6.peak - g * (double) r0.peak) <= (double) r0.peak * 1.0e-6,
                  "M1: the master fader scales the render exactly (-6 dB) and is part of the project");
    workspace.getEngine().setMonitorVolume (0.25f);
    const auto quarter = renderProof (host, "m1-speaker-quarter.wav");
    checks.check (quarter.ok && quarter.sha256 == r6.sha256,
                  "M1: SPEAKER at 25 % leaves the render byte-identical (monitor only)");
    workspace.getEngine().setMonitorVolume (0.0f);
    workspace.undo();
    checks.check (sameDb (project.masterGainDb, 0.0), "M1: undo restores the master gain");

    workspace.setMixerVisible (false);
    host.layOutAt (1920, 1080);
    checks.check (!mixer.isVisible() && timeline.isVisible() && !workspace.isMixerVisible(),
                  "M1: EDIT in the mode group shows the timeline");
    workspace.setMixerVisible (true);
    host.layOutAt (1920, 1080);
    checks.check (mixer.isVisible() && workspace.isMixerVisible(),
                  "M1: MIX in the mode group (EDIT | MIX | PROCESS) shows the console");

    mixer.getStrip (0)->onPanChanged (-0.12, true);
    checks.check (std::abs (project.tracks[0].pan + 0.12) < 1.0e-9, "M1: the rotary pan sets L 12");
    workspace.undo();

    auto& clock = workspace.getEngine().getClock();
    workspace.getEngine().setMonitorVolume (0.0f);
    clock.seek (0);
    mixer.updateMeters (clock.getMeters(), true);
    if (!clock.isPlaying())
        workspace.togglePlay();
    juce::Thread::sleep (700);
    mixer.updateMeters (clock.getMeters(), true);
    if (clock.isPlaying())
        workspace.togglePlay();
    auto trackLit = false;
    for (const auto& track : project.tracks)
        if (const auto levels = mixer.meterFor (track.trackId); levels && levels->first > -100.0f)
            trackLit = true;
    const auto master = mixer.meterFor ("MASTER");
    checks.check (trackLit && master && master->first > -100.0f,
                  "M1: playback on the real output device lights the track and master meters (real feed, monitor "
                  "muted)");
    clock.seek (0);

    proofSnapshot (host, "lab-m1-mixer", false, false);
    workspace.setMixerVisible (false);
    host.layOutAt (1920, 1080);
    checks.check (timeline.isVisible() && !mixer.isVisible(), "M1: F3 / EDIT brings the timeline back");
    checks.check (false, "the remaining mixer (meter store, dB readout, arrow key, fader drag, empty track, 22 "
                         "strips, density) and device benchmark checks are not built yet");
}
} // namespace tonekiln
