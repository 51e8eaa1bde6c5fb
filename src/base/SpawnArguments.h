#pragma once

// The argument list of a process to spawn: owned copies of the texts and the null-terminated
// array of pointers into them that posix_spawn and exec take.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tonekiln
{
class SpawnArguments
{
public:
    explicit SpawnArguments (const juce::StringArray& arguments);

    SpawnArguments (const SpawnArguments&) = delete;
    SpawnArguments& operator= (const SpawnArguments&) = delete;

    /** The program: the first argument. */
    const char* program() const noexcept { return pointers.front(); }
    /** The whole list, ended by a null pointer. */
    char* const* argv() const noexcept { return pointers.data(); }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};
} // namespace tonekiln
