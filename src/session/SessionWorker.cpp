/*
 * Runs the session on one thread: commands are queued by post, taken out one at a time by run, and
 * carried out on the view, which the engine client also writes into. Changes are published as
 * copies of the view and saved after a short pause, or at once when the client asks for it. The
 * client reaches the session's drafts, sources and saving through the hooks built here. At the
 * end, edits still in the queue are applied and saved before the lease is released.
 */
#include "session/SessionWorker.h"

#include "base/HexIds.h"
#include "base/RuntimeConfig.h"
#include "engine/CachedWavCheck.h"
#include "session/OptionRanges.h"
#include "session/SessionFile.h"
#include "session/SoundExport.h"

#include <cmath>
#include <optional>

namespace tonekiln
{
namespace
{
// The destructor's budget: the worker normally finishes its turn well within it; past it the blocking
// request is aborted so the worker can still drain, save and end without being killed.
constexpr int stopWaitMs = 28000;

bool validKilnLength (double seconds)
{
    return std::isfinite (seconds) && seconds >= 0.1 && seconds <= 120.0;
}

/** A KILN command with options: it works on the KILN draft. */
bool editsKilnDraft (const GenerateCommand& command)
{
    return !command.fromPlay && !command.fromLab && command.useOptions;
}
} // namespace

// The client is given the view itself, not a copy, and hooks that capture this object, so neither
// may be moved or outlived by it.
SessionController::Impl::Impl (std::function<void (SessionView)> l, bool seed)
    : juce::Thread ("Tone Kiln session"), listener (std::move (l)), alive (std::make_shared<std::atomic<bool>> (true)),
      stateDir (clientStateDirectory()), clientId (newHexId32()), seedExample (seed),
      client (stateDir, clientId, makeHooks(), view)
{
    stateDirMissing = stateDir == juce::File();
    if (stateDirMissing)
        configError = stateFolderProblem();
    client.autoSelect = true;
    client.setAbort (&httpAbort);
    // Comes last: the new thread uses the client settings made above as soon as it starts.
    startThread();
}

SessionController::Impl::~Impl()
{
    // Cleared before the wait, so a snapshot already queued for the message thread no longer calls
    // the listener. The queued calls share ownership of the flag and can still read it once this
    // object is gone.
    alive->store (false);
    signalThreadShouldExit();
    notify();

    if (!waitForThreadToExit (stopWaitMs))
    {
        // Every request fails at once from here, so the worker's remaining steps are short.
        httpAbort.abort();
        // Waits without a limit, because the thread uses members that are destroyed right after
        // this.
        waitForThreadToExit (-1);
    }
}

EngineClientHooks SessionController::Impl::makeHooks()
{
    EngineClientHooks hooks;
    hooks.publish = [this] { publishState(); };
    hooks.markSessionDirty = [this] { markDirty(); };
    hooks.writeSessionNow = [this]
    {
        // Forces the save: saveSession does nothing while the flag is down. The usual 500 ms pause
        // is skipped as well.
        dirty = true;
        saveSession();
    };
    hooks.shouldExit = [this] { return threadShouldExit(); };
    hooks.adoptDraft = [this] (const GenerateCommand& command, const GenerationOptions& options)
    {
        if (editsKilnDraft (command))
            view.draftOptions = options;
    };
    hooks.prepareSource = [this] (const GenerateCommand& command, GenerationOptions& options,
                                  GenerationSource& prepared) {
        return command.fromLab ? prepareLabClipSource (options, prepared) : prepareSubmissionSource (options, prepared);
    };
    hooks.rememberRecipe = [this] (const GenerateCommand& command, const GenerationOptions& options)
    {
        // LAB requests leave both the KILN prompt and the PLAY recipe as they were.
        if (command.fromLab)
            return;
        if (command.fromPlay)
        {
            // Through the recipe command's own rules, so that the stored recipe is one the next start accepts.
            Command recipe;
            recipe.text = command.prompt;
            recipe.durationSec = command.durationSec;
            recipe.variants = command.variants;
            recipe.options = options;
            setPlayRecipe (recipe);
            return;
        }
        view.prompt = command.prompt;
        if (validKilnLength (command.durationSec))
            view.durationSec = command.durationSec;
        view.variants = command.variants;
    };
    hooks.commitDraft = [this] (const GenerateCommand& command)
    {
        if (!editsKilnDraft (command))
            return;
        // The source is put back into the draft before it is stored, so the stored draft names the
        // source the view shows.
        view.draftOptions.applySource (view.source);
        storeDraft();
    };
    hooks.sourceUnchanged = [this] (const GenerateCommand& command, const GenerationOptions& options)
    { return sourceUnchanged (command, options); };
    return hooks;
}

//==============================================================================
void SessionController::Impl::post (Command&& command)
{
    // The exchange tests and claims the flag in one step, so of two quick calls only the first is
    // queued.
    if (command.type == CommandType::generate && client.generateInFlight.exchange (true))
        return;

    const juce::ScopedLock guard (queueLock);
    // Only the last entry can be replaced, and only by its own type. Prompts A and B in a row
    // leave just B, but prompt A, generate, prompt B stay three entries, so the edit does not slip
    // ahead of the generation.
    const bool coalesces = command.type == CommandType::setPrompt || command.type == CommandType::setPlayRecipe;
    if (coalesces && !queue.empty() && queue.back().type == command.type)
        queue.back() = std::move (command);
    else
        queue.push_back (std::move (command));
    // Ends the worker's 50 ms wait early.
    notify();
}

double SessionController::Impl::now() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

void SessionController::Impl::markDirty()
{
    dirty = true;
    // Each change moves the deadline: edits at 0 and 300 ms lead to one save at about 800 ms.
    saveDue = now() + 500.0;
}

void SessionController::Impl::publishState()
{
    // The view is copied here on the worker, so the message thread never reads it while it
    // changes.
    juce::MessageManager::callAsync (
        [copy = view, receiver = listener, flag = alive]() mutable
        {
            if (flag->load() && receiver)
                receiver (std::move (copy));
        });
}

void SessionController::Impl::setNotice (const juce::String& text)
{
    view.notice = text;
    publishState();
}

void SessionController::Impl::saveSession()
{
    if (!dirty)
        return;
    // Lowered even when saving is blocked, otherwise the loop would come back here on every turn.
    dirty = false;
    if (savingBlocked)
        return;

    SessionRecord record;
    record.prompt = view.prompt;
    record.durationSec = view.durationSec;
    record.variants = view.variants;
    record.selectedId = view.selectedId;
    record.jobId = view.jobId;
    record.jobState = view.jobState;
    record.submissionUnknown = view.submissionUnknown;
    record.instanceId = client.engineInstanceId();
    record.options = view.draftOptions;
    record.source = view.source;
    record.jobOptions = view.jobOptions;
    record.jobSource = view.jobSource;
    record.modeDrafts = drafts;
    record.playRecipe = view.playRecipe;
    record.jobSurface = view.jobSurface;
    // With no record kept for the selected id, the metadata stays empty.
    if (const auto kept = client.keptRecords.find (view.selectedId); kept != client.keptRecords.end())
        record.selectedMetadata = kept->second;

    juce::String error, warning;
    if (!writeSessionFile (stateDir, record, error, &warning))
        setNotice (error);
    else if (warning.isNotEmpty())
        setNotice (warning);
}

//==============================================================================
void SessionController::Impl::run()
{
    // Without a state folder there is nothing to restore or save. The view is still marked as
    // restored, and the thread ends with the problem as its notice.
    if (stateDirMissing)
    {
        view.notice = configError;
        view.restored = true;
        publishState();
        return;
    }

    // Sends a first view, not yet marked as restored, before the file is read and the sources are
    // checked.
    publishState();
    loadSession();

    while (!threadShouldExit())
    {
        // The command is moved out under the lock but run after it is released, so post does not
        // have to wait for a slow request.
        std::optional<Command> command;
        {
            const juce::ScopedLock guard (queueLock);
            if (!queue.empty())
            {
                command = std::move (queue.front());
                queue.pop_front();
            }
        }

        if (command)
            runCommand (*command);

        // A command can take long; if the exit was asked for meanwhile, no further engine work is
        // begun.
        if (threadShouldExit())
            break;

        client.runDueWork();

        if (dirty && now() >= saveDue)
            saveSession();

        wait (50);
    }

    // The order matters: draining raises the dirty flag, the save writes the drained edits, and
    // the lease goes last.
    drainQueue();
    saveSession();
    client.releaseLease();
}

// A number without a case, such as the default -1 or the unused 15 to 18, is ignored.
void SessionController::Impl::runCommand (const Command& c)
{
    switch (c.type)
    {
        case CommandType::connect:
            client.connect();
            break;
        case CommandType::setPrompt:
            // applyPrompt neither saves nor publishes, because drainQueue uses it too; both steps
            // are added here, and likewise for the PLAY recipe.
            applyPrompt (c);
            markDirty();
            publishState();
            break;
        case CommandType::generate:
            client.generate ({c.text, c.durationSec, c.variants, c.options, c.useOptions, c.fromPlay, c.fromLab});
            break;
        case CommandType::cancelJob:
            client.cancelJob();
            break;
        case CommandType::retrieveSound:
            client.retrieveSound (c.text);
            break;
        case CommandType::keepSound:
            client.keepSound (c.text);
            break;
        case CommandType::refreshLibrary:
            client.refreshLibrary();
            break;
        case CommandType::exportSound:
            exportSound (c.path, c.text);
            break;
        case CommandType::setDraftOptions:
            setDraftOptions (c.options, c.text);
            break;
        case CommandType::useSourceFile:
            // Choosing a source during a job has the same effect as switching the automatic
            // selection off.
            if (view.jobActive)
                client.autoSelect = false;
            useSourceFile (c.path);
            break;
        case CommandType::useSourceSound:
            if (view.jobActive)
                client.autoSelect = false;
            useSourceSound (c.text);
            break;
        case CommandType::clearSource:
            clearSource();
            break;
        case CommandType::setPlayRecipe:
            setPlayRecipe (c);
            markDirty();
            publishState();
            break;
        case CommandType::setAutoSelectResult:
            client.autoSelect = c.variants != 0;
            break;
        case CommandType::selectSound:
            makeSoundLocal (c.text);
            break;
        case CommandType::bounceToLibrary:
            client.bounceToLibrary ({c.path, c.text, c.payload, c.requestId});
            break;
        default:
            break;
    }
}

// Each field is judged alone: a length of 0.05 with 3 variants keeps the old length but takes the
// text and the 3.
void SessionController::Impl::applyPrompt (const Command& c)
{
    view.prompt = c.text;
    if (validKilnLength (c.durationSec))
        view.durationSec = c.durationSec;
    if (c.variants >= 1 && c.variants <= 4)
        view.variants = c.variants;
}

void SessionController::Impl::makeSoundLocal (const juce::String& artifactId)
{
    auto found = client.findSound (artifactId);
    if (!found)
    {
        setNotice ("That sound is not in the Library or LAB results.");
        return;
    }

    // A cached file changed on disk is no longer the sound: it is fetched again.
    auto sound = *found;
    juce::String error;
    if (sound.audioReady && verifyCachedWav (sound.file, sound.artifactId, error))
        return;

    // A failed fetch is recorded too: the copies in the view are updated with the sound marked as
    // not ready.
    if (!client.ensureLocalAudio (sound))
        sound.audioReady = false;
    client.updateSoundCopies (sound);
    publishState();
}

// An empty id stands for the selected sound. A sound the client does not list is looked up in its
// record, but only for an id passed in as a full hash.
void SessionController::Impl::exportSound (const juce::File& destination, const juce::String& artifactId)
{
    const auto id = artifactId.isNotEmpty() ? artifactId : view.selectedId;
    auto sound = client.findSound (id);
    if (!sound && isSha256Hex (artifactId))
        sound = client.soundFromRecord (artifactId);

    if (!sound || !sound->audioReady)
    {
        setNotice ("Select a ready sound first.");
        return;
    }

    // Published before the copy starts, since the copy keeps this thread busy until it is done.
    view.exporting = true;
    view.notice.clear();
    publishState();

    juce::String error;
    const bool ok = exportVerifiedCopy (sound->file, destination, sound->artifactId, error);
    view.exporting = false;
    if (ok)
    {
        view.lastExport = destination;
        view.status = "Exported WAV";
    }
    else
    {
        view.notice = error;
    }
    publishState();
}

// Keeps the user's edits and drops the requests, because the thread is ending. They are applied in
// queue order, so the latest edit wins.
void SessionController::Impl::drainQueue()
{
    const juce::ScopedLock guard (queueLock);
    for (const auto& c : queue)
    {
        if (c.type == CommandType::setPrompt)
            applyPrompt (c);
        else if (c.type == CommandType::setPlayRecipe)
            setPlayRecipe (c);
        else if (c.type == CommandType::setDraftOptions)
        {
            view.draftOptions = c.options;
            limitOptionRanges (view.draftOptions);
            view.draftOptions.applySource (view.source);
            storeDraft();
        }
        else
            continue;
        // Set directly rather than through markDirty: run saves right after this, with no pause to
        // wait for.
        dirty = true;
    }
    queue.clear();
}
} // namespace tonekiln
