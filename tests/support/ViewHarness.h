#pragma once

// The harness of the view tests: a private world for the program (home, client state, LAB root,
// discovery folder and the reference engine as launcher, faults allowed, a Library seeded into the
// engine's store), a window that shows one view on the test display, real mouse, key and file-drop
// events sent through that window (and the display's own pointer where the system must see it), a
// message loop pumped until a condition holds, the clipboard as other programs read it, and PNG
// snapshots in the artefacts folder.

#include "support/TestFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace tktest
{
//==============================================================================
/** A kept sound for the engine's store: a sine of its own pitch, so that every sound is a new id. */
struct SeededSound
{
    juce::String sampleClass;
    juce::String name;      // "{id6}" stands for the first 6 digits of the sound's id
    juce::String createdAt; // as the engine writes it, or any text
    double seconds = 1.0;
    int channels = 2;
    double frequency = 440.0;
};

//==============================================================================
/** Environment of one view test. Sets HOME, TK_CLIENT_STATE_DIR, TK_LAB_ROOT, TK_ENGINE_DISCOVERY_DIR,
    TK_ENGINE_DATA_DIR and TK_LAUNCHER_PATH (the built tk-launcher) for its lifetime, and stops any
    engine it started when it goes. The reference engine starts without a loading phase. */
class ViewEnvironment
{
public:
    ViewEnvironment();
    ~ViewEnvironment();

    /** True when tk-launcher and tk-refengine are built beside the tests. */
    static bool engineBuilt();

    const juce::File& root() const noexcept { return folder.path(); }
    juce::File stateDir() const { return folder.child ("state"); }
    juce::File labRoot() const { return folder.child ("lab"); }
    juce::File discoveryDir() const { return folder.child ("discovery"); }
    juce::File sessionFile() const { return stateDir().getChildFile ("session.json"); }

    /** Puts the sounds into the engine's store as kept sounds; call before the engine starts. Returns
        their artifact ids in the same order (empty entries for sounds that could not be stored). */
    juce::StringArray seedLibrary (const std::vector<SeededSound>& sounds);

    /** Sets one more variable for the rest of the test (for example a refengine option). */
    void set (const char* name, const juce::String& value);

    /** The process id of the running engine from its discovery record, or 0. */
    int enginePid() const;

    /** Ends the engine: SIGTERM lets it exit cleanly, SIGKILL kills it mid-job. */
    void stopEngine (int signal);

    /** Adds a fault through the engine's control route (the engine runs with faults allowed). A fault
        without effects is a marker whose remaining count shows how many requests of its route came. */
    bool injectFault (const juce::String& faultJson);
    int pendingFaultCount (const juce::String& route);

    /** The request body the engine accepted for a job, read from the engine's own store; void when none. */
    juce::var engineRequest (const juce::String& jobId) const;

    /** How many job requests the engine has accepted since the test began. */
    int engineRequestCount() const;

private:
    TempFolder folder;
    std::list<ScopedEnv> env;
};

//==============================================================================
/** Runs the message loop for the time. */
void pump (int milliseconds);

/** Runs the message loop until the condition holds (true) or the time runs out (false). */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000);

/** Runs the message loop until every message posted before this call has been delivered. */
bool flushMessages (int timeoutMs = 20000);

//==============================================================================
/** Starts one test of the running test binary in a child process (disabled tests included, so a
    DISABLED_ test can serve as the child's body); it inherits this process's environment. */
bool startChildTest (juce::ChildProcess& child, const juce::String& testName);

//==============================================================================
/** A document window on the test display holding one view as its content. */
class ViewWindow
{
public:
    ViewWindow (std::unique_ptr<juce::Component> content, int width, int height);
    ~ViewWindow();

    juce::DocumentWindow& window() noexcept { return *documentWindow; }
    juce::Component& content() noexcept { return *documentWindow->getContentComponent(); }
    template <typename T> T& as() { return *dynamic_cast<T*> (&content()); }

    /** Resizes the content (the window follows) and lets the layout settle. */
    void setContentSize (int width, int height);

    /** Deletes the content now, as closing the window does. */
    void close();

private:
    std::unique_ptr<juce::DocumentWindow> documentWindow;
};

