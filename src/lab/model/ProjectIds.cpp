/*
 * Supplies what a new project starts from, a random ID and a local timestamp with its UTC offset,
 * and converts frame counts between sample rates. Project::createNew combines the first two.
 */
#include "lab/model/Project.h"

namespace tonekiln::lab
{
juce::String newUuidString()
{
    return juce::Uuid().toDashedString();
}

juce::String nowIso8601()
{
    const auto now = juce::Time::getCurrentTime();
    // getMonth counts from 0, hence the added 1.
    auto text = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d", now.getYear(), now.getMonth() + 1,
                                         now.getDayOfMonth(), now.getHours(), now.getMinutes(), now.getSeconds(),
                                         now.getMilliseconds());

    // Built here rather than by Time::toISO8601, which drops the sign of offsets between -1 h and 0.
    const int offsetMinutes = now.getUTCOffsetSeconds() / 60;
    if (offsetMinutes == 0)
        return text + "Z";

    // Split from the magnitude so that the sign appears once: -210 minutes gives "-03:30".
    const int magnitude = std::abs (offsetMinutes);
    return text +
           juce::String::formatted ("%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

// Rounds to the nearest frame by adding half the divisor: 3 frames from 96000 to 48000 give
// (144000 + 48000) / 96000 = 2. A source rate of 0 or less returns the count unchanged, which
// avoids dividing by zero.
juce::int64 convertFrameCount (juce::int64 frames, int fromRate, int toRate)
{
    if (fromRate == toRate || fromRate <= 0)
        return frames;
    return (frames * toRate + fromRate / 2) / fromRate;
}

Project Project::createNew (const juce::String& title, int sampleRate)
{
    Project project;
    project.projectId = newUuidString();
    project.title = title;
    project.projectSampleRate = sampleRate;
    project.createdAt = nowIso8601();
    // Copied, not read from the clock again, so both stamps are equal.
    project.updatedAt = project.createdAt;
    return project;
}
} // namespace tonekiln::lab
