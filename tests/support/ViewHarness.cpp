#include "support/ViewHarness.h"

#include "support/DisplayWindows.h"
#include "support/XdndSource.h"

#include "engine/DiscoveryRecord.h"
#include "engine/HttpTransport.h"
#include "refengine/engine/ArtifactRecord.h"
#include "refengine/engine/ArtifactStore.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>
#include <optional>

namespace tktest
{
namespace
{
juce::File builtEngineFile (const juce::String& name)
{
    return buildDirectory().getChildFile ("refengine").getChildFile (name);
}

tonekiln::HttpEndpoint controlEndpoint (const juce::File& discoveryDir)
{
    for (const auto& record : discoveryDir.findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        tonekiln::DiscoveryValues values;
        juce::String error;
        if (tonekiln::readDiscoveryRecord (record, values, error))
            return {values.baseAddress, values.token};
    }
    return {{}, {}};
}

/** Sees the framework handle the pointer's arrival at a screen point. */
struct PointerArrival : juce::MouseListener
{
    explicit PointerArrival (juce::Point<int> screenPoint) : at (screenPoint) {}

    void mouseMove (const juce::MouseEvent& e) override { arrived = arrived || e.getScreenPosition() == at; }
    void mouseEnter (const juce::MouseEvent& e) override { mouseMove (e); }

