/*
 * Starts a program as a grandchild of the caller and tells whether a process still runs. The
 * middle process opens a new session, forks the program, sends its pid back through a pipe and
 * exits, so the caller has no long-lived child to reap.
 */
#include "refengine/launcher/DetachedSpawn.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonekiln::refengine
{
pid_t spawnDetached (const std::string& program, const std::vector<std::string>& arguments, const std::string& logFile)
{
    // Built before the fork, so the child allocates no memory between fork and exec. The pointers
    // borrow from the caller's strings, and the list must end with a null.
    std::vector<char*> argv;
    argv.push_back (const_cast<char*> (program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    int report[2];
    if (::pipe2 (report, O_CLOEXEC) != 0)
        return -1;

    const pid_t middle = ::fork();
    if (middle < 0)
    {
        ::close (report[0]);
        ::close (report[1]);
        return -1;
    }
    if (middle == 0)
    {
        ::setsid();
        const pid_t engine = ::fork();
        if (engine == 0)
        {
            const int null = ::open ("/dev/null", O_RDWR);
            const int log = ::open (logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2 (null, STDIN_FILENO);
            ::dup2 (null, STDOUT_FILENO);
            ::dup2 (log >= 0 ? log : null, STDERR_FILENO);
            ::closefrom (3);
            ::signal (SIGPIPE, SIG_DFL);
            ::execv (program.c_str(), argv.data());
            ::_exit (127);
        }
        // Only the middle process learns this pid. A failed second fork sends -1, which the caller
        // then returns.
        const pid_t reported = engine;
        [[maybe_unused]] const auto written = ::write (report[1], &reported, sizeof (reported));
        ::_exit (engine > 0 ? 0 : 1);
    }

    ::close (report[1]);
    int status = 0;
    // Reaps the middle process; the few bytes it wrote wait in the pipe. A pid says only that the
    // fork worked: a failed exec shows later, as a process that is gone.
    while (::waitpid (middle, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid_t engine = -1;
    if (::read (report[0], &engine, sizeof (engine)) != (ssize_t) sizeof (engine))
        engine = -1;
    ::close (report[0]);
    return engine;
}

bool processAlive (pid_t pid)
{
    if (pid <= 0 || ::kill (pid, 0) != 0)
        return false;
    // A zombie still answers kill(0); its state letter in /proc says it is gone.
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string text;
    std::getline (stat, text);
    // The program name stands in parentheses and may contain some itself, so the last one counts:
    // in "42 (a) b) Z 1" the state letter is two places after it.
    const auto close = text.rfind (')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'Z';
}
} // namespace tonekiln::refengine
