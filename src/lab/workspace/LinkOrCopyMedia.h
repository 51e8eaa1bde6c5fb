#pragma once

// Bringing a finished media file (a staged import, a bounce, a pitch/time render) to its content-addressed
// place in the project: a hard link where the file system allows one, else a verified copy; a file already at
// the target is never replaced.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
/** True when the target ends up a file whose SHA-256 is the expected one (64 lower-case hex digits). The source
    must have that hash; an existing target counts only when it already has it, and is otherwise left as it is
    (the result is then false). Makes the target's folder when needed. */
bool linkOrCopyMedia (const juce::File& source, const juce::File& target, const juce::String& expectedSha256);
} // namespace tonekiln::lab
