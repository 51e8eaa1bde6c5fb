/*
 * Builds one Command for each call of the user interface and hands it to Impl::post, which queues
 * it for the worker thread. A command carries only the fields its type needs; the rest keep the
 * defaults of the struct. Nothing is range-checked here: the worker decides what it accepts when
 * it runs the command. The three ways to generate share one command type, and the flags fromLab
 * and fromPlay tell the worker which draft or recipe the request belongs to.
 */
#include "session/SessionController.h"

#include "session/SessionWorker.h"

namespace tonekiln
{
// Impl starts its thread as the last step of its own constructor, so the worker may already be
// reading the session file when this returns.
SessionController::SessionController (std::function<void (SessionView)> listener, bool seedExample)
    : impl (std::make_unique<Impl> (std::move (listener), seedExample))
{
}

// Defined here, where SessionWorker.h makes Impl a complete type; the header only declares it, and
// unique_ptr could not delete it there. Deleting Impl stops and joins the worker, so this can
// block.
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

// With useOptions set and neither origin flag, the worker treats this as a KILN request and lets
// it update the KILN draft. It is dropped without a word while another generation is in flight.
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

// The LAB flag keeps the KILN prompt and draft untouched and has the source prepared as a LAB
// clip.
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

// The caller's request stays as it is; the operation, the tags and the duo flag are reset on the
// command's copy, so a PLAY request always goes out as a text generation without them.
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

// An empty id exports the sound that is selected when the worker reaches the command, not when
// this is called.
void SessionController::exportSound (juce::String artifactId, juce::File destination)
{
    auto c = makeCommand (CommandType::exportSound);
    c.text = std::move (artifactId);
    c.path = std::move (destination);
    impl->post (std::move (c));
}

// The source's id travels in the text field, next to the options.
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
