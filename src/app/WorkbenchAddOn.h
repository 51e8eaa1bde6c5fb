#pragma once

// A part that another build of the program adds to its Workbench, which owns it and calls it at the
// start and at the end of every tick of its 20 Hz timer. The self-check build adds its runners this
// way, so that the shipped program carries none of them.

namespace tonekiln
{
class WorkbenchAddOn
{
public:
    virtual ~WorkbenchAddOn() = default;

    virtual void beforeTick() = 0;
    virtual void afterTick() = 0;
};
} // namespace tonekiln
