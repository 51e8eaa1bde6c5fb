// tk-launcher: starts or reuses the reference sound engine for the application.
//
// `tk-launcher start --client <32 hex>` takes a per-user lock, reuses the engine named by the
// discovery record when it answers health with the record's token and instance id, or starts
// tk-refengine (found beside this program) fully detached on a free port of 127.0.0.1 and writes
// the record (mode 0600). It prints one JSON line, {"protocolVersion":1,"discovery":"<path>"} or
// {"protocolVersion":1,"error":{"code":…,"message":…}}, and exits (0 on success) well within 60 s.
// The record lives in TK_ENGINE_DISCOVERY_DIR, else $HOME/.local/state/tk-engine.

#include "refengine/launcher/Launcher.h"

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    const auto outcome = tonekiln::refengine::runLauncher (arguments);
    std::cout << outcome.output << std::flush;
    return outcome.exitCode;
}