    juce::Point<int> at;
    bool arrived = false;
};

/** Puts the display's pointer where a click's events go, since the framework asks the display
    where the pointer is (for hover and button states) besides reading the events, and waits until
    the move the display reports has been handled, so that it cannot come in the middle of the
    click. */
void movePointerTo (juce::Component& target, juce::Point<int> local)
{
    const auto global = target.localPointToGlobal (local);
    if (juce::Desktop::getMousePosition() == global)
        return;
    PointerArrival arrival (global);
    auto& desktop = juce::Desktop::getInstance();
    desktop.addGlobalMouseListener (&arrival);
    juce::Desktop::setMousePosition (global);
    pumpUntil ([&] { return arrival.arrived; }, 300);
    desktop.removeGlobalMouseListener (&arrival);
    pump (10);
}

juce::MemoryBlock sineWav (int channels, double seconds, double frequency, double sampleRate)
{
    juce::MemoryBlock bytes;
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    const auto frames = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (
                ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    writer.reset(); // completes the header
    return bytes;
}

/** Runs the child to its end while the message loop runs; its output, or nothing when it failed. */
std::optional<juce::String> runWhilePumping (const juce::StringArray& command, int timeoutMs)
{
    juce::ChildProcess child;
    if (!child.start (command, juce::ChildProcess::wantStdOut))
        return std::nullopt;
    if (!pumpUntil ([&] { return !child.isRunning(); }, timeoutMs))
    {
        child.kill();
        return std::nullopt;
    }
    auto output = child.readAllProcessOutput();
    if (child.getExitCode() != 0)
        return std::nullopt;
    return output;
}

juce::Component* findMenuItem (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (child->isShowing())
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return child;
        if (auto* found = findMenuItem (*child, text))
            return found;
    }
    return nullptr;
}
} // namespace

ViewEnvironment::ViewEnvironment()
{
    folder.child ("home").createDirectory();
    set ("HOME", folder.child ("home").getFullPathName());
    set ("TK_CLIENT_STATE_DIR", stateDir().getFullPathName());
    set ("TK_LAB_ROOT", labRoot().getFullPathName());
    set ("TK_ENGINE_DISCOVERY_DIR", discoveryDir().getFullPathName());
    set ("TK_ENGINE_DATA_DIR", folder.child ("engine-data").getFullPathName());
    set ("TK_LAUNCHER_PATH", builtEngineFile ("tk-launcher").getFullPathName());
    set ("TK_REFENGINE_LOADING_MS", "0");
    set ("TK_REFENGINE_VARIANT_DELAY_MS", "20");
    set ("TK_REFENGINE_IDLE_EXIT_SEC", "60");
    set ("TK_REFENGINE_FAULTS", "1");
    set ("no_proxy", "127.0.0.1,localhost");
}

ViewEnvironment::~ViewEnvironment()
{
    stopEngine (SIGTERM);
}

bool ViewEnvironment::engineBuilt()
{
    return builtEngineFile ("tk-launcher").existsAsFile() && builtEngineFile ("tk-refengine").existsAsFile();
}

juce::StringArray ViewEnvironment::seedLibrary (const std::vector<SeededSound>& sounds)
{
    tonekiln::refengine::ArtifactStore store (folder.child ("engine-data"));
    juce::StringArray ids;
    if (store.open().failed())
        return ids;
    for (const auto& sound : sounds)
    {
        const auto wav = sineWav (sound.channels, sound.seconds, sound.frequency, 44100.0);
        juce::String error;
        const auto id = store.add (
            wav,
            [&] (const juce::String& artifactId)
            {
                tonekiln::refengine::GeneratedSound generated;
                generated.jobId = "seeded";
                generated.sampleClass = sound.sampleClass;
                generated.operation = "text";
                generated.durationSec = sound.seconds;
                generated.channels = sound.channels;
                auto record = tonekiln::refengine::makeGeneratedRecord (artifactId, generated);
                auto* object = record.getDynamicObject();
                object->setProperty ("createdAt", sound.createdAt);
                auto naming = std::make_unique<juce::DynamicObject>();
                naming->setProperty ("suggestedName", sound.name.replace ("{id6}", artifactId.substring (0, 6)));
                object->setProperty ("naming", naming.release());
                return record;
            },
            error);
        ids.add (id.isNotEmpty() && store.keep (id) == tonekiln::refengine::ArtifactStore::KeepOutcome::kept
                     ? id
                     : juce::String());
    }
    return ids;
}

void ViewEnvironment::set (const char* name, const juce::String& value)
{
    env.emplace_back (name, value);
}

int ViewEnvironment::enginePid() const
{
    for (const auto& record : discoveryDir().findChildFiles (juce::File::findFiles, false, "*.json"))
        if (const auto pid = (int) juce::JSON::parse (record.loadFileAsString()).getProperty ("pid", 0); pid > 1)
            return pid;
    return 0;
}

void ViewEnvironment::stopEngine (int signal)
{
    if (const auto pid = enginePid(); pid > 1)
        ::kill (pid, signal);
}

bool ViewEnvironment::injectFault (const juce::String& faultJson)
{
    const auto reply = tonekiln::httpPost (controlEndpoint (discoveryDir()), "POST", "/_control/faults",
                                           juce::JSON::parse (faultJson), 3000);
    return reply.succeeded();
}

int ViewEnvironment::pendingFaultCount (const juce::String& route)
{
    const auto reply = tonekiln::httpGet (controlEndpoint (discoveryDir()), "/_control/faults", 3000);
    int count = 0;
    const auto parsed = juce::JSON::parse (reply.body);
    const auto listing = parsed.getProperty ("faults", {});
    if (const auto* faults = listing.getArray())
        for (const auto& fault : *faults)
            if (fault.getProperty ("route", {}).toString() == route)
                count += (int) fault.getProperty ("count", 0);
    return count;
}

juce::var ViewEnvironment::engineRequest (const juce::String& jobId) const
{
    const auto file = folder.child ("engine-data").getChildFile ("jobs").getChildFile (jobId + ".request.json");
    return file.existsAsFile() ? juce::JSON::parse (file.loadFileAsString()) : juce::var();
}

int ViewEnvironment::engineRequestCount() const
{
    const auto jobs = folder.child ("engine-data").getChildFile ("jobs");
    return jobs.getNumberOfChildFiles (juce::File::findFiles, "*.request.json");
}

//==============================================================================
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (condition())
            return true;
        pump (10);
    }
    return condition();
}

bool focusLeavesProgram (int timeoutMs)
{
    return giveDisplayFocusAway() && pumpUntil ([] { return !juce::Process::isForegroundProcess(); }, timeoutMs);
}

bool flushMessages (int timeoutMs)
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpUntil ([delivered] { return *delivered; }, timeoutMs);
}

bool startChildTest (juce::ChildProcess& child, const juce::String& testName)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return child.start (
        juce::StringArray{self.getFullPathName(), "--gtest_filter=" + testName, "--gtest_also_run_disabled_tests"}, 0);
}

