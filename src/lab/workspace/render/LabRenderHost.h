#pragma once

// What the LAB's renders and exports ask of the workspace that owns them: the project as it renders, its folder
// and decoded media, the job pool, the project epoch, the status line and the render card.

#include "lab/engine/BounceResult.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/Project.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln::lab
{
class LabRenderHost
{
public:
    virtual ~LabRenderHost() = default;

    /** The live project as Render and Export render it: without its loop range unless the loop is on. */
    virtual Project projectToRender() const = 0;
    /** The project folder, made first when the project has none; the empty File when that failed. */
    virtual juce::File renderFolder() = 0;
    virtual const MediaMap& renderMedia() const = 0;
    virtual juce::ThreadPool& renderJobs() = 0;
    /** Changes each time another project is installed. */
    virtual int renderEpoch() const = 0;

    virtual void showRenderStatus (const juce::String& text, bool warning) = 0;
    /** The controls follow the busy state. */
    virtual void refreshAfterRenderChange() = 0;
    /** A finished render of the open project: the render card and the list of the project's renders. */
    virtual void showFinishedRender (const BounceResult& result, const std::vector<float>& peaks) = 0;
};
} // namespace tonekiln::lab
