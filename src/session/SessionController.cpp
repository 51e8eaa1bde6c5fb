#include "session/SessionController.h"

#include "base/HexIds.h"
#include "base/RuntimeConfig.h"
#include "engine/ArtifactMetadata.h"
#include "session/SessionFile.h"
#include "session/SessionWorker.h"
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

template <typename List> std::vector<LibrarySound> asVector (const List& list)
{
    return std::vector<LibrarySound> (list.begin(), list.end());
}

bool validKilnLength (double seconds)
{
    return std::isfinite (seconds) && seconds >= 0.1 && seconds <= 120.0;
}
} // namespace

SessionController::Impl::Impl (std::function<void (SessionView)> l, bool seed)
    : juce::Thread ("Tone Kiln session"), listener (std::move (l)), alive (std::make_shared<std::atomic<bool>> (true)),
      stateDir (clientStateDirectory()), clientId (newHexId32()), seedExample (seed),
      client (stateDir, clientId, makeHooks())
{
    stateDirMissing = stateDir == juce::File();
    if (stateDirMissing)
        configError = stateFolderProblem();
    client.autoSelect = true;
    client.setAbort (&httpAbort);
    startThread();
}

SessionController::Impl::~Impl()
{
    alive->store (false);
    signalThreadShouldExit();
    notify();

    if (!waitForThreadToExit (stopWaitMs))
    {
        // Every request fails at once from here, so the worker's remaining steps are short.
        httpAbort.abort();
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
        dirty = true;
        saveSession();
    };
    hooks.shouldExit = [this] { return threadShouldExit(); };
    hooks.adoptDraft = [this] (const GenerateCommand&, const GenerationOptions& options)
    { view.draftOptions = options; };
    hooks.prepareSource = [this] (const GenerateCommand& command, GenerationOptions& options,
                                  GenerationSource& prepared) {
        return command.fromLab ? prepareLabClipSource (options, prepared) : prepareSubmissionSource (options, prepared);
    };
    hooks.rememberRecipe = [this] (const GenerateCommand& command, const GenerationOptions& options)
    {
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
    hooks.commitDraft = [this] (const GenerateCommand&)
    {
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
    if (command.type == CommandType::generate && client.generateInFlight.exchange (true))
        return;

    const juce::ScopedLock guard (queueLock);
    const bool coalesces = command.type == CommandType::setPrompt || command.type == CommandType::setPlayRecipe;
    if (coalesces && !queue.empty() && queue.back().type == command.type)
        queue.back() = std::move (command);
    else
        queue.push_back (std::move (command));
    notify();
}

double SessionController::Impl::now() const
{
    return juce::Time::getMillisecondCounterHiRes();
}

void SessionController::Impl::markDirty()
{
    dirty = true;
    saveDue = now() + 500.0;
}

SessionView SessionController::Impl::snapshot() const
{
    auto v = view;
    const auto& s = client.state;
    v.connected = s.connected;
    v.ready = s.ready;
    v.jobActive = s.jobActive;
    v.submissionUnknown = s.submissionUnknown;
    v.keeping = s.keeping;
    v.reviewPending = s.reviewPending;
    v.fixedLoopLength = s.fixedLoopLength;
    v.musicAvailable = s.musicAvailable;
    v.selected = s.selected;
    v.jobSurface = s.jobSurface;
    v.status = s.status;
    v.notice = s.notice;
    v.jobId = s.jobId;
    v.jobState = s.jobState;
    v.selectedId = s.selectedId;
    v.results = asVector (s.results);
    v.library = asVector (s.library);
    v.labResults = asVector (s.labResults);
    v.bounceOutcome = s.bounceOutcome;
    v.jobOptions = s.jobOptions;
    v.jobSource = s.jobSource;
    v.profiles = s.profiles;
    return v;
}

void SessionController::Impl::publishState()
{
    juce::MessageManager::callAsync (
        [copy = snapshot(), receiver = listener, flag = alive]() mutable
        {
            if (flag->load() && receiver)
                receiver (std::move (copy));
        });
}

void SessionController::Impl::setNotice (const juce::String& text)
{
    client.state.notice = text;
    publishState();
}

void SessionController::Impl::saveSession()
{
    if (!dirty)
        return;
    dirty = false;
    if (savingBlocked)
        return;

    const auto& s = client.state;
    SessionRecord record;
    record.prompt = view.prompt;
    record.durationSec = view.durationSec;
    record.variants = view.variants;
    record.selectedId = s.selectedId;
    record.jobId = s.jobId;
    record.jobState = s.jobState;
    record.submissionUnknown = s.submissionUnknown;
    record.instanceId = client.engineInstanceId();
    record.options = view.draftOptions;
    record.source = view.source;
    record.jobOptions = s.jobOptions;
    record.jobSource = s.jobSource;
    record.modeDrafts = drafts;
    record.playRecipe = view.playRecipe;
    record.jobSurface = s.jobSurface;
    if (const auto kept = client.keptRecords.find (s.selectedId); kept != client.keptRecords.end())
        record.selectedMetadata = kept->second;

    juce::String error;
    if (!writeSessionFile (stateDir, record, error))
        setNotice (error);
}

//==============================================================================
void SessionController::Impl::run()
{
    if (stateDirMissing)
    {
        view.notice = configError;
        client.state.notice = configError;
        publishState();
        return;
    }

    publishState();
    loadSession();

    while (!threadShouldExit())
    {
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

        if (threadShouldExit())
            break;

        client.runDueWork();

        if (dirty && now() >= saveDue)
            saveSession();

        wait (50);
    }

    drainQueue();
    saveSession();
    client.releaseLease();
}

void SessionController::Impl::runCommand (const Command& c)
{
    switch (c.type)
    {
        case CommandType::connect:
            client.connect();
            break;
        case CommandType::setPrompt:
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
            if (client.state.jobActive)
                client.autoSelect = false;
            useSourceFile (c.path);
            break;
        case CommandType::useSourceSound:
            if (client.state.jobActive)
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

    auto sound = *found;
    if (sound.audioReady && sound.file.existsAsFile())
        return;

    if (client.ensureLocalAudio (sound))
        client.updateSoundCopies (sound);
    publishState();
}

void SessionController::Impl::exportSound (const juce::File& destination, const juce::String& artifactId)
{
    const auto id = artifactId.isNotEmpty() ? artifactId : client.state.selectedId;
    auto sound = client.findSound (id);
    if (!sound && isSha256Hex (artifactId))
    {
        LibrarySound fromRecord;
        const auto record = client.keptRecords.find (artifactId);
        if (record != client.keptRecords.end() && parseArtifactMetadata (record->second, fromRecord) &&
            client.ensureLocalAudio (fromRecord))
            sound = fromRecord;
    }

    if (!sound || !sound->audioReady)
    {
        setNotice ("Select a ready sound first.");
        return;
    }

    view.exporting = true;
    client.state.notice.clear();
    publishState();

    juce::String error;
    const bool ok = exportVerifiedCopy (sound->file, destination, sound->artifactId, error);
    view.exporting = false;
    if (ok)
    {
        view.lastExport = destination;
        client.state.status = "Exported WAV";
    }
    else
    {
        client.state.notice = error;
    }
    publishState();
}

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
            view.draftOptions.applySource (view.source);
            storeDraft();
        }
        else
            continue;
        dirty = true;
    }
    queue.clear();
}

