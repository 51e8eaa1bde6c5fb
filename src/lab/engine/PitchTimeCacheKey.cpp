/*
 * Turns a clip's pitch/time settings into render parameters, then joins these with the source's
 * hash, region and format into one line of text. The SHA-256 of that line is the cache key and
 * names the WAV file, so equal inputs lead to the same file.
 */
#include "lab/engine/PitchTimeCacheKey.h"

#include "base/HexIds.h"
#include "lab/model/ClipPitchTimeEdits.h"

#include <charconv>
#include <cmath>

namespace tonekiln::lab
{
PitchTimeParams pitchTimeParamsFor (const PitchTimeSettings& settings, int projectRate)
{
    PitchTimeParams params;
    params.semitones = settings.pitchSemitones;
    params.cents = settings.pitchCents;
    params.timeRatio = settings.timeRatio;
    params.targetFrames = settings.targetFrames;
    params.outputRate = projectRate;
    params.quality = 0;
    params.tonalityLimitHz = 0.0;
    params.seed = pitchTimeClipSeed;
    return params;
}

bool isExploratoryPitchTime (const PitchTimeSettings& settings)
{
    // The limits themselves still pass, and cents count towards the total: 12 semitones is not
    // exploratory, 12 semitones and 1 cent is.
    return settings.timeRatio < 0.75 || settings.timeRatio > 1.5 ||
           std::abs (settings.pitchSemitones + settings.pitchCents / 100.0) > 12.0;
}

juce::String pitchTimeNumberText (double value)
{
    char text[64];
    // Seventeen significant digits tell any two different doubles apart, so 0.1 is written as
    // 0.10000000000000001. No terminator is written, which is why the length comes from
    // written.ptr.
    const auto written = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 17);
    return juce::String (text, (size_t) (written.ptr - text));
}

juce::String pitchTimeSignatureText (const juce::String& sourceSha256, juce::int64 sourceIn, juce::int64 sourceOut,
                                     int sourceRate, int sourceChannels, const PitchTimeParams& params)
{
    // Values other than 1 and 2 all read "default" and so share a key.
    const char* qualityName = params.quality == 1 ? "cheaper" : (params.quality == 2 ? "bass" : "default");

    juce::String text;
    // Order, separators and wording all enter the hash. Changing any of them, even the closing
    // note on rounding, changes every key, and files cached under the old keys are no longer
    // found.
    text << pitchTimeProcessorName << "|" << pitchTimeEntryVersion << "|" << pitchTimeStretchProvider
         << "|src=" << sourceSha256 << "|region=" << sourceIn << ":" << sourceOut << "|fs=" << sourceRate
         << "|ch=" << sourceChannels << "|st=" << pitchTimeNumberText (params.semitones)
         << "|cents=" << pitchTimeNumberText (params.cents) << "|T=" << pitchTimeNumberText (params.timeRatio)
         << "|fo=" << params.outputRate << "|frames=" << params.targetFrames << "|q=" << qualityName
         << "|tl=" << pitchTimeNumberText (params.tonalityLimitHz) << "|seed=" << juce::String (params.seed)
         << "|round=targetFrames=llround(N*timeRatio*Fo/Fs) (round half away from zero) unless targetFrames given";
    return text;
}

juce::String pitchTimeSignature (const juce::String& sourceSha256, juce::int64 sourceIn, juce::int64 sourceOut,
                                 int sourceRate, int sourceChannels, const PitchTimeParams& params)
{
    const auto utf8 =
        pitchTimeSignatureText (sourceSha256, sourceIn, sourceOut, sourceRate, sourceChannels, params).toStdString();
    return sha256Hex (utf8.data(), utf8.size());
}

juce::File pitchTimeCacheFile (const juce::File& folder, const juce::String& cacheKey)
{
    return folder.getChildFile ("cache").getChildFile ("pt").getChildFile (cacheKey + ".wav");
}
} // namespace tonekiln::lab
