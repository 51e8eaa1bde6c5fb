/*
 * Checks the texts, enabled flags and badge that clipInspectorView derives from a project, without
 * opening a window. Each test builds a small project through selectedClipProject, changes the
 * clip, asset or selection it cares about, and compares the returned view with literal strings.
 * The tests cover a selection that finds no clip, the four value columns with their badge, and the
 * detail line of length, channels and source rate.
 */
#include "lab/workspace/LabClipInspector.h"

#include "lab/model/ClipPitchTimeEdits.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
/** A 44.1 kHz project whose first track ("Pad", pan given) holds one selected two-second clip on asset 'a'. */
Project selectedClipProject (double pan = 0.0, std::optional<PitchTimeSettings> settings = {})
{
    auto track = tktest::makeTrack (1, {tktest::makeClip (1, 0, 88200)});
    track.name = "Pad";
    track.colorToken = "cyan";
    track.pan = pan;
    auto project = tktest::makeProject ({track});
    // Without settings the clip keeps the processors the fixture gave it, the case whose badge
    // reads EDIT IN PITCH / TIME.
    if (settings)
        project.tracks[0].clips[0].processors = pitchTimeProcessors (*settings);
    project.uiState.selectedClipIds.add (tktest::fixedId (1));
    return project;
}

PitchTimeSettings pitched (double semitones, double cents)
{
    PitchTimeSettings settings;
    settings.pitchSemitones = semitones;
    settings.pitchCents = cents;
    return settings;
}

// Decodes UTF-8 explicitly because the separator is the two bytes c2 b7, a middle dot, and
// juce::String's plain char constructor expects ASCII. In the literals a space must follow the b7
// escape, since a hex digit there would be read as part of it.
juce::String dotted (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (LabClipInspector, WithoutAClipEveryColumnIsDimmedDashes)
{
    auto project = selectedClipProject();
    // The selection is not empty: it holds an id that matches no clip, so the view has to fall
    // back on a failed lookup.
    project.uiState.selectedClipIds = {"no such clip"};
    const auto view = clipInspectorView (project);
    EXPECT_FALSE (view.trackColourToken.has_value());
    EXPECT_EQ (view.title, "NO CLIP SELECTED");
    EXPECT_EQ (view.detail, "Select a clip to edit it");
    for (const auto* value : {&view.gain, &view.pan, &view.pitch, &view.time})
    {
        EXPECT_EQ (value->text, "--");
        EXPECT_FALSE (value->enabled);
    }
    EXPECT_EQ (view.badge, "");
}

TEST (LabClipInspector, ColumnTexts)
{
    auto stretched = pitched (0, 0);
    stretched.targetFrames = 110250; // 1.25 x the natural 88200 frames
    stretched.followTempo = true;
    auto bypassed = pitched (3, 0);
    bypassed.timeRatio = 1.5;
    bypassed.bypass = true;
    auto applied = pitched (-2, -50);
    // The processed hash is what turns RENDERING into APPLIED. Cents are added with their own
    // sign, so -2 and -50 give -2.50 st.
    applied.processedSha256 = tktest::fixedSha ('b');
    auto ratioTie = pitched (0, 0);
    ratioTie.timeRatio = 1.125; // 112.5 % rounds to the even 112

    struct Case
    {
        const char* what;
        Project project;
        const char *gain, *pan, *pitch, *time, *badge;
        bool pitchEnabled;
    };
    auto louder = selectedClipProject (-0.35);
    louder.tracks[0].clips[0].gainDb = 3.26;
    auto quieter = selectedClipProject (1.0);
    quieter.tracks[0].clips[0].gainDb = -3.5;
    // A pan of 0.004 is under half a percent and reads C, while -0.35 reads L35. Gain rounds to
    // one decimal, so 3.26 becomes +3.3. Whole semitones print bare and fractions with two
    // decimals: 1 plus 50 cents is +1.50.
    const Case cases[] = {
        {"no pitch/time", selectedClipProject (0.004), "+0.0 dB", "C", "0 st", "100%", "EDIT IN PITCH / TIME", true},
        {"gain and pan left", louder, "+3.3 dB", "L35", "0 st", "100%", "EDIT IN PITCH / TIME", true},
        {"negative gain, hard right", quieter, "-3.5 dB", "R100", "0 st", "100%", "EDIT IN PITCH / TIME", true},
        {"a pitch of 1.5 semitones is still rendering", selectedClipProject (0, pitched (1, 50)), "+0.0 dB", "C",
         "+1.50 st", "100%", "RENDERING", true},
        {"twelve semitones", selectedClipProject (0, pitched (12, 0)), "+0.0 dB", "C", "+12 st", "100%", "RENDERING",
         true},
        {"an applied downward pitch", selectedClipProject (0, applied), "+0.0 dB", "C", "-2.50 st", "100%", "APPLIED",
         true},
        {"stretched by target length and following", selectedClipProject (0, stretched), "+0.0 dB", "C", "0 st",
         "125%  FOLLOW", "RENDERING", true},
        {"bypassed keeps its values dimmed", selectedClipProject (0, bypassed), "+0.0 dB", "C", "+3 st", "150%",
         "BYPASSED", false},
        {"a ratio at a half percent rounds to even", selectedClipProject (0, ratioTie), "+0.0 dB", "C", "0 st", "112%",
         "RENDERING", true},
    };
    for (const auto& c : cases)
    {
        const auto view = clipInspectorView (c.project);
        EXPECT_EQ (view.title, "PAD") << c.what;
        EXPECT_EQ (view.trackColourToken.value_or ("none"), "cyan") << c.what;
        EXPECT_EQ (view.gain.text, c.gain) << c.what;
        EXPECT_EQ (view.pan.text, c.pan) << c.what;
        EXPECT_EQ (view.pitch.text, c.pitch) << c.what;
        EXPECT_EQ (view.time.text, c.time) << c.what;
        EXPECT_EQ (view.badge, c.badge) << c.what;
        // Bypass dims pitch and time together but leaves gain and pan enabled, so one expected
        // flag serves both dimmed columns.
        EXPECT_TRUE (view.gain.enabled && view.pan.enabled) << c.what;
        EXPECT_EQ (view.pitch.enabled, c.pitchEnabled) << c.what;
        EXPECT_EQ (view.time.enabled, c.pitchEnabled) << c.what;
    }
}

TEST (LabClipInspector, DetailLineNamesTheSourceRateOnlyWhenItDiffers)
{
    auto mono48k = selectedClipProject();
    mono48k.assets[0].channels = 1;
    mono48k.assets[0].sampleRate = 48000;
    EXPECT_EQ (clipInspectorView (mono48k).detail, dotted ("00:02.000 \xc2\xb7 MONO \xc2\xb7 48.0 kHz SOURCE"));

    // Clip length counts project frames: 88200 / 48000 = 1.8375 s, shown as 00:01.838. Asset and
    // project now share a rate, so the SOURCE part drops out.
    auto same = mono48k;
    same.projectSampleRate = 48000;
    EXPECT_EQ (clipInspectorView (same).detail, dotted ("00:01.838 \xc2\xb7 MONO")) << "the clip's frames at 48 kHz";

    EXPECT_EQ (clipInspectorView (selectedClipProject()).detail, dotted ("00:02.000 \xc2\xb7 STEREO"));

    auto noAsset = selectedClipProject();
    noAsset.assets.clear();
    EXPECT_EQ (clipInspectorView (noAsset).detail, "Select a clip to edit it");
    EXPECT_EQ (clipInspectorView (noAsset).title, "PAD") << "the clip is still there";
}
