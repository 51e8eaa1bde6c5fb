/*
 * Feeds a table of timed button readings to an OutgoingDragRelease and checks after each reading
 * whether the drag is reported as ended. Each case starts a fresh object, calls begin() only when
 * the case says so, and passes its steps in order, because later answers depend on earlier ones.
 */
#include "visual/OutgoingDragRelease.h"

#include <gtest/gtest.h>

#include <vector>

using tonekiln::visual::OutgoingDragRelease;

namespace
{
struct Step
{
    // The two readings can disagree. With the pointer up and the framework still down from 1000
    // ms, 1499 is 499 ms into the wait and ends nothing, while 1500 completes the 500 ms.
    bool pointerDown, frameworkDown;
    double nowMs;
    bool ends;
};

struct Case
{
    const char* name;
    bool begun;
    std::vector<Step> steps;
};
} // namespace

TEST (OutgoingDragRelease, aDragEndsOnceAtTheReleaseOrWhenTheFrameworkNeverSawIt)
{
    const Case cases[] = {
        {"nothing handed out", false, {{false, false, 0.0, false}, {true, true, 50.0, false}}},
        {"held, then let go where the framework saw it",
         true,
         {{true, true, 0.0, false},
          {true, true, 50.0, false},
          {false, false, 100.0, true},
          {false, false, 150.0, false}}},
        {"let go over another program: the framework's state waits half a second",
         true,
         {{false, true, 1000.0, false}, {false, true, 1499.0, false}, {false, true, 1500.0, true}}},
        {"the framework catches up within the half second",
         true,
         {{false, true, 0.0, false}, {false, false, 200.0, true}}},
        {"pressed again before the framework caught up: the wait starts at the next release",
         true,
         {{false, true, 0.0, false},
          {true, true, 400.0, false},
          {false, true, 800.0, false},
          {false, true, 1300.0, true}}},
    };
    for (const auto& c : cases)
    {
        OutgoingDragRelease drag;
        if (c.begun)
            drag.begin();
        EXPECT_EQ (drag.isWatching(), c.begun) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& s = c.steps[i];
            EXPECT_EQ (drag.step (s.pointerDown, s.frameworkDown, s.nowMs), s.ends) << c.name << ", step " << i;
        }
        // Holds for the case that never began as well as for those whose steps reported an end.
        EXPECT_FALSE (drag.isWatching()) << c.name;
    }
}
