// The runners' frame on its own: which options arm what, the pacing by timer ticks, the LAB proof's
// failure file and the ways the engine proof ends early.
#include "proof/FailLabProof.h"
#include "proof/LabEngineProof.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
/** Counts the stages the pacing starts and what they ask of the application. */
class CountingHost : public ProofHost
{
public:
    // The lambdas capture this and change counters that are declared after proof, so they may run
    // only once construction is over. The first slot counts LAB starts, the second engine calls,
    // and the last records the preview's tickCount at the moment it is called. The three slots
    // between stay empty.
    CountingHost()
        : proof ({[this] (ProofHost&) { ++labStarts; },
                  [this] (ProofHost&) { ++engineCalls; },
                  {},
                  {},
                  {},
                  [this] (ProofHost&) { connectionTicks.add (proof.preview.tickCount); }})
    {
    }

    ProofRunners& runners() override { return proof; }
    juce::Component& workbench() override { return component; }
    void layOutAt (int width, int height) override { component.setSize (width, height); }
    void refresh() override {}
    juce::LookAndFeel& lookAndFeel() override { return component.getLookAndFeel(); }
    // Null, so the code run against this host has to manage without a LAB workspace.
    lab::LabWorkspace* labWorkspace() override { return nullptr; }
    juce::AudioDeviceManager& audioDevices() override { return devices; }
    const SessionView& session() const override { return view; }
    ProofMode mode() const override { return ProofMode::kiln; }
    void switchMode (ProofMode) override {}
    void setModeValue (ProofMode) override {}
    GenerationOptions shownOptions() const override { return {}; }
    void showOptions (const GenerationOptions&) override {}
    juce::String promptText() const override { return {}; }
    bool isLibraryListView() const override { return false; }
    void setLibraryListView (bool) override {}
    void refreshSoundTiles() override {}

    juce::StringArray recentPlaceIds() const override { return {}; }
    SessionView& editableSession() override { return view; }
    bool dropsFilesExternally (const juce::String&, juce::StringArray&, bool&) override { return false; }
    void keepStatusLine() override {}
    void restoreStatusLine() override {}

    void previewSelectedSound() override {}
    void previewGenerationSource() override {}
    void showAdvancedPanel (const GenerationOptions&) override {}
    void hideAdvancedPanel() override {}
    void showGenerationSource (const GenerationSource&) override {}
    void keepSourceState() override {}
    void restoreSourceState() override {}
    bool isSourceRegionEditorShown() const override { return false; }
    bool isSourceButtonShown() const override { return false; }
    bool applyAppearance (int, bool) override { return false; }
    juce::Colour promptTextColour() const override { return {}; }
    // Code and quits are recorded apart, so a test can tell a run that ended with a failure code
    // from one that is still going.
    void setExitCode (int code) override { exitCode = code; }
    void quit() override { ++quits; }

    // Stands in for one timer tick, with nothing happening between the two halves.
    void tick()
    {
        proof.beforeTick (*this);
        proof.afterTick (*this);
    }

    ProofRunners proof;
    juce::Component component;
    juce::AudioDeviceManager devices;
    SessionView view;
    int labStarts = 0, engineCalls = 0, exitCode = 0, quits = 0;
    juce::Array<int> connectionTicks;
};
} // namespace

// Parses each command line, arms a fresh set of runners with it and compares the folder and the
// counters of all three. An option without a usable folder must leave its runner at an empty
// folder and zero counters.
TEST (ProofFrame, optionsArmOnlyWithAFolderAfterThem)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    struct Case
    {
        const char* commandLine;
        const char *preview, *lab, *engine; // null: not armed
    };
    // The doubled space counts as an empty argument, so the path behind it is not taken. Quotes
    // keep a path with a space whole, names are case sensitive, the form with an equals sign arms
    // nothing, and of a repeated option the first folder wins.
    const Case cases[] = {
        {"--render-lab /tmp/lab", nullptr, "/tmp/lab", nullptr},
        {"--render-preview p --render-lab-engine /e", "p", nullptr, "/e"},
        {"--render-lab", nullptr, nullptr, nullptr},
        {"--render-lab \"\"", nullptr, nullptr, nullptr},
        {"--render-lab  /tmp/after-an-empty-argument", nullptr, nullptr, nullptr},
        {"--render-lab \"/tmp/a b\"", nullptr, "/tmp/a b", nullptr},
        {"--p0-ui-proof /tmp/x", nullptr, nullptr, nullptr},
        {"--RENDER-LAB /tmp/x --render-lab=/tmp/y", nullptr, nullptr, nullptr},
        {"--render-lab /first --render-lab /second", nullptr, "/first", nullptr},
    };
    for (const auto& c : cases)
    {
        // A new host for each case, so that nothing armed by one command line carries over to the
        // next.
        CountingHost host;
        host.proof.arm (parseProofOptions (c.commandLine), 1234.0);
        const auto& runners = host.proof;
        // getChildFile returns an absolute path unchanged and resolves a relative one, so "p"
        // becomes a folder in the working directory. Null stands for the empty File of a runner
        // that was not armed.
        auto expected = [&] (const char* path) { return path == nullptr ? juce::File() : cwd.getChildFile (path); };
        EXPECT_EQ (runners.preview.folder, expected (c.preview)) << c.commandLine;
        EXPECT_EQ (runners.preview.countdown, c.preview != nullptr ? 30 : 0) << c.commandLine;
        EXPECT_EQ (runners.lab.labFolder, expected (c.lab)) << c.commandLine;
        EXPECT_EQ (runners.lab.labCountdown, c.lab != nullptr ? 5 : 0) << c.commandLine;
        EXPECT_EQ (runners.engine.folder, expected (c.engine)) << c.commandLine;
        EXPECT_EQ (runners.engine.step, c.engine != nullptr ? 1 : 0) << c.commandLine;
        // The start time passed to arm reaches the engine runner only when that runner is armed;
        // otherwise it stays 0.
        EXPECT_EQ (runners.engine.startMs, c.engine != nullptr ? 1234.0 : 0.0) << c.commandLine;
    }
}