//==============================================================================
/** Every visible descendant (showing on screen) of the kind that satisfies the test. */
template <typename T> T* findShowing (juce::Component& root, const std::function<bool (T&)>& test)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && child->isShowing() && test (*typed))
            return typed;
        if (auto* found = findShowing<T> (*child, test))
            return found;
    }
    return nullptr;
}

/** A showing button whose text or accessible title is the text; null when none. */
juce::Button* findButton (juce::Component& root, const juce::String& textOrTitle);

/** A showing text editor whose accessible title is the text; null when none. */
juce::TextEditor* findEditor (juce::Component& root, const juce::String& title);

/** A showing component whose accessible title is the text; null when none. */
juce::Component* findTitled (juce::Component& root, const juce::String& title);

/** A showing button of any window on the desktop (dialogs, alert boxes) with that text or title. */
juce::Button* findButtonOnDesktop (const juce::String& textOrTitle);

/** A showing component of the kind, in any window on the desktop, that satisfies the test. */
template <typename T> T* findShowingOnDesktop (const std::function<bool (T&)>& test)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
        {
            if (auto* typed = dynamic_cast<T*> (window); typed != nullptr && test (*typed))
                return typed;
            if (auto* found = findShowing<T> (*window, test))
                return found;
        }
    return nullptr;
}

/** Presses the item of an open popup menu whose text is given (a submenu item opens its submenu);
    false when no open menu shows it within the time. */
bool clickMenuItem (const juce::String& text, int timeoutMs = 3000);

/** Answers the open or save dialog of the program (the toolkit's own file dialog, as the test display has
    no desktop chooser): types the file's full path into its file name field (or, in a dialog for several
    files, chooses it in its folder's list) and presses its action button, or presses "Cancel" for File().
    False when no dialog shows within the time. */
bool answerFileDialog (const juce::File& file, int timeoutMs = 5000);

/** Whether the item of an open popup menu whose text is given can be chosen (a header cannot); none when no
    open menu shows it within the time. */
std::optional<bool> menuItemEnabled (const juce::String& text, int timeoutMs = 3000);

/** Opens a menu and reads its items: each text, with " [off]" when it cannot be chosen (headers) and " [none]"
    when the menu does not show it. A menu closes whenever the program is not in front on the display, so it
    is opened again when an item was missing; it is closed afterwards. */
juce::StringArray readMenu (const std::function<void()>& openMenu, const juce::StringArray& texts);

/** Opens a menu and presses its item, opening it again when it closed before the press. */
bool chooseFromMenu (const std::function<void()>& openMenu, const juce::String& text);

/** A left click at the component's centre (or a point in it), as the window receives it from the
    system. Clicks and presses first move the display's pointer to their point, since the framework
    reads hover and button states from it. */
void click (juce::Component& target);
void clickAt (juce::Component& target, juce::Point<int> local);

/** A left-button gesture in steps, as the window receives it: press at a point, move with the button
    held (each move is one drag event), release. Points are the component's own. */
void pressAt (juce::Component& target, juce::Point<int> local);
void dragTo (juce::Component& target, juce::Point<int> local);
void releaseAt (juce::Component& target, juce::Point<int> local);

/** Moves the pointer over the component (near its centre) without a button, as hovering does. */
void hover (juce::Component& target);

/** The tooltip that shows on the desktop within the time (the tip of the component under the pointer);
    empty when none shows. */
juce::String shownTooltip (int timeoutMs = 3000);

/** The steps of a pointer gesture at points local to the component, as the window receives them from the
    system. keys are the keyboard modifiers held (Shift, Ctrl, Alt) during the step; a press with the
    right-button flag in keys presses the right button. */
void pointerDown (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys = {});
void pointerDrag (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys = {});
void pointerUp (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys = {});
void pointerMove (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys = {});

/** A press at the first point, drag steps through the others and the release at the last, one set of keys held. */
void dragThrough (juce::Component& target, const std::vector<juce::Point<float>>& points, juce::ModifierKeys keys = {});

