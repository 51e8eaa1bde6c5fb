#pragma once

// What LAB generation asks of the workspace that owns it: the live project, its folder and decoded media, the job
// pool, the playhead, the status line, the screen's layout, and the way sounds enter the project.

#include "lab/engine/MixSnapshot.h"
#include "lab/model/Project.h"
#include "lab/workspace/sources/SourceItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tonekiln::lab
{
class LabGenerationHost
{
public:
    virtual ~LabGenerationHost() = default;

    /** The live project; generation reads it and changes it only through the sounds it places. */
    virtual const Project& generationProject() const = 0;
    /** The project folder, made first when the project has none; false with the status line's sentence when that
        failed. */
    virtual bool ensureGenerationFolder (juce::File& folder, juce::String& error) = 0;
    /** The project folder as it is now (empty for a project without one). */
    virtual juce::File currentGenerationFolder() const = 0;
    virtual const MediaMap& generationMedia() const = 0;
    /** Runs work on the job pool; the completion it returns runs on the message thread while the project that
        queued it is still installed and no newer job generation came. */
    virtual void queueGenerationJob (std::function<std::function<void()>()> work) = 0;
    virtual juce::int64 generationPlayhead() = 0;
    virtual void pauseTransport() = 0;

    virtual void showGenerationStatus (const juce::String& text, bool warning) = 0;
    /** The ADD SOUND panel and the shelf placed in the screen's last layout. */
    virtual void placeGenerationViews() = 0;
    /** The screen lays itself out again and repaints (the shelf came or went). */
    virtual void relayoutGenerationViews() = 0;
    virtual void repaintGenerationViews() = 0;
    virtual juce::LookAndFeel& clipAiLookAndFeel() = 0;

    /** A sound to the project as ADD does: a new track when trackId is empty. */
    virtual void addGeneratedSource (const SourceItem& item, const juce::String& trackId, juce::int64 startFrame) = 0;
    /** Sounds now on disk, imported on the job pool and placed. */
    virtual void importSources (const std::vector<SourceItem>& items, const juce::String& trackId,
                                juce::int64 startFrame) = 0;
    /** The result's file imported in the calling thread and placed; false with the error when the import failed. */
    virtual bool importResultNow (const SourceItem& result, juce::int64 startFrame, juce::String& error) = 0;
    virtual void chooseFilesToAdd() = 0;
};
} // namespace tonekiln::lab
