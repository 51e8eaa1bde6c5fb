#pragma once

// The one object through which the user interface talks to the sound engine and the session state.
// Every operation posts a command to the session worker and returns at once; outcomes arrive as
// complete SessionView snapshots delivered to the listener on the message thread.

#include "engine/LabGenerationRequest.h"
#include "session/SessionView.h"

#include <functional>
#include <memory>

namespace tonekiln
{
class SessionController
{
public:
    /** Starts the worker. `seedExample` allows the first-run PLAY example. Message thread. */
    SessionController (std::function<void (SessionView)> listener, bool seedExample);

    /** Stops the worker: queued draft edits are applied and saved, the lease is released. */
    ~SessionController();

    SessionController (const SessionController&) = delete;
    SessionController& operator= (const SessionController&) = delete;

    void connect();
    void setPrompt (juce::String prompt, double durationSec, int variants);
    void generate (juce::String prompt, double durationSec, int variants, GenerationOptions options);
    void generateForLab (juce::String prompt, double durationSec, int variants, GenerationOptions options);
    void generateForPlay (const LabGenerationRequest& request);
    void cancelJob();
    void retrieveSound (juce::String artifactId);
    void keepSound (juce::String artifactId);
    void refreshLibrary();
    void exportSound (juce::String artifactId, juce::File destination);
    void setDraftOptions (GenerationOptions options, juce::String sourceArtifactId);
    void useSourceFile (juce::File wav);
    void useSourceSound (juce::String artifactId);
    void clearSource();
    void setPlayRecipe (const LabGenerationRequest& recipe);
    void setAutoSelectResult (bool enabled);
    void selectSound (juce::String artifactId);
    void bounceToLibrary (juce::File wav, juce::String name, juce::var lineage, juce::String requestId);

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};
} // namespace tonekiln
