#include "support/ViewHarness.h"

#include "engine/DiscoveryRecord.h"
#include "engine/HttpTransport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>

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

bool clickMenuItem (const juce::String& text, int timeoutMs)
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
    if (item == nullptr)
        return false;
    // Menus follow the system pointer on a timer rather than the events they get, so the item is
    // pressed the way assistive technology presses it: the item's own press action.
    pump (50);
    const auto pressed = item->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    pump (50);
    return pressed;
}

namespace
{
/** One pointer event at a point of the component with those buttons down, as its window gets it
    from the system. */
void sendPointer (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttons)
{
    auto* peer = target.getPeer();
    if (peer == nullptr)
        return;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (target.localPointToGlobal (local).toFloat()), buttons,
                            juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
    pump (5);
}

/** The pointer moved to the point, then presses and releases of the button, count times. */
void clicksAt (juce::Component& target, juce::Point<int> local, juce::ModifierKeys button, int count)
{
    if (target.getPeer() == nullptr)
        return;
    movePointerTo (target, local);
    sendPointer (target, local, {});
    pump (60);
    for (int i = 0; i < count; ++i)
    {
        sendPointer (target, local, button);
        sendPointer (target, local, {});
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
        sendPointer (*target, local, buttons);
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

void typeInto (juce::TextEditor& editor, const juce::String& text)
{
    juce::Component::SafePointer<juce::TextEditor> typedInto (&editor);
    editor.grabKeyboardFocus();
    pump (20);
    // Typed at the caret one character at a time, as the editor takes a key, but independent of
    // which window the test display gives the keyboard to. An editor that closes (and goes) on
    // the way takes no more.
    for (auto character : text)
    {
        if (typedInto == nullptr)
            return;
        typedInto->insertTextAtCaret (juce::String::charToString (character));
        pump (20);
    }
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
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    const auto file = artefactsFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream (image, out))
        return {};
    return file;
}
} // namespace tktest
