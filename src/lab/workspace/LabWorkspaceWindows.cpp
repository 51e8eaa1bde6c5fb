// The LAB's floating windows: what they share (a place in the stack changed without a new native window),
// Channel Settings, one window per open insert effect with the bounds remembered per effect kind, and the
// Shade behind the effect browser.
#include "lab/workspace/LabWorkspace.h"

#include "lab/effects/EffectCatalogue.h"
#include "lab/mixer/ChannelDisplayName.h"
#include "lab/workspace/LabKeyMap.h"
#include "visual/Appearance.h"
#include "visual/TitleBarAppearance.h"
#include "visual/WindowStacking.h"

namespace tonekiln::lab
{
namespace
{
/** The user area of the display that overlaps the area most; the area itself without displays. */
juce::Rectangle<int> userAreaFor (juce::Rectangle<int> area)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
    return display != nullptr ? display->userArea : area;
}

// A component has a native handle only while it has a peer, so this gives null for a window that
// is not on the desktop.
void* nativeHandleOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}
} // namespace

//==============================================================================
LabWorkspace::FloatingWindow::FloatingWindow (LabWorkspace& workspace, const juce::String& title, int minimumWidth,
                                              int minimumHeight)
    : juce::DocumentWindow (title, visual::currentPalette().paper, juce::DocumentWindow::closeButton, false),
      owner (workspace)
{
    // On top among the program's own windows for good, so that the framework routes the pointer as the
    // window manager stacks them; the window manager is asked to keep them above only while the program
    // is in front. Set before the native window exists: afterwards the framework would replace it.
    setAlwaysOnTop (true);
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, 6000, 4000);
    setLookAndFeel (&owner.getLookAndFeel());
    // The base class was built with its last argument false, so the native window is created here,
    // after the title bar, resizing and limits are settled.
    addToDesktop();
}

// Lets go of the content and of the workspace's look-and-feel before the base class is torn down;
// the content is not owned, so it is detached rather than deleted.
LabWorkspace::FloatingWindow::~FloatingWindow()
{
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void LabWorkspace::FloatingWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    visual::applyNativeTitleBar (*this);
    // Hidden, the window left the window manager's care and its state with it: the next keepAbove asks
    // again, once the window manager has it back.
    if (isVisible())
        aboveDue = true;
}

// Asks the window manager when the wish changes, or once more after the window was shown again.
// With true already asked for, another true returns at once unless aboveDue is set, which makes
// repeated calls cheap.
void LabWorkspace::FloatingWindow::keepAbove (bool above)
{
    if (above == keptAbove && !aboveDue)
        return;
    keptAbove = above;
    aboveDue = false;
    visual::setKeptAbove (nativeHandleOf (*this), above);
}

void LabWorkspace::FloatingWindow::showInPlace()
{
    if (isVisible())
        return;
    // A window manager places a window shown again anew unless it is asked for the place it has.
    visual::keepPlaceWhenShown (nativeHandleOf (*this));
    setVisible (true);
}

void LabWorkspace::FloatingWindow::bringToFront()
{
    // The window has to be visible before it can be raised. toFront then also gives it the
    // keyboard focus.
    showInPlace();
    visual::raiseWindow (nativeHandleOf (*this));
    toFront (true);
}

//==============================================================================
LabWorkspace::ChannelWindow::ChannelWindow (LabWorkspace& workspace)
    : FloatingWindow (workspace, "Channel Settings", 940, 600)
{
    // The settings component belongs to the workspace and outlives this window. False keeps the
    // window from taking its size from the content.
    setContentNonOwned (&owner.channelSettings, false);

    const auto lab = owner.getScreenBounds();
    const auto area = userAreaFor (lab);
    // Starts at 1320 by 820, reduced to leave a margin: a user area of 1280 by 720 gives 1240 by
    // 660. It is centred on the workspace and then moved inside the area if it sticks out.
    const auto first =
        juce::Rectangle<int> (juce::jmin (1320, area.getWidth() - 40), juce::jmin (820, area.getHeight() - 60))
            .withCentre (lab.getCentre());
    setBounds (first.constrainedWithin (area));
}

LabWorkspace::ChannelWindow::~ChannelWindow()
{
    clearContentComponent();
}

// Closing hides the window and keeps it, so its position and size are still there when it is
// opened again.
void LabWorkspace::ChannelWindow::closeButtonPressed()
{
    owner.closeChannelSettings();
}

bool LabWorkspace::ChannelWindow::keyPressed (const juce::KeyPress& key)
{
    return owner.forwardWindowKey (key);
}

//==============================================================================
LabWorkspace::EffectWindow::EffectWindow (LabWorkspace& workspace, const juce::String& insert)
    : FloatingWindow (workspace, "Effect", 720, 500),
      editor (std::make_unique<LabEffectEditor> (workspace.channelCallbacks)), insertId (insert)
{
    setContentNonOwned (editor.get(), false);
    editor->setInsert (insertId);
}

