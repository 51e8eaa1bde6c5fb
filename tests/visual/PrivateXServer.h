#pragma once

// An X server of a test's own (Xvfb), for tests that own the clipboard: no other test running at the
// same time can take it from them. DISPLAY names it while it lives; it dies with the test process.

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tktest
{
class PrivateXServer
{
public:
    PrivateXServer()
    {
        if (const char* old = std::getenv ("DISPLAY"))
            previousDisplay = old;

        int pipe[2];
        if (::pipe2 (pipe, O_CLOEXEC) != 0)
            return;

        const auto fd = std::to_string (pipe[1]);
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            ::fcntl (pipe[1], F_SETFD, 0);
            const int null = ::open ("/dev/null", O_RDWR);
            ::dup2 (null, 1);
            ::dup2 (null, 2);
            ::execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                      (char*) nullptr);
            ::_exit (127);
        }
        ::close (pipe[1]);

        // Xvfb writes its display number once it accepts connections.
        std::string number;
        pollfd ready{pipe[0], POLLIN, 0};
        char c = 0;
        while (pid > 0 && ::poll (&ready, 1, 10000) == 1 && ::read (pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (pipe[0]);

        if (!number.empty())
            ::setenv ("DISPLAY", (":" + number).c_str(), 1);
        running = !number.empty();
    }

    ~PrivateXServer()
    {
        if (previousDisplay.empty())
            ::unsetenv ("DISPLAY");
        else
            ::setenv ("DISPLAY", previousDisplay.c_str(), 1);

        // The server checks for a termination signal just before it sleeps; one that lands between
        // that check and the sleep waits for its next timer, minutes away. So the signal is sent
        // again until the server has gone.
        for (int attempt = 0; pid > 0 && attempt < 500 && ::waitpid (pid, nullptr, WNOHANG) == 0; ++attempt)
        {
            ::kill (pid, SIGTERM);
            ::usleep (20000);
        }
        if (pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;

    bool isRunning() const noexcept { return running; }

private:
    pid_t pid = -1;
    bool running = false;
    std::string previousDisplay;
};
} // namespace tktest
