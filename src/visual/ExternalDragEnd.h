#pragma once

// Ends the framework's drag of files out of one of the program's windows once the pointer is released.

namespace tonekiln::visual
{
/** Sends the window the drag-and-drop "finished" message (XDND) that a drop target owes its source, over a
    connection of its own. The framework's source then stops following the pointer: a target that never answers
    (a program that hangs, a window that vanished) can no longer leave the drag running, to be dropped by the next
    click somewhere, into this program among others. Harmless when no drag runs. False without a handle, without a
    display or when the server refuses. */
bool endExternalDrag (void* nativeWindowHandle);
} // namespace tonekiln::visual
