/*
 * Starts a program with posix_spawnp and leaves a detached thread to collect its exit status. An
 * installed hook takes the place of the spawn and supplies the result, also for
 * openFolderInFileManager, which goes through launchDetached.
 */
#include "base/LaunchDetached.h"

#include "base/SpawnArguments.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace tonekiln
{
namespace
{
// A function-local static is constructed on first use, so setting the hook during static
// initialisation works too.
std::function<bool (const juce::StringArray&)>& launchHook()
{
    static std::function<bool (const juce::StringArray&)> hook;
    return hook;
}
} // namespace

void setLaunchHook (std::function<bool (const juce::StringArray&)> hook)
{
    launchHook() = std::move (hook);
}

bool launchDetached (const juce::StringArray& argv)
{
    if (argv.isEmpty() || argv[0].isEmpty())
        return false;
    if (launchHook())
        return launchHook() (argv);

    // Owns the strings that the argument pointers refer to, so it must live until the spawn call
    // has returned.
    const SpawnArguments arguments (argv);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The child reads end-of-file on standard input instead of sharing this process's input.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

    pid_t pid = -1;
    // The error number is the return value here, not errno.
    const auto failed = posix_spawnp (&pid, arguments.program(), &actions, &attributes, arguments.argv(), environ) != 0;
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);
    if (failed)
        return false;

    // Reaped in the background so that no finished child lingers as a zombie.
    std::thread (
        [pid]
        {
            int status = 0;
            ::waitpid (pid, &status, 0);
        })
        .detach();
    return true;
}

bool openFolderInFileManager (const juce::File& folder)
{
    if (folder == juce::File() || !folder.isDirectory())
        return false;
    return launchDetached ({"xdg-open", folder.getFullPathName()});
}
} // namespace tonekiln
