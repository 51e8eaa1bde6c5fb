#pragma once

// A JACK dummy server of a test's own, which the test may take away like a lost audio device.
// JACK_DEFAULT_SERVER names it while it lives. It is always ended with SIGTERM (also when the test
// process dies), so it leaves no entry behind in JACK's small table of servers.

#include "support/TestFiles.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tktest
{
class PrivateJackServer
{
public:
    PrivateJackServer() : name ("korvel-device-" + std::to_string (::getpid())), env ("JACK_DEFAULT_SERVER", name)
    {
        start();
    }

    ~PrivateJackServer() { stop(); }

    PrivateJackServer (const PrivateJackServer&) = delete;
    PrivateJackServer& operator= (const PrivateJackServer&) = delete;

    /** False when jackd is missing or would not start (JACK keeps at most eight servers). */
    bool isRunning() const noexcept { return running; }

    /** Starts the server (again, after stop, as when the device comes back); true when it answers. */
    bool start()
    {
        if (pid > 0)
            return running;
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            const int null = ::open ("/dev/null", O_RDWR);
            ::dup2 (null, 1);
            ::dup2 (null, 2);
            ::execlp ("jackd", "jackd", "-n", name.c_str(), "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256",
                      (char*) nullptr);
            ::_exit (127);
        }
        for (int i = 0; pid > 0 && i < 50 && !running; ++i)
        {
            running = answers();
            if (!running)
                ::usleep (100000);
        }
        return running;
    }

    /** Ends the server, as when the device goes away. */
    void stop()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
            pid = -1;
        }
        running = false;
    }

private:
    bool answers() const
    {
        const auto command = "jack_lsp >/dev/null 2>&1";
        return std::system (command) == 0;
    }

    std::string name;
    ScopedEnv env;
    pid_t pid = -1;
    bool running = false;
};
} // namespace tktest