// Both proofs are armed together, which also shows that the wait of the one does not hold up the
// other.
TEST (ProofFrame, labProofStartsOnTheFifthTickAndTheEngineProofOnEveryTick)
{
    CountingHost host;
    host.proof.arm (parseProofOptions ("--render-lab /tmp/l --render-lab-engine /tmp/e"), 0.0);
    for (int tick = 1; tick <= 8; ++tick)
    {
        host.tick();
        // The countdown of 5 runs out on tick 5. The loop goes on to tick 8, so a second start
        // would show as a count above 1.
        EXPECT_EQ (host.labStarts, tick >= 5 ? 1 : 0) << "tick " << tick;
        EXPECT_EQ (host.engineCalls, tick) << "tick " << tick;
    }
}

// Ticks a preview run with a session that is ready from the start and with one that never is. The
// second run shows that a missing connection delays the proof but cannot hold it off for good.
TEST (ProofFrame, connectionProofRunsOnceAfterThirtyReadyTicksOrAtTheTwelveHundredthTick)
{
    for (const auto ready : {false, true})
    {
        CountingHost host;
        host.view.ready = ready;
        host.proof.arm (parseProofOptions ("--render-preview /tmp/p"), 0.0);
        // 1500 ticks go well past the later limit of 1200, so a repeated call would be recorded
        // too.
        for (int tick = 0; tick < 1500; ++tick)
            host.tick();
        // This Array constructor makes one element with the given value, not an array of that
        // size. Comparing whole arrays therefore checks both the tick and that there was a single
        // call.
        EXPECT_EQ (host.connectionTicks, juce::Array<int> (ready ? 30 : 1200)) << "ready " << ready;
        EXPECT_EQ (host.proof.preview.countdown, 0);
    }
}

// Reports an error text containing quotes, which would break the JSON if they were written as they
// are.
TEST (ProofFrame, failureFileHoldsOneEscapedObjectAndEndsTheRun)
{
    tktest::TempFolder dir;
    CountingHost host;
    host.proof.lab.labFolder = dir.child ("lab");
    failLabProof (host, "Two-clip import failed: \"metallic_hit.wav\" is not a WAV");

    const auto text = dir.child ("lab").getChildFile ("lab-proof.json").loadFileAsString();
    // The raw text is compared, so key order, spacing and escapes are all fixed; parsing it
    // afterwards shows that the quotes come back unharmed.
    EXPECT_EQ (text, "{\"passed\":false,\"error\":\"Two-clip import failed: \\\"metallic_hit.wav\\\" is not a WAV\"}");
    const auto parsed = juce::JSON::parse (text);
    EXPECT_EQ (parsed.getProperty ("error", {}).toString(),
               "Two-clip import failed: \"metallic_hit.wav\" is not a WAV");
    EXPECT_EQ (host.exitCode, 1);
    EXPECT_EQ (host.quits, 1);
}

