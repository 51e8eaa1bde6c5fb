// An edit is heard at once: with the workspace playing through the JACK dummy device, each committed
// change reaches the next rendered callbacks (read back from the engine's meter store), and the device
// thread neither allocates nor locks while snapshots are swapped under it.
#include "EngineCallbacks.h"
#include "WorkspaceFixture.h"

#include "lab/engine/MeterStore.h"
#include "support/AudioThreadProbe.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
struct Levels
{
    float track = 0, master = 0;
};

/** The peaks of the first track and the master after an edit: a few callbacks let the edit in (a
    snapshot swap blends over two buffers), then the store is emptied and forty more callbacks are
    heard, so that a silent reading is one of real callbacks. The message loop does not run
    meanwhile, so nothing else takes the store. */
Levels listen (LabEngine& engine)
{
    auto& meters = engine.getClock().getMeters();
    EXPECT_TRUE (waitForCallbacks (engine, 4));
    for (const int slot : {0, 1, MeterStore::masterLeft, MeterStore::masterRight})
        meters.take (slot);
    EXPECT_TRUE (waitForCallbacks (engine, 40)) << "the device stopped calling back";
    Levels levels;
    levels.track = std::max (meters.take (0), meters.take (1));
    levels.master = std::max (meters.take (MeterStore::masterLeft), meters.take (MeterStore::masterRight));
    return levels;
}

class LabWorkspaceSound : public PlayingWorkspaceTest
{
};
} // namespace

TEST_F (LabWorkspaceSound, editsChangeTheNextCallbacksWithoutLockingOrAllocatingThere)
{
    AudioThreadProbe probe;
    probe.enabled = false;
    ProbeCallback armer (probe, true), disarmer (probe, false);
    devices.addAudioCallback (&armer);
    devices.addAudioCallback (&disarmer);

    auto workspace = makeWorkspaceAtDeviceRate ("Live");
    addTracks (*workspace, {"Tone"}, env.root(), 8.0, deviceRate());
    ASSERT_TRUE (flushMessages());
    const auto tone = trackId (*workspace, 0);
    const auto& c = workspace->getChannelCallbacks();
    auto& engine = workspace->getEngine();

    engine.getClock().play();
    const auto started = engine.timingStats().callbacks;
    ASSERT_TRUE (pumpUntil ([&] { return engine.timingStats().callbacks > started + 20; }, 5000));
    probe.enabled = true;

    const auto open = listen (engine);
    EXPECT_GT (open.track, 0.2f);
    EXPECT_GT (open.master, 0.2f);

    c.gainChanged (tone, -20.0, true);
    const auto quieter = listen (engine);
    EXPECT_NEAR (quieter.track / open.track, 0.1f, 0.01f);
    EXPECT_NEAR (quieter.master / open.master, 0.1f, 0.01f);

    c.toggleMuteSolo (tone, false);
    EXPECT_EQ (listen (engine).master, 0.0f);

    workspace->undo();
    workspace->undo();
    const auto back = listen (engine);
    EXPECT_NEAR (back.master / open.master, 1.0f, 0.01f);

    // A gesture is heard step by step, before anything is recorded.
    c.gainChanged (tone, -6.0, false);
    EXPECT_NEAR (listen (engine).master / open.master, 0.501f, 0.01f);

    probe.enabled = false;
    engine.getClock().stop();
    workspace.reset();
    devices.removeAudioCallback (&disarmer);
    devices.removeAudioCallback (&armer);
    EXPECT_GT (probe.windows.load(), 50);
    EXPECT_EQ (probe.heapEvents.load(), 0u);
    EXPECT_EQ (probe.locks.load(), 0u);
}
