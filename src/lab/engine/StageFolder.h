#pragma once

// A private folder in which one background job writes the files it makes for a project before its
// completion moves what it keeps into the project. It lies beside the project folder, is named
// ".tk-stage-" and a fresh 32-digit hex id, and is deleted with everything still in it when its last
// owner lets go.

#include <juce_core/juce_core.h>

#include <memory>

namespace tonekiln::lab
{
class AuthoringStage
{
public:
    /** Creates a new stage folder beside the target folder; path() is the empty File when that fails. */
    explicit AuthoringStage (const juce::File& targetFolder);
    ~AuthoringStage();

    AuthoringStage (const AuthoringStage&) = delete;
    AuthoringStage& operator= (const AuthoringStage&) = delete;

    const juce::File& path() const noexcept { return folder; }

    /** Shared by the job that writes into the stage and then by its completion. */
    static std::shared_ptr<AuthoringStage> create (const juce::File& targetFolder);

private:
    juce::File folder;
};
} // namespace tonekiln::lab
