// The appearance proof on the real program: every screen captured in one appearance, and the
// contrast report of its colour pairs.
#include "app/WorkbenchFixture.h"
#include "app/WorkbenchMode.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/AppearanceProof.h"
#include "proof/ContrastReport.h"
#include "proof/ProofFixtures.h"
#include "proof/WorkbenchProofHost.h"

using namespace tonekiln;

TEST (ContrastReport, ratiosAreRoundedForDisplayOnly)
{
    const auto white = juce::Colours::white, black = juce::Colours::black;
    const auto extreme = contrastPair ("ink on paper", black, white, 4.5f);
    EXPECT_EQ (extreme["fg"].toString(), "000000");
    EXPECT_EQ (extreme["bg"].toString(), "FFFFFF");
    // Contrast is (lighter + 0.05) / (darker + 0.05) in relative luminance, so black on white
    // gives 1.05 / 0.05 = 21, the highest value possible.
    EXPECT_FLOAT_EQ ((float) extreme["ratio"], 21.0f);
    EXPECT_TRUE ((bool) extreme["meets"]);

    // Chosen to lie just below 4.5 against white: the report shows 4.5 after rounding, yet the
    // pair fails because the unrounded ratio is what gets compared. Using that exact ratio as the
    // target passes, so the limit itself is included.
    const juce::Colour nearly (99, 99, 248);
    EXPECT_FALSE ((bool) contrastPair ("muted on paper", nearly, white, 4.5f)["meets"]);
    EXPECT_FLOAT_EQ ((float) contrastPair ("muted on paper", nearly, white, 4.5f)["ratio"], 4.5f);
    EXPECT_TRUE ((bool) contrastPair ("at target", nearly, white, contrastRatio (nearly, white))["meets"]);

    auto palette = visual::lightPalette();
    // Equal colours have a ratio of 1, which makes sure that at least one pair fails and the total
    // below is not trivially zero.
    palette.hair = palette.paper;
    const auto report = contrastReport ("light", palette);
    EXPECT_EQ (report["appearance"].toString(), "light");
    ASSERT_EQ (report["pairs"].size(), 10);
    EXPECT_EQ (report["pairs"][9]["pair"].toString(), "hair on paper (divider, UI)");
    EXPECT_FALSE ((bool) report["pairs"][9]["meets"]);
    int below = 0;
    // The size check above has already established that this is an array, so the pointer is not
    // null.
    for (const auto& pair : *report["pairs"].getArray())
        below += (bool) pair["meets"] ? 0 : 1;
    EXPECT_EQ ((int) report["below"], below);
}

class AppearanceProofView : public WorkbenchFixture
{
};

TEST_F (AppearanceProofView, capturesEveryScreenAndEndsInTheLabEditView)
{
    tktest::ViewEnvironment env;
    auto& workbench = open();
    ASSERT_TRUE (waitReady());

    const auto folder = tktest::artefactsFolder().getChildFile ("appearance-proof");
    // The number of images is compared exactly further down, so pictures from an earlier run have
    // to be removed.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.getChildFile ("inputs").createDirectory());
    // The input has to be in place before the proof runs, in the folder that is handed to its LAB
    // runner.
    ASSERT_TRUE (writeFixtureWav (proofFixtures().front(), folder.getChildFile ("inputs/metallic_hit.wav")));
    auto& host = WorkbenchProofHost::addTo (workbench);
    host.runners().lab.labFolder = folder;
    // Switched on so that finding the mixer hidden at the end shows a change made by the proof
    // rather than the state it started with.
    workbench.getLabWorkspace().setMixerVisible (true);

    juce::Array<juce::var> reports;
    runAppearanceProof (host, "light", reports, {});

    // The names come to 28: six editor captures, four scaled ones and eighteen screens, from 2 x
    // 3, 2 x 2 and 6 x 3.
    juce::StringArray expected;
    for (const auto* size : {"1920x1080", "1280x800"})
        for (const auto* editor : {"inpaint-editor", "continue-editor", "advanced-panel"})
            expected.add (juce::String ("appearance-light-") + editor + "-" + size + ".png");
    for (const auto* mode : {"lab", "kiln"})
        for (const auto* scale : {"150", "200"})
            expected.add (juce::String ("appearance-light-") + mode + "-1280x800-at-" + scale + ".png");
    for (const auto* screen : {"play", "kiln", "library", "lab-edit", "lab-inspector", "lab-mix"})
        for (const auto* size : {"1920x1080", "1440x900", "1280x800"})
            expected.add (juce::String ("appearance-light-") + screen + "-" + size + ".png");
    for (const auto& name : expected)
        EXPECT_GT (folder.getChildFile (name).getSize(), 0) << name;
    // Together with the loop above this rules out extra images as well as absent or empty ones.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.png").size(), expected.size())
        << "an empty project has no Channel Settings or RAMPART snapshot";

    ASSERT_EQ (reports.size(), 1);
    EXPECT_EQ (reports[0]["pairs"].size(), 10);
    // The proof leaves the workbench in LAB at the larger size with both side views closed. The
    // title shows that the source it put in for the captures has been replaced by the session's
    // own.
    EXPECT_EQ (workbench.getMode(), mode::lab);
    EXPECT_EQ (workbench.getBounds().getWidth(), 1920);
    EXPECT_EQ (workbench.getBounds().getHeight(), 1080);
    EXPECT_FALSE (workbench.getLabWorkspace().isMixerVisible());
    EXPECT_FALSE (workbench.getLabWorkspace().isInspectorVisible());
    EXPECT_EQ (workbench.getSession().source.title, session().source.title);
    EXPECT_NE (workbench.getSession().source.title, "Proof source");
}
