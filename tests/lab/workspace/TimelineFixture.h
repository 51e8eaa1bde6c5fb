#pragma once

// A timeline view for tests: 44.1 kHz, 100 pixels per second and a clip area exactly 1000 px wide
// (x 370 to 1370), so that one pixel is 441 frames; lanes are 66 px high below the ruler at y 86.

#include "lab/model/ProjectFixture.h"
#include "lab/workspace/TimelineView.h"

namespace tktest
{
/** The frame at an x of the fixture view (at its left frame 0). */
inline juce::int64 frameAtPixel (double x)
{
    return (juce::int64) std::llround ((x - 370.0) * 441.0);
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
} // namespace tktest