//==============================================================================
ViewWindow::ViewWindow (std::unique_ptr<juce::Component> content, int width, int height)
{
    documentWindow = std::make_unique<juce::DocumentWindow> ("KORVEL view test", juce::Colours::black,
                                                             juce::DocumentWindow::allButtons, true);
    documentWindow->setUsingNativeTitleBar (true);
    documentWindow->setContentOwned (content.release(), true);
    documentWindow->setTopLeftPosition (0, 0);
    setContentSize (width, height);
    documentWindow->setVisible (true);
    documentWindow->toFront (true);
    pumpUntil ([this] { return documentWindow->isShowing() && documentWindow->getPeer() != nullptr; }, 5000);
    // The keyboard goes to a window only once it is mapped, and the framework hears of it a little
    // later; a focus change after the test has begun typing would close its editors. So the window
    // asks again until the display says it has the focus, and the news is let in before the test.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        auto* peer = documentWindow->getPeer();
        if (peer == nullptr || peer->isFocused())
            break;
        documentWindow->toFront (true);
        pump (50);
    }
    // Menus close while the program is not the one in front, so the focus must have arrived first.
    pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 5000);
    pump (100);
}

ViewWindow::~ViewWindow()
{
    close();
}

void ViewWindow::setContentSize (int width, int height)
{
    documentWindow->getContentComponent()->setSize (width, height);
    pump (50);
}

void ViewWindow::close()
{
    if (documentWindow != nullptr)
        documentWindow->clearContentComponent();
    documentWindow.reset();
}

//==============================================================================
juce::Button* findButton (juce::Component& root, const juce::String& textOrTitle)
{
    return findShowing<juce::Button> (root, [&] (juce::Button& b)
                                      { return b.getButtonText() == textOrTitle || b.getTitle() == textOrTitle; });
}

juce::TextEditor* findEditor (juce::Component& root, const juce::String& title)
{
    return findShowing<juce::TextEditor> (root, [&] (juce::TextEditor& e) { return e.getTitle() == title; });
}

juce::Component* findTitled (juce::Component& root, const juce::String& title)
{
    return findShowing<juce::Component> (root, [&] (juce::Component& c) { return c.getTitle() == title; });
}

juce::Button* findButtonOnDesktop (const juce::String& textOrTitle)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            if (auto* found = findButton (*window, textOrTitle))
                return found;
    return nullptr;
}

namespace
{
/** The item of an open popup menu with that text, waited for; null when none shows within the time. */
juce::Component* waitForMenuItem (const juce::String& text, int timeoutMs)
{
    juce::Component* item = nullptr;
    pumpUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = desktop.getNumComponents(); --i >= 0 && item == nullptr;)
                if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
                    item = findMenuItem (*window, text);
            return item != nullptr;
        },
        timeoutMs);
    return item;
}
} // namespace

bool clickMenuItem (const juce::String& text, int timeoutMs)
{
    auto* item = waitForMenuItem (text, timeoutMs);
    if (item == nullptr)
        return false;
    // Menus follow the system pointer on a timer rather than the events they get, so the item is
    // pressed the way assistive technology presses it: the item's own press action.
    // A menu can close meanwhile (its owner lost the focus): the item is then gone and not pressed.
    const juce::Component::SafePointer<juce::Component> held (item);
    pump (50);
    auto* handler = held != nullptr ? held->getAccessibilityHandler() : nullptr;
    const auto pressed = handler != nullptr && handler->getActions().invoke (juce::AccessibilityActionType::press);
    pump (50);
    return pressed;
}

bool answerFileDialog (const juce::File& file, int timeoutMs)
{
    juce::FileBrowserComponent* browser = nullptr;
    pumpUntil (
        [&]
        {
            browser = findShowingOnDesktop<juce::FileBrowserComponent> ([] (auto&) { return true; });
            return browser != nullptr;
        },
        timeoutMs);
    if (browser == nullptr)
        return false;
    auto* dialog = browser->getTopLevelComponent();
    pump (50);

    if (file == juce::File())
    {
        auto* cancel = findButton (*dialog, "Cancel");
        if (cancel == nullptr)
            return false;
        click (*cancel);
        pump (50);
        return true;
    }

    auto* name = findShowing<juce::TextEditor> (*browser, [] (auto&) { return true; });
    if (name == nullptr)
        return false;
    // The browser may still be filling its list and reset the name once; type until it holds the file.
    // A dialog for several files has no name to type: the file is chosen in its folder's list instead.
    for (int attempt = 0; attempt < 3 && browser->getSelectedFile (0) != file; ++attempt)
    {
        if (name->isReadOnly())
        {
            browser->setRoot (file.getParentDirectory());
            pump (300);
            browser->setFileName (file.getFileName());
        }
        else
        {
            name->selectAll();
            typeInto (*name, file.getFullPathName());
        }
        pump (100);
    }
    auto* action = findShowing<juce::Button> (*dialog, [&] (juce::Button& b)
                                              { return b.getButtonText() == browser->getActionVerb(); });
    if (action == nullptr || !pumpUntil ([&] { return action->isEnabled(); }, 2000))
        return false;
    const juce::Component::SafePointer<juce::Component> open (browser);
    click (*action);
    return pumpUntil ([&] { return open == nullptr || !open->isShowing(); }, 3000);
}

