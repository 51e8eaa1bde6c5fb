#pragma once

// The engine's settings: environment variables first, then command-line options over them.

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
struct EngineConfig
{
    int port = 0;           // 0 = a free port
    juce::File handoffFile; // where the port, token and instance id go once listening
    juce::File dataDirectory;
    int loadingMs = 1500;     // health says "loading" this long after start
    int variantDelayMs = 150; // extra render time per variant
    int queueCapacity = 8;    // queued plus running jobs
    int leaseTtlMs = 180000;
    bool strictLeases = false;  // lease headers on every route but the lease create
    int idleExitSec = 0;        // 0 = stay up
    bool faultsEnabled = false; // the "/_control/faults" route
};

struct EngineConfigResult
{
    bool ok = false;
    juce::String error;
    EngineConfig config;
};

/** Reads the environment, then the arguments (without the program name). */
EngineConfigResult loadEngineConfig (const juce::StringArray& arguments);

/** The usage text for --help and errors. */
juce::String engineUsage();
} // namespace tonekiln::refengine