// The editor is a member of this class and is destroyed before the base destructor runs, so it has
// to be taken out of the window here.
LabWorkspace::EffectWindow::~EffectWindow()
{
    clearContentComponent();
}

void LabWorkspace::EffectWindow::closeButtonPressed()
{
    owner.closeEffectWindow (insertId);
}

// Escape closes this window and Delete or Backspace removes its effect; the latter are consumed
// even when no callback is set. Other keys go to the workspace. Closing from in here relies on
// retireEffectWindow keeping the window alive until this call has returned.
bool LabWorkspace::EffectWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        owner.closeEffectWindow (insertId);
        return true;
    }
    if (key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey)
    {
        if (owner.channelCallbacks.removeEffect)
            owner.channelCallbacks.removeEffect (insertId);
        return true;
    }
    return owner.forwardWindowKey (key);
}

//==============================================================================
void LabWorkspace::Shade::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.3f));
}

void LabWorkspace::Shade::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

//==============================================================================
bool LabWorkspace::forwardWindowKey (const juce::KeyPress& key)
{
    // The filter comes first, so the workspace acts on no key that is not meant to be forwarded.
    // False leaves the key to the window's normal handling.
    return isForwardedWindowKey (key) && handleKey (key);
}

// Hidden windows are listed too. The pointers are not owning, and an effect window's pointer must
// not be kept past its closing.
juce::Array<juce::DocumentWindow*> LabWorkspace::floatingWindows() const
{
    juce::Array<juce::DocumentWindow*> windows;
    if (channelWindow != nullptr)
        windows.add (channelWindow.get());
    for (const auto& entry : effectWindows)
        windows.add (entry.second.get());
    return windows;
}

void LabWorkspace::keepFloatingWindowsOnTop()
{
    // When another program comes to the front the windows stop asking to be above, so they do not
    // cover it.
    const auto above = juce::Process::isForegroundProcess();
    if (channelWindow != nullptr && channelWindow->isVisible())
        channelWindow->keepAbove (above);
    for (auto& entry : effectWindows)
        entry.second->keepAbove (above);
}

// Hides the effect windows without closing them, so their editors and bounds remain. Bringing them
// back neither raises them nor takes the keyboard focus.
void LabWorkspace::setEffectWindowsAside (bool aside)
{
    for (auto& entry : effectWindows)
        if (aside)
            entry.second->setVisible (false);
        else
            entry.second->showInPlace();
}

void LabWorkspace::openChannelSettings()
{
    if (channelWindow == nullptr)
        channelWindow = std::make_unique<ChannelWindow> (*this);
    channelWindow->showInPlace();
}

void LabWorkspace::closeChannelSettings()
{
    // The effect browser may be sitting inside the channel settings. It is hidden and moved back
    // under the workspace, or it would disappear along with them.
    if (fxBrowser.getParentComponent() == &channelSettings)
    {
        fxBrowser.setVisible (false);
        addChildComponent (fxBrowser);
    }
    // Asked before hiding, since a hidden window no longer holds the focus. The settings are
    // hidden before returnKeysToLab runs, which would otherwise hand the keys straight back to
    // them.
    const auto heldKeys = channelWindow != nullptr && channelWindow->hasKeyboardFocus (true);
    channelSettings.setVisible (false);
    if (channelWindow != nullptr)
        channelWindow->setVisible (false);
    updateControls();
    if (heldKeys)
        returnKeysToLab();
}

// The keys go to the channel settings while these are showing, otherwise to the nearest parent of
// the workspace that wants keyboard focus. If there is none, the focus is left as it is.
void LabWorkspace::returnKeysToLab()
{
    if (channelSettings.isShowing())
    {
        focusKeeper.keep (channelSettings);
        return;
    }
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus())
        {
            focusKeeper.keep (*c);
            return;
        }
}

void LabWorkspace::updateChannelWindowTitle()
{
    if (channelWindow == nullptr)
        return;
    const auto name = channelDisplayName (project, shownChannelId, true);
    channelWindow->setName (name.isEmpty() ? juce::String ("Channel Settings") : name + "  -  Channel Settings");
}

