// A pitch/time change is heard: with the workspace playing through the JACK dummy device, a clip stretched by
// a background render sounds where the unstretched clip had already ended.
#include "EngineCallbacks.h"
#include "WorkspaceFixture.h"

#include "lab/engine/MeterStore.h"
#include "lab/model/PitchTimeEntry.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
class LabPitchTimeSound : public PlayingWorkspaceTest
{
};

/** The first track's peak from the frame on: a few callbacks let the seek in, then forty are heard, so
    that a silent reading is one of real callbacks. */
float firstTrackLevel (LabWorkspace& lab, juce::int64 frame)
{
    auto& engine = lab.getEngine();
    auto& clock = engine.getClock();
    clock.seek (frame);
    clock.play();
    EXPECT_TRUE (waitForCallbacks (engine, 4));
    auto& meters = clock.getMeters();
    meters.take (0);
    meters.take (1);
    EXPECT_TRUE (waitForCallbacks (engine, 40)) << "the device stopped calling back";
    const auto level = std::max (meters.take (0), meters.take (1));
    clock.stop();
    return level;
}
} // namespace

TEST_F (LabPitchTimeSound, aStretchRenderedInTheBackgroundIsHeardThroughTheDevice)
{
    const auto rate = deviceRate();
    auto lab = makeWorkspaceAtDeviceRate ("Heard");
    addTracks (*lab, {"Short"}, env.root(), 1.0, rate);
    addTracks (*lab, {"Long"}, env.root(), 4.0, rate); // keeps the transport going past the short clip
    ASSERT_TRUE (flushMessages());
    const auto clipId = lab->getProject().tracks[0].clips[0].clipId;
    lab->selectClip (clipId);

    const auto after = (juce::int64) (1.4 * rate);
    EXPECT_EQ (firstTrackLevel (*lab, after), 0.0f) << "the short clip has ended";

    PitchTimeSettings doubled;
    doubled.timeRatio = 2.0;
    lab->startPitchTimeJob (pitchTimeApply, doubled);
    ASSERT_TRUE (lab->isPitchTimeRendering());
    ASSERT_TRUE (pumpUntil ([&] { return !lab->isPitchTimeRendering(); }, 30000));
    ASSERT_TRUE (clipHasActivePitchTime (*lab->getProject().findClip (clipId))) << lab->getPitchTimeStatus();
    EXPECT_GT (firstTrackLevel (*lab, after), 0.2f) << "the stretched clip still sounds";

    lab->togglePitchTimeBypass();
    EXPECT_EQ (firstTrackLevel (*lab, after), 0.0f) << "bypassed, the original length plays";
}
