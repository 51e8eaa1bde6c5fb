#pragma once

// The stem commands' logic for the LAB workspace: at most one background stem render at a time (a
// newer request cancels the older; the same stem requested again is absorbed), export of a stem to
// a chosen file, and the stem handed to a drag leaving the window. Everything but the job runs on
// the message thread; results and messages go back to the caller, which shows them.

#include "lab/engine/BounceResult.h"
#include "lab/engine/StemPlan.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tonekiln::lab
{
/** One status line; an empty text shows nothing. */
struct StemStatus
{
    juce::String text;
    bool warning = false;
};

/** What a finished stem job hands to the message thread. */
struct StemJobOutcome
{
    BounceResult result; // an empty failure when the job was cancelled before it rendered
    std::shared_ptr<std::atomic<bool>> cancel;
    juce::File target; // the export target; empty for drag-out and clipboard
    juce::String trackName;
    juce::Colour colour;
    juce::String cacheKey;
};

/** Renders a plan into the stem cache and copies it to the export target (never over a file). It
    stops at the next block when its cancel flag is raised or the pool asks it to exit. */
class StemJob : public juce::ThreadPoolJob
{
public:
    using Completion = std::function<void (const StemJobOutcome&)>;

    StemJob (std::shared_ptr<const StemPlan> plan, StemJobOutcome identity, Completion onFinished);

    JobStatus runJob() override;

    /** The job's work on the calling thread. */
    StemJobOutcome run() const;

private:
    std::shared_ptr<const StemPlan> plan;
    StemJobOutcome identity;
    Completion onFinished;
};

/** A copy of a WAV for the user in the Drag Out folder, under a name followed by ".wav"; the empty
    File with a sentence in error on failure. */
using CopyForDragOut = std::function<juce::File (const juce::File& wav, const juce::String& name, juce::String& error)>;

/** Where the drag-out path stands for one track. */
struct StemDragOut
{
    juce::File file;      // the copy to drop; empty when none
    juce::String message; // for the drop handler
    bool failed = false;
};

class StemCommands
{
public:
    /** The pool runs the jobs; completion runs on the message thread for every finished job. */
    StemCommands (juce::ThreadPool& pool, StemJob::Completion completion);

    /** Plans the track's stem and queues a job when needed; with a target, the stem is then copied to it. */
    StemStatus startStemRender (const Project& project, const juce::String& trackId, const MediaMap& media,
                                const juce::File& cacheFolder, const juce::File& target, juce::Colour colour);

    /** The export chooser's answer: the chosen file as ".wav", refused when it exists. */
    StemStatus exportStem (const Project& project, const juce::String& trackId, const MediaMap& media,
                           const juce::File& cacheFolder, const juce::File& chosen, juce::Colour colour);

    /** Before a drag of the track's circle starts: a warning for a track without clips (no drag);
        otherwise starts the render when the stem is not cached. */
    bool prepareDragStemOut (const Project& project, const juce::String& trackId, const MediaMap& media,
                             const juce::File& cacheFolder, juce::Colour colour, StemStatus& status);

    /** The stem for a "lab-stem:" drop: a copy when cached, else starts the render and asks to drag again. */
    StemDragOut stemForDragOut (const Project& project, const juce::String& trackId, const MediaMap& media,
                                const juce::File& cacheFolder, juce::Colour colour, const CopyForDragOut& copy);

    /** Esc: raises the running job's flag and forgets the job. True when a job was running. */
    bool cancelRunning();

    /** Called by the completion: forgets the job when it is still the current one. */
    void jobFinished (const StemJobOutcome& outcome);

    /** A stem job is current (queued or running). */
    bool isRunning() const noexcept { return stemCancelFlag != nullptr; }

    bool isRendering (const juce::String& cacheKey) const
    {
        return stemCancelFlag != nullptr && stemJobKey == cacheKey;
    }

    juce::String pendingClipboardStemKey; // a stem waiting to be copied to the clipboard

private:
    juce::ThreadPool& pool;
    StemJob::Completion completion;
    std::shared_ptr<std::atomic<bool>> stemCancelFlag;
    juce::String stemJobKey;
};
} // namespace tonekiln::lab
