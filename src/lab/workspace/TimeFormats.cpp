/*
 * Turns sample counts into clock, offset or bar texts; formatPosition picks the form, and
 * timelineSampleRate gives both of its branches the same rate.
 */
#include "lab/workspace/TimeFormats.h"

#include "lab/model/TempoGrid.h"

#include <cstdlib>

namespace tonekiln::lab
{
int timelineSampleRate (const Project* project) noexcept
{
    return project != nullptr && project->projectSampleRate > 0 ? project->projectSampleRate : 44100;
}

juce::String formatTime (juce::int64 samples, int sampleRate, bool padMinutes)
{
    // A rate below 2 counts as 1, which keeps the divisions below from dividing by zero.
    const juce::int64 rate = sampleRate < 2 ? 1 : sampleRate;
    // 66150 samples at 44100 give 1000 ms for the whole second plus 500 for the rest, shown as
    // "0:01.500".
    const auto s = std::max ((juce::int64) 0, samples);
    // (s * 1000 + rate / 2) / rate, split so that no sample count overflows.
    const auto ms = s / rate * 1000 + (s % rate * 1000 + rate / 2) / rate;

    const auto minutes = juce::String (ms / 60000);
    return (padMinutes ? minutes.paddedLeft ('0', 2) : minutes) + ":" +
           juce::String (ms / 1000 % 60).paddedLeft ('0', 2) + "." + juce::String (ms % 1000).paddedLeft ('0', 3);
}

juce::String formatOffset (juce::int64 frames, int sampleRate)
{
    // The sign comes from the frame count, so the seconds are made positive: -22050 at 44100 reads
    // "-0.500 s".
    const auto seconds = std::abs ((double) frames) / (double) (sampleRate > 0 ? sampleRate : 1);
    return (frames < 0 ? "-" : "+") + juce::String (seconds, 3) + " s";
}

bool isBarsRulerActive (bool barsRuler, const Project* project)
{
    return barsRuler && project != nullptr && project->tempoGrid().has_value();
}

juce::String formatPosition (juce::int64 frame, const Project* project, bool barsRuler)
{
    // The check covers a null project and a missing tempo grid, so both can be dereferenced here.
    if (isBarsRulerActive (barsRuler, project))
        return formatBarsBeatsTicks (*project->tempoGrid(), timelineSampleRate (project), frame);
    return formatTime (frame, timelineSampleRate (project));
}
} // namespace tonekiln::lab
