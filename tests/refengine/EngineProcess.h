#pragma once

// Test fixture: a real tk-refengine on a free port of 127.0.0.1 with its store in a temporary
// folder, reached with httplib's client; plus the small request helpers the contract tests share.

#include <httplib.h>
#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace tktest
{
juce::File refengineBinary();
juce::File launcherBinary();

class EngineProcess
{
public:
    /** Starts the engine with its data in `folder`/"data", no loading phase, no variant delay and faults on;
        `extra` options come last and so win. */
    explicit EngineProcess (const juce::File& folder, const juce::StringArray& extra = {});
    ~EngineProcess();

    bool running() const noexcept { return pid > 0 && port > 0; }
    void stop();

    /** True when the engine exits by itself within the time. */
    bool exitsWithin (int milliseconds);

    std::unique_ptr<httplib::Client> client (int readTimeoutSec = 10) const;
    httplib::Headers headers() const; // bearer and Accept
    httplib::Headers headersWithLease() const;

    /** Takes a lease for the client id; its credentials then go into headersWithLease(). */
    bool takeLease (const juce::String& clientId = "0123456789abcdef0123456789abcdef");

    httplib::Result get (const std::string& path) const;
    httplib::Result post (const std::string& path, const juce::var& body, bool withLease = true) const;
    httplib::Result post (const std::string& path, const std::string& body, bool withLease = true) const;

    /** Adds a fault through the control route. */
    bool inject (const juce::String& faultJson) const;

    /** Submits a request and returns the job id (empty on any refusal). */
    juce::String submit (const juce::var& request) const;

    /** Polls until the job ends (or 20 s pass); returns the last status. */
    juce::var waitForJob (const juce::String& jobId, juce::StringArray* statesSeen = nullptr) const;

    int port = 0;
    juce::String token, instanceId, leaseId, sessionToken;

private:
    pid_t pid = -1;
};

juce::var parseJson (const std::string& body);

/** A text request as the application builds it. */
juce::var textRequest (const juce::String& prompt, const juce::var& sampleClass, int variants, const juce::var& seed,
                       double durationSec);

/** A loop request: tempo and beats, fixed length. */
juce::var loopRequest (const juce::String& prompt, const juce::String& sampleClass, double bpm, int beats,
                       const juce::var& seed);

/** A source request: mode "variation"/"inpaint", with "operation" "continue" when `continuation`. */
juce::var sourceRequest (const juce::String& prompt, const juce::String& artifactIdOrPath, bool isPath,
                         const juce::String& mode, bool continuation, double a, double b);
} // namespace tktest
