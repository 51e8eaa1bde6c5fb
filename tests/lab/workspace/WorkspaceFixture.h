#pragma once

// A LAB workspace under test: a private program world, tracks added from generated WAV files through
// the workspace's own import jobs, a project at the rate of the JACK device for the tests that play, and a
// field-by-field comparison of projects.

#include "lab/model/LabRoot.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectStore.h"
#include "lab/workspace/LabWorkspace.h"
#include "support/JackDevice.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

namespace tktest
{
/** The names of the fields in which two projects differ ("title", "tracks[1].pan", ...); empty when
    they are equal. The revision is compared only when asked. */
inline juce::StringArray projectDifferences (const tonekiln::lab::Project& a, const tonekiln::lab::Project& b,
                                             bool compareRevision = true)
{
    juce::StringArray out;
    const auto check = [&out] (bool same, const juce::String& field)
    {
        if (!same)
            out.add (field);
    };
    check (a.projectId == b.projectId, "projectId");
    check (a.title == b.title, "title");
    check (a.createdAt == b.createdAt, "createdAt");
    check (a.updatedAt == b.updatedAt, "updatedAt");
    check (a.projectSampleRate == b.projectSampleRate, "projectSampleRate");
    check (a.numerator == b.numerator && a.denominator == b.denominator && a.hasTimeSignature == b.hasTimeSignature,
           "timeSignature");
    check (a.tempoBpm == b.tempoBpm, "tempoBpm");
    check (a.renderRange == b.renderRange, "renderRange");
    check (!compareRevision || a.revision == b.revision, "revision");
    check (a.masterGainDb == b.masterGainDb, "masterGainDb");
    check (a.masterInserts == b.masterInserts, "masterInserts");
    check (a.masterEq == b.masterEq, "masterEq");
    check (a.assets == b.assets, "assets");
    check (a.uiState == b.uiState, "uiState");
    check (tonekiln::lab::sameJson (a.extensions, b.extensions), "extensions");
    check (a.tracks.size() == b.tracks.size(), "tracks.size");
    for (size_t i = 0; i < std::min (a.tracks.size(), b.tracks.size()); ++i)
    {
        const auto& x = a.tracks[i];
        const auto& y = b.tracks[i];
        const auto prefix = "tracks[" + juce::String ((int) i) + "].";
        check (x.trackId == y.trackId, prefix + "trackId");
        check (x.name == y.name, prefix + "name");
        check (x.colorToken == y.colorToken, prefix + "colorToken");
        check (x.gainDb == y.gainDb, prefix + "gainDb");
        check (x.pan == y.pan, prefix + "pan");
        check (x.mute == y.mute, prefix + "mute");
        check (x.solo == y.solo, prefix + "solo");
        check (x.clips == y.clips, prefix + "clips");
        check (x.inserts == y.inserts, prefix + "inserts");
        check (x.channelEq == y.channelEq, prefix + "channelEq");
    }
    return out;
}

/** The project as its file reads it back (the file adds its own extension keys), for comparing a live
    project with one restored from a journal. */
inline tonekiln::lab::Project asReadBack (const tonekiln::lab::Project& project)
{
    tonekiln::lab::Project read;
    juce::String error;
    EXPECT_TRUE (tonekiln::lab::projectFromJson (tonekiln::lab::projectToJson (project), read, error)) << error;
    return read;
}

class WorkspaceTest : public ::testing::Test
{
protected:
    /** Prompts a test left open (a restore offer of a start it made) must not answer the next test's. */
    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        flushMessages();
    }

    /** A workspace in the test's world; the deferred restore prompt has run (and found nothing). */
    std::unique_ptr<tonekiln::lab::LabWorkspace> makeWorkspace()
    {
        auto workspace = std::make_unique<tonekiln::lab::LabWorkspace> (devices);
        flushMessages();
        return workspace;
    }

    /** Adds one track per name, each a clip of a 440 Hz tone of that many seconds, through the import job. */
    static void addTracks (tonekiln::lab::LabWorkspace& workspace, const juce::StringArray& names,
                           const juce::File& folder, double seconds = 1.0, double sampleRate = 44100.0)
    {
        for (const auto& name : names)
        {
            const auto before = workspace.getProject().tracks.size();
            const auto wav = folder.getChildFile ("in/" + name + ".wav");
            writeSineWav (wav, 2, seconds, sampleRate);
            workspace.addSourcesByKey ({wav.getFullPathName()}, {}, 0);
            ASSERT_TRUE (pumpUntil ([&] { return workspace.getProject().tracks.size() == before + 1; }))
                << workspace.getStatusText();
        }
    }

    /** A workspace on a new project saved under the LAB root at the rate of the open device, so that its mix
        reaches the device without resampling. */
    std::unique_ptr<tonekiln::lab::LabWorkspace> makeWorkspaceAtDeviceRate (const juce::String& title)
    {
        using namespace tonekiln::lab;
        auto stored = Project::createNew (title, deviceRate());
        const auto folder = createProjectFolder (labRootFolder(), stored.title);
        juce::String error;
        EXPECT_TRUE (saveProjectFolder (folder, stored, error)) << error;
        auto workspace = makeWorkspace();
        EXPECT_TRUE (workspace->openProject (folder, true));
        return workspace;
    }

    int deviceRate() { return (int) devices.getCurrentAudioDevice()->getCurrentSampleRate(); }

    static tonekiln::lab::Project& live (tonekiln::lab::LabWorkspace& workspace)
    {
        return const_cast<tonekiln::lab::Project&> (workspace.getProject());
    }

    static juce::String trackId (const tonekiln::lab::LabWorkspace& workspace, size_t index)
    {
        return workspace.getProject().tracks[index].trackId;
    }

    ViewEnvironment env;
    juce::AudioDeviceManager devices;
};

/** A workspace test that plays through the JACK device; skipped when no JACK server answers. */
class PlayingWorkspaceTest : public WorkspaceTest
{
protected:
    void SetUp() override { openJackOrSkip (devices); }

    void TearDown() override
    {
        devices.closeAudioDevice();
        WorkspaceTest::TearDown();
    }
};
} // namespace tktest
