// The pitch/time request's keys, the finished render's status text and the panel's readouts.
#include "lab/workspace/pitchtime/PitchTimeRequest.h"
#include "lab/model/ProjectFixture.h"
#include "lab/workspace/pitchtime/PitchTimePanelText.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;
using namespace tktest;

// The key joins clip id, media hash, in and out frames, semitones, cents, the ratio with six
// decimals and the target length, where -1 means none. Two requests with equal keys ask for the
// same audio.
TEST (PitchTimeRequest, jobKeyNamesClipMediaRangeAndProcessingOnly)
{
    PitchTimeRequest request{"c1", "abc", 0, 88200, {}};
    request.settings.pitchSemitones = 3.0;
    EXPECT_EQ (pitchTimeJobKey (request), "c1:abc:0:88200:3:0:1.000000:-1");

    auto other = request;
    other.settings.bypass = true;
    other.settings.sourceBpm = 128.0;
    other.settings.followTempo = true;
    other.settings.processedSha256 = "ff";
    EXPECT_EQ (pitchTimeJobKey (other), pitchTimeJobKey (request)) << "bypass, tempo and render fields are ignored";

    // Each of these changes the sound, so each shows in the key. The ":rev" part is added only for
    // reversed audio; a forward key has no such field.
    other.settings.reverse = true;
    other.settings.pitchCents = -12.5;
    other.settings.timeRatio = 1.25;
    other.settings.targetFrames = 44100;
    EXPECT_EQ (pitchTimeJobKey (other), "c1:abc:0:88200:3:-12.5:1.250000:44100:rev");
}

// Unlike the job key, this one also changes with the source tempo, follow-tempo and bypass, since
// the panel shows them although they do not alter the job. Having no settings at all gives "none",
// distinct from default settings.
TEST (PitchTimeRequest, settingsKeyHoldsEveryFieldThePanelShows)
{
    EXPECT_EQ (pitchTimeSettingsKey (std::nullopt), "none");
    PitchTimeSettings settings;
    settings.pitchSemitones = 3.0;
    EXPECT_EQ (pitchTimeSettingsKey (settings), "3|0|1.000000|-1|0.000000|0|0|0");
    settings.pitchSemitones = 1.5;
    settings.sourceBpm = 92.5;
    settings.followTempo = settings.bypass = settings.reverse = true;
    EXPECT_EQ (pitchTimeSettingsKey (settings), "1.5|0|1.000000|-1|92.500000|1|1|1");
}

TEST (PitchTimeRequest, requestIsForTheFirstSelectedClipWithItsAssetAndBypassOff)
{
    auto project = makeProject ({makeTrack (1, {makeClip (11, 0, 44100)})});
    PitchTimeSettings settings;
    settings.bypass = true;
    EXPECT_FALSE (pitchTimeRequestFor (project, settings).has_value()) << "nothing selected";

    const auto& clip = project.tracks[0].clips[0];
    // The request is built from the selection, so the same project gives none before this line.
    project.uiState.selectedClipIds.add (clip.clipId);
    const auto request = pitchTimeRequestFor (project, settings);
    ASSERT_TRUE (request.has_value());
    EXPECT_EQ (request->clipId, clip.clipId);
    EXPECT_EQ (request->assetSha256, clip.assetSha256);
    EXPECT_EQ (request->sourceOutFrame, clip.sourceOutFrame);
    // The settings passed in have bypass on; the request clears it in its own copy.
    EXPECT_FALSE (request->settings.bypass);

    project.assets.clear();
    EXPECT_FALSE (pitchTimeRequestFor (project, settings).has_value()) << "the clip's asset is gone";
}

TEST (PitchTimeRequest, resultTextNamesLengthTimingExplorationAndPeaks)
{
    // 88200 frames at 44100 Hz are 2 s, and 811.6 ms rounds to 812. A peak of 0.5 is below full
    // scale and adds no note.
    PitchTimeRender render;
    render.frames = 88200;
    render.elapsedMs = 811.6;
    render.peak = 0.5f;
    EXPECT_EQ (pitchTimeResultText (render, "Preview", 44100), "Preview: 0:02.000, 812 ms");

    render.cached = true;
    render.frames = 66150;
    render.exploratory = true;
    // A cached render shows "(cached)" in place of the time taken. The literal is split after \xb1
    // because a hex escape would otherwise take in the digits of "12" as well.
    EXPECT_EQ (pitchTimeResultText (render, "Applied", 44100),
               juce::String::fromUTF8 ("Applied: 0:01.500 (cached)  \xc2\xb7  EXPLORATORY: outside 75-150% or beyond "
                                       "\xc2\xb1"
                                       "12 st"));

    render.exploratory = false;
    // 20 * log10 (1.16) is about 1.29, shown as +1.3 dBFS.
    render.peak = 1.16f;
    EXPECT_TRUE (
        pitchTimeResultText (render, "Applied", 44100)
            .endsWith (juce::String::fromUTF8 ("  \xc2\xb7  peaks reach +1.3 dBFS (no limiter: lower the clip gain)")));
}

TEST (PitchTimePanelText, readoutsRoundSignAndShortenAsTheyShouldShow)
{
    // Halves go to the even neighbour, so 1.5 and 2.5 both read +2. The sign follows the rounded
    // value: -0.4 reads "0 st", without a minus.
    const std::pair<double, const char*> semitones[] = {{3.0, "+3 st"}, {0.0, "0 st"},  {-5.0, "-5 st"},
                                                        {1.5, "+2 st"}, {2.5, "+2 st"}, {-0.4, "0 st"}};
    for (const auto& [value, text] : semitones)
        EXPECT_EQ (semitoneReadout (value), text) << value;
    EXPECT_EQ (centsReadout (25.0), "+25 c");
    EXPECT_EQ (lengthReadout (125.0), "125%");
    EXPECT_EQ (lengthReadout (87.5), "87.5%");
    EXPECT_EQ (lengthReadout (100.0000001), "100%");

    PitchTimeSettings stretched;
    // A target length takes precedence over the ratio: 132300 of 88200 frames is 150%. With -1 the
    // ratio of 0.75 decides.
    stretched.targetFrames = 132300;
    EXPECT_DOUBLE_EQ (lengthPercent (stretched, 88200), 150.0);
    stretched.targetFrames = -1;
    stretched.timeRatio = 0.75;
    EXPECT_DOUBLE_EQ (lengthPercent (stretched, 88200), 75.0);
}

TEST (PitchTimePanelText, tempoTextsDropTrailingZerosAndReadTheLeadingNumber)
{
    EXPECT_EQ (sourceTempoText (120.0), "120");
    EXPECT_EQ (sourceTempoText (92.5), "92.5");
    // Rounding comes before the zeros are dropped, so 99.999 becomes 100.
    EXPECT_EQ (sourceTempoText (99.999), "100");
    EXPECT_EQ (leadingNumber ("128 BPM"), 128.0);
    EXPECT_EQ (leadingNumber ("  92.5 "), 92.5);
    // Text without a number reads as 0, while a blank field gives no value, so a caller can tell
    // the two apart.
    EXPECT_EQ (leadingNumber ("abc"), 0.0);
    EXPECT_FALSE (leadingNumber ("   ").has_value());
}
