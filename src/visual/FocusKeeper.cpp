#include "visual/FocusKeeper.h"

#include "visual/PendingInputDispatch.h"

namespace tonekiln::visual
{
namespace
{
bool canHoldFocus (const juce::Component* component)
{
    return component != nullptr && component->isShowing() && component->getWantsKeyboardFocus();
}

/** The clicked component or the nearest one around it, inside the window, that a click gives the focus. */
juce::Component* focusTakerAround (juce::Component* clicked, juce::Component& window)
{
    for (auto* c = clicked; c != nullptr && c != &window; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus() && c->getMouseClickGrabsKeyboardFocus() && c->isShowing() && c->isEnabled())
            return c;
    return nullptr;
}
} // namespace

FocusKeeper::FocusKeeper()
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

FocusKeeper::~FocusKeeper()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    release();
}

void FocusKeeper::keep (juce::Component& component)
{
    auto* top = dynamic_cast<juce::TopLevelWindow*> (component.getTopLevelComponent());
    if (top == nullptr)
        return;
    if (!component.hasKeyboardFocus (false))
        component.grabKeyboardFocus();
    release();
    hold (*top, &component);
    // The program's own move stands even where the window could not take the focus yet (a window
    // mapped a moment ago), unless the program moves the focus on again meanwhile.
    insist = true;
    focusWhenKept = juce::Component::getCurrentlyFocusedComponent();
}

void FocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    afterClickStep (e);
}

void FocusKeeper::mouseUp (const juce::MouseEvent& e)
{
    afterClickStep (e);
}

void FocusKeeper::mouseDoubleClick (const juce::MouseEvent& e)
{
    afterClickStep (e);
}

void FocusKeeper::afterClickStep (const juce::MouseEvent& e)
{
    auto* clicked = e.originalComponent;
    if (clicked == nullptr || clicked->isCurrentlyBlockedByAnotherModalComponent())
        return;
    auto* top = dynamic_cast<juce::TopLevelWindow*> (clicked->getTopLevelComponent());
    if (top == nullptr)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused == nullptr || focused == top)
        if (auto* taker = focusTakerAround (clicked, *top))
        {
            taker->grabKeyboardFocus();
            focused = juce::Component::getCurrentlyFocusedComponent();
        }

    if (window != top)
    {
        // The click's own handler moved the focus to another window on purpose.
        if (insist && window != nullptr)
            return;
        release();
        hold (*top, focused);
        return;
    }
    // A later step of a click held in this window: the activation handing the focus back shows as the
    // focus on the component it hands it to; any other move is the click's own and is held instead.
    if (focused != nullptr && focused == handedBack.get() && canHoldFocus (held.get()) && held != handedBack)
        held->grabKeyboardFocus();
    else
        held = focused;
}

void FocusKeeper::hold (juce::TopLevelWindow& top, juce::Component* focused)
{
    window = &top;
    held = focused;
    auto* peer = top.getPeer();
    auto* previous = peer != nullptr ? peer->getLastFocusedSubcomponent() : nullptr;
    handedBack = previous != &top ? previous : nullptr;
    // Meanwhile the window does not take the focus from its own child.
    windowTookFocus = focused != &top && top.getWantsKeyboardFocus();
    if (windowTookFocus)
        top.setWantsKeyboardFocus (false);

    const auto ticket = ++holds;
    juce::MessageManager::callAsync (
        [keeper = juce::WeakReference<FocusKeeper> (this), ticket]
        {
            if (keeper != nullptr && keeper->holds == ticket)
                keeper->settle();
        });
}

void FocusKeeper::settle()
{
    takeDisplayEventsNow();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto handedAway = focused == nullptr || focused == window.getComponent() || focused == handedBack.get();
    const auto movedOn = focused != focusWhenKept.get() && focused != nullptr && window != nullptr &&
                         focused != window.getComponent() && !window->isParentOf (focused);
    if (window != nullptr && canHoldFocus (held.get()) && focused != held.get() && (insist ? !movedOn : handedAway))
        held->grabKeyboardFocus();
    release();
}

void FocusKeeper::release()
{
    if (windowTookFocus && window != nullptr)
        window->setWantsKeyboardFocus (true);
    windowTookFocus = false;
    insist = false;
    focusWhenKept = nullptr;
    window = nullptr;
    held = nullptr;
    handedBack = nullptr;
    ++holds;
}
} // namespace tonekiln::visual