//==============================================================================
SessionController::SessionController (std::function<void (SessionView)> listener, bool seedExample)
    : impl (std::make_unique<Impl> (std::move (listener), seedExample))
{
}

SessionController::~SessionController() = default;

namespace
{
Command makeCommand (int type)
{
    Command c;
    c.type = type;
    return c;
}
} // namespace

void SessionController::connect()
{
    impl->post (makeCommand (CommandType::connect));
}

void SessionController::setPrompt (juce::String prompt, double durationSec, int variants)
{
    auto c = makeCommand (CommandType::setPrompt);
    c.text = std::move (prompt);
    c.durationSec = durationSec;
    c.variants = variants;
    impl->post (std::move (c));
}

void SessionController::generate (juce::String prompt, double durationSec, int variants, GenerationOptions options)
{
    auto c = makeCommand (CommandType::generate);
    c.text = std::move (prompt);
    c.durationSec = durationSec;
    c.variants = variants;
    c.options = std::move (options);
    c.useOptions = true;
    impl->post (std::move (c));
}

void SessionController::generateForLab (juce::String prompt, double durationSec, int variants,
                                        GenerationOptions options)
{
    auto c = makeCommand (CommandType::generate);
    c.text = std::move (prompt);
    c.durationSec = durationSec;
    c.variants = variants;
    c.options = std::move (options);
    c.useOptions = true;
    c.fromLab = true;
    impl->post (std::move (c));
}