void hover (juce::Component& target)
{
    // Tooltips show only while the program is the active application, and follow the system pointer,
    // so the pointer itself is moved there (a synthetic move alone is undone by the next real event).
    if (auto* top = target.getTopLevelComponent())
    {
        top->toFront (true);
        pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 2000);
    }
    // Off the centre where clicks land: no tip shows where the last button press was.
    const auto centre = target.localPointToGlobal (target.getLocalBounds().getCentre() + juce::Point<int> (3, 2));
    juce::Desktop::setMousePosition (centre);
    pumpUntil ([&] { return juce::Desktop::getMousePosition() == centre; }, 1000);
    // When the pointer was there already no system event comes, so the program is told as well.
    if (auto* peer = target.getPeer())
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (centre.toFloat()),
                                {}, juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    pump (50);
}

juce::String shownTooltip (int timeoutMs)
{
    // The window keeps the text it draws to itself; it draws the tip of the component under the pointer.
    auto showing = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<juce::TooltipWindow*> (desktop.getComponent (i));
                window != nullptr && window->isVisible())
                return true;
        return false;
    };
    if (!pumpUntil (showing, timeoutMs))
        return {};
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    auto* client = dynamic_cast<juce::TooltipClient*> (under);
    return client != nullptr ? client->getTooltip() : juce::String();
}

std::optional<bool> menuItemEnabled (const juce::String& text, int timeoutMs)
{
    auto* item = waitForMenuItem (text, timeoutMs);
    if (item == nullptr)
        return std::nullopt;
    auto* handler = item->getAccessibilityHandler();
    return handler != nullptr && handler->getActions().contains (juce::AccessibilityActionType::press);
}

juce::StringArray readMenu (const std::function<void()>& openMenu, const juce::StringArray& texts)
{
    juce::StringArray lines;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        openMenu();
        lines.clear();
        bool complete = true;
        for (const auto& text : texts)
        {
            const auto enabled = menuItemEnabled (text, lines.isEmpty() ? 3000 : 300);
            complete = complete && enabled.has_value();
            lines.add (text + (!enabled ? " [none]" : *enabled ? "" : " [off]"));
        }
        juce::PopupMenu::dismissAllActiveMenus();
        flushMessages();
        if (complete)
            break;
    }
    return lines;
}

bool chooseFromMenu (const std::function<void()>& openMenu, const juce::String& text)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        openMenu();
        if (clickMenuItem (text))
            return true;
        juce::PopupMenu::dismissAllActiveMenus();
        flushMessages();
    }
    return false;
}

namespace
{
void sendMouse (juce::Component& target, juce::Point<int> local, juce::ModifierKeys mods)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    const auto position = peer->globalToLocal (target.localPointToGlobal (local).toFloat());
    // The buttons are held as the display's own press would hold them, so that a crossing the
    // display reports meanwhile (the framework warps the pointer in some drags) cannot end the drag.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
        mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    pump (5);
}

/** The pointer moved to the point, then presses and releases of the button, count times. */
void clicksAt (juce::Component& target, juce::Point<int> local, juce::ModifierKeys button, int count)
{
    if (target.getPeer() == nullptr)
        return;
    movePointerTo (target, local);
    sendMouse (target, local, {});
    pump (60);
    for (int i = 0; i < count; ++i)
    {
        sendMouse (target, local, button);
        sendMouse (target, local, {});
    }
    pump (20);
}
} // namespace

void clickAt (juce::Component& target, juce::Point<int> local)
{
    clicksAt (target, local, juce::ModifierKeys::leftButtonModifier, 1);
}

void rightClickAt (juce::Component& target, juce::Point<int> local)
{
    clicksAt (target, local, juce::ModifierKeys::rightButtonModifier, 1);
}

void doubleClickAt (juce::Component& target, juce::Point<int> local)
{
    clicksAt (target, local, juce::ModifierKeys::leftButtonModifier, 2);
}

MouseGesture::MouseGesture (juce::Component& component, juce::Point<int> local, juce::ModifierKeys heldKeys)
    : target (&component), at (local), keys (heldKeys)
{
    // The display's own pointer is left where it is: a move it reported during the drag would
    // carry its buttons, which are up.
    send (local, {});
    pump (20);
    juce::ModifierKeys::currentModifiers = keys;
    send (local, juce::ModifierKeys::leftButtonModifier);
    pressed = true;
}