// Puts the engine runner into a given step by hand, calls the proof once and looks at whether it
// wrote a report and quit or left everything as it was.
TEST (ProofFrame, engineProofEndsAtItsDeadlineOrALabFailureAndWaitsThroughOtherJobs)
{
    struct Case
    {
        const char* name;
        int step;
        double startAgoMs;
        const char* surface;
        const char* jobState;
        bool jobActive, submissionUnknown;
        const char* notice;
        const char* message; // empty: the proof keeps waiting
    };
    const auto* unfetched = "2 results of the last generation could not be fetched from the engine.";
    // 600001 ms is one past ten minutes, while 1000 ms is far from the deadline. A deadline
    // message names the step and quotes the session's status, whereas a LAB failure quotes its
    // notice. The same notice and job state end the proof on the lab surface and are ignored on
    // kiln, so the surface has to be judged as well.
    const Case cases[] = {
        {"deadline at step 1", 1, 600001.0, "kiln", "", false, false, "Out of memory",
         "Deadline exceeded at step 1: Loading model"},
        {"deadline at step 3", 3, 600001.0, "lab", "succeeded", false, false, "Out of memory",
         "Deadline exceeded at step 3: Loading model"},
        {"failed LAB job", 2, 1000.0, "lab", "failed", false, false, "Out of memory",
         "LAB generation failed: Out of memory"},
        {"LAB submission unknown", 2, 1000.0, "lab", "running", true, true, "Out of memory",
         "LAB generation failed: Out of memory"},
        {"LAB results never fetched", 2, 1000.0, "lab", "succeeded", false, false, unfetched,
         "LAB generation failed: 2 results of the last generation could not be fetched from the engine."},
        {"KILN results never fetched", 2, 1000.0, "kiln", "succeeded", false, false, unfetched, ""},
        {"failed KILN job", 2, 1000.0, "kiln", "failed", false, false, "Out of memory", ""},
        {"failed PLAY job", 2, 1000.0, "play", "failed", false, false, "Out of memory", ""},
        {"LAB job still running", 2, 1000.0, "lab", "running", true, false, "Out of memory", ""},
    };
    for (const auto& c : cases)
    {
        tktest::TempFolder dir;
        CountingHost host;
        auto& engine = host.proof.engine;
        engine.folder = dir.child ("engine");
        engine.step = c.step;
        // Moving the start back on the proof's own clock tests the deadline without waiting for
        // it.
        engine.startMs = proofNowMs() - c.startAgoMs;
        host.view.status = "Loading model";
        host.view.notice = c.notice;
        host.view.jobSurface = c.surface;
        host.view.jobState = c.jobState;
        host.view.jobActive = c.jobActive;
        host.view.submissionUnknown = c.submissionUnknown;
        runLabEngineProof (host);

        const auto file = engine.folder.getChildFile ("lab-engine-proof.json");
        // Waiting means no trace at all: the step is kept, nothing quits and no report appears.
        if (juce::String (c.message).isEmpty())
        {
            EXPECT_EQ (engine.step, c.step) << c.name;
            EXPECT_EQ (host.quits, 0) << c.name;
            EXPECT_FALSE (file.exists()) << c.name;
            continue;
        }
        const auto report = juce::JSON::parse (file.loadFileAsString());
        EXPECT_EQ (report.getProperty ("message", {}).toString(), c.message) << c.name;
        // The default of true makes a report without the property fail this check.
        EXPECT_FALSE ((bool) report.getProperty ("passed", true)) << c.name;
        // The notice is reported here even when the message was built from the status, as in the
        // deadline cases.
        EXPECT_EQ (report.getProperty ("engineError", {}).toString(), c.notice) << c.name;
        // Step 0 is the unarmed value, so the proof has put itself out of action.
        EXPECT_EQ (engine.step, 0) << c.name;
        EXPECT_EQ (host.exitCode, 1) << c.name;
        EXPECT_EQ (host.quits, 1) << c.name;
    }
}

// Takes one set of snapshots and checks the files, the size left behind and the scale of a fitted
// timeline.
TEST (ProofFrame, snapshotsAtThreeSizesEndAt1920x1080AndAFittedTimelineKeepsItsSpan)
{
    tktest::TempFolder dir;
    CountingHost host;
    host.proof.lab.labFolder = dir.path();
    // The starting size is none of the three snapshot sizes, so the bounds checked below can only
    // come from the snapshots.
    host.component.setSize (1300, 850);
    proofSnapshot (host, "lab-empty", true, true);

    EXPECT_EQ (host.component.getBounds(), juce::Rectangle<int> (0, 0, 1920, 1080));
    for (const auto* name : {"lab-empty-1920x1080.png", "lab-empty-1440x900.png", "lab-empty-1280x800.png"})
        EXPECT_GT (dir.child (name).getSize(), 0) << name;
    // Twice the argument gives twice the scale: 882 / 53.5 and 1764 / 107 are both about 16.49, so
    // the visible span stays the same.
    EXPECT_DOUBLE_EQ (fittedPixelsPerSecond (882.0f), 53.5);
    EXPECT_DOUBLE_EQ (fittedPixelsPerSecond (1764.0f), 107.0);
}
