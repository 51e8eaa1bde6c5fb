/*
 * Gives tests a throwaway folder and temporary environment values, both undone by destructors, and
 * writes whole files, with text passing through writeBytes as UTF-8.
 */
#include "support/TestFiles.h"

#include <cstdlib>

namespace tktest
{
TempFolder::TempFolder()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("tk-test-" + juce::Uuid().toString().substring (0, 12));
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

ScopedEnv::ScopedEnv (const char* n, const juce::String& value) : name (n)
{
    // The old value is copied before setenv, which may invalidate getenv's pointer. hadValue tells
    // a variable set to empty from one not set.
    if (const char* old = std::getenv (n))
    {
        hadValue = true;
        oldValue = old;
    }
    ::setenv (n, value.toRawUTF8(), 1);
}

ScopedEnv::ScopedEnv (const char* n, std::nullptr_t) : name (n)
{
    if (const char* old = std::getenv (n))
    {
        hadValue = true;
        oldValue = old;
    }
    ::unsetenv (n);
}

ScopedEnv::~ScopedEnv()
{
    if (hadValue)
        ::setenv (name.c_str(), oldValue.c_str(), 1);
    else
        ::unsetenv (name.c_str());
}

juce::File buildDirectory()
{
    if (const char* dir = std::getenv ("TK_TEST_BINARY_DIR"))
        return juce::File (juce::String::fromUTF8 (dir));
    // Without the variable, the running executable's own folder stands in.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}

void writeBytes (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    // FileOutputStream opens an existing file at its end, so without the rewind and truncation the
    // new bytes would be appended.
    out.setPosition (0);
    out.truncate();
    out.write (data, size);
}

void writeText (const juce::File& file, const juce::String& text)
{
    writeBytes (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace tktest
