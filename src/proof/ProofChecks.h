#pragma once

// The LAB proof script's check record: how many checks ran, the texts of those that failed and of
// those skipped, and each stage's plan of the checks it must record.

#include <juce_core/juce_core.h>

namespace tonekiln
{
class ProofChecks
{
public:
    ProofChecks (int countSoFar, juce::StringArray failuresSoFar);

    /** Counts the check; a failed one appends its text, with why it failed when whyNot is given. */
    void check (bool ok, const juce::String& text, const juce::String& whyNot = {});
    /** A check whose text says what it measured, recorded in place of the planned text. */
    void checkMeasured (const juce::String& planned, bool ok, const juce::String& text,
                        const juce::String& whyNot = {});
    /** A planned check its stage may leave out without the precondition: not counted, its text and
        reason kept. */
    void skip (const juce::String& text, const juce::String& reason);
    /** Skips, or fails, every planned check of the stage that is not recorded yet. */
    void skipRest (const juce::String& reason);
    void failRest (const juce::String& reason);

    /** Opens a stage with the texts of its checks; closing it fails each one still unrecorded. */
    void openStage (const juce::StringArray& planned);
    void closeStage();

    int count = 0;
    juce::StringArray failures;
    juce::StringArray skipped; // "text: reason"

private:
    void reach (const juce::String& planned);

    juce::StringArray pending;
};

/** A stage's plan for as long as the stage runs. */
class PlannedChecks
{
public:
    PlannedChecks (ProofChecks& checks, const juce::StringArray& planned);
    ~PlannedChecks();

    PlannedChecks (const PlannedChecks&) = delete;
    PlannedChecks& operator= (const PlannedChecks&) = delete;

private:
    ProofChecks& checks;
};
} // namespace tonekiln
