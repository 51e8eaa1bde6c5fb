/*
 * Starts the launcher with its standard output on a pipe, then loops until the child ends, the
 * caller cancels, the time runs out or the output passes its cap. Each round tests for exit first,
 * then cancellation, then the deadline, and then waits for output and drains it. Paths that kill
 * the child also reap it and return without the output gathered so far.
 */
#include "engine/LauncherProcess.h"

#include "base/SpawnArguments.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tonekiln
{
namespace
{
class Pipe
{
public:
    // O_CLOEXEC keeps both ends out of other processes started meanwhile; the copy the launcher
    // needs is made in spawn.
    Pipe() { ok = ::pipe2 (fds, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }

    void closeRead()
    {
        if (fds[0] >= 0)
            ::close (fds[0]);
        // The -1 makes a second close harmless: the write end is closed early by the caller and
        // again by the destructor.
        fds[0] = -1;
    }

    void closeWrite()
    {
        if (fds[1] >= 0)
            ::close (fds[1]);
        fds[1] = -1;
    }

    bool ok = false;
    int fds[2]{-1, -1};
};

/** Reads what is available without blocking; false once the write side is closed. */
bool drain (int fd, std::string& out, size_t cap, bool& overflow)
{
    char buffer[4096];
    for (;;)
    {
        const auto n = ::read (fd, buffer, sizeof (buffer));
        if (n > 0)
        {
            out.append (buffer, (size_t) n);
            // Exactly cap bytes still pass. The test follows the append, so out can exceed the cap
            // by up to one buffer.
            if (out.size() > cap)
            {
                overflow = true;
                return false;
            }
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        // An empty non-blocking pipe gives EAGAIN and counts as still open; other read errors end
        // the reading like a closed pipe.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

void killAndReap (pid_t pid)
{
    ::kill (pid, SIGKILL);
    int status = 0;
    // A killed child stays a zombie until it is waited for, so a wait broken by a signal is
    // repeated.
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

pid_t spawn (const juce::StringArray& argv, int outputFd)
{
    const SpawnArguments arguments (argv);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2 (&actions, outputFd, 1);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    // File actions run in the order added: outputFd must be copied to 1 before everything from 3
    // upwards is closed.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    // A child inherits blocked and ignored signals. It starts with none blocked and SIGPIPE at its
    // default, whatever the host process has set.
    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);
    sigaddset (&defaults, SIGPIPE);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = ::posix_spawn (&pid, arguments.program(), &actions, &attributes, arguments.argv(), environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return rc == 0 ? pid : -1;
}
} // namespace

LauncherRun runLauncherProcess (const juce::StringArray& argv, const std::function<bool()>& shouldCancel,
                                int timeLimitMs, size_t outputCapBytes)
{
    LauncherRun run;
    if (argv.isEmpty())
        return run;

    Pipe pipe;
    if (!pipe.ok)
        return run;

    const pid_t pid = spawn (argv, pipe.fds[1]);
    // While the parent holds its own write end, read can never report the end of the output.
    pipe.closeWrite();
    if (pid <= 0)
        return run;

    // The pipe becomes non-blocking because drain reads until nothing is left and would hang on a
    // quiet launcher.
    run.started = true;
    ::fcntl (pipe.fds[0], F_SETFL, ::fcntl (pipe.fds[0], F_GETFL) | O_NONBLOCK);

    std::string output;
    bool pipeOpen = true;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeLimitMs;

    for (;;)
    {
        int status = 0;
        const auto ended = ::waitpid (pid, &status, WNOHANG);
        if (ended == pid)
        {
            // A child ended by a signal has no exit code and gives -1.
            run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            break;
        }
        if (ended < 0 && errno == ECHILD)
            break; // already reaped elsewhere (SIGCHLD ignored): its exit code is unknown

        if (shouldCancel && shouldCancel())
        {
            killAndReap (pid);
            run.cancelled = true;
            return run;
        }

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            killAndReap (pid);
            run.timedOut = true;
            return run;
        }

        // Once the pipe is closed, poll gets no entries and merely sleeps 100 ms; polling the
        // closed pipe would return at once and spin.
        pollfd entry{pipe.fds[0], POLLIN, 0};
        ::poll (&entry, pipeOpen ? 1 : 0, 100);

        if (pipeOpen)
        {
            pipeOpen = drain (pipe.fds[0], output, outputCapBytes, run.outputOverflow);
            if (run.outputOverflow)
            {
                killAndReap (pid);
                return run;
            }
        }
    }

    // Whatever is still buffered; a descendant that keeps the pipe open cannot hold us here.
    if (pipeOpen)
        drain (pipe.fds[0], output, outputCapBytes, run.outputOverflow);

    run.output = juce::String::fromUTF8 (output.data(), (int) output.size());
    return run;
}
} // namespace tonekiln