//==============================================================================
void LabWorkspace::openEffectWindow (const juce::String& insertId)
{
    const auto* instance = project.locateEffect (insertId);
    if (instance == nullptr)
        return;

    // Indexing adds an empty entry for a new insert, so a null pointer here means the window must
    // still be built, and the map's size below already counts it.
    auto& window = effectWindows[insertId];
    if (window == nullptr)
    {
        window = std::make_unique<EffectWindow> (*this, insertId);

        const auto reference =
            channelWindow != nullptr && channelWindow->isVisible() ? channelWindow->getBounds() : getScreenBounds();
        const auto limit = userAreaFor (reference);
        juce::Rectangle<int> bounds;
        // Bounds are remembered per kind of effect, so a new insert opens where the last closed
        // window of its kind was. Otherwise the window is centred on the visible channel window
        // or, without one, on the workspace.
        if (const auto remembered = effectWindowBounds.find (instance->kind); remembered != effectWindowBounds.end())
            bounds = remembered->second;
        else
            bounds =
                juce::Rectangle<int> (instance->kind == "rampart" ? 1000 : 900, instance->kind == "rampart" ? 680 : 600)
                    .withCentre (reference.getCentre());
        // Each window already open shifts the new one by 28 pixels right and down: 0 for the
        // first, 28 for the second, 56 for the third.
        const auto cascade = 28 * ((int) effectWindows.size() - 1);
        bounds.translate (cascade, cascade);

        const auto width = juce::jmin (limit.getWidth(), bounds.getWidth());
        const auto height = juce::jmin (limit.getHeight(), bounds.getHeight());
        // Keeps the window inside the user area. In an area from 0 to 1920, a window 1000 wide may
        // start at 920 at most, so 1000 becomes 920. For a window larger than the area the upper
        // limit falls to the area's own edge, and its size has been cut to fit.
        const auto left = juce::jlimit (
            limit.getX(), limit.getX() + juce::jmax (0, limit.getWidth() - bounds.getWidth()), bounds.getX());
        const auto top = juce::jlimit (
            limit.getY(), limit.getY() + juce::jmax (0, limit.getHeight() - bounds.getHeight()), bounds.getY());
        window->setBounds (left, top, width, height);
    }

    updateEffectWindowTitle (insertId);
    window->bringToFront();
}

void LabWorkspace::updateEffectWindowTitle (const juce::String& insertId)
{
    juce::String channelId;
    int index = -1;
    // Also fills in the channel and the position in its chain. The position counts from 0, so the
    // title adds 1.
    const auto* instance = project.locateEffect (insertId, &channelId, &index);
    auto* window = findEffectWindow (insertId);
    if (instance == nullptr || window == nullptr)
        return;
    const auto* spec = findEffectSpec (instance->kind);
    window->setName ((spec != nullptr ? juce::String (spec->label) : juce::String ("Effect")) + "  -  " +
                     channelDisplayName (project, channelId, true) + "  -  insert " + juce::String (index + 1));
}

void LabWorkspace::closeEffectWindow (const juce::String& insertId)
{
    const auto entry = effectWindows.find (insertId);
    if (entry == effectWindows.end())
        return;
    // The bounds are taken before the window is retired. They are filed under the effect's kind,
    // so nothing is remembered once the effect has left the project.
    if (const auto* instance = project.locateEffect (insertId))
        effectWindowBounds[instance->kind] = entry->second->getBounds();
    retireEffectWindow (entry);
}

// Brings the windows in line with the project: those whose effect is gone are retired, the rest
// are given their insert again and a fresh title, as the channel or position may have changed.
void LabWorkspace::syncEffectWindows()
{
    for (auto entry = effectWindows.begin(); entry != effectWindows.end();)
    {
        // Taken before retiring, which erases the entry and makes its iterator invalid; a map's
        // other iterators stay valid.
        const auto next = std::next (entry);
        if (project.locateEffect (entry->first) == nullptr)
            retireEffectWindow (entry);
        else
        {
            entry->second->getEditor().setInsert (entry->first);
            updateEffectWindowTitle (entry->first);
        }
        entry = next;
    }
}

// Removes a window without destroying it at once, because the call may come from that window's own
// key or close handler. It leaves the map first, so lookups no longer find it, and is then hidden
// and parked.
void LabWorkspace::retireEffectWindow (std::map<juce::String, std::unique_ptr<EffectWindow>>::iterator entry)
{
    auto window = std::move (entry->second);
    effectWindows.erase (entry);
    // Must be read while the window is still visible; hiding it would lose the answer.
    const auto heldKeys = window->hasKeyboardFocus (true);
    window->setVisible (false);
    closedEffectWindows.push_back (std::move (window));
    if (heldKeys)
        returnKeysToLab();
    // Runs from the message loop, after the present handler has returned. One run clears whatever
    // is parked, so when several windows retire together the later runs find the list empty. The
    // weak pointer covers a workspace destroyed in the meantime.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<LabWorkspace> (this)]
        {
            if (safe != nullptr)
                safe->closedEffectWindows.clear();
        });
}

// Searches without indexing, since indexing would leave an empty entry for an insert that has no
// window. Gives null when none is open.
LabWorkspace::EffectWindow* LabWorkspace::findEffectWindow (const juce::String& insertId) const
{
    const auto entry = effectWindows.find (insertId);
    return entry != effectWindows.end() ? entry->second.get() : nullptr;
}

LabEffectEditor* LabWorkspace::findEffectEditor (const juce::String& insertId) const
{
    auto* window = findEffectWindow (insertId);
    return window != nullptr ? &window->getEditor() : nullptr;
}
} // namespace tonekiln::lab
