/*
 * Lays the Workbench or one of its windows out at given sizes and writes a PNG after each layout.
 * Timeline adjustments must follow the layout, because the fitted zoom and the lane scroll are
 * worked out from the timeline's size at that moment. Workbench snapshots leave the layout at
 * 1920x1080, while window snapshots put back the bounds they found.
 */
#include "proof/ProofSnapshot.h"

#include "lab/workspace/LabWorkspace.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
namespace
{
// Scrolls just far enough to show the last lane. The visible height leaves out 34 and 52 units,
// both scaled by scaleY. With eight lanes of 100, a visible height of 500 and scroll 0, the last
// lane starts at 700 and ends at 800, so the scroll becomes 800 - 500 = 300.
void bringLastLaneIntoView (lab::LabTimeline& timeline)
{
    auto& view = timeline.view;
    const auto h = view.laneHeight();
    const auto last = (float) (view.trackCount() - 1) * h;
    const auto visible = (float) timeline.getHeight() - (34.0f * view.scaleY + 52.0f * view.scaleY);
    auto scroll = view.scrollY;
    if (scroll > last)
        scroll = last;
    else if (last + h > visible + scroll)
        scroll = last + h - visible;
    // When all lanes fit, the upper bound is 0 and the view stays at the top.
    view.scrollY = scroll < 0.0f ? 0.0f : std::min (scroll, std::max (0.0f, view.totalLaneHeight() - visible));
    timeline.repaint();
}

/** The window at each size, the content written as prefix-WxH.png; then the window's bounds as they were. */
void sizedWindowSnapshots (juce::DocumentWindow& window, juce::Component& content, const juce::File& folder,
                           const juce::String& prefix, std::initializer_list<juce::Point<int>> sizes)
{
    const auto before = window.getBounds();
    for (const auto size : sizes)
    {
        window.setSize (size.x, size.y);
        writeComponentPng (content, folder.getChildFile (sizedSnapshotName (prefix, size.x, size.y)));
    }
    window.setBounds (before);
}
} // namespace

double fittedPixelsPerSecond (float timelineWidth)
{
    // The zoom grows in proportion to the width, which keeps the span at 1764 / 107, about 16.5
    // seconds: a width of 882 gives 53.5 pixels per second.
    return (double) timelineWidth * 107.0 / 1764.0;
}

void proofSnapshot (ProofHost& host, const juce::String& prefix, bool fitTimeline, bool showLastLane)
{
    const auto folder = host.runners().lab.labFolder;
    for (const auto size : {juce::Point<int> (1920, 1080), {1440, 900}, {1280, 800}})
    {
        host.layOutAt (size.x, size.y);
        if (auto* workspace = host.labWorkspace())
        {
            auto& timeline = workspace->getTimeline();
            if (fitTimeline)
            {
                timeline.view.viewStartFrame = 0;
                timeline.view.pixelsPerSecond = fittedPixelsPerSecond ((float) timeline.getWidth());
                timeline.repaint();
            }
            if (showLastLane)
                bringLastLaneIntoView (timeline);
        }
        writeComponentPng (host.workbench(), folder.getChildFile (sizedSnapshotName (prefix, size.x, size.y)));
    }
    host.layOutAt (1920, 1080);
}

void sizedSnapshots (ProofHost& host, const juce::File& folder, const juce::String& prefix,
                     std::initializer_list<juce::Point<int>> sizes)
{
    for (const auto size : sizes)
    {
        host.layOutAt (size.x, size.y);
        writeComponentPng (host.workbench(), folder.getChildFile (sizedSnapshotName (prefix, size.x, size.y)));
    }
    host.layOutAt (1920, 1080);
}

void snapshotEffectWindow (ProofHost& host, const juce::String& insertId, const juce::String& name)
{
    auto* workspace = host.labWorkspace();
    auto* window = workspace != nullptr ? workspace->findEffectWindow (insertId) : nullptr;
    // A window that exists but is hidden counts as closed and gets no snapshot.
    if (window == nullptr || !window->isVisible())
        return;
    sizedWindowSnapshots (*window, window->getEditor(), host.runners().lab.labFolder, name, {{1000, 680}, {720, 500}});
}

void snapshotChannelWindow (ProofHost& host, const juce::String& name)
{
    auto* workspace = host.labWorkspace();
    auto* window = workspace != nullptr ? workspace->getChannelWindow() : nullptr;
    if (window == nullptr)
        return;
    sizedWindowSnapshots (*window, workspace->getChannelSettings(), host.runners().lab.labFolder, name + "-window",
                          {{1320, 820}, {940, 600}});
}
} // namespace tonekiln
