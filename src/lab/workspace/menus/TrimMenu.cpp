/*
 * Supplies the two trim commands, enabled regardless of where the playhead is.
 */
#include "lab/workspace/menus/TrimMenu.h"

namespace tonekiln::lab
{
LabMenu trimMenuItems()
{
    return {LabMenuItem::command (trimMenuStart, "Trim start to playhead"),
            LabMenuItem::command (trimMenuEnd, "Trim end to playhead")};
}
} // namespace tonekiln::lab
