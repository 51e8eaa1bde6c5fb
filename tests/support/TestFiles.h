#pragma once

// Shared fixtures for tests: a private temporary folder and small file helpers.

#include <juce_core/juce_core.h>

namespace tktest
{
/** A fresh temporary folder, removed with everything in it when the object goes. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& path() const noexcept { return folder; }
    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

/** Sets an environment variable for the scope and restores the old value (or unset) after. */
class ScopedEnv
{
public:
    ScopedEnv (const char* name, const juce::String& value);
    ScopedEnv (const char* name, std::nullptr_t);
    ~ScopedEnv();

private:
    std::string name;
    bool hadValue = false;
    std::string oldValue;
};

/** The build's top folder (for built executables), from TK_TEST_BINARY_DIR. */
juce::File buildDirectory();

/** Writes bytes to a file, creating its folder. */
void writeBytes (const juce::File& file, const void* data, size_t size);
void writeText (const juce::File& file, const juce::String& text);
} // namespace tktest