MouseGesture::~MouseGesture()
{
    release();
}

void MouseGesture::send (juce::Point<int> local, juce::ModifierKeys buttons)
{
    if (target != nullptr)
        sendMouse (*target, local, buttons);
}

void MouseGesture::moveTo (juce::Point<int> local)
{
    if (!pressed)
        return;
    const auto distance = at.getDistanceFrom (local);
    const auto steps = std::max (1, (int) std::ceil (distance / 8.0));
    const auto from = at;
    for (int i = 1; i <= steps; ++i)
    {
        at = from + (local - from) * i / steps;
        send (at, juce::ModifierKeys::leftButtonModifier);
    }
}

void MouseGesture::release()
{
    if (!pressed)
        return;
    pressed = false;
    send (at, {});
    juce::ModifierKeys::currentModifiers = {};
    pump (20);
}

void dragFromTo (juce::Component& target, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys)
{
    MouseGesture gesture (target, from, keys);
    gesture.moveTo (to);
    gesture.release();
}

void pressAt (juce::Component& target, juce::Point<int> local)
{
    sendMouse (target, local, {});
    pump (60);
    sendMouse (target, local, juce::ModifierKeys::leftButtonModifier);
    pump (20);
}

void dragTo (juce::Component& target, juce::Point<int> local)
{
    sendMouse (target, local, juce::ModifierKeys::leftButtonModifier);
    pump (20);
}

void releaseAt (juce::Component& target, juce::Point<int> local)
{
    sendMouse (target, local, {});
    pump (20);
}

void click (juce::Component& target)
{
    clickAt (target, target.getLocalBounds().getCentre());
}

void pressKey (juce::Component& anyInWindow, const juce::KeyPress& key)
{
    if (auto* peer = anyInWindow.getPeer())
        peer->handleKeyPress (key);
    pump (20);
}

bool pressKeyOn (juce::Component& target, const juce::KeyPress& key)
{
    auto used = false;
    for (juce::Component::SafePointer<juce::Component> c (&target); c != nullptr && !used;)
    {
        const juce::Component::SafePointer<juce::Component> parent (c->getParentComponent());
        used = c->keyPressed (key);
        c = parent;
    }
    pump (20);
    return used;
}

void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    juce::Component::SafePointer<juce::TextEditor> typedInto (&editor);
    editor.grabKeyboardFocus();
    pump (20);
    // Typed at the caret one character at a time, as the editor takes a key, but independent of
    // which window the test display gives the keyboard to. An editor that closes (and goes) on
    // the way takes no more.
    // A focus change the display reports meanwhile moves some editors' caret; the next character still goes
    // where the last one ended, as the typist's next key would after they clicked back.
    std::optional<int> typedUpTo;
    for (auto character : text)
    {
        if (typedInto == nullptr)
            return;
        if (typedUpTo.has_value() && typedInto->getCaretPosition() != *typedUpTo)
            typedInto->setCaretPosition (*typedUpTo);
        typedInto->insertTextAtCaret (juce::String::charToString (character));
        typedUpTo = typedInto->getCaretPosition();
        pump (20);
    }
}

bool realPointerDrag (const juce::Array<juce::Point<int>>& screenPoints, int pauseMs, bool release)
{
    if (screenPoints.isEmpty())
        return false;
    const auto pause = juce::String (pauseMs / 1000.0, 3);
    auto move = [] (juce::Point<int> p) {
        return juce::StringArray{"mousemove", juce::String (p.x), juce::String (p.y)};
    };
    juce::StringArray command{"xdotool"};
    command.addArray (move (screenPoints.getFirst()));
    command.addArray ({"sleep", pause, "mousedown", "1"});
    for (const auto& point : screenPoints)
    {
        command.addArray ({"sleep", pause});
        command.addArray (move (point));
    }
    command.addArray ({"sleep", pause});
    if (release)
        command.addArray ({"mouseup", "1"});
    const auto ran = runWhilePumping (command, 60000).has_value();
    pump (200);
    return ran;
}

bool realPointerRelease()
{
    const auto ran = runWhilePumping ({"xdotool", "mouseup", "1"}, 10000).has_value();
    pump (200);
    return ran;
}

