/*
 * Two guards, visibility and then the peer, run before the native handle is read, and the answer
 * of setDarkTitleBar is handed back unchanged.
 */
#include "visual/TitleBarAppearance.h"

#include "visual/Appearance.h"
#include "visual/DarkTitleBar.h"

namespace tonekiln::visual
{
bool setDarkTitleBarFor (juce::Component& window, bool dark)
{
    auto* peer = window.getPeer();
    return peer != nullptr && setDarkTitleBar (peer->getNativeHandle(), dark);
}

bool applyNativeTitleBar (juce::Component& window)
{
    return window.isVisible() && setDarkTitleBarFor (window, isDarkAppearance());
}
} // namespace tonekiln::visual
