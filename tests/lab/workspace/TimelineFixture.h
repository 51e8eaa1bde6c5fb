#pragma once

// A timeline view for tests: 44.1 kHz, 100 pixels per second and a clip area from x 370, so that one pixel is
// 441 frames; lanes are 66 px high below the ruler at y 86. The view of makeView is 1404 px wide (its clip area
// ends at x 1370).

#include "lab/model/ProjectFixture.h"
#include "lab/workspace/timeline/TimelineView.h"

namespace tktest
{
/** The frame at an x of the fixture view (at its left frame 0). */
inline juce::int64 frameAtPixel (double x)
{
    return (juce::int64) std::llround ((x - 370.0) * 441.0);
}

/** The x of a frame in the fixture view at its left frame 0. */
inline float xOfFrame (juce::int64 frame)
{
    return 370.0f + (float) frame / 441.0f;
}

inline tonekiln::lab::TimelineView makeView (const tonekiln::lab::Project* project, float height = 400.0f)
{
    tonekiln::lab::TimelineView view;
    view.project = project;
    view.width = 1404.0f;
    view.height = height;
    return view;
}

/** A clip from x0 to x1 of the fixture view, on asset 'a'. */
inline tonekiln::lab::Clip clipBetween (int id, double x0, double x1)
{
    return makeClip (id, frameAtPixel (x0), frameAtPixel (x1) - frameAtPixel (x0));
}

/** A project with crossfades derived from its overlaps, as the model keeps them. */
inline tonekiln::lab::Project withCrossfades (tonekiln::lab::Project project)
{
    tonekiln::lab::Project().syncCrossfades (project);
    return project;
}
} // namespace tktest
