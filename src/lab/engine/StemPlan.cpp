/*
 * Works out what a track's stem consists of, and names its cache file after a hash of that
 * content. The project is reduced to the one track with neutral master settings, and both the
 * render and the hash start from this copy. An unchanged stem therefore finds its earlier file,
 * while a changed one gets a new name instead of overwriting it.
 */
#include "lab/engine/StemPlan.h"

#include "base/HexIds.h"
#include "base/JsonWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/model/ProjectFile.h"

#include <charconv>

namespace tonekiln::lab
{
namespace
{
// Fixed notation through to_chars ignores the locale, so 120.5 is "120.500000" everywhere and the
// hash does not depend on the user's settings.
juce::String sixDecimals (double value)
{
    char text[64];
    const auto written = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, 6);
    return juce::String (text, (size_t) (written.ptr - text));
}
} // namespace

juce::File stemCacheFolder (const juce::File& dragOutFolder)
{
    return dragOutFolder == juce::File() ? juce::File() : dragOutFolder.getChildFile (".stem-cache");
}

// Mute and solo are cleared so that a silenced track still yields its stem; neither setting
// affects the cache key. An unknown track leaves the copy without tracks.
Project copyProjectForStem (const Project& project, const juce::String& trackId)
{
    Project copy = project;
    copy.tracks.clear();
    if (const auto* track = project.findTrack (trackId))
    {
        copy.tracks.push_back (*track);
        copy.tracks.back().mute = false;
        copy.tracks.back().solo = false;
    }
    copy.masterGainDb = 0.0;
    copy.masterInserts.clear();
    copy.masterEq = ChannelEq{};
    copy.renderRange.reset();
    return copy;
}

juce::String mixSignature (const Project& project, const juce::String& trackId)
{
    auto copy = copyProjectForStem (project, trackId);
    copy.revision = 0;
    auto document = projectToJson (copy);
    // These fields do not affect the sound; leaving them in would give a new key, and a new
    // render, after a mere retitling or saving.
    if (auto* object = document.getDynamicObject())
        for (const char* name : {"revision", "title", "ui", "projectId", "createdAt", "modifiedAt", "updatedAt"})
            object->removeProperty (name);

    // End and tempo come from the full project. Its end sets the stem's minimum length, so a
    // change in another track that moves it must change the key.
    const auto text = toJsonOneLine (document) + "|end=" + juce::String (project.endFrame()) +
                      "|bpm=" + sixDecimals (project.tempoBpm.value_or (0.0)) + "|mixer=lab-mix-1";
    const auto utf8 = text.toStdString();
    return sha256Hex (utf8.data(), utf8.size()).substring (0, 32);
}

juce::String stemNameFor (const juce::String& projectTitle, const juce::String& trackName)
{
    return projectTitle.isEmpty() ? trackName + " stem" : projectTitle + " - " + trackName + " stem";
}

// An empty file in the result means that no plan could be made. The snapshot is built only for a
// stem not yet cached, so callers must check cached before relying on it.
StemPlan prepareStemPlan (const Project& project, const juce::String& trackId, const MediaMap& media,
                          const juce::File& cacheFolder)
{
    StemPlan plan;
    const auto* track = project.findTrack (trackId);
    if (track == nullptr || cacheFolder == juce::File())
        return plan;

    plan.project = copyProjectForStem (project, trackId);
    plan.cacheKey = mixSignature (project, trackId);
    plan.stemName = stemNameFor (project.title, track->name);
    plan.file = cacheFolder.getChildFile (plan.cacheKey + ".wav");
    plan.cached = plan.file.existsAsFile();

    if (!plan.cached)
    {
        plan.snapshot = buildCutMixSnapshot (plan.project, project, media);
        // Pads the stem to the project's end: a track ending at frame 48000 in a project of 480000
        // gives 480000 frames.
        plan.snapshot->lengthFrames = std::max (plan.snapshot->lengthFrames, project.endFrame());
    }
    return plan;
}
} // namespace tonekiln::lab
