// Effect editors beside a project playing through the JACK dummy device: their meters follow the
// running nodes, and a drag is heard at once, before its release records anything.
#include "lab/engine/LabEngine.h"
#include "lab/mixer/EffectViewWindows.h"
#include "lab/mixer/views/LabEffectEditor.h"
#include "support/JackDevice.h"

using namespace tonekiln::lab;

namespace
{
// Runs the editors against a real LabEngine. Every mix the fixture puts out goes through onLiveMix
// to the engine, and the editors' meters report what that engine then plays.
class PlayingEditors : public tktest::EffectViewTest
{
protected:
    void SetUp() override
    {
        EffectViewTest::SetUp();
        // Without a JACK device the engine stays null and no callback is set, so TearDown has to
        // cope with a half-finished setup.
        if (tktest::openJackOrSkip (devices) == nullptr)
            return;
        engine = std::make_unique<LabEngine> (devices);
        fixture.onLiveMix = [this] (std::shared_ptr<MixSnapshot> snapshot) { engine->publish (snapshot); };
    }

    void TearDown() override
    {
        if (engine != nullptr)
            engine->getClock().stop();
        // The order matters: the views go first, then the callback that dereferences the engine,
        // then the engine, and last the device manager the engine was built on.
        windows.clear();
        fixture.onLiveMix = nullptr;
        engine.reset();
        devices.closeAudioDevice();
        EffectViewTest::TearDown();
    }

    LabEffectEditor& openEditor (const juce::String& instanceId, int width, int height, juce::Point<int> topLeft)
    {
        auto& editor = show (std::make_unique<LabEffectEditor> (fixture.host), width, height, topLeft);
        editor.setInsert (instanceId);
        editors.push_back (&editor);
        // Each call replaces the one callback, so it walks the whole list; otherwise only the
        // editor opened last would follow a change.
        fixture.onViewsRefresh = [this]
        {
            for (auto* open : editors)
                open->setInsert (open->insertId());
        };
        return editor;
    }

    juce::AudioDeviceManager devices;
    std::unique_ptr<LabEngine> engine;
    // Not owning: the windows hold the editors, so these pointers are good only while their
    // windows are open.
    std::vector<LabEffectEditor*> editors;
};
} // namespace

TEST_F (PlayingEditors, metersFollowTheRunningNodesAndADragIsHeardBeforeItsRelease)
{
    const auto rampart = fixture.addInsert ("rampart");
    const auto distortion = fixture.addInsert ("distortion");
    auto& clock = engine->getClock();
    // Looping over the clip keeps signal in the chain however long the waits below take.
    clock.setLoop (0, tktest::MixerHostFixture::clipFrames, true);
    ASSERT_TRUE (tktest::pumpUntil ([&] { return clock.play(); }, 3000)) << "the audio thread takes the mix first";

    auto& dynamics = openEditor (rampart, 1000, 680, {});
    auto& shaper = openEditor (distortion, 900, 600, {1010, 0});
    // A reference, so each poll reads the current levels and not a copy from before playback.
    const auto& levels = dynamics.getMeters().getLevels();
    ASSERT_TRUE (tktest::pumpUntil ([&] { return levels.inputDb > -20.0f && levels.gainReductionDb < -1.0f; }, 5000))
        << levels.inputDb << " / " << levels.gainReductionDb;
    ASSERT_TRUE (tktest::pumpUntil ([&] { return shaper.getMeters().getLevels().outputDb > -30.0f; }, 5000))
        << "the other kinds read their node's peaks";
    EXPECT_GT (dynamics.getPlot().getInputLevel(), -60.0f) << "the live dot follows RAMPART's input";

    // The output of RAMPART, dragged down, reaches the next insert's input during the drag.
    tktest::click (*tktest::findButton (dynamics, "OUTPUT"));
    auto& output = *dynamics.controlFor ("outputDb");
    // The distortion sits right after RAMPART, so its input meter shows RAMPART's output level.
    const auto inputBefore = shaper.getMeters().getLevels().inputDb;
    {
        // The inner scope is the gesture: leaving it releases the mouse, which is why the final
        // report is counted only after the brace.
        tktest::MouseGesture drag (output, {output.getWidth() / 2, 34});
        drag.moveTo ({output.getWidth() / 2 - 120, 34});
        EXPECT_LT (fixture.storedValue (rampart, "outputDb"), -15.0f);
        EXPECT_TRUE (
            tktest::pumpUntil ([&] { return shaper.getMeters().getLevels().inputDb < inputBefore - 12.0f; }, 3000))
            << inputBefore << " then " << shaper.getMeters().getLevels().inputDb;
        EXPECT_EQ (fixture.finalReports(), 0);
        // One starting entry plus one for each of the two added inserts; the release makes it
        // four.
        EXPECT_EQ (fixture.history.size(), 3u);
    }
    EXPECT_EQ (fixture.finalReports(), 1);
    EXPECT_EQ (fixture.history.size(), 4u);
    tktest::pump (200);
    EXPECT_LT (shaper.getMeters().getLevels().inputDb, inputBefore - 12.0f) << "the recorded value goes on sounding";
    snapshotBothAppearances (dynamics, "effect-editor-rampart-playing");
}
