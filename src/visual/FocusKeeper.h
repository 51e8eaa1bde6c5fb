#pragma once

// Keeps the keyboard focus where a click or the program put it while its window becomes active.
// JUCE 7 on X11 answers the focus-in that the display sends once a window has been given the input
// focus by handing the keyboard focus to the component that held it when the window was last left,
// or to the window itself: the focus a click has just given a field, a fader or a value editor in
// a window that was not active moves away again, and an editor that loses it closes. Clicks also
// never leave the keys on a bare window or nowhere: they go to the nearest component around the
// clicked one that takes the focus on a click. Every top-level window of the program is covered.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::visual
{
class FocusKeeper : private juce::MouseListener
{
public:
    /** Listens to every click of the program from now on. */
    FocusKeeper();
    ~FocusKeeper() override;

    /** For focus the program moves itself: gives the component the focus and keeps it there through
        the activation of its window that the move starts. */
    void keep (juce::Component& component);

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** After each step of a click, once the clicked component has handled it. */
    void afterClickStep (const juce::MouseEvent&);
    /** The focus now stands where it should; when the window is not active yet, keeps it there. */
    void hold (juce::TopLevelWindow& window, juce::Component* focused);
    /** Posted: lets the framework take the display's pending events (the focus-in among them), then
        puts the focus back when the activation moved it. */
    void settle();
    void release();

    juce::Component::SafePointer<juce::TopLevelWindow> window;
    juce::WeakReference<juce::Component> held;
    juce::WeakReference<juce::Component> handedBack;    // where the window's activation would move the focus
    bool windowTookFocus = false;                       // the window wants the focus itself once released
    bool insist = false;                                // the program moved the focus there itself
    juce::WeakReference<juce::Component> focusWhenKept; // where the focus stood right after that move
    int holds = 0;                                      // the hold a posted settle belongs to

    JUCE_DECLARE_WEAK_REFERENCEABLE (FocusKeeper)
};
} // namespace tonekiln::visual
