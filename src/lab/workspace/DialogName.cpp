/*
 * Trims before cutting, so leading blanks do not use up the limit.
 */
#include "lab/workspace/DialogName.h"

namespace tonekiln::lab
{
juce::String dialogName (const juce::String& typed)
{
    return typed.trim().substring (0, maxDialogNameLength);
}
} // namespace tonekiln::lab
