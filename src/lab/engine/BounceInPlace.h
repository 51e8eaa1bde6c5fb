#pragma once

// Bounce in place: chosen clips rendered through their tracks' processing (not the master's) into a
// new WAV in the project's "renders" folder, to be placed back on the timeline at the clips' start.
// Also the cut-down project copy that renders of a selection use. Preparation runs on the message
// thread; the render itself on the LAB job pool (or at once, in self-checks).

#include "lab/engine/BounceResult.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshot.h"
#include "lab/model/Project.h"

#include <atomic>
#include <memory>

namespace tonekiln::lab
{
/** The project with only the listed clips (tracks without one dropped, mute and solo cleared), a
    render range over their span (none when no id names a clip) and, unless keepMaster, a neutral
    master section. */
Project copyProjectForRender (const Project& project, const juce::StringArray& clipIds, bool keepMaster);

/** A free name in the project folder's "renders" folder (freeRenderFile): the legal label (at most 60
    characters, fewer when its bytes would not leave room for the render's temporaries), "_r", the
    live revision, "_", the local time as YYYYMMDD-HHMMSS and ".wav"; "_2", "_3" ... before ".wav"
    when taken. */
juce::File bounceInPlaceTarget (const juce::File& projectFolder, const juce::String& label, juce::int64 revision,
                                juce::Time now);

/** Everything the bounce-in-place job carries besides the workspace's own checks. */
struct BounceInPlaceRequest
{
    std::shared_ptr<const Project> project;
    std::shared_ptr<MixSnapshot> snapshot; // private nodes, includeTail set
    juce::File target;
    juce::String label;
    juce::StringArray tracksToMute;
    juce::int64 startFrame = 0;
    juce::int64 liveRevision = 0;
};

struct BounceInPlacePlan
{
    bool ready = false;
    juce::String warning; // set when the bounce was refused with a message; empty when silently ignored
    BounceInPlaceRequest request;
};

/** Checks the copy cut from the live project, builds its snapshot with the live mix's pan rule and
    names the target after the live revision. A copy without a render range gives neither a plan nor
    a warning; missing media gives the warning. */
BounceInPlacePlan prepareBounceInPlace (const Project& liveProject, const Project& renderProject,
                                        const juce::String& label, const juce::StringArray& tracksToMute,
                                        const juce::File& projectFolder, const MediaMap& media,
                                        juce::Time now = juce::Time::getCurrentTime());

/** "Bouncing " + the label in lower case + " in place..." */
juce::String bounceInPlaceStatus (const juce::String& label);

/** Renders the request's snapshot to its target with bounceProject. cancel may be null. */
BounceResult runBounceInPlace (const BounceInPlaceRequest& request, const std::atomic<bool>* cancel);
/** As above, stopping at the next block when the control says so; a job on the LAB pool passes its
    shouldExit, so that stopping the pool leaves no partial file. */
BounceResult runBounceInPlace (const BounceInPlaceRequest& request, const BounceControl& control);
} // namespace tonekiln::lab
