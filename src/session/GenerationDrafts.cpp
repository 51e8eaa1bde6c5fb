// The KILN drafts (one per operation, switched with the operation) and the PLAY recipe, on the
// session worker.

#include "session/GenerationSources.h"
#include "session/OptionRanges.h"
#include "session/SessionFile.h"
#include "session/SessionWorker.h"

#include <cmath>

namespace tonekiln
{
namespace
{
bool isKilnOperation (const juce::String& operation)
{
    return operation == "text" || operation == "variation" || operation == "inpaint" || operation == "continue";
}
} // namespace

// Applies edited options to the current draft or, when the operation differs, switches drafts. On
// a switch to a saved draft the amount and region come from that draft and the other fields from
// the caller. The source comes from the given sound, else from the saved draft, else it stays the
// current one.
void SessionController::Impl::setDraftOptions (GenerationOptions options, const juce::String& sourceArtifactId)
{
    if (!isKilnOperation (options.operation))
    {
        setNotice ("Choose a supported generation operation.");
        return;
    }
    limitOptionRanges (options);

    const bool switching = options.operation != view.draftOptions.operation;
    bool fromSound = false;
    if (switching)
    {
        if (view.jobActive)
            client.autoSelect = false;
        fromSound = options.operation != "text" && sourceArtifactId.isNotEmpty();
        // Must run before view.draftOptions is replaced, because storeDraft files the draft under
        // the operation found there.
        storeDraft();

        const auto saved = drafts.getProperty (options.operation, {});
        if (saved.isObject())
        {
            const auto savedOptions = optionsFromJson (saved.getProperty ("options", {}));
            options.amount = savedOptions.amount;
            options.startSec = savedOptions.startSec;
            options.endSec = savedOptions.endSec;
            if (!fromSound)
            {
                view.source = sourceFromJson (saved.getProperty ("source", {}));
                // A source that fails the check stays in the draft but is marked invalid, so the
                // region is not fitted to it below.
                if (view.source.path != juce::File())
                    verifySource (view.source, nullptr);
            }
        }
    }

    view.draftOptions = options;

    bool applied = false;
    if (fromSound)
    {
        view.source = {};
        view.draftOptions.applySource (view.source);
        // Success has already stored and published the draft through takeKilnSource. After a
        // failure the draft is stored without a source, so the operation still switches.
        if (useSourceSound (sourceArtifactId))
            return;
        view.source = {};
        view.draftOptions.applySource (view.source);
        applied = true;
    }

    if (!applied)
    {
        view.draftOptions.applySource (view.source);
        if (switching && view.source.valid)
            fitRegionToSource (view.draftOptions, view.source.durationSec);
    }

    storeDraft();
    markDirty();
    publishState();
}

void SessionController::Impl::storeDraft()
{
    if (!drafts.isObject())
        drafts = juce::var (new juce::DynamicObject());

    auto* draft = new juce::DynamicObject();
    draft->setProperty ("options", optionsToJson (view.draftOptions));
    draft->setProperty ("source", sourceToJson (view.source));
    drafts.getDynamicObject()->setProperty (view.draftOptions.operation, juce::var (draft));
}

void SessionController::Impl::clearSource()
{
    // Only the current operation's draft loses its source; the other saved drafts keep theirs.
    view.source = {};
    view.draftOptions.applySource (view.source);
    storeDraft();
    markDirty();
    publishState();
}

void SessionController::Impl::setPlayRecipe (const Command& c)
{
    auto& recipe = view.playRecipe;
    recipe.prompt = c.text;
    // Values outside the limits leave the previous setting in place instead of being clamped: 150
    // seconds sent to a recipe of 10 keeps 10.
    if (std::isfinite (c.durationSec) && c.durationSec >= 0.1 && c.durationSec <= 120.0)
        recipe.durationSec = c.durationSec;
    if (c.variants >= 1 && c.variants <= 4)
        recipe.variants = c.variants;
    recipe.options = c.options;
    limitOptionRanges (recipe.options);
    // The recipe stays source-free text whatever the command's options carried.
    recipe.options.operation = "text";
    recipe.options.sourceArtifactId = {};
    recipe.options.sourcePath = {};
    recipe.options.sourceSha256 = {};
}
} // namespace tonekiln