void SessionController::generateForPlay (const LabGenerationRequest& request)
{
    auto c = makeCommand (CommandType::generate);
    c.text = request.prompt;
    c.durationSec = request.durationSec;
    c.variants = request.variants;
    c.options = request.options;
    c.options.operation = "text";
    c.options.trackType = {};
    c.options.genres = {};
    c.options.instruments = {};
    c.options.mood = {};
    c.options.duo = false;
    c.useOptions = true;
    c.fromPlay = true;
    impl->post (std::move (c));
}

void SessionController::cancelJob()
{
    impl->post (makeCommand (CommandType::cancelJob));
}

void SessionController::retrieveSound (juce::String artifactId)
{
    auto c = makeCommand (CommandType::retrieveSound);
    c.text = std::move (artifactId);
    impl->post (std::move (c));
}

void SessionController::keepSound (juce::String artifactId)
{
    auto c = makeCommand (CommandType::keepSound);
    c.text = std::move (artifactId);
    impl->post (std::move (c));
}

void SessionController::refreshLibrary()
{
    impl->post (makeCommand (CommandType::refreshLibrary));
}

void SessionController::exportSound (juce::String artifactId, juce::File destination)
{
    auto c = makeCommand (CommandType::exportSound);
    c.text = std::move (artifactId);
    c.path = std::move (destination);
    impl->post (std::move (c));
}

void SessionController::setDraftOptions (GenerationOptions options, juce::String sourceArtifactId)
{
    auto c = makeCommand (CommandType::setDraftOptions);
    c.options = std::move (options);
    c.text = std::move (sourceArtifactId);
    impl->post (std::move (c));
}

void SessionController::useSourceFile (juce::File wav)
{
    auto c = makeCommand (CommandType::useSourceFile);
    c.path = std::move (wav);
    impl->post (std::move (c));
}

void SessionController::useSourceSound (juce::String artifactId)
{
    auto c = makeCommand (CommandType::useSourceSound);
    c.text = std::move (artifactId);
    impl->post (std::move (c));
}

void SessionController::clearSource()
{
    impl->post (makeCommand (CommandType::clearSource));
}

void SessionController::setPlayRecipe (const LabGenerationRequest& recipe)
{
    auto c = makeCommand (CommandType::setPlayRecipe);
    c.text = recipe.prompt;
    c.durationSec = recipe.durationSec;
    c.variants = recipe.variants;
    c.options = recipe.options;
    impl->post (std::move (c));
}

void SessionController::setAutoSelectResult (bool enabled)
{
    auto c = makeCommand (CommandType::setAutoSelectResult);
    c.variants = enabled ? 1 : 0;
    impl->post (std::move (c));
}

void SessionController::selectSound (juce::String artifactId)
{
    auto c = makeCommand (CommandType::selectSound);
    c.text = std::move (artifactId);
    impl->post (std::move (c));
}

void SessionController::bounceToLibrary (juce::File wav, juce::String name, juce::var lineage, juce::String requestId)
{
    auto c = makeCommand (CommandType::bounceToLibrary);
    c.path = std::move (wav);
    c.text = std::move (name);
    c.payload = std::move (lineage);
    c.requestId = std::move (requestId);
    impl->post (std::move (c));
}
} // namespace tonekiln