/** One wheel step at a point (positive deltaY away from the user, positive deltaX to the right). */
void wheelAt (juce::Component& target, juce::Point<float> local, float deltaX, float deltaY,
              juce::ModifierKeys keys = {});

/** A right click (press and release of the right button) at a point of the component. */
void rightClickAt (juce::Component& target, juce::Point<int> local);

/** Two left clicks at a point of the component, close enough in time to count as a double-click. */
void doubleClickAt (juce::Component& target, juce::Point<int> local);

/** A press at a point of the component, pointer moves and a release, sent through the window as
    the system sends them, so that a test can read the views between the steps. Keyboard modifiers
    given (Shift for fine drags) are held from the press to the release. Released when it goes. */
class MouseGesture
{
public:
    MouseGesture (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {});
    ~MouseGesture();

    MouseGesture (const MouseGesture&) = delete;
    MouseGesture& operator= (const MouseGesture&) = delete;

    /** Moves the pressed pointer to a point of the target, in steps of at most 8 px. */
    void moveTo (juce::Point<int> local);

    void release();

private:
    void send (juce::Point<int> local, juce::ModifierKeys buttons);

    juce::Component::SafePointer<juce::Component> target;
    juce::Point<int> at;
    juce::ModifierKeys keys;
    bool pressed = false;
};

/** A left-button drag from one point of the component to another. */
void dragFromTo (juce::Component& target, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {});

/** A key press delivered through the window to the component that has the keyboard focus. */
void pressKey (juce::Component& anyInWindow, const juce::KeyPress& key);

/** A key press delivered as the window delivers one to the focused component, but to this one
    whichever has the focus: to it, then to its parents until one uses it. True when one did.
    For tests that must not depend on the display's keyboard focus. */
bool pressKeyOn (juce::Component& target, const juce::KeyPress& key);

/** Focuses the editor and types the text at its caret one character at a time; stops when the
    editor is deleted on the way. */
void typeInto (juce::TextEditor& editor, const juce::String& text);

/** Takes the display's input focus from every window of this program, as another program coming to the
    front does, and waits until the program has seen it go. False when it did not. */
bool focusLeavesProgram (int timeoutMs = 5000);

/** Drags with the display's real pointer (XTest, through xdotool): presses the left button at the
    first screen point, moves through the others with a pause at each and releases at the last
    (or holds the button for realPointerRelease). The message loop runs meanwhile; false when the
    tool did not run. */
bool realPointerDrag (const juce::Array<juce::Point<int>>& screenPoints, int pauseMs = 150, bool release = true);
/** Releases the left button where the real pointer is. */
bool realPointerRelease();

/** What another program pastes from the CLIPBOARD selection for the target (xclip), read while the
    message loop serves it; empty when nothing was offered. */
juce::String pasteFromClipboard (const juce::String& target);

/** Drags files over a point of the component without dropping them; true when a target is interested. */
bool dragFilesOver (juce::Component& target, const juce::StringArray& files, juce::Point<int> local);

/** Drops files at a point of the component, as a file manager does; true when a target took them. */
bool dropFiles (juce::Component& target, const juce::StringArray& files, juce::Point<int> local);

/** Drops files at a point of the component through the display's own drag-and-drop protocol (XDND),
    from a drag source of the test's own as a file manager is one: enter, positions, the data on the
    target's request, drop. True when the program finished the drop, which it does whether it took
    the files or not; false when the display or the program did not answer within the time. */
bool dropFilesThroughDisplay (juce::Component& target, const juce::StringArray& files, juce::Point<int> local,
                              int timeoutMs = 5000);

/** Writes a 16-bit WAV of a 440 Hz sine at half level. */
void writeSineWav (const juce::File& file, int channels, double seconds, double sampleRate = 44100.0);

//==============================================================================
/** The artefacts folder: TK_ARTEFACTS_DIR, or "artefacts" in the build folder. Created when missing. */
juce::File artefactsFolder();

/** Writes a PNG snapshot of the component into the artefacts folder and returns the file. */
juce::File saveSnapshot (juce::Component& component, const juce::String& name);
/** Writes the image as a PNG snapshot into the artefacts folder and returns the file. */
juce::File saveImage (const juce::Image& image, const juce::String& name);
} // namespace tktest
