#pragma once

// Makes sure the window-manager protocol atoms exist on the X server before the first window is
// made. JUCE only looks them up; on a server without a window manager (a bare Xvfb, a kiosk) they
// are missing, so closing the window does nothing and moving it ends the process.

namespace tonekiln
{
void internWindowManagerAtoms();
}
