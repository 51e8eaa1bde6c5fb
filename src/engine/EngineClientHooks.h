#pragma once

// What the engine client asks of the session around it. Every hook may be left empty; the session
// decides what each generate hook means for its screens and drafts.

#include "engine/GenerateCommand.h"
#include "engine/GenerationSource.h"

#include <functional>

namespace tonekiln
{
struct EngineClientHooks
{
    std::function<void()> publish;
    std::function<void()> markSessionDirty; // write the session file 500 ms later
    std::function<void()> writeSessionNow;
    std::function<bool()> shouldExit; // the worker thread was asked to stop
    std::function<double()> clock;    // milliseconds; the high-resolution counter when empty

    /** A generate command arrived, before any check: its options as they will be checked. */
    std::function<void (const GenerateCommand&, const GenerationOptions&)> adoptDraft;
    /** Source operations: prepares the LAB clip or the KILN source, may fill the options' source
        fields; returns the notice of a failure, or empty. Without the hook the options' source is used. */
    std::function<juce::String (const GenerateCommand&, GenerationOptions&, GenerationSource&)> prepareSource;
    /** The request was built and accepted by this engine's features: stores the PLAY recipe or the
        KILN prompt, length and count. */
    std::function<void (const GenerateCommand&, const GenerationOptions&)> rememberRecipe;
    /** The lease is held and the job is about to be submitted. */
    std::function<void (const GenerateCommand&)> commitDraft;
    /** Source operations, right before sending: the source file still passes inspection with the
        options' SHA-256. On false the hook marks a KILN source invalid. */
    std::function<bool (const GenerateCommand&, const GenerationOptions&)> sourceUnchanged;
};
} // namespace tonekiln
