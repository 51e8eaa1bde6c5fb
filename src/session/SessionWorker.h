#pragma once

// The session worker behind SessionController: a thread that takes the posted commands one at a time,
// owns every engine call, keeps the authoritative session state, writes the session file and publishes
// complete snapshots. Only the queue (under its lock) and the atomics are touched by the message thread.

#include "engine/EngineClient.h"
#include "engine/HttpAbort.h"
#include "session/SessionCommand.h"
#include "session/SessionController.h"

#include <juce_events/juce_events.h>

#include <deque>

namespace tonekiln
{
class SessionController::Impl : public juce::Thread
{
public:
    Impl (std::function<void (SessionView)> listener, bool seedExample);
    ~Impl() override;

    void run() override;

    /** Message thread: queues a command, coalescing prompt and PLAY recipe edits, dropping a second generate. */
    void post (Command&& command);

private:
    void publishState();
    void setNotice (const juce::String& text);
    double now() const;
    void markDirty();
    void saveSession();

    void runCommand (const Command& command);
    void applyPrompt (const Command& command);
    void makeSoundLocal (const juce::String& artifactId);
    void exportSound (const juce::File& destination, const juce::String& artifactId);
    void drainQueue();

    // Restore and drafts
    void loadSession();
    void setDraftOptions (GenerationOptions options, const juce::String& sourceArtifactId);
    void storeDraft();
    void clearSource();
    void setPlayRecipe (const Command& command);

    // Sources
    bool useSourceFile (const juce::File& wav);
    bool useSourceSound (const juce::String& artifactId);
    bool verifySource (GenerationSource& source, juce::MemoryBlock* bytes);
    juce::String prepareSubmissionSource (GenerationOptions& options, GenerationSource& prepared);
    juce::String prepareLabClipSource (GenerationOptions& options, GenerationSource& prepared);
    bool sourceUnchanged (const GenerateCommand& command, const GenerationOptions& options);
    void takeKilnSource (const GenerationSource& source);

    EngineClientHooks makeHooks();

    std::function<void (SessionView)> listener;
    std::shared_ptr<std::atomic<bool>> alive;
    juce::CriticalSection queueLock;
    std::deque<Command> queue;

    SessionView view; // the one session state; the client writes its engine part
    juce::File stateDir;
    bool stateDirMissing = false;
    juce::String configError;
    juce::String clientId;
    bool seedExample = false;
    juce::var drafts;
    bool dirty = false;
    double saveDue = 0;
    bool savingBlocked = false; // a damaged session file could not be set aside: never overwrite it
    juce::File labClipFile;     // the clip a LAB source operation checks again right before sending

    HttpAbort httpAbort;
    EngineClient client;
};
} // namespace tonekiln
