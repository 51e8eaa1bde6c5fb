#pragma once

// A session controller in an isolated home, state folder and discovery folder, with the reference
// engine as its launcher. Snapshots are recorded as the message loop delivers them.

#include "session/SessionController.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>

namespace tktest
{
/** Writes a WAV file of a sine at half level (or the given value everywhere). */
void writeWav (const juce::File& file, int channels, int frames, double sampleRate = 44100.0, bool asFloat = false,
               float constant = -2.0f);

class WorkerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** The engine's executables in this build folder, or none. */
    static juce::File refengineExecutable (const juce::String& name);
    /** Skips the test when the reference engine is not built. */
    bool engineBuilt();

    void start (bool seedExample = false);
    void stop();

    /** Pumps the message loop until the predicate holds for the newest snapshot or the time runs out. */
    bool waitFor (const std::function<bool (const tonekiln::SessionView&)>& predicate, int timeoutMs = 20000);
    void pump (int ms);
    const tonekiln::SessionView& last() const { return snapshots.back(); }

    /** Connects and waits for "Engine ready". */
    void connectReady();

    /** Engine fault control; a fault without effects is a marker whose remaining count shows how many
        requests of that route were made. */
    void inject (const juce::String& faultJson);
    int pendingCount (const juce::String& route);
    void stopEngine();

    juce::File stateDir() const { return folder.child ("state"); }
    juce::File sessionFile() const { return stateDir().getChildFile ("session.json"); }

    TempFolder folder;
    std::list<ScopedEnv> env;
    std::unique_ptr<tonekiln::SessionController> controller;
    std::vector<tonekiln::SessionView> snapshots;
};
} // namespace tktest
