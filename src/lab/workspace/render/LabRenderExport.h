#pragma once

// The LAB's renders out: one offline render or export copy at a time (RENDER NEW, EXPORT, a selection's render),
// the last render and what it rendered, an export that copies an up-to-date render instead of rendering again,
// sending a render to KILN, and bouncing a render into the Library with the answer it waits for.

#include "lab/engine/RenderJob.h"
#include "lab/workspace/LabWorkspaceHost.h"
#include "lab/workspace/render/LabRenderHost.h"

#include <optional>

namespace tonekiln::lab
{
class LabRenderExport
{
public:
    /** peers are the host record's KILN and Library callbacks, read when used. */
    LabRenderExport (LabRenderHost& host, const LabWorkspaceHost& peers);

    /** One offline render into the project's "renders" folder, copied to the export target when one is given; a
        selection copy renders only its clips. Nothing while another render runs. */
    void start (const juce::File& exportTarget, std::optional<Project> selection = std::nullopt);
    /** The export chooser's answer: a new file in a usable folder, copied from the last render when it is still
        the project's, else rendered. */
    void exportTo (const juce::File& chosen);
    void sendToKiln (const juce::File& render);
    void bounceToLibrary (const juce::File& render);
    /** The Library's answer to the last bounce; other requests' answers are ignored. */
    void onLibraryBounceResult (const juce::String& requestId, bool succeeded, const juce::String& name,
                                const juce::String& error);

    /** Another offline job (a bounce in place) takes the render slot; false while it is taken. */
    bool claim();
    void release() noexcept { busy = false; }
    bool isBusy() const noexcept { return busy; }
    const BounceResult& getLastRender() const noexcept { return lastRender; }

private:
    void onFinished (const RenderOutcome& outcome, int epoch, std::shared_ptr<const Project> renderedProject);
    /** The last render is of the project as it renders now (its view state aside) and still on disk. */
    bool lastRenderIsCurrent() const;
    /** An export of an up-to-date render: its copy on the job thread, without rendering again. */
    void exportLastRenderTo (const juce::File& target);
    void onExportCopied (const RenderOutcome& outcome, bool renderWasIntact);

    LabRenderHost& host;
    const LabWorkspaceHost& peers;
    bool busy = false; // an offline render, an export copy or a bounce in place is queued or running
    BounceResult lastRender;
    std::shared_ptr<const Project> lastRenderContent; // what the last whole or loop render rendered; null otherwise
    juce::String pendingLibraryBounceKey;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LabRenderExport)
    JUCE_DECLARE_NON_COPYABLE (LabRenderExport)
};
} // namespace tonekiln::lab
