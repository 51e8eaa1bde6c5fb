#pragma once

// Asks an X window to close the way a window manager's close button does (WM_DELETE_WINDOW).

namespace tktest
{
bool sendCloseRequest (unsigned long windowId);
}
