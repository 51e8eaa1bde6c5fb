// The framework's connection is read so that the image comes after the paints it sent.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "support/ShownWindowPixels.h"

#include "support/ViewHarness.h"

namespace tktest
{
// Waits for outstanding paints, copies the component's part of the window from the server, then
// converts it pixel by pixel. The image is null too when the X connection is absent or the server
// gives no pixels.
juce::Image shownWindowPixels (juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || system == nullptr || system->getDisplay() == nullptr)
        return {};
    auto* display = system->getDisplay();
    const auto window = (::Window) peer->getNativeHandle();

    // Every repaint asked for is painted and taken by the server before the pixels are read.
    flushMessages();
    // With 5 ms of messages per round, this waits roughly a second at most, then reads whatever is
    // there. The lock's inner scope ends before pump, so messages run without it.
    for (int tries = 0; tries < 200; ++tries)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            // After the sync, completion events for paints already sent are in the queue, where
            // the next call can take them off the pending count.
            XSync (display, False);
            system->processPendingPaintsForWindow (window);
            if (system->getNumPaintsPendingForWindow (window) == 0)
            {
                // Painting now can send new paints, so the count must reach zero a second time
                // before the loop ends.
                peer->performAnyPendingRepaintsNow();
                XSync (display, False);
                system->processPendingPaintsForWindow (window);
                if (system->getNumPaintsPendingForWindow (window) == 0)
                    break;
            }
        }
        pump (5);
    }

    // The server counts physical pixels: at scale 2, a 100x50 component at (10, 20) is read as
    // 200x100 at (20, 40), and the image has that larger size.
    const auto scale = peer->getPlatformScaleFactor();
    const auto area =
        (peer->getComponent().getLocalArea (&component, component.getLocalBounds()).toDouble() * scale).toNearestInt();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* shown = XGetImage (display, window, area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (shown == nullptr)
        return {};
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    // Each channel's place in a pixel, from its mask.
    auto shiftOf = [] (unsigned long mask)
    {
        // A mask of 0xff00 gives 8; an empty mask gives 0 instead of looping forever.
        auto shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const auto red = shiftOf (shown->red_mask), green = shiftOf (shown->green_mask), blue = shiftOf (shown->blue_mask);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // The cast keeps the low eight bits after the shift: 0x336699 with a red shift of 16
            // gives 0x33.
            const auto pixel = XGetPixel (shown, x, y);
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (pixel >> red), (juce::uint8) (pixel >> green),
                                            (juce::uint8) (pixel >> blue)));
        }
    XDestroyImage (shown);
    return image;
}
} // namespace tktest
