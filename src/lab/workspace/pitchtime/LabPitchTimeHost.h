#pragma once

// What the PITCH / TIME panel asks of the workspace that owns it: the live project and its selected clip, the
// project folder, the job pool, the decoded media, the commit step, the status line and the audition player.

#include "lab/engine/PitchTimeJob.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/Project.h"

#include <functional>

namespace tonekiln::lab
{
class LabPitchTimeHost
{
public:
    virtual ~LabPitchTimeHost() = default;

    /** The live project: read, and changed only through its pitch/time operations. */
    virtual Project& pitchTimeProject() = 0;
    /** The first selected clip when it exists. */
    virtual const Clip* pitchTimeSelectedClip() const = 0;
    /** The project folder, made first when the project has none; the empty File when that failed. */
    virtual juce::File pitchTimeFolder() = 0;
    /** The project folder as it is now (empty for a project without one). */
    virtual juce::File currentPitchTimeFolder() const = 0;

    /** Runs the job on the pool; the completion runs on the message thread while the project that queued it is
        still installed, with projectChanged set when a new job generation or revision came since. */
    virtual void
    queuePitchTimeJob (PitchTimeJobInput input,
                       std::function<void (const PitchTimeJobOutcome& outcome, bool projectChanged)> completion) = 0;

    virtual bool isMediaDecoded (const juce::String& sha256) const = 0;
    /** Puts a render's decoded media beside the project's own. */
    virtual void takeDecodedMedia (const juce::String& sha256, std::shared_ptr<const DecodedAsset> asset) = 0;

    /** A recorded commit of the project. */
    virtual void commitPitchTimeEdit() = 0;
    /** The mix and the controls after a clip's media changed without an undo step; dirty marks the project. */
    virtual void refreshAfterPitchTimeMedia (bool dirty) = 0;
    virtual void showPitchTimeStatus (const juce::String& text, bool warning) = 0;

    /** Pauses the transport and plays the file in the audition player; false without one. */
    virtual bool auditionPitchTimeFile (const juce::File& file) = 0;
    virtual bool isAuditioning() const = 0;
};
} // namespace tonekiln::lab
