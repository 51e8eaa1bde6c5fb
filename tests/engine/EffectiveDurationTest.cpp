// The length rule of a recipe: loops take it from tempo and beats, free sounds from the length field.
#include "engine/GenerationOptions.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (GenerationOptions, effectiveDurationAndItsSentences)
{
    // For a loop, length is the expected 60 / bpm * beats; otherwise it repeats free.
    struct Case
    {
        juce::String sampleClass;
        bool loop;
        double bpm;
        int beats;
        double free;
        double length;
        juce::String error;
    };
    const juce::String range = "That musical length exceeds the 0.1-120 second range. Change tempo or length.";
    // At 0.5 BPM one beat lasts 120 seconds and just fits, while two last 240 and fail. The
    // loop_tonal row is a loop by its class alone: 60 / 120 * 4 gives 2 seconds and the free 9 is
    // ignored. Out-of-range lengths are still returned beside the error, so callers must look at
    // the error; an unusable tempo gives 0.
    const Case cases[] = {
        {"", false, 0, 4, 4.0, 4.0, ""},
        {"", false, 0, 4, 0.05, 0.05, "Choose a length from 0.1 to 120 seconds."},
        {"", false, 0, 4, 120.5, 120.5, "Choose a length from 0.1 to 120 seconds."},
        {"", true, 0.5, 1, 4.0, 120.0, ""},
        {"", true, 0.5, 2, 4.0, 240.0, range},
        {"loop_tonal", false, 120, 4, 9.0, 2.0, ""},
        {"loop_rhythmic", false, 0, 4, 9.0, 0.0, "Fixed loops need a tempo from 1 to 400 BPM and a musical length."},
        {"", true, 401, 4, 4.0, 0.0, "Fixed loops need a tempo from 1 to 400 BPM and a musical length."},
    };
    for (const auto& c : cases)
    {
        GenerationOptions o;
        o.sampleClass = c.sampleClass;
        o.loop = c.loop;
        o.bpm = c.bpm;
        o.beats = c.beats;
        // A valid length must clear this old text.
        juce::String error = "stale";
        EXPECT_DOUBLE_EQ (o.effectiveDuration (c.free, error), c.length) << c.sampleClass << " " << c.bpm;
        EXPECT_EQ (error, c.error) << c.sampleClass << " " << c.bpm << " " << c.beats;
    }
}
