#pragma once

// Finding the engine's launcher, running it, and reading its one-line reply.

#include <juce_core/juce_core.h>

#include <functional>

namespace tonekiln
{
struct LauncherLocation
{
    juce::File launcher; // none when nothing was found
    int protocolVersion = 0;
};

enum class EngineStartFailure
{
    none,
    noLauncher,
    wrongProtocol,
    notStarted,
    cancelled,
    timeOut,
    badReply,
    launcherFailure
};

struct EngineStartResult
{
    bool ok = false;
    juce::File discovery; // set only when ok
    EngineStartFailure failure = EngineStartFailure::none;
};

constexpr int launcherTimeLimitMs = 60000;

/** The per-user file that stands where the launcher's registry entry would be: a JSON object with
    "LauncherPath" and "LauncherProtocolVersion" (as text). */
juce::File userLauncherConfigFile();

/** The environment's "TK_LAUNCHER_PATH", else the runtime file beside the executable, else (only when
    no runtime file exists) the per-user launcher file. */
LauncherLocation findLauncher();
LauncherLocation findLauncherWith (const juce::File& runtimeFile, const juce::File& userConfigFile);

/** Runs "<launcher> start --client <clientId>" and parses its reply; the launcher is killed when
    shouldCancel turns true or the time limit passes. */
EngineStartResult startEngine (const LauncherLocation& location, const juce::String& clientId,
                               const std::function<bool()>& shouldCancel, int timeLimitMs = launcherTimeLimitMs);

EngineStartResult parseLauncherReply (const juce::String& output, int exitCode);
} // namespace tonekiln
