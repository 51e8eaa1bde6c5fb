/*
 * Pins the text from which pitch/time cache keys are hashed, down to the spelling of each number,
 * because a change of one character gives another key and stored renders would no longer be found.
 * The other tests cover two rules on the same settings: when a request counts as exploratory, and
 * how many frames a render must have.
 */
#include "lab/engine/PitchTimeCacheKey.h"

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

namespace
{
using namespace tonekiln::lab;

TEST (PitchTimeCacheKey, NumbersAreWrittenAsSeventeenSignificantDigits)
{
    EXPECT_EQ (pitchTimeNumberText (1.0), "1");
    EXPECT_EQ (pitchTimeNumberText (0.5), "0.5");
    // Seventeen digits tell neighbouring doubles apart, which is why 1.1 shows its binary
    // rounding, while trailing zeros are dropped.
    EXPECT_EQ (pitchTimeNumberText (1.1), "1.1000000000000001");
    EXPECT_EQ (pitchTimeNumberText (-0.0), "-0");
    EXPECT_EQ (pitchTimeNumberText (0.00001), "1.0000000000000001e-05");
    EXPECT_EQ (pitchTimeNumberText (-3.0), "-3");
    EXPECT_EQ (pitchTimeNumberText (1.0e20), "1e+20");
}

TEST (PitchTimeCacheKey, SignatureOfAClipAndItsKey)
{
    PitchTimeSettings settings;
    settings.pitchSemitones = 3.0;
    const auto params = pitchTimeParamsFor (settings, 44100);
    const juce::String sha = juce::String::repeatedString ("ab", 32);
    const auto text = pitchTimeSignatureText (sha, 0, 88200, 44100, 2, params);

    // The text is spelled out by hand instead of being built from the code's own constants, so a
    // changed tag, field order or format fails here.
    EXPECT_EQ (text, "quentara.pt.offline.v1|0.1.0-p0|rubberband@3.1.2+r3-offline-b4096|src=" + sha +
                         "|region=0:88200|fs=44100|ch=2|st=3|cents=0|T=1|fo=44100|frames=-1|q=default|tl=0"
                         "|seed=5905927|round=targetFrames=llround(N*timeRatio*Fo/Fs) (round half away from zero)"
                         " unless targetFrames given");

    const auto key = pitchTimeSignature (sha, 0, 88200, 44100, 2, params);
    EXPECT_EQ (key.length(), 64);
    EXPECT_EQ (key, juce::SHA256 (text.toUTF8()).toHexString());
    EXPECT_EQ (key, pitchTimeSignature (sha, 0, 88200, 44100, 2, params));

    // Reversing leaves the key alone; the staged render marks it with a suffix on the file name
    // instead.
    auto reversed = settings;
    reversed.reverse = true;
    EXPECT_EQ (pitchTimeSignature (sha, 0, 88200, 44100, 2, pitchTimeParamsFor (reversed, 44100)), key);

    auto qualities = params;
    qualities.quality = 2;
    EXPECT_TRUE (pitchTimeSignatureText (sha, 0, 1, 44100, 2, qualities).contains ("|q=bass|"));
    // A quality number without a name falls back to the default text.
    qualities.quality = 7;
    EXPECT_TRUE (pitchTimeSignatureText (sha, 0, 1, 44100, 2, qualities).contains ("|q=default|"));

    EXPECT_EQ (pitchTimeCacheFile (juce::File ("/p"), key).getFullPathName(), "/p/cache/pt/" + key + ".wav");
}

TEST (PitchTimeCacheKey, ExploratoryBoundsAreComfortable)
{
    const struct
    {
        // Limits are inclusive and apply to the summed pitch: 11 semitones and 100 cents make 12
        // and pass, 12 semitones and 1 cent make 12.01 and do not.
        double ratio, semitones, cents;
        bool exploratory;
    } cases[] = {{0.75, 0, 0, false},  {1.5, 0, 0, false}, {1, 12, 0, false},  {1, -12, 0, false}, {0.7499, 0, 0, true},
                 {1.5001, 0, 0, true}, {1, 12, 1, true},   {1, -12, -1, true}, {1, 11, 100, false}};
    for (const auto& c : cases)
    {
        PitchTimeSettings s;
        s.timeRatio = c.ratio;
        s.pitchSemitones = c.semitones;
        s.pitchCents = c.cents;
        EXPECT_EQ (isExploratoryPitchTime (s), c.exploratory) << c.ratio << " " << c.semitones << " " << c.cents;
    }
}

TEST (PitchTimeCacheKey, TargetLengthFollowsTheModelsRule)
{
    PitchTimeSettings s;
    s.timeRatio = 1.5;
    // 44100 x 1.5 x 44100 / 48000 is 60775.3125, which rounds to 60775.
    EXPECT_EQ (pitchTimeTargetFrames (44100, 48000, pitchTimeParamsFor (s, 44100)), 60775);
    // An explicit target replaces the computed length, whatever the ratio says.
    s.targetFrames = 1;
    EXPECT_EQ (pitchTimeTargetFrames (44100, 48000, pitchTimeParamsFor (s, 44100)), 1);
}
} // namespace
