#pragma once

// Starting the engine so that it outlives the launcher and holds nothing of its caller: its own
// session (double fork with setsid), stdin and stdout on /dev/null, stderr to a log, every other
// inherited descriptor closed.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tonekiln::refengine
{
/** Runs `program` with `arguments`; returns the engine's pid, or -1 when no process could be made. */
pid_t spawnDetached (const std::string& program, const std::vector<std::string>& arguments, const std::string& logFile);

/** True while the process exists and is not a zombie. */
bool processAlive (pid_t pid);
} // namespace tonekiln::refengine
