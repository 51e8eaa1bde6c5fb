// tk-refengine: the reference sound engine.
//
// An HTTP server on 127.0.0.1 that renders sounds procedurally and speaks the engine interface the
// application uses (leases, health, models, jobs, artifacts, keep, Library, bounce), with every
// route behind a bearer token. Normally started by tk-launcher, which passes --handoff: once the
// port is bound the engine writes {"port","token","instanceId","pid"} there (mode 0600) and the
// launcher turns it into the discovery record. Without --handoff the same line goes to stdout.
// Settings: see engineUsage() and the TK_REFENGINE_* variables in EngineConfig.

#include "base/JsonWriter.h"
#include "refengine/engine/ApiReply.h"
#include "refengine/engine/EngineConfig.h"
#include "refengine/engine/EngineServer.h"
#include "refengine/engine/PrivateFile.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
std::atomic<bool> stopRequested{false};

void requestStop (int)
{
    stopRequested = true;
}

bool handOff (const juce::File& handoff, const juce::var& record)
{
    const auto line = tonekiln::toJsonOneLine (record);
    if (handoff == juce::File())
    {
        std::cout << line << std::endl;
        return true;
    }
    return tonekiln::refengine::writePrivateFile (handoff, line + "\n").ok;
}
} // namespace

int main (int argc, char* argv[])
{
    using namespace tonekiln::refengine;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    if (arguments.contains ("--help"))
    {
        std::cout << engineUsage() << std::endl;
        return 0;
    }
    const auto loaded = loadEngineConfig (arguments);
    if (!loaded.ok)
    {
        std::cerr << loaded.error << "\n" << engineUsage() << std::endl;
        return 2;
    }

    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGTERM, requestStop);
    std::signal (SIGINT, requestStop);

    EngineServer server (loaded.config);
    juce::String error;
    bool portUnavailable = false;
    if (!server.bind (error, portUnavailable))
    {
        std::cerr << error << std::endl;
        handOff (loaded.config.handoffFile,
                 object ({{"error",
                           errorBody (portUnavailable ? "PORT_UNAVAILABLE" : "ENGINE_START_FAILED", error)["error"]}}));
        return 3;
    }
    if (!handOff (loaded.config.handoffFile, object ({{"port", server.port()},
                                                      {"token", server.token()},
                                                      {"instanceId", server.instanceId()},
                                                      {"pid", (int) ::getpid()}})))
    {
        std::cerr << "The hand-off file could not be written." << std::endl;
        return 3;
    }
    std::cerr << "tk-refengine listening on 127.0.0.1:" << server.port() << std::endl;

    std::atomic<bool> served{false};
    std::thread watcher (
        [&]
        {
            const int idle = loaded.config.idleExitSec;
            while (!served)
            {
                if (stopRequested || (idle > 0 && server.idleFor (idle)))
                {
                    server.stop();
                    return;
                }
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }
        });
    server.serve();
    served = true;
    server.stop();
    watcher.join();
    return 0;
}
