// The name every view shows for an engine sound.
#include "engine/SoundDisplayName.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (SoundDisplayName, dropsTheEndingTheHashSuffixAndTheClassPrefix)
{
    struct Case
    {
        const char* name;
        const char* sampleClass;
        const char* shown;
    };
    // An uppercase A1B2C3 is not taken for a hash and Kick does not match the class kick, yet .WAV
    // is dropped in either case. A name of separators alone, _-_, comes back as it stands instead
    // of blank.
    const Case cases[] = {
        {"kick_deep_punchy_a1b2c3.wav", "kick", "Deep punchy"},
        {"riser-long_0f9e8d", "kick", "Riser long"},
        {"_-_", "", "_-_"},
        {"pad_A1B2C3", "", "Pad A1B2C3"},
        {"Kick_deep.WAV", "kick", "Kick deep"},
        {"", "", ""},
    };
    for (const auto& c : cases)
    {
        LibrarySound sound;
        sound.name = c.name;
        sound.sampleClass = c.sampleClass;
        EXPECT_EQ (soundDisplayName (sound), c.shown) << c.name;
    }
}
