// The framework's own X connection is used: the copy must reach the display after the pixels the framework sent.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "visual/ShownPixels.h"

#include <cmath>

namespace tonekiln::visual
{
namespace
{
/** A component of the window draws over part of area (the component's coordinates): a child, or a later
    sibling of the component or of one of its parents. */
bool isCovered (const juce::Component& component, juce::Rectangle<int> area)
{
    for (auto* child : component.getChildren())
        if (child->isVisible() && (child->isTransformed() || child->getBoundsInParent().intersects (area)))
            return true;
    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        const auto* parent = c->getParentComponent();
        const auto inParent = parent->getLocalArea (&component, area);
        for (auto i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
        {
            const auto* sibling = parent->getChildComponent (i);
            if (sibling->isVisible() &&
                (sibling->isTransformed() || sibling->getBoundsInParent().intersects (inParent)))
                return true;
        }
    }
    return false;
}

/** The window's pixels per component pixel when whole, else 0. */
int wholeScale (juce::ComponentPeer& peer)
{
    const auto scale = peer.getPlatformScaleFactor();
    const auto whole = std::round (scale);
    return whole >= 1.0 && std::abs (scale - whole) < 1.0e-6 ? (int) whole : 0;
}

class X11ShownPixels final : public ShownPixels
{
public:
    bool prepare (juce::Component& component) override
    {
        auto* peer = component.getPeer();
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr || !component.isShowing() ||
            wholeScale (*peer) == 0)
            return false;

        // A paint still on its way would be drawn after the copy, over pixels that have moved: wait until the
        // display has taken every one, then send the repaints asked for since.
        const auto window = (::Window) peer->getNativeHandle();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        system->processPendingPaintsForWindow (window);
        if (system->getNumPaintsPendingForWindow (window) > 0)
        {
            juce::X11Symbols::getInstance()->xSync (system->getDisplay(), False);
            system->processPendingPaintsForWindow (window);
        }
        if (system->getNumPaintsPendingForWindow (window) > 0)
            return false;
        peer->performAnyPendingRepaintsNow();
        return true;
    }

    bool move (juce::Component& component, juce::Rectangle<int> area, juce::Point<int> delta) override
    {
        auto* peer = component.getPeer();
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr || delta.isOrigin() ||
            isCovered (component, area))
            return false;
        const auto scale = wholeScale (*peer);
        auto& top = peer->getComponent();
        const auto inWindow = top.getLocalArea (&component, area);
        const auto moved = top.getLocalArea (&component, area + delta);
        if (scale == 0 || inWindow.getWidth() != area.getWidth() || inWindow.getHeight() != area.getHeight() ||
            moved.getPosition() - inWindow.getPosition() != delta)
            return false; // a transform between the component and its window
        const auto physical = inWindow * scale;
        const auto shift = delta * scale;
        const auto source = physical.getIntersection (physical - shift);
        if (source.isEmpty())
            return false;

        auto* display = system->getDisplay();
        const auto window = (::Window) peer->getNativeHandle();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XGCValues values{};
        values.graphics_exposures = True;
        auto gc = XCreateGC (display, window, GCGraphicsExposures, &values);
        XCopyArea (display, window, window, gc, source.getX(), source.getY(), (unsigned) source.getWidth(),
                   (unsigned) source.getHeight(), source.getX() + shift.x, source.getY() + shift.y);
        XFreeGC (display, gc);

        // Where the source was hidden or off the screen, the display says which pixels it could not copy.
        XSync (display, False);
        XEvent event;
        while (XCheckTypedWindowEvent (display, window, GraphicsExpose, &event))
        {
            const auto& e = event.xgraphicsexpose;
            peer->repaint (juce::Rectangle<int>::leftTopRightBottom (
                e.x / scale, e.y / scale, (e.x + e.width + scale - 1) / scale, (e.y + e.height + scale - 1) / scale));
        }
        while (XCheckTypedWindowEvent (display, window, NoExpose, &event))
        {
        }
        return true;
    }
};
} // namespace

ShownPixels& windowPixels()
{
    static X11ShownPixels pixels;
    return pixels;
}
} // namespace tonekiln::visual
