/*
 * Turns the current selection and a set of settings into a self-contained render request, and
 * derives the texts that identify and describe it. The job key covers what is rendered, so equal
 * keys let a finished preview be reused. The settings key covers what is stored on a clip, so a
 * difference tells the panel to reload.
 */
#include "lab/workspace/pitchtime/PitchTimeRequest.h"

#include "lab/workspace/TimeFormats.h"

#include <cmath>
#include <cstdio>

namespace tonekiln::lab
{
namespace
{
juce::String flag (bool value)
{
    return value ? "1" : "0";
}
} // namespace

bool samePitchTimeProcessing (const PitchTimeSettings& a, const PitchTimeSettings& b)
{
    // Source tempo, follow and bypass are left out, so changing one of them alone does not count
    // as new processing.
    return a.pitchSemitones == b.pitchSemitones && a.pitchCents == b.pitchCents && a.timeRatio == b.timeRatio &&
           a.targetFrames == b.targetFrames && a.reverse == b.reverse;
}

std::optional<PitchTimeRequest> pitchTimeRequestFor (const Project& project, const PitchTimeSettings& settings)
{
    const auto& selection = project.uiState.selectedClipIds;
    // With several clips selected, the first one alone is used.
    if (selection.isEmpty())
        return std::nullopt;
    const auto* clip = project.findClip (selection[0]);
    if (clip == nullptr)
        return std::nullopt;
    const auto* asset = project.findAsset (clip->assetSha256);
    if (asset == nullptr)
        return std::nullopt;

    PitchTimeRequest request{clip->clipId, asset->sha256, clip->sourceInFrame, clip->sourceOutFrame, settings};
    // A bypassed clip can still be previewed: the request asks for the processed sound.
    request.settings.bypass = false;
    return request;
}

juce::String shortestNumberText (double value)
{
    char text[32];
    // Negative zero also equals 0.0, so it prints as "0" and not "-0", which would make two equal
    // settings produce different keys.
    std::snprintf (text, sizeof (text), "%.6g", value == 0.0 ? 0.0 : value);
    // snprintf follows the C locale, which may write a decimal comma.
    return juce::String (text).replaceCharacter (',', '.');
}

juce::String pitchTimeJobKey (const PitchTimeRequest& request)
{
    const auto& s = request.settings;
    // For +3 st, 0 cents, ratio 1.25 and a target of -1, the last four fields are 3:0:1.250000:-1.
    juce::StringArray fields{request.clipId,
                             request.assetSha256,
                             juce::String (request.sourceInFrame),
                             juce::String (request.sourceOutFrame),
                             shortestNumberText (s.pitchSemitones),
                             shortestNumberText (s.pitchCents),
                             juce::String (s.timeRatio, 6),
                             juce::String (s.targetFrames)};
    return fields.joinIntoString (":") + (s.reverse ? ":rev" : "");
}

juce::String pitchTimeSettingsKey (const std::optional<PitchTimeSettings>& settings)
{
    if (!settings.has_value())
        return "none";
    const auto& s = *settings;
    // Unlike the job key, this includes tempo, follow and bypass, because the panel displays them.
    return juce::StringArray{shortestNumberText (s.pitchSemitones),
                             shortestNumberText (s.pitchCents),
                             juce::String (s.timeRatio, 6),
                             juce::String (s.targetFrames),
                             juce::String (s.sourceBpm, 6),
                             flag (s.followTempo),
                             flag (s.bypass),
                             flag (s.reverse)}
        .joinIntoString ("|");
}

juce::String pitchTimeResultText (const PitchTimeRender& render, const juce::String& label, int projectRate)
{
    auto text = label + ": " + formatTime (render.frames, projectRate);
    text << (render.cached ? juce::String (" (cached)")
                           : ", " + juce::String (juce::roundToInt (render.elapsedMs)) + " ms");
    if (render.exploratory)
        text << juce::String::fromUTF8 ("  \xc2\xb7  EXPLORATORY: outside 75-150% or beyond \xc2\xb1"
                                        "12 st");
    // Full scale is 1.0, so a peak of 2.0 reads +6.0 dBFS; the guard keeps the number after the
    // plus sign from being negative.
    if (render.peak > 1.0f)
        text << juce::String::fromUTF8 ("  \xc2\xb7  peaks reach +") +
                    juce::String (20.0 * std::log10 ((double) render.peak), 1) +
                    " dBFS (no limiter: lower the clip gain)";
    return text;
}
} // namespace tonekiln::lab
