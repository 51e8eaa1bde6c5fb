/*
 * Decides whether generation may start and, if the recipe is at fault, which sentence explains it.
 * The recipe is checked first; the state of the engine and the screens then only affects the
 * enabled flag.
 */
#include "generate/GenerateReadiness.h"

namespace tonekiln
{
namespace
{
juce::String recipeProblem (const GenerateInputs& in)
{
    const auto& o = in.options;
    const auto& op = o.operation;
    // Blanks alone are refused, but the limit counts the untrimmed text.
    if (in.prompt.trim().isEmpty() || in.prompt.length() > 1000)
        return "Enter a prompt of 1 to 1000 characters.";
    if (op == "text")
    {
        if (in.lengthError.isNotEmpty())
            return in.lengthError;
        // Written as a negated range so that NaN is refused too; 0 passes.
        if (!(o.bpm >= 0.0 && o.bpm <= 400.0))
            return "Tempo must be greater than zero and at most 400 BPM, or None; beat count must be positive.";
        return {};
    }

    if (!in.sourceValid)
        return "Choose a valid source before generating.";
    if (op == "variation" && (o.amount < 0.01 || o.amount > 1.0))
        return "Variation amount must be between 0.01 and 1.";
    if (op == "inpaint" || op == "continue")
    {
        // For a source of 8 seconds, "continue" must end after 8 and by 120, while "inpaint" must
        // end after its own start.
        const auto endLimit = op == "continue" ? in.sourceDurationSec : o.startSec;
        if (!(o.endSec > endLimit) || o.endSec > 120.0 || o.startSec < 0.0)
            return "Choose a positive region starting within the source and ending no later than 120 seconds.";
    }
    if (op == "inpaint" && o.endSec > in.sourceDurationSec)
        return "Choose an inpaint region that ends within the source.";
    return {};
}
} // namespace

GenerateReadiness generateReadiness (const GenerateInputs& in)
{
    GenerateReadiness result;
    result.reason = recipeProblem (in);
    // An empty reason does not imply enabled: a running job disables generation without a
    // sentence.
    result.enabled = result.reason.isEmpty() && !in.libraryShown && in.engineReady && !in.jobActive &&
                     !(in.kilnShown && in.operationPending);
    return result;
}
} // namespace tonekiln
