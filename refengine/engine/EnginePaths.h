#pragma once

// Where the engine and its launcher keep their files: the per-user discovery folder (record,
// lock, hand-off, log) and the engine's store of sounds.

#include <juce_core/juce_core.h>

namespace tonekiln::refengine
{
/** "TK_ENGINE_DISCOVERY_DIR" when it is absolute, else "$HOME/.local/state/tk-engine"; empty when neither is usable. */
juce::File discoveryFolder();

/** "TK_ENGINE_DATA_DIR" when absolute, else "<TK_CLIENT_STATE_DIR>/Library" when that is absolute,
    else "store" in the discovery folder; empty when none is usable. */
juce::File defaultDataDirectory();

/** Creates a folder and its parents; the folder itself gets mode 0700. */
bool createPrivateFolder (const juce::File& folder);
} // namespace tonekiln::refengine
