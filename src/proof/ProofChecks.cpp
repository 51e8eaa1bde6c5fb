/*
 * Records results against the texts pending for the open stage: a recorded or skipped text is
 * struck off, and closing the stage fails the rest. PlannedChecks ties this to a scope: with three
 * planned texts and a return after the first, the count still grows by three.
 */
#include "proof/ProofChecks.h"

namespace tonekiln
{
ProofChecks::ProofChecks (int countSoFar, juce::StringArray failuresSoFar)
    : count (countSoFar), failures (std::move (failuresSoFar))
{
}

void ProofChecks::check (bool ok, const juce::String& text, const juce::String& whyNot)
{
    checkMeasured (text, ok, text, whyNot);
}

void ProofChecks::checkMeasured (const juce::String& planned, bool ok, const juce::String& text,
                                 const juce::String& whyNot)
{
    reach (planned);
    ++count;
    if (!ok)
        failures.add (whyNot.isEmpty() ? text : text + " (" + whyNot + ")");
}

void ProofChecks::skip (const juce::String& text, const juce::String& reason)
{
    reach (text);
    skipped.add (text + ": " + reason);
}

void ProofChecks::skipRest (const juce::String& reason)
{
    // Walks a copy, because skip() removes entries from pending through reach().
    for (const auto& text : juce::StringArray (pending))
        skip (text, reason);
}

void ProofChecks::failRest (const juce::String& reason)
{
    for (const auto& text : juce::StringArray (pending))
        check (false, text, reason);
}

void ProofChecks::openStage (const juce::StringArray& planned)
{
    // Must come before the assignment, which would otherwise drop the old stage's unrecorded texts
    // without a failure.
    closeStage();
    pending = planned;
}

void ProofChecks::closeStage()
{
    failRest ("not reached");
}

void ProofChecks::reach (const juce::String& planned)
{
    // Strikes one entry only, so a text planned twice must be recorded twice.
    const auto index = pending.indexOf (planned);
    if (index >= 0)
        pending.remove (index);
}

PlannedChecks::PlannedChecks (ProofChecks& c, const juce::StringArray& planned) : checks (c)
{
    checks.openStage (planned);
}

PlannedChecks::~PlannedChecks()
{
    checks.closeStage();
}
} // namespace tonekiln
