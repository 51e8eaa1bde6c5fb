#include "app/QuitSignals.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// After the module header, which it needs before it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tonekiln
{
namespace
{
constexpr int caught[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write: the message thread reads the pipe and does the rest.
volatile sig_atomic_t signalPipe = -1;

extern "C" void noteQuitSignal (int)
{
    const auto savedErrno = errno;
    const char byte = 1;
    if (signalPipe >= 0)
    {
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const auto written = ::write (signalPipe, &byte, 1);
    }
    errno = savedErrno;
}
} // namespace

void quitAfterPendingInput()
{
    // A round trip brings every event the server made before it (keys typed just before the
    // signal) into the queue, and the framework's reader takes them now: their edits post their
    // messages before the quit request below does.
    if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
    {
        XSync (display, False);
        if (XEventsQueued (display, QueuedAlready) > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    }
    juce::MessageManager::callAsync (
        []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
}

QuitSignals::QuitSignals()
{
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    signalPipe = writeEnd;

    juce::LinuxEventLoop::registerFdCallback (readEnd,
                                              [] (int fd)
                                              {
                                                  char bytes[16];
                                                  while (::read (fd, bytes, sizeof (bytes)) > 0)
                                                  {
                                                  }
                                                  quitAfterPendingInput();
                                              });

    struct sigaction action = {};
    action.sa_handler = noteQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const auto signal : caught)
        sigaction (signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;
    for (const auto signal : caught)
        std::signal (signal, SIG_DFL);
    signalPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}
} // namespace tonekiln
