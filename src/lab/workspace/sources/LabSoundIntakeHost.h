#pragma once

// What the intake of sounds asks of the workspace that owns it: the live project and its folder, the job pool,
// the decoded media, the commit step, the timeline's view of a placed clip and the status line.

#include "lab/model/MediaDecoding.h"
#include "lab/model/Project.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace tonekiln::lab
{
class LabSoundIntakeHost
{
public:
    virtual ~LabSoundIntakeHost() = default;

    /** The live project: changed only through its placement operations. */
    virtual Project& intakeProject() = 0;
    /** The project folder, made first when the project has none; false with the status line's sentence when that
        failed. */
    virtual bool ensureIntakeFolder (juce::File& folder, juce::String& error) = 0;
    /** The project folder as it is now (empty for a project without one). */
    virtual const juce::File& intakeFolder() const = 0;
    /** Runs work on the job pool; the completion it returns runs on the message thread while the project that
        queued it is still installed and no newer job generation came. */
    virtual void queueIntakeJob (std::function<std::function<void()>()> work) = 0;
    /** The decode status of an imported asset, and its media when it decoded. */
    virtual void takeImportedMedia (const juce::String& sha256, int status,
                                    std::shared_ptr<const DecodedAsset> asset) = 0;

    /** A recorded commit of the project. */
    virtual void commitIntakeEdit() = 0;
    /** The mix and the controls after media came in. */
    virtual void refreshAfterImport() = 0;
    /** The timeline shows the lane of a placed clip; fitAll zooms to the whole project first. */
    virtual void revealPlacedClip (int lane, bool fitAll) = 0;

    virtual void showIntakeStatus (const juce::String& text, bool warning) = 0;
    virtual juce::String intakeStatusText() const = 0;
};
} // namespace tonekiln::lab