juce::String pasteFromClipboard (const juce::String& target)
{
    return runWhilePumping ({"xclip", "-o", "-selection", "clipboard", "-t", target}, 10000).value_or (juce::String());
}

bool dropFiles (juce::Component& target, const juce::StringArray& files, juce::Point<int> local)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return false;
    juce::ComponentPeer::DragInfo info;
    info.files = files;
    info.position = peer->globalToLocal (target.localPointToGlobal (local));
    peer->handleDragMove (info);
    const auto taken = peer->handleDragDrop (info);
    if (!taken)
        peer->handleDragExit (info); // as the system says when a refused drag leaves
    pump (50);
    return taken;
}

bool dropFilesThroughDisplay (juce::Component& target, const juce::StringArray& files, juce::Point<int> local,
                              int timeoutMs)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return false;
    juce::StringArray uris;
    for (const auto& file : files)
        uris.add (juce::URL (juce::File (file)).toString (false));
    XdndSource source ((uris.joinIntoString ("\r\n") + "\r\n").toStdString());
    if (!source.isOpen())
        return false;

    const auto at = target.localPointToGlobal (local);
    source.begin ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), at.x, at.y);
    const auto finished = pumpUntil ([&] { return source.step(); }, timeoutMs) && source.targetFinished();
    flushMessages(); // the framework hands the files to the target by a posted call
    pump (50);
    return finished;
}

void writeSineWav (const juce::File& file, int channels, double seconds, double sampleRate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return;
    stream.release();
    const auto frames = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i,
                              0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRate));
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

//==============================================================================
juce::File artefactsFolder()
{
    const auto configured = juce::SystemStats::getEnvironmentVariable ("TK_ARTEFACTS_DIR", {});
    auto folder =
        configured.startsWithChar ('/') ? juce::File (configured) : buildDirectory().getChildFile ("artefacts");
    folder.createDirectory();
    return folder;
}

juce::File saveSnapshot (juce::Component& component, const juce::String& name)
{
    return saveImage (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
}

juce::File saveImage (const juce::Image& image, const juce::String& name)
{
    const auto file = artefactsFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (image, out))
        return {};
    return file;
}
namespace
{
juce::ModifierKeys heldButtons; // the buttons of the gesture in progress

void sendPointer (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys,
                  juce::ModifierKeys buttons)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    // The framework reads the keyboard's modifiers from its global state, not from the event.
    juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (target.localPointToGlobal (local)),
                            keys.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    // The buttons stay held until the release, as the display's own press holds them, so that a crossing
    // the display reports meanwhile (a window opening under its pointer) cannot end the gesture.
    juce::ModifierKeys::currentModifiers = buttons.withOnlyMouseButtons();
    pump (5);
}
} // namespace

void pointerMove (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys)
{
    sendPointer (target, local, keys, {});
}

void pointerDown (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys)
{
    heldButtons = keys.isRightButtonDown() ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)
                                           : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    sendPointer (target, local, keys, {});
    sendPointer (target, local, keys, heldButtons);
}

void pointerDrag (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys)
{
    sendPointer (target, local, keys, heldButtons);
}

void pointerUp (juce::Component& target, juce::Point<float> local, juce::ModifierKeys keys)
{
    sendPointer (target, local, keys, heldButtons);
    heldButtons = {};
    sendPointer (target, local, keys, {});
    pump (20);
}

void dragThrough (juce::Component& target, const std::vector<juce::Point<float>>& points, juce::ModifierKeys keys)
{
    if (points.empty())
        return;
    pointerDown (target, points.front(), keys);
    for (size_t i = 1; i < points.size(); ++i)
        pointerDrag (target, points[i], keys);
    pointerUp (target, points.back(), keys);
}

void wheelAt (juce::Component& target, juce::Point<float> local, float deltaX, float deltaY, juce::ModifierKeys keys)
{
    pointerMove (target, local, keys);
    // Read after the move: its messages may have given the window a new native peer.
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons();
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (target.localPointToGlobal (local)), juce::Time::currentTimeMillis(),
                            wheel);
    juce::ModifierKeys::currentModifiers = {};
    pump (5);
}

bool dragFilesOver (juce::Component& target, const juce::StringArray& files, juce::Point<int> local)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return false;
    juce::ComponentPeer::DragInfo info;
    info.files = files;
    info.position = peer->globalToLocal (target.localPointToGlobal (local));
    const auto interested = peer->handleDragMove (info);
    pump (20);
    return interested;
}

} // namespace tktest
