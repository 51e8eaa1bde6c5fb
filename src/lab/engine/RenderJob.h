#pragma once

// Offline renders of the current project into its "renders" folder: the scope of a render (whole
// project, loop range or a selection of clips), the render file's name, the job that bounces it on
// the LAB job pool and copies it to an export target, and the status texts of its start and end.

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "BounceResult.h"
#include "MixSnapshot.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
enum class RenderScope
{
    wholeProject,
    loop,
    selection
};

/** Loop when the frozen copy keeps a render range and is not a selection. */
RenderScope renderScopeOf (const Project& frozen, bool selection);

/** "", "_loop" or "_selection". */
juce::String renderScopeFileSuffix (RenderScope scope);

/** "", " (loop range)" or " (selection)". */
juce::String renderScopeStatusSuffix (RenderScope scope);

/** A free WAV name in the folder: the text as a legal file name that begins with no dot, cut to 60 characters and then
   to the bytes that keep the render's temporaries and its provenance record within the file-name limit, followed by
   rest and ".wav"; "_2", "_3" ... before ".wav" when that is taken. */
juce::File freeRenderFile (const juce::File& folder, const juce::String& text, const juce::String& rest);

/** A free name in the project folder's "renders" folder: the legal title (at most 60 characters),
    "_r", the revision, the scope suffix, "_", the local time as YYYYMMDD-HHMMSS and ".wav"; "_2",
    "_3" ... before ".wav" when that is taken. */
juce::File renderTargetFor (const juce::File& projectFolder, const Project& frozen, RenderScope scope, juce::Time now);

/** Everything a render job needs, made on the message thread. */
struct RenderRequest
{
    std::shared_ptr<const Project> frozen;
    std::shared_ptr<MixSnapshot> snapshot; // built with a private registry; includeTail for a selection
    juce::File target;
    RenderScope scope = RenderScope::wholeProject;
    juce::String startStatus; // "Rendering revision N... offline..."
};

/** frozen: the selection copy, or the project as it renders (its range only while loop playback is on). */
RenderRequest prepareRender (const Project& frozen, bool selection, const MediaMap& media,
                             const juce::File& projectFolder, juce::Time now = juce::Time::getCurrentTime());

/** What a finished job hands to the message thread. */
struct RenderOutcome
{
    BounceResult result;
    juce::File exportTarget;
    std::vector<float> peaks; // the render's waveform in 40 bins; empty when it failed
};

/** A linear peak in dBFS: -120 at or below 0, never below -120. */
double peakDbfs (float peak);

/** The status line after a render, and whether it is a warning. */
struct RenderStatus
{
    juce::String text;
    bool warning = false;
};
RenderStatus renderFinishedStatus (const BounceResult& result, const juce::File& exportTarget);

/** The RENDER button's scope text: "RENDERS LOOP\n<start>–<end>" with loop playback on, else
    "RENDERS WHOLE\nPROJECT". */
juce::String renderScopeLabel (bool loopEnabled, const juce::String& loopStart, const juce::String& loopEnd);

/** The render card's label: the title, "  /  render r" and the revision. */
juce::String renderCardLabel (const juce::String& projectTitle, juce::int64 revision);

/** Copies a file to a target that must not exist, through a temporary; never replaces a file that
    appeared there meanwhile. */
bool copyFileNoReplace (const juce::File& source, const juce::File& target);

/** One offline render on the LAB job pool: bounces the request, copies the render to the export
    target when one is given, takes its peaks and posts the outcome to the message thread. It stops
    at the next block when the pool asks it to exit, leaving nothing behind. */
class RenderJob : public juce::ThreadPoolJob
{
public:
    using PeaksFunction = std::function<std::vector<float> (const juce::File& wav, int bins)>;
    /** Runs on the message thread; holds the caller's liveness check. */
    using Completion = std::function<void (const RenderOutcome&)>;

    RenderJob (RenderRequest request, juce::File exportTarget, PeaksFunction peaksOf, Completion onFinished);

    JobStatus runJob() override;

    /** 0 to 1 over the rendered range. */
    double getProgress() const noexcept { return progress.load (std::memory_order_relaxed); }

    /** Runs the job's work on the calling thread and returns the outcome instead of posting it. */
    RenderOutcome render();

private:
    RenderRequest request;
    juce::File exportTarget;
    PeaksFunction peaksOf;
    Completion onFinished;
    std::atomic<double> progress{0.0};
};
} // namespace tonekiln::lab
