#include "app/App.h"

#include "app/NativeSizeLimits.h"
#include "app/WindowManagerAtoms.h"
#include "app/Workbench.h"
#include "visual/Appearance.h"
#include "visual/TitleBarAppearance.h"

#include <cstdlib>

namespace tonekiln
{
App::App (bool refuseProofOptions) : refusesProofOptions (refuseProofOptions) {}

App::~App()
{
    mainWindow = nullptr;
}

const juce::String App::getApplicationName()
{
    return "KORVEL";
}

const juce::String App::getApplicationVersion()
{
    return "1.0.0";
}

bool App::isRefusedCommandLine (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, true);

    for (const auto& token : tokens)
        for (const char* refused : {"--render-preview", "--render-lab", "--render-lab-engine", "--p0-ui-proof"})
            if (token == refused)
                return true;

    return false;
}

void App::initialise (const juce::String& commandLine)
{
    if (refusesProofOptions && isRefusedCommandLine (commandLine))
    {
        setApplicationReturnValue (2);
        quit();
        return;
    }

    // The engine is reached on loopback only; a proxy from the environment must never see it.
    ::setenv ("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv ("NO_PROXY", "127.0.0.1,localhost", 1);

    internWindowManagerAtoms();
    quitSignals = std::make_unique<QuitSignals>();
    pendingInput = std::make_unique<visual::PendingInputDispatch>();
    mainWindow = std::make_unique<Window>();
    mainWindow->setVisible (true);
}

void App::shutdown()
{
    // While every window still stands: the Workbench's style is the framework's default until it goes.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    mainWindow = nullptr;
    pendingInput = nullptr;
    quitSignals = nullptr;
}

App::Window::Window()
    : juce::DocumentWindow ("KORVEL 1.0.0", visual::currentPalette().paper, juce::DocumentWindow::allButtons, false)
{
    setUsingNativeTitleBar (true);

    auto content = std::make_unique<Workbench>();
    workbench = content.get();
    setContentOwned (content.release(), true);

    setBackgroundColour (visual::currentPalette().paper);
    setResizable (true, true);
    setResizeLimits (1280, 800, 3840, 2160);
    centreWithSize (1440, 900);

    // Placed on the desktop once complete: the native title bar and the resize limits would each
    // replace the native window again, and building the Workbench takes a while.
    addToDesktop();

    if (getPeer() != nullptr)
        visual::setDarkTitleBarFor (*this, visual::isDarkAppearance());
}

void App::Window::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void App::Window::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    visual::applyNativeTitleBar (*this);

    // Once the peer's own connection has sent its placement, which rewrites the hints.
    juce::Timer::callAfterDelay (200,
                                 [safe = juce::Component::SafePointer<Window> (this)]
                                 {
                                     if (safe == nullptr || !safe->isVisible())
                                         return;
                                     if (auto* peer = safe->getPeer())
                                         if (auto* limits = safe->getConstrainer())
                                             setNativeSizeLimits (peer->getNativeHandle(), limits->getMinimumWidth(),
                                                                  limits->getMinimumHeight(), limits->getMaximumWidth(),
                                                                  limits->getMaximumHeight());
                                 });
}
} // namespace tonekiln
